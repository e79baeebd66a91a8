#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUdpSocket>

#include <csignal>
#include <sys/prctl.h>

// liblo's oscdump as a real OSC peer on a free loopback port. Tests that use
// it send to the broadcast address, so they run only in the test namespace.
class SvOscDumpPeer
{
public:
    ~SvOscDumpPeer() { stop(); }

    // Empty on success, else why the peer could not start.
    QString start()
    {
        const QString oscdump = QStandardPaths::findExecutable(QStringLiteral("oscdump"));
        if (oscdump.isEmpty())
            return QStringLiteral("oscdump not found: install liblo-tools");
        {
            QUdpSocket probe;
            if (!probe.bind(QHostAddress::AnyIPv4, 0))
                return QStringLiteral("no free port");
            m_port = probe.localPort();
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The peer ends with this process, however this process ends.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(oscdump, {QStringLiteral("-L"), QString::number(m_port)});
        if (!m_process.waitForStarted())
            return QStringLiteral("oscdump did not start");
        // oscdump prints nothing until it listens: knock until it answers.
        QUdpSocket knock;
        const QByteArray hello = QByteArray::fromHex("2f68656c6c6f0000 2c000000"); // "/hello" ","
        QDeadlineTimer deadline(5000);
        while (!m_output.contains("/hello") && !deadline.hasExpired()) {
            knock.writeDatagram(hello, QHostAddress::LocalHost, quint16(m_port));
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
        if (!m_output.contains("/hello"))
            return QStringLiteral("oscdump never answered: ") + QString::fromLatin1(m_output);
        return QString();
    }

    int port() const { return m_port; }

    // Reads until needle has arrived or ms have passed; everything so far.
    const QByteArray &waitFor(const QByteArray &needle, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!m_output.contains(needle) && !deadline.hasExpired()) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
        return m_output;
    }

    // Ends the peer; everything it printed.
    const QByteArray &stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
            m_output += m_process.readAll();
        }
        return m_output;
    }

    const QByteArray &output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};
