#include "SvStartTagGuard.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;

bool isQuote(unsigned char c)
{
    return c == '"' || c == '\'';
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
        if (ready > 0) {
            const qint64 n = std::min(ready, maxSize);
            std::memcpy(data, m_buffer.data() + m_head, size_t(n));
            m_head += qsizetype(n);
            return n;
        }
        if (m_refused || m_sourceEnded)
            return -1;
        fill();
    }
}

void SvStartTagGuard::fill()
{
    // Drop what the reader has taken once it is half the buffer, so a tag
    // held back over many chunks is not copied again for each one.
    if (m_head > 0 && m_head >= qsizetype(m_buffer.size()) / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_head);
        m_base += m_head;
        m_safe -= m_head;
        m_tagStart = std::max<qsizetype>(0, m_tagStart - m_head);
        m_head = 0;
    }
    const qsizetype old = qsizetype(m_buffer.size());
    m_buffer.resize(size_t(old + chunkSize));
    const qint64 n = m_source->read(m_buffer.data() + old, chunkSize);
    if (n <= 0) {
        m_buffer.resize(size_t(old));
        m_sourceEnded = true;
        // An unfinished tag at the end goes too: the reader reports it.
        m_safe = old;
        return;
    }
    m_buffer.resize(size_t(old + n));
    if (m_base + old == 0) {
        // A byte-order mark or a NUL among the first two bytes: not UTF-8.
        const auto byte = [&](qsizetype k) { return k < n ? uchar(m_buffer[size_t(k)]) : 1; };
        const bool fe = byte(0) == 0xFE && byte(1) == 0xFF;
        const bool ff = byte(0) == 0xFF && byte(1) == 0xFE;
        m_checkUtf8 = !(fe || ff || byte(0) == 0 || byte(1) == 0);
    }
    scan(old);
}

void SvStartTagGuard::utf8(unsigned char c, qint64 offset)
{
    const auto bad = [this](qint64 line, qint64 column, qint64 at) {
        if (m_badLine == 0) {
            m_badLine = line;
            m_badColumn = column;
            m_badOffset = at;
        }
    };
    if (m_utf8Need > 0) {
        if (c >= m_utf8Low && c <= m_utf8High) {
            --m_utf8Need;
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            return;
        }
        // The sequence broke off: it counts from its first byte.
        bad(m_line, m_column, m_sequenceOffset);
        m_utf8Need = 0;
        m_utf8Low = 0x80;
        m_utf8High = 0xBF;
        if (c < 0x80)
            return;
    }
    m_sequenceOffset = offset;
    if (c < 0xC2 || c > 0xF4) {
        bad(m_line, m_column + 1, offset);
    } else if (c < 0xE0) {
        m_utf8Need = 1;
    } else if (c < 0xF0) {
        m_utf8Need = 2;
        // No overlong forms and no surrogates.
        if (c == 0xE0)
            m_utf8Low = 0xA0;
        else if (c == 0xED)
            m_utf8High = 0x9F;
    } else {
        m_utf8Need = 3;
        // Nothing overlong and nothing past U+10FFFF.
        if (c == 0xF0)
            m_utf8Low = 0x90;
        else if (c == 0xF4)
            m_utf8High = 0x8F;
    }
}

void SvStartTagGuard::scan(qsizetype from)
{
    const qsizetype end = qsizetype(m_buffer.size());
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_buffer.data());
    for (qsizetype i = from; i < end; ++i) {
        const unsigned char c = bytes[i];
        if ((c >= 0x80 || m_utf8Need > 0) && m_checkUtf8)
            utf8(c, m_base + i);
        if (c == '\n') {
            if (!m_afterCR)
                ++m_line;
            m_column = 0;
            m_afterCR = false;
        } else if (c == '\r') {
            ++m_line;
            m_column = 0;
            m_afterCR = true;
        } else {
            m_afterCR = false;
            if ((c & 0xC0) != 0x80)
                ++m_column;
        }

        // A state that gives a character over to the next one loops here.
        for (bool again = true; again;) {
            again = false;
            switch (m_state) {
            case State::Text:
                if (c == '<') {
                    m_state = State::Open;
                    m_tagStart = i;
                    m_tagLine = m_line;
                    m_tagColumn = m_column;
                }
                break;
            case State::Open:
                if (c == '!') {
                    m_state = State::Bang;
                    m_run = 0;
                    m_quote = 0;
                    m_subsetDepth = 0;
                } else if (c == '?') {
                    m_state = State::Instruction;
                    m_run = 0;
                } else if (c == '/') {
                    m_state = State::EndTag;
                } else {
                    m_state = State::StartTag;
                    m_attributes = 0;
                    again = true;
                }
                break;
            case State::StartTag:
                if (isQuote(c)) {
                    m_state = State::Value;
                    m_quote = char(c);
                } else if (c == '=') {
                    if (++m_attributes > m_maxAttributes) {
                        m_refused = true;
                        m_safe = m_tagStart;
                        return;
                    }
                } else if (c == '>') {
                    m_state = State::Text;
                }
                break;
            case State::Value:
                if (c == static_cast<unsigned char>(m_quote))
                    m_state = State::StartTag;
                break;
            case State::EndTag:
                if (c == '>')
                    m_state = State::Text;
                break;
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
            case State::SubsetComment:
                if (c == '-') {
                    ++m_run;
                } else {
                    if (c == '>' && m_run >= 2)
                        m_state = m_state == State::Comment ? State::Text : State::Doctype;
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
            case State::SubsetInstruction:
                if (c == '>' && m_run == 1)
                    m_state = m_state == State::Instruction ? State::Text : State::Doctype;
                m_run = c == '?' ? 1 : 0;
                break;
            case State::Doctype:
                if (m_quote) {
                    if (c == static_cast<unsigned char>(m_quote))
                        m_quote = 0;
                } else if (isQuote(c)) {
                    m_quote = char(c);
                } else if (c == '[') {
                    ++m_subsetDepth;
                } else if (c == ']') {
                    m_subsetDepth = std::max(0, m_subsetDepth - 1);
                } else if (c == '<' && m_subsetDepth > 0) {
                    m_state = State::SubsetOpen;
                } else if (c == '>' && m_subsetDepth == 0) {
                    m_state = State::Text;
                }
                break;
            case State::SubsetOpen:
                if (c == '!') {
                    m_state = State::SubsetBang;
                    m_run = 0;
                } else if (c == '?') {
                    m_state = State::SubsetInstruction;
                    m_run = 0;
                } else {
                    m_state = State::Doctype;
                    again = true;
                }
                break;
            case State::SubsetBang:
                if (c == '-' && m_run == 0) {
                    m_run = 1;
                } else if (c == '-') {
                    m_state = State::SubsetComment;
                    m_run = 0;
                } else {
                    // A declaration: its quotes are the subset's own.
                    m_state = State::Doctype;
                    again = true;
                }
                break;
            }
        }
    }
    const bool inTag = m_state == State::Open || m_state == State::StartTag
                       || m_state == State::Value;
    m_safe = inTag ? m_tagStart : end;
}
