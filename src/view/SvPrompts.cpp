#include "SvPrompts.h"

#include <QMessageBox>

SvPrompts::~SvPrompts() = default;

void SvPrompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}
