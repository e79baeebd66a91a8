#pragma once

#include "SvFileEncoding.h"

#include <QIODevice>

#include <vector>

// Passes a file's bytes on to the XML reader, but never a start tag with
// more attributes than the limit: the toolkit's reader compares each
// attribute with every one before it, so one such tag costs time in the
// square of its size. Each start tag is held back until its ">" has been
// scanned; a tag that passes the limit is refused before the reader sees any
// of it, and the stream ends there. The scan is one pass over the bytes and
// knows quoted values, comments, CDATA sections, processing instructions
// and the document type, so a ">" or a quote inside them is not taken for
// the end of a tag.
//
// A document type whose internal subset holds anything but blanks is refused
// the same way, at the first thing it holds: the reader would expand the
// entities and defaulted attributes declared there behind the attribute
// limit, in time and memory out of all proportion to the file. So is a
// document type anywhere but once before the root element, where the reader
// would take it.
//
// Once a document type names an outside file (which is never read), the
// reader no longer refuses a reference to an entity that nothing declares
// but passes it on as text. Then the guard refuses such references itself,
// in text and values; only the predefined entities and character
// references are declared. Files without one pay nothing for the check.
//
// It also finds the first byte sequence that is not UTF-8, for a reader that
// cannot say where its decoder failed, and never hands it over in one read
// with the bytes before it: the reader fails a whole read that does not
// decode, so it reads all that comes before the sequence first. That holds
// only when the guard is opened unbuffered: a buffered device would join the
// short read with the next one.
//
// Before it passes on any byte it decides how the reader will decode the
// file, from its first bytes and from the encoding its declaration names, as
// the reader itself does (SvFileEncoding). It can check only an encoding in
// which markup is written in ASCII bytes and every byte below 0x80 is its
// ASCII character: UTF-8, US-ASCII, ISO-8859-n, windows-125n and KOI8. A
// file in any other (UTF-16 or UTF-32 by its first bytes, or a declared
// UTF-7, EBCDIC, ISO-2022, Shift_JIS or unknown name) would bring markup past
// every limit above, and is refused whole.
//
// The reader never fails a byte that such a single-byte encoding does not
// define, nor a bad sequence in UTF-8 that another decoder than the
// toolkit's own reads: it puts U+FFFD in its place, and a save would keep
// that. The guard refuses the first such byte or sequence, and passes on
// only what comes before it.
//
// It also bounds the namespace declarations in scope: the reader looks each
// prefix up among all of them, so a few hundred declarations make every
// prefixed name cost as many comparisons. A start tag that takes their number
// past the bound is refused like one of too many attributes. So is one that
// takes the bytes of their URIs past a bound of its own: the reader compares
// the URIs of every two attributes of one local name in full, so that a few
// long URIs differing at their ends make each tag cost their length many
// times over.
//
// Positions: lines counted from 1 (a CR, an LF or a CR LF ends one),
// columns in characters from 1 (bytes in a single-byte encoding), a
// byte-order mark counting as none. They are counted in a second, lazy pass
// over the bytes, since they are wanted only when something fails.
class SvStartTagGuard : public QIODevice
{
    Q_OBJECT

public:
    SvStartTagGuard(QIODevice *source, int maxAttributes, int maxNamespaces,
                    int maxNamespaceBytes);

    bool isSequential() const override { return true; }

    // Reading the source failed before its end (its errorString says why).
    bool sourceFailed() const { return m_sourceFailed; }

    enum class Refusal {
        None,
        Attributes,   // a start tag passed the limit; where its "<" stands
        DocumentType, // the first thing that the internal subset holds
        MisplacedDocumentType, // after the root's start, or a second; its "<"
        Entity,       // an undeclared entity referenced; its ";"
        Encoding,     // not one the guard can check; at its name, or 1:1
        Namespaces,   // a start tag passed the bound; where its "<" stands
        NamespaceBytes, // one passed the bound on their URIs' bytes; its "<"
        UndefinedByte, // one the single-byte encoding does not define; at it
        BadUtf8,      // a bad sequence the reader would replace; its first byte
    };

    Refusal refusal() const { return m_refusal; }
    bool refused() const { return m_refusal != Refusal::None; }
    qint64 refusedLine() const { return m_tagLine; }
    qint64 refusedColumn() const { return m_tagColumn; }
    // The name of the entity refused.
    QString refusedEntity() const { return QString::fromUtf8(m_entity); }
    // The encoding refused, or the one whose byte was, as the file names it
    // or its first bytes show; empty for a declaration whose name cannot be
    // made out.
    const QString &refusedEncoding() const { return m_encodingName; }
    // The byte refused as undefined.
    unsigned char refusedByte() const { return m_refusedByte; }
    // The file is read as UTF-8, so bad sequences are looked for.
    bool checksUtf8() const { return m_checkUtf8; }

    // Whether an invalid UTF-8 sequence went to the reader, and where it
    // starts. Not checked in a file that begins as UTF-16 or UTF-32 does.
    bool badUtf8Passed();
    qint64 badUtf8Line() const { return m_badLine; }
    qint64 badUtf8Column() const { return m_badColumn; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class State {
        Text,
        Open,       // after "<"
        StartTag,
        Value,      // a quoted attribute value
        EndTag,
        Bang,       // after "<!"
        Comment,
        CData,
        Instruction,
        Doctype,
        Reference,  // after "&" in text or a value
    };

    void fill();
    // Picks the encoding from the bytes held so far, or asks for more
    // (false) while the declaration has not ended before the file does.
    bool decide(bool atEnd);
    void refuseEncoding(const QString &name, qsizetype at);
    void scan(qsizetype from);
    void refuse(Refusal why, qsizetype at);
    // A namespace URI ends, or has reached so far, at that buffer index;
    // false when it takes their bytes in scope past the bound, refused.
    bool endUri(qsizetype at);
    bool uriWithinBound(qsizetype at);
    // One byte of the markup other than tags, text and references; what is
    // refused at it, if anything.
    Refusal other(unsigned char c);
    void startReference(State from);
    // Finds the first sequence that is not UTF-8 among those buffer bytes.
    void checkUtf8(qsizetype from, qsizetype to);
    // Finds the first byte from that buffer index on that the reader would
    // replace (or a bad sequence, in UTF-8 it does not check), and returns
    // its index (or -1), its position counted.
    qsizetype checkBytes(qsizetype from);
    // Refuses that byte once the bytes have been scanned, unless a refusal
    // stands before it; the reader's input ends there, as at the end of the
    // file.
    void refuseByte(qsizetype at);
    // Whether the attribute whose "=" stands at that buffer index declares
    // a namespace: it is named "xmlns" or "xmlns:" and a prefix.
    bool declaresNamespace(qsizetype equals) const;
    // Counts positions up to that buffer index.
    void settle(qsizetype to);

    QIODevice *m_source;
    int m_maxAttributes;
    std::vector<char> m_buffer;
    // Offset in the file of the buffer's first byte.
    qint64 m_base = 0;
    // Bytes before m_head went to the reader; those before m_safe may go.
    qsizetype m_head = 0;
    qsizetype m_safe = 0;
    // Bytes before m_settled have been counted by settle.
    qsizetype m_settled = 0;
    bool m_sourceEnded = false;
    bool m_sourceFailed = false;
    Refusal m_refusal = Refusal::None;
    bool m_decided = false;
    // Where the search for the declaration's end goes on.
    qsizetype m_declarationSearch = 0;
    QString m_encodingName;
    // Every byte is one character.
    bool m_singleByte = false;
    // The declared encoding, when bytes it does not define are looked for.
    SvFileEncoding m_encoding;
    bool m_checkDefined = false;
    unsigned char m_refusedByte = 0;
    // Where the byte or sequence found by checkBytes stands.
    qint64 m_faultLine = 0;
    qint64 m_faultColumn = 0;

    State m_state = State::Text;
    unsigned char m_quote = 0;
    int m_run = 0;       // matched characters of "--", "]]", "?", "[CDATA["
    int m_attributes = 0;
    bool m_inSubset = false;
    // Characters of "DOCTYPE" matched after "<!"; -1 when it is something
    // else.
    int m_keyword = 0;
    bool m_seenElement = false;
    bool m_seenDoctype = false;
    // References are checked: the document type names an outside file.
    bool m_checkReferences = false;
    State m_referenceFrom = State::Text;
    // The name read so far; the name refused.
    QByteArray m_reference;
    QByteArray m_entity;
    // File offset of the ";" of an undeclared entity in the start tag being
    // scanned, or -1: refused once the tag has passed the attribute limit.
    qint64 m_pendingEntity = -1;
    qsizetype m_tagStart = 0;
    qint64 m_tagLine = 0;
    qint64 m_tagColumn = 0;

    // Namespace declarations: the bounds on their number and their URIs'
    // bytes, those of the tag being scanned, all in scope, and per open
    // element that has any its depth, number and bytes.
    struct Scope {
        qint64 depth;
        int namespaces;
        qint64 bytes;
    };
    int m_maxNamespaces;
    qint64 m_maxNamespaceBytes;
    int m_tagNamespaces = 0;
    int m_namespaces = 0;
    qint64 m_tagNamespaceBytes = 0;
    qint64 m_namespaceBytes = 0;
    qint64 m_depth = 0;
    std::vector<Scope> m_scopes;
    // The next value is a namespace URI; the file offset of its first byte
    // once its quote has been scanned.
    bool m_uriNext = false;
    qint64 m_uriStart = 0;
    // File offset of the first ":" in the attribute name being scanned, or -1.
    qint64 m_colon = -1;

    qint64 m_line = 1;
    qint64 m_column = 0;
    bool m_afterCR = false;

    // UTF-8: continuation bytes still wanted, and the range of the next one.
    bool m_checkUtf8 = true;
    // The reader's decoder replaces a bad sequence: the guard refuses it.
    bool m_refuseBadUtf8 = false;
    int m_utf8Need = 0;
    unsigned char m_utf8Low = 0x80;
    unsigned char m_utf8High = 0xBF;
    qint64 m_sequenceOffset = 0;
    // File offset of the first bad sequence, or -1; its position once
    // settle has passed it.
    qint64 m_badOffset = -1;
    qint64 m_badLine = 0;
    qint64 m_badColumn = 0;
};
