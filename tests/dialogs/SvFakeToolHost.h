/*
 * Lets a tool window run against a real SvScore while the calls it makes on its view end up in
 * plain lists and counters. Most overrides go through record(), which stores the name and
 * arguments and, when asked, tests the edit lock; a few then change the score and tell the
 * attached row table. Trigger creation, cursor creation and removal really alter the score, while
 * trajectories, random curves and drawn curves are only logged. A test that expects rows to follow
 * the score must set rows before it triggers those calls.
 */
#pragma once

// Shared by the tool-window tests: a view stand-in with a real score and an
// unstarted scheduler that records every call, scripts the modal prompts and
// makes the objects the real view would make.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvObjectRows.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvTimeState.h"
#include "SvToolHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class SvFakeToolHost : public SvToolHost, public SvScoreHost
{
public:
    struct Call {
        QString name;
        QVariantList args;
    };

    SvFakeToolHost()
        : m_score(std::make_unique<SvScore>(QStringLiteral("test"), 0, 100, 50))
        , m_scheduler(std::make_unique<SvScheduler>(this))
    {
    }

    SvScore *score() const override { return m_score.get(); }
    SvScheduler *scheduler() const override { return m_scheduler.get(); }

    void loadStatsAndBounds() override { ++loads; }

    // As the view removes: a trajectory's cursors with their rows first,
    // then the object's row (already gone when the control center deletes)
    // and the object.
    void removeObject(SvObject *object) override
    {
        record(QStringLiteral("removeObject"), {object->type(), object->id()});
        if (object->type() == TrajectObject) {
            const auto *traject = static_cast<SvTraject *>(object);
            for (int32_t cursorID : traject->cursorIDs()) {
                // Rows are optional, since a test of another window has no table to keep in step.
                // The row is dropped while the cursor is still in the score, so captions are
                // recounted after the score removal as well.
                if (rows)
                    rows->addOrRemoveObjectRow(CursorObject, false, cursorID);
                m_score->removeObject(cursorID, CursorObject);
                if (rows)
                    rows->updateTabTitles();
            }
        } else if (object->type() == CursorObject) {
            // A cursor leaving alone must also be struck from its parent's list, or a later
            // removal of the trajectory would walk an ID whose cursor has gone.
            static_cast<SvCursor *>(object)->parentTraject()->removeCursorID(object->id());
        }
        if (rows)
            rows->addOrRemoveObjectRow(object->type(), false, object->id());
        // The type and ID are read from the object in this call and not afterwards, because
        // leaving the score may end the object's life.
        m_score->removeObject(object->id(), object->type());
        if (rows)
            rows->updateTabTitles();
    }

    void clearCursorParent() override
    {
        cursorParent = nullptr;
        ++parentClears;
    }
    void setNewCurveDrawType(int type) override
    {
        record(QStringLiteral("setNewCurveDrawType"), {type});
    }

    void addTrigger(SvPoint p, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, const QString &host, int32_t port,
                    int32_t value) override
    {
        record(QStringLiteral("addTrigger"), {p.x, p.y, p.z, ID, customID, groupID, layer, name,
                                              color.color, host, port, value});
        // The trigger enters the score before its row is asked for: the row is looked up by ID,
        // and an ID the score does not hold gets no row.
        m_score->addTrigger(p, ID, customID, groupID, layer, name, color, host, port, value);
        if (rows)
            rows->addOrRemoveObjectRow(TriggerObject, true, ID);
    }
    void addTraject(SvPoint p, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, int shape, int orientation,
                    float radius) override
    {
        // Logged only: neither the score nor the rows change, so a test checks the arguments by
        // their position in this list.
        record(QStringLiteral("addTraject"), {p.x, p.y, p.z, ID, customID, groupID, layer, name,
                                              color.color, shape, orientation, radius});
    }
    void addRandomCurve(SvPoint p, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                        const QString &name, SvColor color, SvColor color2, int32_t nbPoints,
                        float randomMin, float randomMax, int32_t duration, float realMin,
                        float realMax, float scale, int32_t spatialPeriod, const QString &host,
                        int32_t port) override
    {
        record(QStringLiteral("addRandomCurve"),
               {p.x, p.y, p.z, ID, customID, groupID, layer, name, color.color, color2.color,
                nbPoints, randomMin, randomMax, duration, realMin, realMax, scale, spatialPeriod,
                host, port});
    }
    void beginDrawnCurve(SvPoint p, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                         const QString &name, SvColor color, SvColor color2, float realMin,
                         float realMax, float scale, int32_t spatialPeriod, const QString &host,
                         int32_t port) override
    {
        record(QStringLiteral("beginDrawnCurve"),
               {p.x, p.y, p.z, ID, customID, groupID, layer, name, color.color, color2.color,
                realMin, realMax, scale, spatialPeriod, host, port});
    }
    // Makes the cursor on the marked trajectory, when it is still in the
    // score, as the view does.
    void addCursorFromEditor(SvPoint p, int32_t ID, int32_t customID, int32_t groupID,
                             int32_t layer, const QString &name, SvColor color, bool forward,
                             int32_t mode, float speedFactor, float width, float initOffset,
                             float finalOffset) override
    {
        record(QStringLiteral("addCursorFromEditor"),
               {p.x, p.y, p.z, ID, customID, groupID, layer, name, color.color, forward, mode,
                speedFactor, width, initOffset, finalOffset});
        // The parent has to be the very object the score holds under that ID. A different
        // trajectory that took over the ID fails the pointer comparison, and the call then leaves
        // only its record.
        if (!cursorParent || m_score->traject(cursorParent->id()) != cursorParent)
            return;
        if (SvCursor *cursor = m_score->addCursor(p, ID, customID, cursorParent, groupID, layer,
                                                  name, color, forward, mode, width, initOffset,
                                                  finalOffset)) {
            // The speed is not among addCursor's arguments, so it is set on the new cursor. The
            // parent mark is cleared only once a cursor was made; after a refusal it stays for
            // another try.
            cursor->setSpeedFactor(speedFactor);
            cursorParent = nullptr;
        }
    }

    void assignTimeline(const SvTimeState *states, int count, bool speed) override
    {
        record(QStringLiteral("assignTimeline"), {count, speed});
        // Copies the states, so a test can read them after the caller's array has gone. A count of
        // zero or less gives an empty range and so an empty list, while the record keeps the count
        // as it came.
        assigned.assign(states, states + std::max(count, 0));
    }

    QColor chooseColor() override
    {
        ++colorPrompts;
        // Answers are handed out in order, one per prompt. When the script runs out the result is
        // an invalid QColor, which is also what Qt's colour dialog returns on cancel.
        return scriptedColors.isEmpty() ? QColor() : scriptedColors.takeFirst();
    }
    void warning(const QString &title, const QString &text) override
    {
        warnings.append({title, text});
    }

    QList<Call> callsNamed(const QString &name) const
    {
        QList<Call> out;
        for (const Call &c : calls) {
            if (c.name == name)
                out.append(c);
        }
        return out;
    }

    // True when another thread gets the edit lock within two seconds. A
    // thread that never gets it is left waiting until the lock is released.
    bool editLockFree() const
    {
        // The flag is shared with the detached thread, which may still be waiting for the lock
        // when this method gives up and returns; a local flag would be gone by the time it is
        // written.
        auto done = std::make_shared<std::atomic<bool>>(false);
        SvScheduler *s = m_scheduler.get();
        // A separate thread is needed because the question is whether somebody else can get in
        // while the calling thread is inside the window's code. The lock is released as soon as
        // the lambda ends.
        std::thread([s, done] {
            SvEditLock lock(*s);
            done->store(true);
        }).detach();
        QDeadlineTimer deadline(2000);
        while (!done->load() && !deadline.hasExpired())
            QThread::msleep(1);
        return done->load();
    }

    SvObjectRows *rows = nullptr;
    SvTraject *cursorParent = nullptr;
    QList<Call> calls;
    // Per call, whether the edit lock was free when it came.
    QList<bool> lockFreeAtCalls;
    // Off by default, since each check starts a thread and can take two seconds. Entries of
    // lockFreeAtCalls line up with those of calls only when this is set before the first recorded
    // call.
    bool checkLock = false;
    int loads = 0;
    int parentClears = 0;
    int colorPrompts = 0;
    QList<QColor> scriptedColors;
    QList<std::pair<QString, QString>> warnings;
    std::vector<SvTimeState> assigned;

private:
    void record(const QString &name, const QVariantList &args)
    {
        calls.append({name, args});
        if (checkLock)
            lockFreeAtCalls.append(editLockFree());
    }

    // Declared before the scheduler, so it is built first and destroyed last: the scheduler is
    // given this host and score() stays valid for its whole life.
    std::unique_ptr<SvScore> m_score;
    std::unique_ptr<SvScheduler> m_scheduler;
};
