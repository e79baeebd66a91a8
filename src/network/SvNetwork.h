#pragma once

#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include <cstdint>

// Sending socket for OSC datagrams to one host and port. Short-lived: made,
// used and deleted with a plain delete on the sending thread, which may have
// no event loop (a deferred delete would never run there and the sockets
// would pile up). Never bound explicitly and never read.
class SvNetwork : public QUdpSocket
{
public:
    // host: "localhost" exactly, or a numeric IPv4/IPv6 address; nothing is
    // ever looked up. port is narrowed to its low 16 bits.
    SvNetwork(const QString &host, int port);
    ~SvNetwork() override;

    // One datagram to 255.255.255.255 when broadcast is on, else to the host.
    // Results are not reported; a host that did not parse is skipped.
    void send(const char *packet, int size, bool broadcast);

private:
    QHostAddress m_host;
    uint16_t m_port = 0;
};
