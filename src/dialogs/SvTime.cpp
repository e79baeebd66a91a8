#include "SvTime.h"

SvTime::SvTime(SvToolHost &host, int kind, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_kind(kind)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(kind == Speed ? QStringLiteral("Speed editor") : QStringLiteral("Width editor"));
}
