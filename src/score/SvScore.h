#pragma once

#include "SvEnv.h"
#include "SvLoadError.h"
#include "SvTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class SvCurve;
class SvCursor;
class SvObject;
class SvObjectHolder;
class SvTraject;
class SvTrigger;

// The score document: its settings and four ID-keyed object tables, each
// walked in ascending ID order. IDs are unique within a kind only.
//
// Ownership: the score owns every object it holds. Removing or replacing an
// object takes it out of its table into the list of removed objects, alive
// (the clipboard, the selection and dialogs may still point to it);
// freeUnreferenced frees those that no holder refers to any more.
// Destroying the score frees every object it owns.
//
// Counts: nbCurves, nbTrajects, nbCursors and nbTriggers of the settings
// always equal the sizes of the four tables; setEnv cannot change them.
//
// Thread rule: tables and objects have no lock and are changed on the GUI
// thread; the playback thread reads them (see SvCursor for what it writes).
class SvScore : public QObject
{
    Q_OBJECT

public:
    // New-score settings for that name, ID and workspace size; tables empty.
    SvScore(const QString &name, int32_t ID, int32_t length, int32_t height);
    // Loads a score file. One that cannot be read gives an empty score with
    // the settings' defaults, named after the file (and a console line).
    explicit SvScore(const QString &fileName);
    ~SvScore() override;

    // True when the loading constructor opened and parsed its file.
    bool isFileRead() const { return m_fileRead; }
    // Why it could not; no reason when it could, or for a new score.
    const SvLoadError &loadError() const { return m_loadError; }

    SvEnv env() const { return m_env; }
    // Replaces every setting except the four object counts.
    void setEnv(const SvEnv &env);
    float globalTempo() const { return m_env.globalTempo; }
    // Under the edit lock while the score plays, as every settings write.
    void setGlobalTempo(float tempo)
    {
        m_env.globalTempo = tempo;
        bumpRevision();
    }

    // Counts the changes of the score: every addition, removal and settings
    // write, and every setter of an owned object's field that playback or
    // the view's picture holds (SvObject). updateBounds and the playback
    // thread's own cursor motion leave it. Changes happen under the edit
    // lock while the score plays; the counter may be read from any thread.
    uint64_t revision() const { return m_revision.load(std::memory_order_relaxed); }
    // For a change made outside the objects' setters.
    void bumpRevision() { m_revision.fetch_add(1, std::memory_order_relaxed); }
    // Counts the objects put in a table under an ID it did not hold. Each
    // also moves the revision by one, so a reader that sees both move by
    // the same amount knows that nothing but such additions happened.
    uint64_t additions() const { return m_additions.load(std::memory_order_relaxed); }

    // Reading a next ID reserves nothing: add under it, then updateNextIDs.
    int32_t nextCurveID() const { return m_nextCurveID; }
    int32_t nextTrajectID() const { return m_nextTrajectID; }
    int32_t nextCursorID() const { return m_nextCursorID; }
    int32_t nextTriggerID() const { return m_nextTriggerID; }
    // Largest ID of each non-empty table plus one; when that largest ID is
    // INT32_MAX, the smallest non-negative ID the table does not hold. An
    // empty table keeps its next ID.
    void updateNextIDs();

    bool containsCurve(int32_t ID) const { return m_curves.contains(ID); }
    bool containsTraject(int32_t ID) const { return m_trajects.contains(ID); }
    bool containsCursor(int32_t ID) const { return m_cursors.contains(ID); }
    bool containsTrigger(int32_t ID) const { return m_triggers.contains(ID); }

    // Null when the table has no such ID.
    SvCurve *curve(int32_t ID) const { return m_curves.value(ID); }
    SvTraject *traject(int32_t ID) const { return m_trajects.value(ID); }
    SvCursor *cursor(int32_t ID) const { return m_cursors.value(ID); }
    SvTrigger *trigger(int32_t ID) const { return m_triggers.value(ID); }

    QList<int32_t> curveIDs() const { return m_curves.keys(); }
    QList<int32_t> trajectIDs() const { return m_trajects.keys(); }
    QList<int32_t> cursorIDs() const { return m_cursors.keys(); }
    QList<int32_t> triggerIDs() const { return m_triggers.keys(); }

    // The tables themselves, ascending IDs, for walks that visit every
    // object (a hover pick runs on each mouse move).
    const QMap<int32_t, SvCurve *> &curveTable() const { return m_curves; }
    const QMap<int32_t, SvTraject *> &trajectTable() const { return m_trajects; }
    const QMap<int32_t, SvCursor *> &cursorTable() const { return m_cursors; }
    const QMap<int32_t, SvTrigger *> &triggerTable() const { return m_triggers; }

    // Each creates an active object and puts it in its table under ID; an
    // object already held under that ID leaves the table (and stays alive).
    // The next IDs are not touched.

    // Transparent, texture path and shape "default"; the caller sets the draw
    // type next.
    SvCurve *addCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                      int32_t layer, const QString &name, SvColor color, SvColor color2,
                      const QVector<SvPoint> &points, int32_t nbPoints, float realMin,
                      float realMax, float scale, float angle, int32_t spatialPeriod,
                      const QString &host, int32_t port);
    // No cursors; the caller sets the circle, or the line and orientation, next.
    SvTraject *addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                          int32_t layer, const QString &name, SvColor color, int32_t shapeType);
    // No profiles, playFinished off; the parent gets the cursor's ID. A null
    // parent is refused with a console line: nothing is created, null returned.
    SvCursor *addCursor(SvPoint position, int32_t ID, int32_t customID, SvTraject *parent,
                        int32_t groupID, int32_t layer, const QString &name, SvColor color,
                        bool forward, int32_t mode, float width, float initOffset,
                        float finalOffset);
    SvTrigger *addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                          int32_t layer, const QString &name, SvColor color, const QString &host,
                          int32_t port, int32_t value);

    // Takes the entry out of the kind's table (SvObjectType) into the list
    // of removed objects; an absent ID or another kind changes nothing. The
    // object itself is untouched: its trajectory's cursor list is the
    // caller's business.
    void removeObject(int32_t ID, int32_t type);

    // Removed objects are freed only once nothing can reach them: the holder
    // (null: none) is asked for each, and a removed trajectory also stays
    // while a cursor the score keeps names it as its parent. Only
    // freeUnreferenced asks the holder.
    void setHolder(const SvObjectHolder *holder) { m_holder = holder; }
    // Frees every removed object that nothing refers to; returns how many.
    // GUI thread, with playback stopped and its thread ended: no step may
    // still read a removed object.
    int freeUnreferenced();
    // Removed objects still alive.
    int removedCount() const { return static_cast<int>(m_removed.size()); }
    // Whether the score still owns this very object (in a table or removed,
    // alive): the address alone cannot tell once it has been reused.
    bool owns(const SvObject *object, uint64_t generation) const;

    // Hand-over from the file reader: the score takes ownership and puts the
    // object in its table under its own ID, with the same replace rule as the
    // add operations. Trajectories' cursor lists are taken as they are. A
    // cursor without a parent is kept alive but not inserted (console line,
    // null returned); so is nothing for a null pointer.
    SvCurve *insertCurve(std::unique_ptr<SvCurve> curve);
    SvTraject *insertTraject(std::unique_ptr<SvTraject> traject);
    SvCursor *insertCursor(std::unique_ptr<SvCursor> cursor);
    SvTrigger *insertTrigger(std::unique_ptr<SvTrigger> trigger);
    // Ownership only, for an object that belongs in no table (one the reader
    // made and then displaced under the same ID).
    void adopt(std::unique_ptr<SvObject> object);

    // Writes the score file, ".xml" appended when the name holds none, through
    // a temporary file renamed into place: true only when the file was written
    // whole. The file carries the name and path that fileName gives, but the
    // score's settings are not touched, so the file is written without the
    // edit lock; after a successful save the caller stores them with
    // setFileName(fileName), under the edit lock while the score plays.
    bool writeFile(QString fileName);
    // Name and path as a save under fileName gives them.
    void setFileName(const QString &fileName);

private:
    void writeEnv(const SvEnv &env);
    void writeCurves();
    void writeTrajects();
    void writeCursor(int32_t ID);
    void writeTriggers();

    template <typename T>
    T *keep(std::unique_ptr<T> object);
    void countAddition(bool replaces);
    // Into the removed list: the object left its table, or never entered one.
    void retire(SvObject *object);
    void updateCounts();

    std::atomic<uint64_t> m_revision = 0;
    std::atomic<uint64_t> m_additions = 0;
    bool m_fileRead = false;
    SvLoadError m_loadError;
    int32_t m_nextCurveID = 0;
    int32_t m_nextTrajectID = 0;
    int32_t m_nextCursorID = 0;
    int32_t m_nextTriggerID = 0;
    SvEnv m_env;
    QMap<int32_t, SvCurve *> m_curves;
    QMap<int32_t, SvCursor *> m_cursors;
    QMap<int32_t, SvTraject *> m_trajects;
    QMap<int32_t, SvTrigger *> m_triggers;
    // Every object the score owns: those of the tables and the removed ones.
    std::unordered_map<const SvObject *, std::unique_ptr<SvObject>> m_objects;
    // Out of the tables, alive until nothing refers to them.
    std::vector<SvObject *> m_removed;
    const SvObjectHolder *m_holder = nullptr;
    // Attached to the file only while writeFile runs.
    QTextStream m_stream;
};
