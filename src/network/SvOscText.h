#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit form in which outgoing messages carry a text (an address, a host):
// Latin-1, as the old toAscii was, cut to at most maxLength bytes after the
// conversion so it fits a 100-byte field with its terminating NUL.
namespace SvOscText {

inline constexpr qsizetype maxLength = 99;

QByteArray fromString(const QString &text);

} // namespace SvOscText
