/*
 * Converts text to Latin-1 and keeps at most maxLength bytes.
 */
#include "SvOscText.h"

namespace SvOscText {

QByteArray fromString(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    bytes.truncate(maxLength);
    return bytes;
}

} // namespace SvOscText
