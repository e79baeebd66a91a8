#pragma once

#include "SvEnv.h"
#include "SvLoadError.h"
#include "SvTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>

#include <memory>
#include <vector>

class QIODevice;
class SvCurve;
class SvCursor;
class SvObject;
class SvTraject;
class SvTrigger;

// Reads a score file in one pass at construction, keeping of each element
// only what the readers use; the readers then turn that into the settings
// record and the four object tables. Elements are found by tag name at any
// depth, and a child value comes from the first descendant of that name, so
// misplaced elements still count; only what lies inside an object element
// nested in one of its own kind feeds the inner one alone, so that no element
// feeds more than one object of a kind. A file nested deeper than maxDepth
// elements, the root counted, with a start tag of more than maxAttributes
// attributes, more than maxNamespaces namespace declarations or
// maxNamespaceBytes bytes of their URIs in scope, in an encoding other than
// UTF-8 or a single-byte one that keeps ASCII, with a byte that its encoding
// does not define, or with declarations in its document type fails like one
// that is not well-formed.
// A document type is never read, nor anything it names.
//
// Ownership: the parser owns every object its readers create, also those that
// a later element with the same ID displaced from a table, until takeObjects
// hands them over. Whatever it still holds when it is destroyed goes with it.
class SvParser : public QObject
{
    Q_OBJECT

public:
    // A file that cannot be opened or parsed leaves the document empty.
    explicit SvParser(const QString &fileName);
    ~SvParser() override;

    static constexpr int maxDepth = 64;
    // No element of a score has a tenth of that.
    static constexpr int maxAttributes = 256;
    // Namespace declarations in scope; a score has none.
    static constexpr int maxNamespaces = 64;
    // Bytes of their URIs in scope, as the file writes them. The reader
    // compares the URIs of same-named attributes in full, so a tag's cost
    // grows with this sum; common URIs are a few dozen bytes.
    static constexpr int maxNamespaceBytes = 2048;

    void loadDocument(QIODevice *device);
    // The file was opened and parsed.
    bool isLoaded() const { return m_loaded; }
    // Why it was not; no reason when it was.
    const SvLoadError &loadError() const { return m_error; }

    SvEnv readEnv() const;
    QMap<int, SvCurve *> readCurves();
    QMap<int, SvTraject *> readTrajects();
    // Runs after readTrajects: parents are looked up in its table. A cursor
    // whose parent is missing is left out, and so is its ID from the lists.
    // One that no list holds (from outside every trajectory element, or
    // nested in a trajectory that was displaced) is listed by its parent,
    // after the cursors nested in it.
    QMap<int, SvCursor *> readCursors();
    QMap<int, SvTrigger *> readTriggers();

    // Every object created so far, in creation order.
    std::vector<std::unique_ptr<SvObject>> takeObjects();

private:
    template <typename T>
    T *keep(std::unique_ptr<T> object);

    QMap<int, SvCurve *> m_curves;
    QMap<int, SvTraject *> m_trajects;
    QMap<int, SvCursor *> m_cursors;
    QMap<int, SvTrigger *> m_triggers;
    struct Document;
    std::unique_ptr<Document> m_document;
    bool m_loaded = false;
    SvLoadError m_error;
    std::vector<std::unique_ptr<SvObject>> m_created;
};
