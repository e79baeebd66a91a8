#include "SvStartTagGuard.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;
constexpr qsizetype settleBlock = 1024;
constexpr qsizetype asciiBlock = 64;

bool isQuote(unsigned char c)
{
    return c == '"' || c == '\'';
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that matter inside a start tag, outside its values; a ":" only
// in a file that has prefixes.
constexpr std::array<bool, 256> tagBytes = [] {
    std::array<bool, 256> table{};
    table['"'] = table['\''] = table['='] = table['>'] = table[':'] = true;
    return table;
}();

// A name from the file, fit to be shown: printable ASCII, not too long.
QString shownName(QByteArrayView name)
{
    QString shown;
    for (const char c : name.first(std::min<qsizetype>(name.size(), 40)))
        shown += c > 0x20 && c < 0x7f ? QChar(QLatin1Char(c)) : QChar(u'?');
    if (name.size() > 40)
        shown += QStringLiteral("...");
    return shown;
}

// The first c at or after p, or end. Values are short: no call to memchr.
const unsigned char *findByte(const unsigned char *p, const unsigned char *end, unsigned char c)
{
    while (p < end && *p != c)
        ++p;
    return p;
}

const unsigned char *findEither(const unsigned char *p, const unsigned char *end, unsigned char c,
                                unsigned char d)
{
    while (p < end && *p != c && *p != d)
        ++p;
    return p;
}

// The bytes a reference's name may begin with, and hold after that, as the
// reader takes them: besides letters (and digits, "-" and "." after the first)
// it takes "$", "@", "\", "_", "`", "{", "}", "~" and every byte of a
// character beyond ASCII, and "^" only first. Any other byte ends the name;
// before a ";" the reader refuses it itself.
constexpr std::array<bool, 256> referenceStart = [] {
    std::array<bool, 256> table{};
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] = table[size_t(c - 'a' + 'A')] = true;
    for (const char c : {'$', '@', '\\', '_', '`', '{', '}', '~', '^'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

constexpr std::array<bool, 256> referenceName = [] {
    std::array<bool, 256> table = referenceStart;
    table['^'] = false;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = true;
    table['-'] = table['.'] = true;
    return table;
}();

bool isPredefined(const QByteArray &name)
{
    return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

} // namespace

SvStartTagGuard::SvStartTagGuard(QIODevice *source, int maxAttributes, int maxNamespaces,
                                 int maxNamespaceBytes)
    : m_source(source)
    , m_maxAttributes(maxAttributes)
    , m_maxNamespaces(maxNamespaces)
    , m_maxNamespaceBytes(maxNamespaceBytes)
{
}

qint64 SvStartTagGuard::readData(char *data, qint64 maxSize)
{
    for (;;) {
        const qint64 ready = qint64(m_safe - m_head);
        // The reader takes a first read of fewer than four bytes for the end
        // of its input (it wants them to tell the encoding), so the first
        // bytes wait for more unless there is no more.
        const qint64 at = m_base + m_head;
        const bool enough = ready >= 4 || at > 0 || refused() || m_sourceEnded;
        if (ready > 0 && enough) {
            qint64 n = std::min(ready, maxSize);
            // Up to a bad sequence, which then starts the next read; not
            // for fewer than four bytes at the start, as above.
            if (m_badOffset > at && (at > 0 || m_badOffset >= 4))
                n = std::min(n, m_badOffset - at);
            std::memcpy(data, m_buffer.data() + m_head, size_t(n));
            m_head += qsizetype(n);
            return n;
        }
        if (refused() || m_sourceEnded)
            return -1;
        fill();
    }
}

bool SvStartTagGuard::badUtf8Passed()
{
    settle(m_head);
    return m_badOffset >= 0 && m_badOffset < m_base + m_head;
}

void SvStartTagGuard::fill()
{
    // Drop what the reader has taken once it is half the buffer, so a tag
    // held back over many chunks is not copied again for each one.
    if (m_head > 0 && m_head >= qsizetype(m_buffer.size()) / 2) {
        settle(m_head);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_head);
        m_base += m_head;
        m_safe -= m_head;
        m_settled -= m_head;
        m_tagStart = std::max<qsizetype>(0, m_tagStart - m_head);
        m_head = 0;
    }
    const qsizetype old = qsizetype(m_buffer.size());
    m_buffer.resize(size_t(old + chunkSize));
    const qint64 n = m_source->read(m_buffer.data() + old, chunkSize);
    qsizetype from = old;
    if (n <= 0) {
        m_buffer.resize(size_t(old));
        m_sourceEnded = true;
        // A sequential source may end with -1; a file ends with 0.
        m_sourceFailed = n < 0 && !m_source->atEnd();
        if (!m_decided) {
            decide(true);
            if (refused())
                return;
            const qsizetype fault = checkBytes(0);
            scan(0);
            if (fault >= 0)
                refuseByte(fault);
            if (refused())
                return;
        }
        if (m_pendingEntity >= 0) {
            refuse(Refusal::Entity, qsizetype(m_pendingEntity - m_base));
            return;
        }
        // An unfinished tag at the end goes too: the reader reports it.
        m_safe = old;
        return;
    }
    m_buffer.resize(size_t(old + n));
    if (!m_decided) {
        if (!decide(false) || refused())
            return;
        from = 0;
    }
    const qsizetype fault = checkBytes(from);
    scan(from);
    if (fault >= 0) {
        refuseByte(fault);
        return;
    }
    // A sequence still open waits for the byte that ends it, or breaks it:
    // the reader must not get its first bytes before the guard knows.
    if (m_utf8Need > 0 && m_badOffset < 0)
        m_safe = std::min(m_safe, qsizetype(m_sequenceOffset - m_base));
}

bool SvStartTagGuard::decide(bool atEnd)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    const qsizetype size = qsizetype(m_buffer.size());
    // The reader takes fewer than four bytes for the end of its input and
    // decodes nothing.
    if (size < 4) {
        if (!atEnd)
            return false;
        m_decided = true;
        return true;
    }
    // What the reader's converter finds in the first four bytes: a
    // byte-order mark, or "<" in UTF-32 or UTF-16.
    const auto starts = [&](const char *prefix, qsizetype n) {
        return std::memcmp(bytes, prefix, size_t(n)) == 0;
    };
    const char *wide = nullptr;
    if (starts("\x00\x00\xfe\xff", 4) || starts("\x00\x00\x00<", 4))
        wide = "UTF-32BE";
    else if (starts("\xff\xfe\x00\x00", 4) || starts("<\x00\x00\x00", 4))
        wide = "UTF-32LE";
    else if (starts("\xfe\xff", 2) || starts("\x00<", 2))
        wide = "UTF-16BE";
    else if (starts("\xff\xfe", 2) || starts("<\x00", 2))
        wide = "UTF-16LE";
    if (wide) {
        refuseEncoding(QLatin1String(wide), 0);
        return true;
    }
    const bool bom = starts("\xef\xbb\xbf", 3);
    // A UTF-8 byte-order mark is no character of line 1.
    if (bom)
        m_settled = 3;
    // The reader then decodes UTF-8 unless a declaration at the very start
    // names another encoding; it takes the last one named.
    const qsizetype start = bom ? 3 : 0;
    if (size < start + 6 && !atEnd)
        return false;
    const bool declared = size >= start + 6 && std::memcmp(bytes + start, "<?xml", 5) == 0
                          && isBlank(bytes[start + 5]);
    if (!declared) {
        m_decided = true;
        return true;
    }
    // The declaration ends at its first "?>": a name or value of the reader's
    // never holds one.
    qsizetype end = size;
    {
        const qsizetype from = std::max(start + 5, m_declarationSearch);
        const QByteArrayView rest(m_buffer.data() + from, size - from);
        const qsizetype at = rest.indexOf(QByteArrayView("?>"));
        if (at >= 0) {
            end = from + at;
        } else if (!atEnd) {
            m_declarationSearch = size - 1;
            return false;
        }
    }
    m_decided = true;
    // Pseudo-attributes: a name, "=", a quoted value, blanks between.
    std::optional<SvFileEncoding> encoding;
    qsizetype k = start + 5;
    const auto skipBlanks = [&] {
        while (k < end && isBlank(bytes[k]))
            ++k;
    };
    qsizetype parsed = k;
    for (;;) {
        skipBlanks();
        parsed = k;
        if (k >= end)
            break;
        const qsizetype name = k;
        while (k < end && !isBlank(bytes[k]) && bytes[k] != '=')
            ++k;
        const QByteArrayView key(m_buffer.data() + name, k - name);
        skipBlanks();
        if (k >= end || bytes[k] != '=')
            break;
        ++k;
        skipBlanks();
        if (k >= end || !isQuote(bytes[k]))
            break;
        const unsigned char quote = bytes[k++];
        const qsizetype value = k;
        while (k < end && bytes[k] != quote)
            ++k;
        if (k >= end)
            break;
        ++k;
        if (key != QByteArrayView("encoding"))
            continue;
        const QByteArrayView named(m_buffer.data() + value, k - 1 - value);
        encoding = SvFileEncoding::forName(named);
        const SvFileEncoding::Kind kind = encoding->kind();
        if (kind == SvFileEncoding::Kind::Refused
            || (bom && kind == SvFileEncoding::Kind::SingleByte)) {
            refuseEncoding(shownName(named), value);
            return true;
        }
        m_encodingName = shownName(named);
    }
    if (parsed < end) {
        // The reader fails on a declaration it cannot parse before it takes
        // any encoding from it; but an encoding that this parse missed is
        // not let through.
        const QByteArrayView rest(m_buffer.data() + parsed, end - parsed);
        const qsizetype at = rest.indexOf(QByteArrayView("encoding"));
        if (at >= 0) {
            refuseEncoding(QString(), parsed + at);
            return true;
        }
    }
    if (encoding && encoding->kind() == SvFileEncoding::Kind::SingleByte) {
        m_checkUtf8 = false;
        m_singleByte = true;
        m_checkDefined = !encoding->definesEvery();
        m_encoding = *encoding;
    }
    m_refuseBadUtf8 = encoding && encoding->kind() == SvFileEncoding::Kind::LenientUtf8;
    return true;
}

void SvStartTagGuard::refuseEncoding(const QString &name, qsizetype at)
{
    m_decided = true;
    m_encodingName = name;
    refuse(Refusal::Encoding, at);
    // None of it goes to the reader.
    m_safe = 0;
}

void SvStartTagGuard::checkUtf8(qsizetype from, qsizetype to)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    int need = m_utf8Need;
    unsigned char low = m_utf8Low;
    unsigned char high = m_utf8High;
    qint64 sequence = m_sequenceOffset;
    qsizetype k = from;
    while (k < to) {
        // Plain ASCII, nearly all of a score, in blocks the compiler
        // vectorises.
        if (need == 0 && to - k >= asciiBlock) {
            unsigned char any = 0;
            for (qsizetype j = k; j < k + asciiBlock; ++j)
                any |= bytes[j];
            if (any < 0x80) {
                k += asciiBlock;
                continue;
            }
        }
        const unsigned char c = bytes[k];
        const qint64 offset = m_base + k;
        ++k;
        if (need > 0) {
            if (c >= low && c <= high) {
                --need;
                low = 0x80;
                high = 0xBF;
                continue;
            }
            // The sequence broke off: it counts from its first byte.
            m_badOffset = sequence;
            break;
        }
        if (c < 0x80)
            continue;
        sequence = offset;
        if (c < 0xC2 || c > 0xF4) {
            m_badOffset = offset;
            break;
        }
        if (c < 0xE0) {
            need = 1;
        } else if (c < 0xF0) {
            need = 2;
            // No overlong forms and no surrogates.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else {
            need = 3;
            // Nothing overlong and nothing past U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
    }
    m_utf8Need = need;
    m_utf8Low = low;
    m_utf8High = high;
    m_sequenceOffset = sequence;
}

qsizetype SvStartTagGuard::checkBytes(qsizetype from)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    const qsizetype to = qsizetype(m_buffer.size());
    qsizetype fault = -1;
    if (m_checkUtf8) {
        if (m_badOffset >= 0)
            return -1;
        checkUtf8(from, to);
        if (m_refuseBadUtf8 && m_badOffset >= 0)
            fault = qsizetype(m_badOffset - m_base);
    } else if (m_checkDefined) {
        for (qsizetype k = from; k < to; ++k) {
            if (to - k >= asciiBlock) {
                unsigned char any = 0;
                for (qsizetype j = k; j < k + asciiBlock; ++j)
                    any |= bytes[j];
                if (any < 0x80) {
                    k += asciiBlock - 1;
                    continue;
                }
            }
            if (!m_encoding.defines(bytes[k])) {
                fault = k;
                m_refusedByte = bytes[k];
                break;
            }
        }
    }
    if (fault < 0)
        return -1;
    // Its place is counted now: the scan that follows may yet refuse
    // something after it, which moves the count on past it.
    const qint64 line = m_line;
    const qint64 column = m_column;
    const bool afterCR = m_afterCR;
    const qsizetype settled = m_settled;
    settle(fault);
    m_faultLine = m_line;
    m_faultColumn = m_column + 1;
    m_line = line;
    m_column = column;
    m_afterCR = afterCR;
    m_settled = settled;
    return fault;
}

void SvStartTagGuard::refuseByte(qsizetype at)
{
    // A refusal that stands before it comes first.
    if (refused() && m_safe <= at)
        return;
    // The reader's input ends there: an entity held back in a start tag
    // that is still open is refused, as at the end of the file.
    if (!refused() && m_pendingEntity >= 0 && m_pendingEntity - m_base < at) {
        refuse(Refusal::Entity, qsizetype(m_pendingEntity - m_base));
        return;
    }
    m_refusal = m_checkUtf8 ? Refusal::BadUtf8 : Refusal::UndefinedByte;
    m_safe = at;
    m_tagLine = m_faultLine;
    m_tagColumn = m_faultColumn;
}

void SvStartTagGuard::settle(qsizetype to)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    // Locals: the bytes could alias the members, which would then be loaded
    // and stored again for every byte.
    qint64 line = m_line;
    qint64 column = m_column;
    bool afterCR = m_afterCR;
    const bool singleByte = m_singleByte;
    // The bad sequence's buffer index, or past every one.
    const qint64 bad = m_badOffset >= 0 && m_badLine == 0 ? m_badOffset - m_base : -1;
    for (qsizetype k = m_settled; k < to; ++k) {
        // A block of plain ASCII without CR, the usual case, is counted in
        // a loop the compiler vectorises. A bad sequence is never in one.
        if ((k & (settleBlock - 1)) == 0 && to - k >= settleBlock) {
            unsigned char any = 0;
            unsigned char returns = 0;
            qsizetype lines = 0;
            // Byte-wide counters over runs short enough not to overflow.
            for (qsizetype run = k; run < k + settleBlock; run += 128) {
                unsigned char newlines = 0;
                for (qsizetype j = run; j < run + 128; ++j) {
                    const unsigned char b = bytes[j];
                    any |= b;
                    returns |= b == '\r';
                    newlines += b == '\n';
                }
                lines += newlines;
            }
            if (any < 0x80 && returns == 0) {
                if (afterCR && bytes[k] == '\n')
                    --lines;
                line += lines;
                qsizetype last = k + settleBlock - 1;
                while (last >= k && bytes[last] != '\n')
                    --last;
                column = last >= k ? k + settleBlock - 1 - last : column + settleBlock;
                afterCR = false;
                k += settleBlock - 1;
                continue;
            }
        }
        const unsigned char c = bytes[k];
        if (k == bad) {
            m_badLine = line;
            m_badColumn = column + 1;
        }
        if (c >= 0x20 && c < 0x80) {
            ++column;
            afterCR = false;
        } else if (c == '\n') {
            if (!afterCR)
                ++line;
            column = 0;
            afterCR = false;
        } else if (c == '\r') {
            ++line;
            column = 0;
            afterCR = true;
        } else {
            afterCR = false;
            if (singleByte || (c & 0xC0) != 0x80)
                ++column;
        }
    }
    m_line = line;
    m_column = column;
    m_afterCR = afterCR;
    m_settled = std::max(m_settled, to);
}

void SvStartTagGuard::scan(qsizetype from)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    const unsigned char *p = bytes + from;
    const unsigned char *const end = bytes + m_buffer.size();
    // Text, tags and values, which make nearly all of a score, go round
    // one loop, each part a branch that is mostly taken in turn; the rest
    // goes byte by byte.
    while (p < end) {
        if (m_state == State::Text) {
            if (m_checkReferences) {
                p = findEither(p, end, '<', '&');
                if (p < end && *p == '&') {
                    startReference(State::Text);
                    ++p;
                    continue;
                }
            } else {
                while (p < end && *p != '<')
                    ++p;
            }
            if (p == end)
                break;
            m_tagStart = p - bytes;
            m_state = State::Open;
            if (++p == end)
                break;
        }
        if (m_state == State::Open) {
            const unsigned char c = *p;
            if (c == '!' || c == '?' || c == '/') {
                m_state = c == '!' ? State::Bang : c == '?' ? State::Instruction : State::EndTag;
                m_run = 0;
                m_quote = 0;
                m_inSubset = false;
                m_keyword = 0;
                ++p;
                continue;
            }
            m_state = State::StartTag;
            m_attributes = 0;
            m_seenElement = true;
            m_tagNamespaces = 0;
            m_tagNamespaceBytes = 0;
            m_uriNext = false;
            m_colon = -1;
        }
        if (m_state == State::Value) {
            if (m_checkReferences) {
                p = findEither(p, end, m_quote, '&');
                if (p < end && *p == '&') {
                    startReference(State::Value);
                    ++p;
                    continue;
                }
            } else {
                p = findByte(p, end, m_quote);
            }
            if (p == end) {
                if (m_uriNext && !uriWithinBound(p - bytes))
                    return;
                break;
            }
            if (m_uriNext && !endUri(p - bytes))
                return;
            ++p;
            m_state = State::StartTag;
        }
        if (m_state == State::Reference) {
            const unsigned char c = *p;
            if ((m_reference.isEmpty() ? referenceStart : referenceName)[c]) {
                m_reference += char(c);
                ++p;
                continue;
            }
            // A character reference, or no reference at all, goes on as it
            // is: the reader judges it.
            m_state = m_referenceFrom;
            if (c != ';' || m_reference.isEmpty() || isPredefined(m_reference))
                continue;
            const qsizetype at = p - bytes;
            if (m_entity.isEmpty())
                m_entity = m_reference;
            // In a start tag the limit comes first: it is refused at the
            // tag's "<".
            if (m_state == State::Value) {
                if (m_pendingEntity < 0)
                    m_pendingEntity = m_base + at;
                continue;
            }
            refuse(Refusal::Entity, at);
            return;
        }
        if (m_state == State::StartTag) {
            while (p < end) {
                const unsigned char c = *p++;
                if (!tagBytes[c])
                    continue;
                if (c == '=') {
                    m_uriNext = false;
                    if (++m_attributes > m_maxAttributes) {
                        refuse(Refusal::Attributes, m_tagStart);
                        return;
                    }
                    // A declaration's name has a ":" or ends in "xmlns";
                    // few others do either.
                    if (m_colon >= 0 || p[-2] == 's' || isBlank(p[-2])) {
                        if (declaresNamespace(p - 1 - bytes)) {
                            if (m_namespaces + ++m_tagNamespaces > m_maxNamespaces) {
                                refuse(Refusal::Namespaces, m_tagStart);
                                return;
                            }
                            m_uriNext = true;
                        }
                        m_colon = -1;
                    }
                } else if (c == '>') {
                    m_state = State::Text;
                    if (m_pendingEntity >= 0) {
                        refuse(Refusal::Entity, qsizetype(m_pendingEntity - m_base));
                        return;
                    }
                    // Not "/>": an element opens, and its declarations are
                    // in scope up to its end tag.
                    if (p[-2] != '/') {
                        ++m_depth;
                        if (m_tagNamespaces > 0) {
                            m_scopes.push_back({m_depth, m_tagNamespaces, m_tagNamespaceBytes});
                            m_namespaces += m_tagNamespaces;
                            m_namespaceBytes += m_tagNamespaceBytes;
                        }
                    }
                    break;
                } else if (c == ':') {
                    if (m_colon < 0)
                        m_colon = m_base + (p - 1 - bytes);
                } else {
                    if (m_uriNext)
                        m_uriStart = m_base + (p - bytes);
                    if (m_checkReferences) {
                        m_quote = c;
                        m_state = State::Value;
                        break;
                    }
                    p = findByte(p, end, c);
                    if (p == end) {
                        if (m_uriNext && !uriWithinBound(p - bytes))
                            return;
                        m_quote = c;
                        m_state = State::Value;
                        break;
                    }
                    if (m_uriNext && !endUri(p - bytes))
                        return;
                    ++p;
                }
            }
            continue;
        }
        if (m_state == State::EndTag) {
            while (p < end && *p != '>')
                ++p;
            if (p == end)
                break;
            ++p;
            m_state = State::Text;
            if (!m_scopes.empty() && m_scopes.back().depth == m_depth) {
                m_namespaces -= m_scopes.back().namespaces;
                m_namespaceBytes -= m_scopes.back().bytes;
                m_scopes.pop_back();
            }
            m_depth = std::max<qint64>(0, m_depth - 1);
            continue;
        }
        if (const Refusal why = other(*p); why != Refusal::None) {
            refuse(why, why == Refusal::MisplacedDocumentType ? m_tagStart : p - bytes);
            return;
        }
        ++p;
    }
    // Held back from its "<": a start tag, and markup that may yet be a
    // document type out of place.
    const bool inTag = m_state == State::Open || m_state == State::StartTag
                       || m_state == State::Value
                       || (m_state == State::Reference && m_referenceFrom == State::Value)
                       || m_state == State::Bang
                       || (m_state == State::Doctype && m_keyword >= 0 && m_keyword < 7);
    m_safe = inTag ? m_tagStart : qsizetype(m_buffer.size());
}

void SvStartTagGuard::startReference(State from)
{
    m_referenceFrom = from;
    m_reference.clear();
    m_state = State::Reference;
}

bool SvStartTagGuard::declaresNamespace(qsizetype equals) const
{
    // The attribute's name ends before the "=" and any blanks; the whole
    // tag is still in the buffer.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    const qsizetype first = m_tagStart + 1;
    qsizetype end = equals;
    while (end > first && isBlank(bytes[end - 1]))
        --end;
    const auto opens = [&](qsizetype at) {
        return at > first && end - at >= 5 && (isBlank(bytes[at - 1]) || isQuote(bytes[at - 1]))
               && std::memcmp(bytes + at, "xmlns", 5) == 0;
    };
    // Without a ":" only "xmlns" itself, which five bytes tell.
    if (m_colon < 0)
        return bytes[end - 1] == 's' && opens(end - 5);
    // "xmlns:" and a prefix. The first ":" may stand in the tag's name
    // before the first attribute: then look for the name's start.
    const qsizetype colon = qsizetype(m_colon - m_base);
    qsizetype k = colon;
    while (k < end && !isBlank(bytes[k]) && !isQuote(bytes[k]))
        ++k;
    if (k == end)
        return colon - 5 >= first && opens(colon - 5);
    qsizetype start = end;
    while (start > first && !isBlank(bytes[start - 1]) && !isQuote(bytes[start - 1]))
        --start;
    return opens(start) && (start + 5 == end || bytes[start + 5] == ':');
}

bool SvStartTagGuard::uriWithinBound(qsizetype at)
{
    // Refused before its end, so that a long one is not held whole.
    if (m_namespaceBytes + m_tagNamespaceBytes + (m_base + at - m_uriStart) <= m_maxNamespaceBytes)
        return true;
    refuse(Refusal::NamespaceBytes, m_tagStart);
    return false;
}

bool SvStartTagGuard::endUri(qsizetype at)
{
    if (!uriWithinBound(at))
        return false;
    m_tagNamespaceBytes += m_base + at - m_uriStart;
    m_uriNext = false;
    return true;
}

void SvStartTagGuard::refuse(Refusal why, qsizetype at)
{
    m_refusal = why;
    m_safe = at;
    settle(at);
    m_tagLine = m_line;
    m_tagColumn = m_column + 1;
}

SvStartTagGuard::Refusal SvStartTagGuard::other(unsigned char c)
{
    // A state that hands a byte over to the next one loops here.
    for (bool again = true; again;) {
        again = false;
        switch (m_state) {
        case State::Bang: {
            // "<!--", "<![CDATA[" or a declaration.
            static constexpr char cdata[] = "[CDATA[";
            if (m_run == 0 && c == '-') {
                m_run = -1;
            } else if (m_run == -1) {
                if (c == '-') {
                    m_state = State::Comment;
                    m_run = 0;
                } else {
                    m_state = State::Doctype;
                    again = true;
                }
            } else if (m_run >= 0 && c == static_cast<unsigned char>(cdata[m_run])) {
                if (++m_run == 7) {
                    m_state = State::CData;
                    m_run = 0;
                }
            } else {
                m_state = State::Doctype;
                again = true;
            }
            break;
        }
        case State::Comment:
            if (c == '-') {
                ++m_run;
            } else {
                if (c == '>' && m_run >= 2)
                    m_state = State::Text;
                m_run = 0;
            }
            break;
        case State::CData:
            if (c == ']') {
                ++m_run;
            } else {
                if (c == '>' && m_run >= 2)
                    m_state = State::Text;
                m_run = 0;
            }
            break;
        case State::Instruction:
            if (c == '>' && m_run == 1)
                m_state = State::Text;
            m_run = c == '?' ? 1 : 0;
            break;
        case State::Doctype:
            if (m_keyword >= 0 && m_keyword < 7) {
                static constexpr char doctype[] = "DOCTYPE";
                if (c == static_cast<unsigned char>(doctype[m_keyword])) {
                    if (++m_keyword < 7)
                        break;
                    if (m_seenElement || m_seenDoctype)
                        return Refusal::MisplacedDocumentType;
                    m_seenDoctype = true;
                    break;
                }
                // Some other declaration: the reader refuses it.
                m_keyword = -1;
            }
            if (m_inSubset) {
                // Blanks only, up to its "]".
                if (c == ']')
                    m_inSubset = false;
                else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    return Refusal::DocumentType;
            } else if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (isQuote(c)) {
                // Only an outside file's id is quoted there.
                m_quote = c;
                m_checkReferences = m_checkReferences || m_keyword == 7;
            } else if (c == '[') {
                m_inSubset = true;
            } else if (c == '>') {
                m_state = State::Text;
            }
            break;
        case State::Text:
        case State::Open:
        case State::StartTag:
        case State::Value:
        case State::EndTag:
        case State::Reference:
            break;
        }
    }
    return Refusal::None;
}
