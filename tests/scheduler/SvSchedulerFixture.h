#pragma once

// Shared by the scheduler tests: a score host without a window, builders of
// small scores, and the probe that reads the scheduler's per-object state.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvLoopbackOnly.h"
#include "SvStdoutCapture.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>
#include <memory>
#include <mutex>

#include <unistd.h>

class SvTestHost : public SvScoreHost
{
public:
    explicit SvTestHost(int32_t length = 100, int32_t height = 50)
        : m_score(std::make_unique<SvScore>(QStringLiteral("test"), 0, length, height))
    {
    }

    SvScore *score() const override { return m_score.get(); }

private:
    std::unique_ptr<SvScore> m_score;
};

// Reads and sets the scheduler's private state; every access takes the lock
// as the playback thread's own code does.
class SvSchedulerProbe
{
public:
    using Lock = std::lock_guard<std::mutex>;

    static QList<bool> endReached(SvScheduler &s) { Lock l(s.m_mutex); return s.m_endReached; }
    static QList<bool> movingForward(SvScheduler &s) { Lock l(s.m_mutex); return s.m_movingForward; }
    // The pair state in the dense form the rows have in meaning: one entry
    // per cursor, then per trigger or curve. Sides before a test equal the
    // sides after the last one.
    static QList<bool> triggerLocks(SvScheduler &s) { Lock l(s.m_mutex); return s.denseLocks(); }
    static QList<QList<bool>> triggerSides(SvScheduler &s) { Lock l(s.m_mutex); return s.denseSides(); }
    static QList<QList<bool>> triggerSidesBefore(SvScheduler &s) { return triggerSides(s); }
    static QList<QList<float>> circlesExit(SvScheduler &s) { Lock l(s.m_mutex); return s.denseWalks(1); }
    static QList<QList<float>> circlesWalk(SvScheduler &s) { Lock l(s.m_mutex); return s.denseWalks(0); }
    static QList<QList<bool>> circlesInside(SvScheduler &s) { Lock l(s.m_mutex); return s.denseInside(); }
    static QList<QList<float>> scanElapsed(SvScheduler &s) { Lock l(s.m_mutex); return s.denseClocks(); }
    static bool unlockTriggers(SvScheduler &s) { Lock l(s.m_mutex); return s.m_unlockTriggers; }
    static void setUnlockTriggers(SvScheduler &s, bool on) { Lock l(s.m_mutex); s.m_unlockTriggers = on; }
    static bool stepRequested(SvScheduler &s) { Lock l(s.m_mutex); return s.m_stepRequested; }
    static int32_t nbCursors(SvScheduler &s) { Lock l(s.m_mutex); return s.m_nbCursors; }
    static int32_t nbTriggers(SvScheduler &s) { Lock l(s.m_mutex); return s.m_nbTriggers; }
    static int32_t nbCurves(SvScheduler &s) { Lock l(s.m_mutex); return s.m_nbCurves; }
    static SvTriggerArgs triggersArgs(SvScheduler &s) { Lock l(s.m_mutex); return s.m_triggersArgs; }
    static SvCurveArgs curvesArgs(SvScheduler &s) { Lock l(s.m_mutex); return s.m_curvesArgs; }

    // Whether any of the step caches points to the object.
    static bool cachesHold(SvScheduler &s, const void *object)
    {
        Lock l(s.m_mutex);
        return s.cachesHold(object);
    }

    static bool newTriggerPending(const SvScheduler &s) { return s.m_newTriggerPending.load(); }
    static bool newCurvePending(const SvScheduler &s) { return s.m_newCurvePending.load(); }
    static bool moveCursors(const SvScheduler &s) { return s.m_moveCursors.load(); }
    static bool circlesAlgo(const SvScheduler &s) { return s.m_circlesAlgo.load(); }
    static bool sendIFmessages(const SvScheduler &s) { return s.m_sendIFmessages.load(); }
    static bool oscOutMode(const SvScheduler &s) { return s.m_oscOutMode.load(); }
    static bool broadcastMode(const SvScheduler &s) { return s.m_broadcastMode.load(); }
    static float tempo(const SvScheduler &s) { return s.m_tempo.load(); }
    static int32_t timeStep(const SvScheduler &s) { return s.m_timeStep.load(); }
    static int32_t messagesSent(const SvScheduler &s) { return s.m_messagesSent.load(); }

    // The merges the loop runs after a step.
    static void appendTriggerState(SvScheduler &s) { s.appendTriggerState(); }
    static void appendCurveState(SvScheduler &s) { s.appendCurveState(); }
    static void mergeAdditions(SvScheduler &s) { s.mergeAdditions(); }

    // Only the motion of many steps, under one taking of the lock, for
    // tests that play for hours: every cursor moved as a step's object work
    // moves it, durations[k % size] milliseconds after step k.
    static void moveCursorsFor(SvScheduler &s, const QList<float> &durations, qsizetype steps)
    {
        Lock l(s.m_mutex);
        if (s.m_stale.load())
            s.rebuildLocked();
        s.m_workTempo = s.m_tempo.load();
        for (qsizetype k = 0; k < steps; ++k) {
            s.m_workStepDuration = durations[k % durations.size()];
            for (int i = 0; i < s.m_nbCursors; ++i) {
                if (SvCursor *cursor = s.m_score->cursor(s.m_cursorIDs[i]))
                    s.moveCursor(i, cursor);
            }
        }
    }

    // The senders, with the run's addresses as run() makes them.
    static void setAddresses(SvScheduler &s, const QByteArray &triggers, const QByteArray &curves)
    {
        s.m_triggersOSCBuf = triggers;
        s.m_curvesOSCBuf = curves;
    }
    static void flushMessages(SvScheduler &s, const SvStepMessages &messages)
    {
        s.flushMessages(messages);
    }
};

namespace SvFixture {

inline const SvColor white{0, QColor(255, 255, 255, 255)};

inline SvPoint pt(float x, float y)
{
    return SvPoint{0, x, y, 0.0f};
}

inline SvTraject *addLine(SvScore &score, int32_t ID, SvPoint start, SvPoint end)
{
    SvTraject *traject = score.addTraject(start, ID, ID, 0, 0, QStringLiteral("line"), white,
                                          LineShape);
    traject->setLine(start, end);
    traject->setOrientation(FreeOrientation);
    traject->updateBounds(start, 1.0f);
    return traject;
}

inline SvTraject *addCircle(SvScore &score, int32_t ID, SvPoint center, float radius)
{
    SvTraject *traject = score.addTraject(center, ID, ID, 0, 0, QStringLiteral("circle"), white,
                                          CircleShape);
    traject->setCircle(SvCircle{radius, center});
    traject->updateBounds(center, 1.0f);
    return traject;
}

// A cursor with the glyph placement the view gives it, so its cached length
// and angle are those of its trajectory.
inline SvCursor *addCursor(SvScore &score, int32_t ID, SvTraject *traject, bool forward,
                           int32_t mode, float width, float initOffset, float finalOffset,
                           int32_t layer = 0)
{
    SvCursor *cursor = score.addCursor(traject->position(), ID, 100 + ID, traject, 10 + ID, layer,
                                       QStringLiteral("cursor"), white, forward, mode, width,
                                       initOffset, finalOffset);
    cursor->updateBounds(traject->position(), 1.0f);
    return cursor;
}

inline SvTrigger *addTrigger(SvScore &score, int32_t ID, float x, float y, int32_t layer = 0,
                             const QString &host = QStringLiteral("127.0.0.1"), int32_t port = 9,
                             int32_t value = 1)
{
    return score.addTrigger(pt(x, y), ID, 200 + ID, 20 + ID, layer, QStringLiteral("trigger"),
                            white, host, port, value);
}

// A curve drawn with lines whose value at distance x is x: read-outs show
// where the bar met the curve.
inline SvCurve *addRamp(SvScore &score, int32_t ID, SvPoint position, float width,
                        int32_t period = 20, int32_t drawType = LinesDraw,
                        const QString &host = QStringLiteral("127.0.0.1"), int32_t port = 9)
{
    const QVector<SvPoint> points{SvPoint{0, 0.0f, 0.0f, 0.0f}, SvPoint{1, width, width, 0.0f}};
    SvCurve *curve = score.addCurve(position, ID, 300 + ID, 30 + ID, 0, QStringLiteral("curve"),
                                    white, white, points, int32_t(points.size()), 0.0f, width,
                                    1.0f, 0.0f, period, host, port);
    curve->setDrawType(drawType);
    return curve;
}

// The test's own sockets skip the system's proxy settings, as the engine's
// do: a proxy lookup runs on a thread of its own inside the proxy library.
inline void noProxy()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

inline QByteArray receive(QUdpSocket &socket, int timeoutMs = 2000)
{
    if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(timeoutMs))
        return QByteArray();
    QByteArray data(int(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(data.data(), data.size());
    return data;
}

inline QList<QByteArray> receiveAll(QUdpSocket &socket, int quietMs = 300)
{
    QList<QByteArray> datagrams;
    for (;;) {
        QByteArray data = receive(socket, quietMs);
        if (data.isNull())
            return datagrams;
        datagrams.append(data);
    }
}

// Waits for the end of a run that stops by itself.
inline bool waitForEnd(SvScheduler &scheduler, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (scheduler.isPlaying()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return scheduler.wait(QDeadlineTimer(timeoutMs));
}

} // namespace SvFixture
