#include "SvControlCenter.h"

SvControlCenter::SvControlCenter(SvToolHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    setWindowModality(Qt::NonModal);
}

void SvControlCenter::refreshObjectRow(int, int)
{
}

void SvControlCenter::addOrRemoveObjectRow(int, bool, int)
{
}

void SvControlCenter::updateTabTitles()
{
}
