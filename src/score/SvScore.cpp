/*
 * Keeps the score's objects alive and its ID tables in step with them. A new object first enters
 * the owning map, where it is tied to the score's revision counter, and then goes into the table
 * of its kind. A removed or displaced object moves from its table to the removed list but stays in
 * the owning map. Tables and removed list hold bare pointers, valid as long as the owning map has
 * the entry, and freeUnreferenced erases entries there. Adding and removing leave the next IDs
 * alone, so a caller that adds under one must run updateNextIDs afterwards.
 */
#include "SvScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvNumbers.h"
#include "SvObjectHolder.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QSet>

#include <limits>

namespace {

// Keys ascend in a QMap, so the last one is the largest: IDs 3 and 7 give 8, even though 4 is
// free.
template <typename T>
int32_t nextAfterLast(const QMap<int32_t, T *> &table, int32_t current)
{
    if (table.isEmpty())
        return current;
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    const int32_t last = table.lastKey();
    if (last < largest)
        return last + 1;
    // Nothing lies above the largest ID: the first non-negative ID not in use.
    int32_t next = 0;
    // Starting at 0 skips negative IDs, and the first gap ends the walk: 0, 1, 5 and INT32_MAX
    // give 2. The bound on next keeps the increment from overflowing.
    for (auto it = table.lowerBound(0); it != table.end() && it.key() == next && next < largest; ++it)
        ++next;
    return next;
}

void refuseCursor(int32_t ID)
{
    SvConsole::line(QStringLiteral("Cursor %1 not created: it has no trajectory")
                        .arg(SvNumbers::formatInt(ID)));
}

} // namespace

// The tables are still empty, so each next ID keeps its initial 0.
SvScore::SvScore(const QString &name, int32_t ID, int32_t length, int32_t height)
    : m_env(name, ID, length, height)
{
    updateNextIDs();
}

// Defined here because destroying the owning map needs the complete object types, which the header
// only forward-declares.
SvScore::~SvScore() = default;

void SvScore::setEnv(const SvEnv &env)
{
    m_env = env;
    bumpRevision();
    // The assignment above also copied the caller's object counts; this puts the table sizes back.
    updateCounts();
}

// A next ID can go down: with curves 3 and 7 it is 8, and after 7 is removed this gives 4. If 3
// goes too, it stays at 4.
void SvScore::updateNextIDs()
{
    m_nextCurveID = nextAfterLast(m_curves, m_nextCurveID);
    m_nextTrajectID = nextAfterLast(m_trajects, m_nextTrajectID);
    m_nextCursorID = nextAfterLast(m_cursors, m_nextCursorID);
    m_nextTriggerID = nextAfterLast(m_triggers, m_nextTriggerID);
}

void SvScore::updateCounts()
{
    m_env.nbCurves = static_cast<int32_t>(m_curves.size());
    m_env.nbTrajects = static_cast<int32_t>(m_trajects.size());
    m_env.nbCursors = static_cast<int32_t>(m_cursors.size());
    m_env.nbTriggers = static_cast<int32_t>(m_triggers.size());
}

// A replacement moves the revision, through keep, but not this counter, so a reader comparing the
// two can tell it from a plain addition.
void SvScore::countAddition(bool replaces)
{
    if (!replaces)
        m_additions.fetch_add(1, std::memory_order_relaxed);
}

template <typename T>
T *SvScore::keep(std::unique_ptr<T> object)
{
    // Read before the move below, which leaves object null.
    T *raw = object.get();
    raw->setRevisionCounter(&m_revision);
    m_objects.emplace(raw, std::move(object));
    bumpRevision();
    return raw;
}

// Null is accepted because QMap gives a null pointer for an absent ID. An object may be listed
// only once: freeUnreferenced would reach a second entry after erasing the object at the first.
void SvScore::retire(SvObject *object)
{
    if (object)
        m_removed.push_back(object);
}

SvCurve *SvScore::addCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                           int32_t layer, const QString &name, SvColor color, SvColor color2,
                           const QVector<SvPoint> &points, int32_t nbPoints, float realMin,
                           float realMax, float scale, float angle, int32_t spatialPeriod,
                           const QString &host, int32_t port)
{
    const QString byDefault = QStringLiteral("default");
    return insertCurve(std::make_unique<SvCurve>(
        ID, customID, groupID, layer, name, true, position, color, points, nbPoints, color2,
        true, byDefault, byDefault, realMin, realMax, scale, angle, spatialPeriod, host, port));
}

SvTraject *SvScore::addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                               int32_t layer, const QString &name, SvColor color,
                               int32_t shapeType)
{
    return insertTraject(std::make_unique<SvTraject>(ID, customID, groupID, layer, name, true,
                                                     position, color, shapeType, 0,
                                                     QList<int32_t>()));
}

SvCursor *SvScore::addCursor(SvPoint position, int32_t ID, int32_t customID, SvTraject *parent,
                             int32_t groupID, int32_t layer, const QString &name, SvColor color,
                             bool forward, int32_t mode, float width, float initOffset,
                             float finalOffset)
{
    // Checked before anything is created; insertCursor would take ownership of a cursor without a
    // parent and put it on the removed list.
    if (!parent) {
        refuseCursor(ID);
        return nullptr;
    }
    SvCursor *cursor = insertCursor(std::make_unique<SvCursor>(
        ID, customID, groupID, layer, parent, name, true, position, color, false, forward, mode,
        nullptr, nullptr, 0, 0, width, initOffset, finalOffset));
    parent->addCursorID(ID);
    return cursor;
}

SvTrigger *SvScore::addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                               int32_t layer, const QString &name, SvColor color,
                               const QString &host, int32_t port, int32_t value)
{
    return insertTrigger(std::make_unique<SvTrigger>(ID, customID, groupID, layer, name, true,
                                                     position, color, host, port, value));
}

void SvScore::removeObject(int32_t ID, int32_t type)
{
    switch (type) {
    case CurveObject:
        retire(m_curves.take(ID));
        break;
    case TrajectObject:
        retire(m_trajects.take(ID));
        break;
    case CursorObject:
        retire(m_cursors.take(ID));
        break;
    case TriggerObject:
        retire(m_triggers.take(ID));
        break;
    default:
        // Leaves before the revision moves, so an unknown kind does not look like a change.
        return;
    }
    updateCounts();
    bumpRevision();
}

int SvScore::freeUnreferenced()
{
    if (m_removed.empty())
        return 0;
    // Cursors first: a trajectory stays while a cursor that stays (in the
    // table or removed and held) names it as its parent.
    std::vector<SvObject *> others;
    std::vector<SvTraject *> trajects;
    for (SvObject *object : m_removed) {
        if (auto *traject = dynamic_cast<SvTraject *>(object))
            trajects.push_back(traject);
        else
            others.push_back(object);
    }
    QSet<const SvTraject *> parents;
    if (!trajects.empty())
        for (const SvCursor *cursor : std::as_const(m_cursors))
            parents.insert(cursor->parentTraject());

    const auto held = [this](const SvObject *object) {
        return m_holder && m_holder->refersTo(*object);
    };
    std::vector<SvObject *> kept;
    int freed = 0;
    // A cursor freed here does not add its parent to the set, so a removed cursor and its removed
    // trajectory can both go in one call. If the holder still refers to the cursor, both stay
    // until a later call.
    for (SvObject *object : others) {
        if (held(object)) {
            kept.push_back(object);
            if (auto *cursor = dynamic_cast<SvCursor *>(object))
                parents.insert(cursor->parentTraject());
            continue;
        }
        m_objects.erase(object);
        ++freed;
    }
    for (SvTraject *traject : trajects) {
        if (parents.contains(traject) || held(traject)) {
            kept.push_back(traject);
            continue;
        }
        m_objects.erase(traject);
        ++freed;
    }
    m_removed = std::move(kept);
    return freed;
}

// The pointer serves only as a lookup key, and the generation is read from the object found under
// it. If a new object now sits at the address of a freed one, the generations differ and the
// answer is false.
bool SvScore::owns(const SvObject *object, uint64_t generation) const
{
    const auto it = m_objects.find(object);
    return it != m_objects.end() && it->second->generation() == generation;
}

// The old entry must be looked up before insert overwrites it, both for the count and for retiring
// the displaced curve. With ID 7 free, revision and additions each move by one; with 7 taken, only
// the revision moves, the old curve joins the removed list and nbCurves stays the same.
SvCurve *SvScore::insertCurve(std::unique_ptr<SvCurve> curve)
{
    if (!curve)
        return nullptr;
    SvCurve *raw = keep(std::move(curve));
    countAddition(m_curves.contains(raw->id()));
    retire(m_curves.value(raw->id()));
    m_curves.insert(raw->id(), raw);
    updateCounts();
    return raw;
}

SvTraject *SvScore::insertTraject(std::unique_ptr<SvTraject> traject)
{
    if (!traject)
        return nullptr;
    SvTraject *raw = keep(std::move(traject));
    countAddition(m_trajects.contains(raw->id()));
    retire(m_trajects.value(raw->id()));
    m_trajects.insert(raw->id(), raw);
    updateCounts();
    return raw;
}

SvCursor *SvScore::insertCursor(std::unique_ptr<SvCursor> cursor)
{
    if (!cursor)
        return nullptr;
    SvCursor *raw = keep(std::move(cursor));
    // The score already owns the cursor here, so a refused one must go on the removed list, or
    // freeUnreferenced would not find it.
    if (!raw->parentTraject()) {
        refuseCursor(raw->id());
        retire(raw);
        return nullptr;
    }
    countAddition(m_cursors.contains(raw->id()));
    retire(m_cursors.value(raw->id()));
    m_cursors.insert(raw->id(), raw);
    updateCounts();
    return raw;
}

SvTrigger *SvScore::insertTrigger(std::unique_ptr<SvTrigger> trigger)
{
    if (!trigger)
        return nullptr;
    SvTrigger *raw = keep(std::move(trigger));
    countAddition(m_triggers.contains(raw->id()));
    retire(m_triggers.value(raw->id()));
    m_triggers.insert(raw->id(), raw);
    updateCounts();
    return raw;
}

// The object goes straight to the removed list, so freeUnreferenced can release it like one that
// has left a table.
void SvScore::adopt(std::unique_ptr<SvObject> object)
{
    if (object)
        retire(keep(std::move(object)));
}
