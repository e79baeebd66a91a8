#include "SvPrompts.h"

#include <QColorDialog>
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

QColor SvPrompts::chooseColor()
{
    return chooseColor(nullptr, QColor(Qt::white));
}
