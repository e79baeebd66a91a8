#pragma once

#include <QStringList>

class QAction;
class QColor;
class QDialog;
class QFont;
class QMenu;
class QPoint;
class QString;
class QWidget;

// The one seam for everything modal. The real implementations open the
// toolkit's dialogs and block; tests inject a scripted subclass so that no
// modal loop ever runs in a test.
class SvPrompts
{
public:
    virtual ~SvPrompts();

    // A message box of the about kind: a title, a text, one OK button.
    virtual void about(QWidget *parent, const QString &title, const QString &text);
    // A warning box with one OK button.
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    // The colour chooser; an invalid colour when it is cancelled.
    virtual QColor chooseColor(QWidget *parent, const QColor &initial);
    // The colour chooser as the tool windows and the colour commands open it:
    // starting from white, without a parent.
    QColor chooseColor();
    // An information box with one OK button.
    virtual void information(QWidget *parent, const QString &title, const QString &text);

    // Runs a built dialog modally; its result code (QDialog::Accepted or Rejected).
    virtual int runDialog(QDialog *dialog);
    // Runs a popup menu modally at a screen position; the chosen action or null.
    virtual QAction *runMenu(QMenu *menu, const QPoint &position);
    // The multi-file open dialog; empty when it is cancelled.
    virtual QStringList chooseOpenFiles(QWidget *parent, const QString &caption,
                                        const QString &directory, const QString &filter);
    // The font dialog; the initial font when it is cancelled.
    virtual QFont chooseFont(const QFont &initial, QWidget *parent);
    // Ends the event loop with that code.
    virtual void exitApplication(int code);
    // The save-file dialog: a caption, the proposed file (folder and name in
    // one) and a filter; the chosen name, empty when it is cancelled.
    virtual QString chooseSaveFile(const QString &caption, const QString &proposed,
                                   const QString &filter);
};
