#include "SvFileEncoding.h"

#include <QByteArray>
#include <QMutex>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace {

// The single-byte encodings read, each by a name that the toolkit resolves
// to its converter; any name that resolves to the same one is read too.
constexpr const char *singleByteEncodings[] = {
    "US-ASCII",     "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",
    "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
    "ISO-8859-10",  "ISO-8859-11",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "KOI8-R",
    "KOI8-U",
};

constexpr char16_t none = u'\ufffd';

// What the reader's decoder for a name makes of each byte alone, and the
// name the converter gives itself (null for some).
struct Decoded {
    bool valid = false;
    QByteArray name;
    std::array<char16_t, 256> chars{};
};

Decoded decode(const QByteArray &name)
{
    Decoded d;
    const QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return d;
    d.valid = true;
    d.name = QByteArray(decoder.name());
    for (int b = 0; b < 256; ++b) {
        // A decoder of its own for each byte, so that none is read as part
        // of another's sequence.
        QStringDecoder one(name.constData());
        const char c = char(b);
        const QString text = one(QByteArrayView(&c, 1));
        char16_t u = text.size() == 1 && !one.hasError() ? text.at(0).unicode() : none;
        // Some of ICU's converters put U+001A for a byte they lack.
        if (u == u'\x1a' && b != 0x1a)
            u = none;
        d.chars[size_t(b)] = u;
    }
    return d;
}

Decoded decoded(const QByteArray &name)
{
    static QMutex mutex;
    static std::map<QByteArray, Decoded> cache;
    const QMutexLocker lock(&mutex);
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;
    Decoded d = decode(name);
    // Bounded: files may spell their encodings in endless ways.
    if (cache.size() < 64)
        cache.emplace(name, d);
    return d;
}

// What each listed name resolves to, by the converter's own name.
const std::array<QByteArray, std::size(singleByteEncodings)> &listedNames()
{
    static const auto names = [] {
        std::array<QByteArray, std::size(singleByteEncodings)> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QByteArray(QStringDecoder(singleByteEncodings[i]).name());
        return out;
    }();
    return names;
}

bool isNameByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-'
           || c == '_' || c == '.';
}

} // namespace

SvFileEncoding SvFileEncoding::forName(QByteArrayView name)
{
    SvFileEncoding e;
    // The reader takes no name of other characters.
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isNameByte))
        return e;
    // As QStringDecoder resolves a name: its own converters first.
    const QByteArray key = name.toByteArray();
    if (const auto builtin = QStringConverter::encodingForName(key.constData())) {
        if (*builtin == QStringConverter::Utf8) {
            e.m_kind = Kind::Utf8;
        } else if (*builtin == QStringConverter::Latin1) {
            e.m_kind = Kind::SingleByte;
            e.m_defined.fill(true);
            e.m_definesEvery = true;
        }
        return e;
    }
    const Decoded file = decoded(key);
    if (!file.valid)
        return e;
    if (file.name == QStringDecoder(QStringConverter::Utf8).name()) {
        e.m_kind = Kind::LenientUtf8;
        return e;
    }
    const auto &names = listedNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // The same converter: the same name, and the same character for
        // each byte, which is all a single-byte converter does.
        if (names[i] != file.name || decoded(singleByteEncodings[i]).chars != file.chars)
            continue;
        // The guard's premise: markup is ASCII, and no other byte reads as
        // an ASCII character.
        std::array<bool, 256> defined{};
        for (size_t b = 0; b < 256; ++b) {
            const char16_t u = file.chars[b];
            if (b < 0x80 ? u != b : u < 0x80)
                return e;
            defined[b] = u != none;
        }
        e.m_kind = Kind::SingleByte;
        e.m_defined = defined;
        e.m_definesEvery = std::all_of(defined.begin(), defined.end(), [](bool d) { return d; });
        return e;
    }
    return e;
}
