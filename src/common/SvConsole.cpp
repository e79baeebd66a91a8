/*
 * Turns a text into local 8-bit bytes with a newline and flushes them to standard output.
 */
#include "SvConsole.h"

#include <cstdio>

namespace SvConsole {

namespace {
bool makeLineBuffered()
{
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return true;
}
} // namespace

void line(const QString &text)
{
    // A static's initialiser runs once, even when threads race here.
    static const bool buffered = makeLineBuffered();
    (void)buffered;
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace SvConsole
