#pragma once

#include <QByteArrayView>

#include <array>

// How the XML reader will decode a file whose declaration names an encoding.
// The name goes to the toolkit exactly as the reader hands it over (Qt's own
// converters first, then ICU's), never to a match of our own, so that every
// spelling and alias resolves to the converter the reader will use. Only
// converters whose markup the guard can check are read, known by what the
// toolkit makes of a name and not by the name: UTF-8, and those that the
// names US-ASCII, ISO-8859-n, windows-125n, KOI8-R and KOI8-U give, which
// keep ASCII as it is. Of a single-byte one it tells which bytes stand for a
// character: the reader puts U+FFFD for any other, without an error.
//
// Thread-safe: the tables are made once per name, under a lock.
class SvFileEncoding
{
public:
    enum class Kind {
        Refused,     // no converter, or one whose markup the guard cannot check
        Utf8,        // the toolkit's own decoder, which fails a bad sequence
        LenientUtf8, // UTF-8 by another decoder, which replaces a bad sequence
        SingleByte,
    };

    // The name as the declaration writes it.
    static SvFileEncoding forName(QByteArrayView name);

    Kind kind() const { return m_kind; }
    // Single-byte: whether that byte stands for a character; every byte
    // below 0x80 does, as itself.
    bool defines(unsigned char c) const { return m_defined[c]; }
    // Single-byte: whether every byte does.
    bool definesEvery() const { return m_definesEvery; }

private:
    Kind m_kind = Kind::Refused;
    bool m_definesEvery = false;
    std::array<bool, 256> m_defined{};
};
