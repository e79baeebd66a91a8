#include "SvNetwork.h"

#include <QNetworkProxy>

SvNetwork::SvNetwork(const QString &host, int port)
    : m_port(uint16_t(port))
{
    // Datagrams to numeric addresses never go through a proxy; without this
    // every new socket consults the system's proxy settings first.
    setProxy(QNetworkProxy::NoProxy);

    if (host == QLatin1String("localhost"))
        m_host = QHostAddress(QHostAddress::LocalHost);
    else
        m_host.setAddress(host);
}

SvNetwork::~SvNetwork() = default;

void SvNetwork::send(const char *packet, int size, bool broadcast)
{
    if (broadcast) {
        writeDatagram(packet, size, QHostAddress(QHostAddress::Broadcast), m_port);
        return;
    }
    if (m_host.isNull())
        return;
    writeDatagram(packet, size, m_host, m_port);
}
