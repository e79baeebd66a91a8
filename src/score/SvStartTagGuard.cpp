#include "SvStartTagGuard.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;
constexpr qsizetype settleBlock = 1024;
constexpr qsizetype asciiBlock = 64;

bool isQuote(unsigned char c)
{
    return c == '"' || c == '\'';
}

// The bytes that matter inside a start tag, outside its values.
constexpr std::array<bool, 256> tagBytes = [] {
    std::array<bool, 256> table{};
    table['"'] = table['\''] = table['='] = table['>'] = true;
    return table;
}();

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

// What a reference's name may hold as the guard reads it; anything else
// ends it before its ";", which the reader refuses itself.
bool isNameByte(unsigned char c)
{
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == '.' || c == ':';
}

bool isPredefined(const QByteArray &name)
{
    return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

} // namespace

SvStartTagGuard::SvStartTagGuard(QIODevice *source, int maxAttributes)
    : m_source(source)
    , m_maxAttributes(maxAttributes)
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
    if (n <= 0) {
        m_buffer.resize(size_t(old));
        m_sourceEnded = true;
        // A sequential source may end with -1; a file ends with 0.
        m_sourceFailed = n < 0 && !m_source->atEnd();
        if (m_pendingEntity >= 0) {
            refuse(Refusal::Entity, qsizetype(m_pendingEntity - m_base));
            return;
        }
        // An unfinished tag at the end goes too: the reader reports it.
        m_safe = old;
        return;
    }
    m_buffer.resize(size_t(old + n));
    if (!m_started) {
        m_started = true;
        // A byte-order mark or a NUL among the first two bytes: not UTF-8.
        const auto byte = [&](qsizetype k) { return k < n ? uchar(m_buffer[size_t(k)]) : 1; };
        const bool fe = byte(0) == 0xFE && byte(1) == 0xFF;
        const bool ff = byte(0) == 0xFF && byte(1) == 0xFE;
        m_checkUtf8 = !(fe || ff || byte(0) == 0 || byte(1) == 0);
        // A UTF-8 byte-order mark is no character of line 1.
        if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
            m_settled = 3;
    }
    if (m_checkUtf8 && m_badOffset < 0)
        checkUtf8(old, old + qsizetype(n));
    scan(old);
    // A sequence still open waits for the byte that ends it, or breaks it:
    // the reader must not get its first bytes before the guard knows.
    if (m_utf8Need > 0 && m_badOffset < 0)
        m_safe = std::min(m_safe, qsizetype(m_sequenceOffset - m_base));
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

void SvStartTagGuard::settle(qsizetype to)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    // Locals: the bytes could alias the members, which would then be loaded
    // and stored again for every byte.
    qint64 line = m_line;
    qint64 column = m_column;
    bool afterCR = m_afterCR;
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
            if ((c & 0xC0) != 0x80)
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
            if (p == end)
                break;
            ++p;
            m_state = State::StartTag;
        }
        if (m_state == State::Reference) {
            const unsigned char c = *p;
            if (isNameByte(c) && !(m_reference.isEmpty() && c == '#')) {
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
                    if (++m_attributes > m_maxAttributes) {
                        refuse(Refusal::Attributes, m_tagStart);
                        return;
                    }
                } else if (c == '>') {
                    m_state = State::Text;
                    if (m_pendingEntity >= 0) {
                        refuse(Refusal::Entity, qsizetype(m_pendingEntity - m_base));
                        return;
                    }
                    break;
                } else if (m_checkReferences) {
                    m_quote = c;
                    m_state = State::Value;
                    break;
                } else {
                    p = findByte(p, end, c);
                    if (p == end) {
                        m_quote = c;
                        m_state = State::Value;
                        break;
                    }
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
