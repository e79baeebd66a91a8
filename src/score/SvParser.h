#pragma once

#include "SvEnv.h"
#include "SvTypes.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>

#include <memory>
#include <vector>

class QDomElement;
class QIODevice;
class SvCurve;
class SvCursor;
class SvObject;
class SvTraject;
class SvTrigger;

// Loads a score file into a DOM document at construction; the readers turn
// its elements into the settings record and the four object tables. Elements
// are found by tag name at any depth, and a child value comes from the first
// descendant of that name, so misplaced elements still count.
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

    void loadDocument(QIODevice *device);
    // The file was opened and parsed.
    bool isLoaded() const { return !m_document.isNull(); }

    SvEnv readEnv() const;
    QMap<int, SvCurve *> readCurves();
    QMap<int, SvTraject *> readTrajects();
    // Runs after readTrajects: parents are looked up in its table. A cursor
    // whose parent is missing is left out, and so is its ID from the lists.
    QMap<int, SvCursor *> readCursors();
    QMap<int, SvTrigger *> readTriggers();

    // Every object created so far, in creation order.
    std::vector<std::unique_ptr<SvObject>> takeObjects();

    static QVector<SvPoint> readPoints(const QDomElement &element);
    static QList<SvColor> readColors(const QDomElement &element);
    static QList<int> readCursorIDs(const QDomElement &element);
    static int readShapeType(const QDomElement &element);
    static SvCircle readCircle(const QDomElement &element);
    static float readFactor(const QDomElement &element);

private:
    template <typename T>
    T *keep(std::unique_ptr<T> object);

    QMap<int, SvCurve *> m_curves;
    QMap<int, SvTraject *> m_trajects;
    QMap<int, SvCursor *> m_cursors;
    QMap<int, SvTrigger *> m_triggers;
    QDomDocument m_document;
    std::vector<std::unique_ptr<SvObject>> m_created;
};
