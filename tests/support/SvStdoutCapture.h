#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Collects what the code under test prints on standard output, from
// construction until lines() is called. Qt Test logs to standard output too,
// so expected warnings are silenced with QTest::ignoreMessage meanwhile.
class SvStdoutCapture
{
public:
    SvStdoutCapture()
    {
        std::fflush(stdout);
        if (!m_file.open())
            return;
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }

    ~SvStdoutCapture() { restore(); }

    SvStdoutCapture(const SvStdoutCapture &) = delete;
    SvStdoutCapture &operator=(const SvStdoutCapture &) = delete;

    // Everything printed, one entry per line without its line feed.
    QStringList lines()
    {
        restore();
        QFile file(m_file.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
