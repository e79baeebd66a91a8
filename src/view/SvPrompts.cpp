/*
 * Forwards each modal request to the matching Qt dialog and hands back its answer. The calls that
 * open a dialog or menu block in a nested event loop, so other events are handled before they
 * return. No state is kept between calls.
 */
#include "SvPrompts.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>

SvPrompts::~SvPrompts() = default;

void SvPrompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

void SvPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

QColor SvPrompts::chooseColor(QWidget *parent, const QColor &initial)
{
    return QColorDialog::getColor(initial, parent);
}

// Goes through the virtual overload, so a subclass that overrides that one answers this call as
// well.
QColor SvPrompts::chooseColor()
{
    return chooseColor(nullptr, QColor(Qt::white));
}

void SvPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

// The dialog is not deleted here; it stays with the caller, who can still read its fields.
int SvPrompts::runDialog(QDialog *dialog)
{
    return dialog->exec();
}

QAction *SvPrompts::runMenu(QMenu *menu, const QPoint &position)
{
    return menu->exec(position);
}

QStringList SvPrompts::chooseOpenFiles(QWidget *parent, const QString &caption,
                                       const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QFont SvPrompts::chooseFont(const QFont &initial, QWidget *parent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    return ok ? chosen : initial;
}

// This only asks the main event loop to return; the caller's code goes on running after it.
void SvPrompts::exitApplication(int code)
{
    QCoreApplication::exit(code);
}

QString SvPrompts::chooseSaveFile(const QString &caption, const QString &proposed,
                                  const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
}
