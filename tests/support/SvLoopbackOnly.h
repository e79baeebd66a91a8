#pragma once

#include <QList>
#include <QNetworkInterface>

// True inside the private network namespace that the test command sets up:
// every interface is loopback, so datagrams to 255.255.255.255 stay on this
// machine. Tests that broadcast skip themselves anywhere else.
inline bool svLoopbackOnly()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (interfaces.isEmpty())
        return false;
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}
