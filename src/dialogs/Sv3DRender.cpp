/*
 * Passes the parent on to QWidget and adds no content; languageChange is empty.
 */
#include "Sv3DRender.h"

Sv3DRender::Sv3DRender(QWidget *parent)
    : QWidget(parent)
{
}

void Sv3DRender::languageChange()
{
}
