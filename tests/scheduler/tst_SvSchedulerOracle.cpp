// Playback of generated scores, step by step under a scripted step clock,
// against recorded results: the messages each step queues (every field a
// datagram carries, in order) and every cursor's offset and angle after it.
// The records in data/oracle were written by the engine as it stood before
// its step work was reorganised, and written again when cursor motion came
// to sum each cursor's exact position, and when a cursor's first test after
// a rebuild came to only record the sides (one step: cursors that stood on
// their end since the rebuild no longer report triggers as they turn back);
// any change of a crossing, a read-out or an offset shows as the first step
// that differs.
//
// SV_ORACLE_WRITE=1 in the environment writes the records instead of
// comparing them.

#include "SvSchedulerFixture.h"

#include "SvSpline.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

using namespace SvFixture;
using Probe = SvSchedulerProbe;

namespace {

// A fixed generator, so that every build and library makes the same scores.
class Random
{
public:
    // The odd multiplier spreads small seeds such as 1 and 2 over all 64 bits. The added 1 gives
    // seed 0 the state 1, since a state of 0 would yield 0 for ever.
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // An xorshift step whose upper half is returned. Each draw moves the one shared state on, so a
    // draw added or left out anywhere shifts all later ones and makes the recorded scores
    // different ones.
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return uint32_t(m_state >> 32);
    }
    // In [lo, hi).
    float real(float lo, float hi) { return lo + (hi - lo) * float(next() >> 8) / 16777216.0f; }
    // n must be above 0, as the remainder by 0 is undefined; pick() and addRandomTrigger() test
    // for an empty container before they draw.
    int integer(int n) { return int(next() % uint32_t(n)); }
    // True for the draws 0 to percent - 1. It uses up one draw whichever way it falls.
    bool chance(int percent) { return integer(100) < percent; }

private:
    uint64_t m_state;
};

// Bits that choose which edits between() makes; the steps at which they happen are fixed there. A
// row of the test combines them freely, and 0 plays the score untouched.
enum Event : int {
    AddTriggers = 1 << 0,
    AddCurves = 1 << 1,
    MoveObjects = 1 << 2,
    RemoveStopped = 1 << 3,
    RemoveSkipped = 1 << 4,
    Rebuild = 1 << 5,
    AddCursorStopped = 1 << 6,
    Toggles = 1 << 7,
    TempoFlip = 1 << 8,
    OutputOff = 1 << 9,
    StandStill = 1 << 10,
    SwitchAlgorithm = 1 << 11,
    AddStopped = 1 << 12,
    // 8191, that is bits 0 to 12. AddBare is bit 13 and so stays out of it: a row has to ask for
    // it by name.
    AllEvents = (1 << 13) - 1,
    // Added as an OSC peer adds them, one command each, no edit after.
    AddBare = 1 << 13,
};

// What build() creates and how long play() runs. The rows fill it by position, so the order of the
// fields matters.
struct Shape {
    int trajects = 0;
    int cursors = 0;
    int triggers = 0;
    int curves = 0;
    float spread = 40.0f; // side of the square the objects lie in
    int steps = 300;
};

// One step's record, folded into 64 bits.
class Digest
{
public:
    // FNV-1a: each byte is xored in before the multiplication, so the result depends on the order
    // of the bytes as well as on their values.
    void add(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t k = 0; k < size; ++k) {
            m_hash ^= bytes[k];
            m_hash *= 0x100000001B3ull;
        }
    }
    // The value is folded as it lies in memory, so the records hold for one byte order only.
    void add(int32_t v) { add(&v, sizeof v); }
    // The bit pattern is folded, not a rounded text: a change in the last bit of an offset shows,
    // and 0.0 and -0.0 count as different.
    void add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(&bits, sizeof bits);
    }
    // Folds the UTF-16 units, two bytes each, without the length.
    void add(const QString &s) { add(s.constData(), size_t(s.size()) * sizeof(QChar)); }
    uint64_t value() const { return m_hash; }

private:
    // The FNV-1a starting value, which is also the digest of a step that has no messages and no
    // cursors.
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Plays one generated score on the calling thread: between() makes the edits, then runObjectWork()
// takes the step, so an edit falls at the same place in every run. Building and editing draw from
// the same generator, which ties the edits to the score before them.
class Player
{
public:
    Player(const Shape &shape, uint64_t seed, bool circlesAlgo, float tempo, int events)
        : m_random(seed), m_shape(shape), m_events(events)
    {
        // The score is filled before the scheduler exists, so prepare() meets it whole and build()
        // needs neither a lock nor the calls that announce an addition.
        build();
        m_scheduler = std::make_unique<SvScheduler>(&m_host);
        m_scheduler->setOSCoutMode(true);
        m_scheduler->setTempo(tempo);
        m_scheduler->setCirclesAlgo(circlesAlgo, false);
        m_scheduler->prepare();
        m_scheduler->setPlaying(true);
        // Sets by hand what a run's first step relies on; stopped() does the same after each
        // restart.
        Probe::setUnlockTriggers(*m_scheduler, true);
    }

    // Playing ends while the host and the score are still there; the members are destroyed only
    // after this body.
    ~Player() { m_scheduler->setPlaying(false); }

    // One line per step: the step, the numbers of trigger and curve
    // messages, and the digest of the messages and the cursors after it.
    QByteArray play()
    {
        // The first step stands still, as a run's first with a step of 0
        // does: triggers placed on a cursor's bar lie exactly on its line.
        static const int durations[] = {0, 4, 4, 5, 3, 4, 9, 4, 0, 4, 4, 12, 1, 4, 6};
        QByteArray out;
        for (int step = 0; step < m_shape.steps; ++step) {
            between(step);
            // The 15 durations repeat: steps 0, 8, 15 and 23 stand still, step 16 takes 4 again.
            // One round adds up to 64, so 300 steps make 20 rounds and 1280 in all.
            const float duration = float(durations[step % std::size(durations)]);
            const SvStepMessages messages = m_scheduler->runObjectWork(duration);
            // Called at a fixed place in every step, so that additions are merged at the same step
            // in each run and the record stays repeatable.
            Probe::mergeAdditions(*m_scheduler);
            // A fresh digest for each step: a line depends on earlier steps only through the state
            // of the score and the scheduler, not through earlier hashes.
            Digest digest;
            // Taken in queue order, so the same messages in another order give another digest.
            for (const SvTriggerMessage &m : messages.triggers) {
                digest.add(m.host);
                digest.add(m.port);
                digest.add(m.cursorGroupID);
                digest.add(m.cursorCustomID);
                digest.add(m.triggerGroupID);
                digest.add(m.triggerCustomID);
                digest.add(m.triggerValue);
            }
            for (const SvCurveMessage &m : messages.curves) {
                digest.add(m.host);
                digest.add(m.port);
                digest.add(m.cursorGroupID);
                digest.add(m.cursorCustomID);
                digest.add(m.curveGroupID);
                digest.add(m.curveCustomID);
                digest.add(m.angleDifference);
                digest.add(m.value);
            }
            // The table is sorted by ID, which fixes the order. A removed cursor drops out of the
            // digest from that step on, and an added one joins it.
            for (const SvCursor *cursor : m_score.cursorTable()) {
                digest.add(cursor->offset());
                digest.add(cursor->angle());
            }
            // The two counts stand in plain numbers beside the hexadecimal digest, so a differing
            // line tells at once whether messages were gained or lost, or only their contents or
            // the cursors changed.
            out += QByteArray::number(step) + ' ' + QByteArray::number(messages.triggers.size())
                   + ' ' + QByteArray::number(messages.curves.size()) + ' '
                   + QByteArray::number(qulonglong(digest.value()), 16) + '\n';
        }
        return out;
    }

private:
    SvPoint randomPoint()
    {
        return pt(m_random.real(0.0f, m_shape.spread), m_random.real(0.0f, m_shape.spread));
    }

    // Neither locks nor tells the scheduler: a caller that edits a playing score takes the
    // SvEditLock and calls triggerAdded() itself.
    SvTrigger *addRandomTrigger()
    {
        const int32_t id = m_score.nextTriggerID();
        SvPoint p = randomPoint();
        // A third on a cursor's point or on its bar's line (a horizontal
        // line's cursor at the trigger's x): the side is exactly 0 there.
        if (!m_barPoints.empty() && m_random.chance(33)) {
            // The stored points are where cursors stood when they were created; a cursor that has
            // moved since is not followed. Half of these triggers take the point itself, half keep
            // its x and shift y by up to 3 either way.
            const SvPoint bar = m_barPoints[size_t(m_random.integer(int(m_barPoints.size())))];
            p = m_random.chance(50) ? bar : pt(bar.x, bar.y + m_random.real(-3.0f, 3.0f));
        }
        SvTrigger *trigger = addTrigger(m_score, id, p.x, p.y, m_random.chance(15) ? 1 : 0,
                                        QStringLiteral("127.0.0.1"), 9000 + m_random.integer(4),
                                        id);
        trigger->setGroupID(m_random.integer(5));
        if (m_random.chance(10))
            trigger->setActive(false);
        trigger->updateBounds(trigger->position(), 0.5f);
        // Runs once the trigger is in the score, so that the next ID handed out takes this one
        // into account.
        m_score.updateNextIDs();
        return trigger;
    }

    SvCurve *addRandomCurve()
    {
        const int32_t id = m_score.nextCurveID();
        // The draw is even over the entries, so a repeated entry is a weight: a period of 20 comes
        // up twice in six, 0 once in six.
        static const int32_t periods[] = {0, 1, 7, 20, 20, 45};
        // Lines and splines get two chances in five each, the bare 3 the fifth.
        static const int32_t drawTypes[] = {LinesDraw, LinesDraw, SplinesDraw, SplinesDraw, 3};
        // One curve in twenty has a single point, the others have 2 to 6.
        const int nbPoints = m_random.chance(5) ? 1 : 2 + m_random.integer(5);
        const float width = m_random.real(0.5f, 10.0f);
        QVector<SvPoint> points;
        for (int k = 0; k < nbPoints; ++k) {
            // Points stand at even distances from 0 to width, so x rises with k: 5 points over a
            // width of 8 lie at 0, 2, 4, 6 and 8. A single point is put at 0, which avoids
            // dividing by nbPoints - 1 = 0.
            const float x = nbPoints == 1 ? 0.0f : width * float(k) / float(nbPoints - 1);
            points.append(SvPoint{k, x, m_random.real(0.0f, 5.0f), 0.0f});
        }
        const SvPoint p = randomPoint();
        SvCurve *curve = m_score.addCurve(
            p, id, 300 + id, m_random.integer(5), m_random.chance(15) ? 1 : 0,
            QStringLiteral("curve"), white, white, points, int32_t(points.size()), 0.0f, 5.0f, 1.0f,
            m_random.chance(50) ? 0.0f : m_random.real(-180.0f, 180.0f),
            periods[m_random.integer(int(std::size(periods)))], QStringLiteral("127.0.0.1"),
            9100 + m_random.integer(3));
        curve->setDrawType(drawTypes[m_random.integer(int(std::size(drawTypes)))]);
        if (m_random.chance(10))
            curve->setActive(false);
        curve->updateBounds(p, 0.5f);
        m_score.updateNextIDs();
        return curve;
    }

    // Needs at least one traject in the score, since the draw below is taken modulo their number;
    // build() therefore adds the trajects first.
    SvCursor *addRandomCursor()
    {
        const QList<int32_t> trajects = m_score.trajectIDs();
        SvTraject *traject = m_score.traject(trajects[m_random.integer(int(trajects.size()))]);
        const int32_t id = m_score.nextCursorID();
        // From no bar at all to one of 30, which is wider than the 25 by 25 square of the small
        // and dense scores.
        static const float widths[] = {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 30.0f};
        const float length = traject->length();
        float init = 0.0f;
        float final = length;
        // Two cursors in five run on a part of their traject only. With a length of 10, init falls
        // in 0 to 4 and final in 6 to 10, so init stays below final.
        if (m_random.chance(40)) {
            init = m_random.real(0.0f, length * 0.4f);
            final = m_random.real(length * 0.6f, length);
        }
        // Three in a hundred get mode 7, outside the 0 to 2 that the other draws give.
        const int32_t mode = m_random.chance(3) ? 7 : m_random.integer(3);
        SvCursor *cursor = addCursor(m_score, id, traject, m_random.chance(70), mode,
                                     widths[m_random.integer(int(std::size(widths)))], init,
                                     final, m_random.chance(15) ? 1 : 0);
        cursor->setSpeedFactor(m_random.real(0.5f, 25.0f));
        // A backward cursor's offset is mirrored along the length: with a length of 10 and a draw
        // of 3, a forward cursor starts at 3 and a backward one at 7.
        cursor->setOffset(cursor->isForward() ? m_random.real(init, final)
                                              : length - m_random.real(init, final));
        if (m_random.chance(10))
            cursor->setActive(false);
        if (m_random.chance(10))
            cursor->setPlayFinished(true);
        m_score.updateNextIDs();
        // Where the cursor's bar stands now, for triggers placed on it.
        const float a0 = cursor->angle() * 3.14159265358979323846f / 180.0f;
        const SvPoint origin = traject->position();
        // On a line the point lies offset units along the cursor's angle: from (3, 4), offset 5
        // and angle 0 give (8, 4), with no rounding in y because the sine is exactly 0.
        if (traject->shapeType() == LineShape) {
            m_barPoints.push_back(pt(origin.x + cursor->offset() * std::cos(a0),
                                     origin.y + cursor->offset() * std::sin(a0)));
        } else {
            // On a circle the angle alone places the cursor: radius 2 at 90 degrees is 2 above the
            // centre in y, and the offset is not needed.
            const float r = traject->circle().radius;
            m_barPoints.push_back(pt(origin.x + r * std::cos(a0), origin.y + r * std::sin(a0)));
        }
        return cursor;
    }

    // The order matters: cursors need a traject to sit on, and triggers draw from the m_barPoints
    // that the cursors leave behind.
    void build()
    {
        for (int t = 0; t < m_shape.trajects; ++t) {
            const SvPoint a = randomPoint();
            // Even numbers are lines, odd ones circles. Of 6 trajects, 0, 2 and 4 are lines, with
            // 0 and 4 horizontal, and 1, 3 and 5 are circles.
            if (t % 2 == 0) {
                // Every fourth line is horizontal.
                SvPoint b = t % 4 == 0 ? pt(a.x + m_random.real(5.0f, 30.0f), a.y) : randomPoint();
                // Two equal points would make a line without length or direction, so the end is
                // moved by 1.
                if (b.x == a.x && b.y == a.y)
                    b.x += 1.0f;
                addLine(m_score, t, a, b);
            } else {
                addCircle(m_score, t, a, m_random.real(1.0f, 8.0f));
            }
        }
        m_score.updateNextIDs();
        for (int c = 0; c < m_shape.cursors; ++c)
            addRandomCursor();
        for (int k = 0; k < m_shape.triggers; ++k)
            addRandomTrigger();
        for (int j = 0; j < m_shape.curves; ++j)
            addRandomCurve();
    }

    // Steps to a random entry in ID order. An empty table gives null and uses no draw, so every
    // caller tests the result.
    template<typename T>
    T *pick(const QMap<int32_t, T *> &table)
    {
        if (table.isEmpty())
            return nullptr;
        return *std::next(table.begin(), m_random.integer(int(table.size())));
    }

    // Runs an edit while the scheduler is not playing; the changes passed in take no SvEditLock of
    // their own.
    void stopped(const std::function<void()> &change)
    {
        m_scheduler->setPlaying(false);
        change();
        // Played again: a new run's first step lifts the locks.
        m_scheduler->setPlaying(true);
        Probe::setUnlockTriggers(*m_scheduler, true);
    }

    // What the GUI thread does between two steps.
    void between(int step)
    {
        // The blocks below share one random stream, so changing their order changes the edits even
        // where two of them touch different objects.
        SvScheduler &s = *m_scheduler;
        // True at one exact step. A shape with fewer steps never gets there: the large one ends
        // after step 199, so its changes listed for 220 and later do not happen.
        auto on = [&](int event, int at) { return (m_events & event) && step == at; };
        if (on(AddTriggers, 40) || on(AddTriggers, 41) || on(AddTriggers, 150)) {
            // Three at steps 40 and 150, and a single one at 41, directly after the first group.
            const int n = step == 41 ? 1 : 3;
            for (int k = 0; k < n; ++k) {
                {
                    // The inner braces end the lock before triggerAdded() is called; each trigger
                    // is announced on its own.
                    SvEditLock lock(s);
                    addRandomTrigger();
                }
                s.triggerAdded();
            }
        }
        if (on(AddCurves, 60) || on(AddCurves, 151)) {
            for (int k = 0; k < 2; ++k) {
                {
                    SvEditLock lock(s);
                    addRandomCurve();
                }
                s.curveAdded();
            }
        }
        // Ten steps, 81 to 108. The four draws are independent, so one trigger may be moved twice
        // in a step. Nothing is announced to the scheduler afterwards.
        if ((m_events & MoveObjects) && step >= 80 && step < 110 && step % 3 == 0) {
            // Drags and OSC position commands: moved under the lock.
            SvEditLock lock(s);
            for (int k = 0; k < 4; ++k) {
                if (SvTrigger *trigger = pick(m_score.triggerTable())) {
                    const SvPoint p = trigger->position();
                    const SvPoint q = pt(p.x + m_random.real(-2.0f, 2.0f), p.y + m_random.real(-2.0f, 2.0f));
                    trigger->setPosition(q);
                    trigger->updateBounds(q, 0.5f);
                }
            }
            if (SvCurve *curve = pick(m_score.curveTable())) {
                const SvPoint p = curve->position();
                const SvPoint q = pt(p.x + m_random.real(-2.0f, 2.0f), p.y + m_random.real(-2.0f, 2.0f));
                curve->setPosition(q);
                curve->updateBounds(q, 0.5f);
            }
            if (SvCurve *curve = pick(m_score.curveTable())) {
                QVector<SvPoint> points = curve->points();
                if (points.size() >= 2) {
                    // Only the last point moves, and to the right, so the points stay in rising x
                    // while the curve grows wider by 1.
                    points.last().x += 1.0f;
                    curve->setPoints(points);
                    curve->updateBounds(curve->position(), 0.5f);
                }
            }
        }
        // The even steps from 30 to 128: 49 single triggers and the 120 of step 90 make 169.
        if ((m_events & AddBare) && step >= 30 && step < 130 && step % 2 == 0) {
            // Now one, now a burst of them in one step.
            const int n = step == 90 ? 120 : 1;
            for (int k = 0; k < n; ++k) {
                {
                    SvEditLock lock(s);
                    const int32_t id = m_score.nextTriggerID();
                    const SvPoint p = randomPoint();
                    // Unlike addRandomTrigger(), no setter and no updateBounds() follows, so the
                    // scheduler meets the trigger just as addTrigger() left it.
                    m_score.addTrigger(p, id, id, 0, m_random.chance(20) ? 1 : 0,
                                       QStringLiteral("t"), white, QStringLiteral("127.0.0.1"),
                                       9200, id);
                    m_score.updateNextIDs();
                }
                s.triggerAdded();
            }
            // Seventeen curves, at steps 30 to 126. Their last period argument alternates: 7 at
            // step 30, 20 at step 36, and so on.
            if (step % 6 == 0) {
                {
                    SvEditLock lock(s);
                    const int32_t id = m_score.nextCurveID();
                    const float width = m_random.real(1.0f, 8.0f);
                    const QVector<SvPoint> points{SvPoint{0, 0.0f, 1.0f, 0.0f},
                                                  SvPoint{1, width * 0.5f, 4.0f, 0.0f},
                                                  SvPoint{2, width, 2.0f, 0.0f}};
                    m_score.addCurve(randomPoint(), id, id, 0, 0, QStringLiteral("c"), white,
                                     white, points, 3, 0.0f, 5.0f, 1.0f, 0.0f,
                                     step % 12 == 0 ? 20 : 7, QStringLiteral("127.0.0.1"), 9300);
                    m_score.updateNextIDs();
                }
                s.curveAdded();
            }
        }
        if (on(RemoveStopped, 120)) {
            // The view's removal: stopped, removed, caches dropped, rebuilt.
            stopped([&] {
                for (int k = 0; k < 5; ++k) {
                    if (SvTrigger *trigger = pick(m_score.triggerTable()))
                        m_score.removeObject(trigger->id(), TriggerObject);
                }
                if (SvCurve *curve = pick(m_score.curveTable()))
                    m_score.removeObject(curve->id(), CurveObject);
                s.dropCaches();
                s.reinit();
            });
        }
        // Neither dropCaches() nor reinit() follows here. With all events on, steps 125 to 139 run
        // in this state before the rebuild at 140; the row for skipped removals has no such
        // rebuild at all.
        if (on(RemoveSkipped, 125)) {
            // Taken out of the tables behind the scheduler's back: skipped.
            SvEditLock lock(s);
            for (int k = 0; k < 3; ++k) {
                if (SvTrigger *trigger = pick(m_score.triggerTable()))
                    m_score.removeObject(trigger->id(), TriggerObject);
            }
            if (SvCurve *curve = pick(m_score.curveTable()))
                m_score.removeObject(curve->id(), CurveObject);
            if (SvCursor *cursor = pick(m_score.cursorTable())) {
                // The traject keeps its own list of cursor IDs, so the ID is taken out there
                // first, while the cursor can still be asked for its parent.
                cursor->parentTraject()->removeCursorID(cursor->id());
                m_score.removeObject(cursor->id(), CursorObject);
            }
        }
        // Rebuilds in the middle of playing, without going through stopped().
        if (on(Rebuild, 140))
            s.reinit();
        // The new cursor's point joins m_barPoints, so the trigger added at step 175 may land on
        // it.
        if (on(AddCursorStopped, 170)) {
            stopped([&] {
                addRandomCursor();
                s.cursorAdded();
            });
        }
        if (on(AddStopped, 175)) {
            stopped([&] {
                addRandomTrigger();
                s.triggerAdded();
                addRandomCurve();
                s.curveAdded();
            });
        }
        // Ten steps in a row. Each change draws its own object, so the two trigger changes, for
        // example, may or may not hit the same one.
        if ((m_events & Toggles) && step >= 190 && step < 200) {
            SvEditLock lock(s);
            if (SvTrigger *trigger = pick(m_score.triggerTable()))
                trigger->setActive(!trigger->isActive());
            if (SvTrigger *trigger = pick(m_score.triggerTable()))
                trigger->setLayer(1 - trigger->layer());
            if (SvCurve *curve = pick(m_score.curveTable()))
                curve->setActive(!curve->isActive());
            // 1 to 30, never the 0 that addRandomCurve() can give.
            if (SvCurve *curve = pick(m_score.curveTable()))
                curve->setSpatialPeriod(1 + m_random.integer(30));
            if (SvCursor *cursor = pick(m_score.cursorTable()))
                cursor->setLayer(1 - cursor->layer());
            if (SvCursor *cursor = pick(m_score.cursorTable()))
                cursor->setWidth(m_random.real(0.0f, 4.0f));
        }
        if (on(TempoFlip, 220))
            s.setTempo(-Probe::tempo(s));
        // The second flip restores the sign and speeds up: a tempo of 1 becomes -1 at step 220 and
        // 1.5 here, and 0.7 becomes -0.7 and then 1.05.
        if (on(TempoFlip, 260))
            s.setTempo(-Probe::tempo(s) * 1.5f);
        // Steps 230 to 239 run with output off; the cursors are still recorded, so their motion is
        // compared over this stretch too.
        if (on(OutputOff, 230))
            s.setOSCoutMode(false);
        if (on(OutputOff, 240))
            s.setOSCoutMode(true);
        // Steps 245 to 249 are taken with cursor motion switched off, whatever their duration.
        if (on(StandStill, 245))
            s.setMoveCursors(false);
        if (on(StandStill, 250))
            s.setMoveCursors(true);
        // The last 30 steps of a 300-step score run under the other algorithm, on the state the
        // first one left.
        if (on(SwitchAlgorithm, 270))
            s.setCirclesAlgo(!Probe::circlesAlgo(s), true);
    }

    SvTestHost m_host{200, 200};
    // Bound to the host's score, so m_host has to be declared above it.
    SvScore &m_score = *m_host.score();
    Random m_random;
    Shape m_shape;
    int m_events = 0;
    std::vector<SvPoint> m_barPoints;
    // Declared last and so destroyed first, before the host and the score it works on.
    std::unique_ptr<SvScheduler> m_scheduler;
};

} // namespace

// Lets QTest carry a Shape in a data column. It has to stand outside the unnamed namespace and
// after the full definition.
Q_DECLARE_METATYPE(Shape)

class tst_SvSchedulerOracle : public QObject
{
    Q_OBJECT

private slots:
    void sameAsRecorded_data();
    void sameAsRecorded();
};

// The row names also name the record files, so renaming a row makes it look for another file. Each
// row has its own seed.
void tst_SvSchedulerOracle::sameAsRecorded_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("circlesAlgo");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<int>("events");

    // Small and dense share a square of 25 by 25, with 120 and 300 triggers; large spreads 2500
    // over 100 by 100 and stops after 200 steps.
    const Shape small{6, 6, 120, 12, 25.0f, 300};
    const Shape dense{10, 20, 300, 80, 25.0f, 300};
    const Shape large{60, 60, 2500, 600, 100.0f, 200};
    QTest::newRow("small, segment") << small << 1u << false << 1.0f << 0;
    QTest::newRow("small, circles") << small << 2u << true << 1.0f << 0;
    QTest::newRow("small, negative tempo") << small << 3u << false << -1.3f << 0;
    QTest::newRow("small, edits, segment") << small << 4u << false << 1.0f << int(AllEvents);
    QTest::newRow("small, edits, circles") << small << 5u << true << 0.7f << int(AllEvents);
    QTest::newRow("dense, edits, segment") << dense << 6u << false << 1.0f << int(AllEvents);
    QTest::newRow("dense, edits, circles") << dense << 7u << true << 2.0f << int(AllEvents);
    QTest::newRow("dense, skipped removals")
        << dense << 8u << false << 1.0f << int(RemoveSkipped | AddTriggers | MoveObjects);
    QTest::newRow("large, edits, segment") << large << 9u << false << 1.0f << int(AllEvents);
    QTest::newRow("large, circles") << large << 10u << true << 1.0f << int(AddTriggers | AddCurves);
    // The stop and rebuild at step 120 fall among the bare additions, which go on until step 128.
    QTest::newRow("dense, added bare, segment")
        << dense << 11u << false << 1.0f << int(AddBare | MoveObjects | RemoveStopped);
    QTest::newRow("dense, added bare, circles") << dense << 12u << true << 1.0f << int(AddBare);
}

void tst_SvSchedulerOracle::sameAsRecorded()
{
    QFETCH(Shape, shape);
    QFETCH(uint, seed);
    QFETCH(bool, circlesAlgo);
    QFETCH(float, tempo);
    QFETCH(int, events);

    Player player(shape, seed, circlesAlgo, tempo, events);
    const QByteArray got = player.play();

    QString name = QString::fromLatin1(QTest::currentDataTag());
    // "small, edits, segment" becomes "small-edits-segment", the file name without its ending. The
    // comma with its space is replaced first, or it would leave a comma behind.
    name.replace(QStringLiteral(", "), QStringLiteral("-")).replace(u' ', u'-');
    const QString path = QStringLiteral(SV_ORACLE_DIR "/") + name + QStringLiteral(".txt");
    // Only whether the variable is set counts, not its value: 0 writes as well. Nothing is
    // compared in this case, so a pass only means that the file could be opened.
    if (qEnvironmentVariableIsSet("SV_ORACLE_WRITE")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(got);
        return;
    }
    QFile file(path);
    // A row without a record fails here and shows the path.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QList<QByteArray> expected = file.readAll().split('\n');
    const QList<QByteArray> lines = got.split('\n');
    // The text ends with a line break, so 300 steps split into 301 pieces, the last one empty, on
    // both sides. Equal sizes also keep the index below in range.
    QCOMPARE(lines.size(), expected.size());
    // The first difference ends the test. The index k is the step number, which also opens the
    // line shown.
    for (qsizetype k = 0; k < lines.size(); ++k)
        QCOMPARE(lines[k], expected[k]);
}

QTEST_GUILESS_MAIN(tst_SvSchedulerOracle)
#include "tst_SvSchedulerOracle.moc"
