#pragma once

#include "SvCurveMessage.h"
#include "SvEnv.h"
#include "SvIntSet.h"
#include "SvOscBuffer.h"
#include "SvStepMessages.h"
#include "SvTriggerMessage.h"

#include <QByteArray>
#include <QList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class SvCurve;
class SvCursor;
class SvNetwork;
class SvScore;
class SvScoreHost;
class SvStepClock;
class SvTrigger;

// The playback engine of one score: a thread that moves the score's cursors
// along their trajectories, detects trigger crossings and curve read-outs,
// and sends one OSC datagram for each.
//
// Threads. Every operation runs on the GUI thread except run() and what it
// calls, which run on the playback thread. m_mutex is the score's edit lock
// (SvEditLock): it guards the stop request, the per-object state, the ID
// snapshots, the message queues and the argument switches. The playback
// thread holds it only for a step's object work, for merging added objects
// and briefly at a run's start and end, never while it sleeps or sends; it
// reads the score only while holding it.
// Fields that one thread writes and the other reads without the lock are
// relaxed atomics, except playing (release and acquire).
//
// Per-object state is indexed by position in ID snapshots taken at each
// rebuild or extension (ascending IDs, as the score's tables walk); an ID the
// score no longer holds is skipped.
//
// Cost. The step caches (usable objects, grids of them per layer) are built
// again only when the score's revision moved, a rebuild or merge changed the
// snapshots, or a removal dropped them. A cursor visits only the triggers
// inside its bar's band (the only ones whose side it records) and, when a
// scan clock fires, only the curves its bar can reach or whose walk goes on.
// Pair state is sparse: a trigger side is stored only where it is "ahead"
// (the rebuild's default is "behind", and before equals now after every
// test), a circles walk only once entered; scan clocks are kept per class of
// curves that share their period and its history, not per pair.
class SvScheduler : public QThread
{
    Q_OBJECT

public:
    // view must outlive the scheduler. Nothing is built until prepare().
    explicit SvScheduler(SvScoreHost *view);
    // Stops the thread and waits for it.
    ~SvScheduler() override;

    // Replaces the clock that runs measure their steps with; only while no
    // run is under way.
    void setStepClock(std::unique_ptr<SvStepClock> clock);

    void setAutoStep(bool autoStep) { m_autoStep.store(autoStep, std::memory_order_relaxed); }
    bool autoStep() const { return m_autoStep.load(std::memory_order_relaxed); }
    void setSendIFmessages(bool on) { m_sendIFmessages.store(on, std::memory_order_relaxed); }
    void setOSCoutMode(bool on) { m_oscOutMode.store(on, std::memory_order_relaxed); }
    void setBroadcastMode(bool on) { m_broadcastMode.store(on, std::memory_order_relaxed); }
    void setMoveCursors(bool on) { m_moveCursors.store(on, std::memory_order_relaxed); }
    // Playback is started only through startPlaying(); this setter is left
    // for tests that drive the merges step by step.
    void setPlaying(bool playing) { m_playing.store(playing, std::memory_order_release); }
    // The run's last store of false is a release: whoever sees "not playing"
    // here also sees everything the run wrote before it.
    bool isPlaying() const { return m_playing.load(std::memory_order_acquire); }
    void setTempo(float tempo) { m_tempo.store(tempo, std::memory_order_relaxed); }
    void setTime(float time) { m_time.store(time, std::memory_order_relaxed); }
    float time() const { return float(m_time.load(std::memory_order_relaxed)); }
    void setStartTime(float time) { m_startTime.store(time, std::memory_order_relaxed); }
    float startTime() const { return m_startTime.load(std::memory_order_relaxed); }
    void setStopTime(float time) { m_stopTime.store(time, std::memory_order_relaxed); }
    float stopTime() const { return m_stopTime.load(std::memory_order_relaxed); }
    void rewindToStart() { setTime(startTime()); }
    void setReady(bool ready) { m_ready.store(ready, std::memory_order_relaxed); }
    bool isReady() const { return m_ready.load(std::memory_order_relaxed); }
    // Set by stop() and at construction, cleared by startPlaying() and when
    // a run leaves its loop; playing and stop-requested together count as
    // stopped.
    bool isStopRequested() const { return m_stopRequested.load(std::memory_order_relaxed); }

    // Ready to play from the start time: cursors placed where they would be
    // at the start time (positive tempo only), then the state rebuilt.
    void prepare();
    // Rebuilds all per-object state from the score and empties the queues.
    void reinit();
    // While playing only flag the addition, merged after the current step.
    // While stopped mark the state stale: the next step's object work (or
    // the next run's start) rebuilds it once, so a score built object by
    // object costs one rebuild, not one per object.
    void triggerAdded();
    void curveAdded();
    // reinit() while playing; while stopped as triggerAdded().
    void cursorAdded();
    void setCirclesAlgo(bool circlesAlgo, bool rebuild);
    // After objects were removed: the step caches let go of every object
    // they point to and are built again from the score before they are
    // next used. Takes the lock.
    void dropCaches();

    // Copies the eleven argument switches from the score's settings.
    void loadArgsFlags();
    // The configuration series, on the GUI thread, in its own packet storage.
    void sendConfiguration();

    // Play: refused (false) while not ready or already playing. Clears the
    // stop request under the lock first, so a stop that arrives before the
    // first step is not lost, and waits for a run that is still returning.
    bool startPlaying();
    // For closing, quitting and resets that touch cursor offsets: stop and
    // wait until the thread has ended. Never while holding the edit lock.
    void stopAndWait();

    // One step's object work exactly as the loop does it, with the given
    // duration of the previous step: motion, crossings, scans and the end of
    // the trigger locks. Returns the queued messages, which the loop sends
    // after its sleep. Takes the lock; tests and benchmarks drive playback
    // step by step through it.
    SvStepMessages runObjectWork(float lastStepDuration);

public slots:
    void run() override;
    void stop();
    virtual void nextStep();

private:
    friend class SvEditLock;
    friend class SvSchedulerProbe;

    // The cursor's bar for this step: point P, direction a, half width.
    struct Bar {
        float px = 0.0f;
        float py = 0.0f;
        float s = 0.0f; // -sin a
        float c = 0.0f; // cos a
        float a = 0.0f;
        float halfWidth = 0.0f;
    };
    // Items of one layer bucketed by position in square cells. Items whose
    // position is not finite are in always: every test must visit them.
    struct Grid {
        double x0 = 0.0;
        double y0 = 0.0;
        double cell = 1.0;
        int32_t cols = 0;
        int32_t rows = 0;
        std::vector<int32_t> start; // cols * rows + 1 offsets into items
        std::vector<int32_t> items;
        std::vector<float> itemX; // the items' coordinates, in cell order
        std::vector<float> itemY;
        std::vector<int32_t> always;
        std::vector<int32_t> all; // every item in cells or always, ascending
        // Items merged since the build, not in cells: every test visits them.
        std::vector<int32_t> extras;
        double reach = 0.0;       // curves: the largest half width

        void build(const std::vector<int32_t> &members, const std::vector<float> &xs,
                   const std::vector<float> &ys);
        // Calls visit(item, x, y) for every item in the cells that the
        // rectangle [xmin, xmax] x [ymin, ymax] meets.
        template<typename Visit>
        void box(double xmin, double xmax, double ymin, double ymax, Visit &&visit) const;
        // Every item in the cells that the band |b . (X - P)| <= h meets.
        template<typename Visit>
        void band(double px, double py, double bx, double by, double h, Visit &&visit) const;
        // The same cells as band, as runs [first, end) of item indices.
        template<typename VisitRange>
        void bandRanges(double px, double py, double bx, double by, double h,
                        VisitRange &&visitRange) const;
    };
    // Step caches of the snapshots' objects. The usable triggers (in the
    // score and active) are columns in snapshot order; a curve with a null
    // object is skipped: absent, or fewer than two points.
    struct WorkTriggers {
        std::vector<const SvTrigger *> objects; // by snapshot position
        std::vector<int32_t> position;          // columns of the usable ones
        std::vector<float> x;
        std::vector<float> y;
        std::unordered_map<int32_t, Grid> layers; // of columns
    };
    struct WorkCurve {
        SvCurve *curve = nullptr;
        float period = 0.0f;
    };
    // Curves that scan together: the same period, clocks that started
    // together and were reset together, so one clock per cursor serves all.
    // Curves whose class is not yet sorted out by period (after a rebuild
    // or a merge); -1: curves not scanned, whose clocks stand.
    static constexpr float pendingPeriod = -2.0f;
    struct ScanClass {
        float period = -1.0f; // negative: not scanned (its clocks stand)
        std::vector<float> clocks; // per cursor
        std::vector<int32_t> curves; // positions, ascending
    };
    struct CircleWalk {
        float walk = 0.0f;
        float exit = 5.0f;
        bool inside = false;
    };
    // A cursor's position summed in double, so that a cursor far along its
    // line keeps time: the float offset the engine stores each step is
    // rounded, and adding every step to that rounded value lets the
    // rounding add up. stored is what the engine last stored from exact.
    // summed bounds the rounding exact carries: the magnitudes added since
    // it last started from a value it holds exactly (see moveCursor).
    struct ExactOffset {
        int32_t id = -1; // the cursor's ID; -1: not started
        float stored = 0.0f;
        double exact = 0.0;
        double summed = 0.0;
    };
    struct CursorState {
        SvIntSet ahead; // trigger positions recorded ahead
        // Positions below this had their sides recorded by a test of this
        // cursor; the rest hold only the default, so a change there is no
        // crossing. A cursor that stands on its end, or is inactive, is not
        // tested while the locks are on.
        int32_t sidesKnown = 0;
        // After a wrap around a whole circle the sides stay those recorded
        // at the bar before it, and triggers are tested against that bar,
        // while the cursor stands between the seam and that bar's offset
        // (heldFrom to heldTo): the wrap took it back by its overshoot over
        // what it had already passed.
        bool seamHeld = false;
        float heldFrom = 0.0f;
        float heldTo = 0.0f;
        Bar heldBar;
        std::unordered_map<int32_t, CircleWalk> walks; // by curve position
        std::vector<int32_t> inside;                   // curves mid-walk
        // A bar that keeps its direction and width (a cursor on a line)
        // keeps its band: the trigger columns near it, found once.
        std::vector<int32_t> strip;
        uint64_t stripEpoch = 0; // 0: none
        float stripS = 0.0f;
        float stripC = 0.0f;
        float stripHalfWidth = 0.0f;
        double stripAcross = 0.0;
        double stripSlack = 0.0;
    };

    // GUI thread, while stopped.
    void markStale();

    // All of these run with m_mutex held.
    void rebuildLocked();
    void countObjects();
    void rewindSplines();
    void initCursorStates();
    void initTriggerStates();
    void initCurveStates();
    void clearMessageQueues();
    void setAllTriggerLocks(bool value);
    bool stateMatchesScore() const;
    void cacheWorkObjects();
    void cacheWorkCurves();
    // True when the caches were built from the score as it is, but for
    // objects added under new IDs since.
    bool cachesCurrentButAdditions() const;
    template<typename T>
    QList<int32_t> addedIDs(const QMap<int32_t, T *> &table, const QList<int32_t> &snapshot) const;
    void mergeTriggersIntoCache(const QList<int32_t> &added);
    void mergeCurvesIntoCache(const QList<int32_t> &added);
    void assignScanClasses();
    void dropCachesLocked();
    bool cachesHold(const void *object) const;
    bool triggerLocked(int k) const { return k >= m_lockedFrom; }
    // Dense views of the sparse state, for tests.
    QList<bool> denseLocks() const;
    QList<QList<bool>> denseSides() const;
    QList<QList<float>> denseWalks(int field) const;
    QList<QList<bool>> denseInside() const;
    QList<QList<float>> denseClocks() const;
    void moveCursor(int i, SvCursor *cursor);
    void holdAtSeam(int i, const SvCursor *cursor, bool forward, float lo, float hi);
    // The cursor's exact position, started again from its offset when
    // someone else set that since the engine last stored it.
    ExactOffset &exactOffsetOf(int i, const SvCursor *cursor);
    double stepDistance(const SvCursor *cursor) const;
    Bar barOf(const SvCursor *cursor) const;
    void checkTriggers(int i, const SvCursor *cursor, const Bar &bar);
    void scanCurves(int i, const SvCursor *cursor, const Bar &bar, bool tested);
    template<typename Test>
    void testBand(CursorState &state, const Grid &grid, const Bar &bar, Test &&test);
    void checkCurve(int i, int j, const SvCursor *cursor, const Bar &bar, SvCurve *curve,
                    float period);
    float curveValueAt(SvCurve *curve, float position) const;

    // Playback thread.
    void appendTriggerState();
    void appendCurveState();
    // What the loop does after a step's sending: takes in the additions
    // flagged meanwhile.
    void mergeAdditions();
    // What a run reads of the score's settings, taken under the lock. Its
    // texts are converted there, so nothing in it shares data with the
    // score's record, which the GUI thread may change right after.
    struct RunSettings {
        int32_t schedulerStep = 0;
        int32_t outPort = 0;
        QByteArray curvesOSC;
        QByteArray triggersOSC;
    };
    RunSettings runSettings();
    void flushMessages(const SvStepMessages &messages);
    void sendTriggerMessage(const SvTriggerMessage &message, const SvTriggerArgs &args);
    void sendCurveMessage(const SvCurveMessage &message, const SvCurveArgs &args);
    void sendInitialMessage();
    void sendFinalMessages();
    // Adds to the playback time; a concurrent setTime is never lost.
    double addTime(double seconds);

    std::atomic<bool> m_newTriggerPending = false;
    std::atomic<bool> m_newCurvePending = false;
    // Objects were added while stopped; set on the GUI thread, cleared by
    // every rebuild.
    std::atomic<bool> m_stale = false;
    SvScoreHost *const m_view;
    std::atomic<bool> m_playing = false;
    std::atomic<bool> m_ready = false;

    // Guarded by m_mutex.
    int32_t m_nbCursors = 0;
    int32_t m_nbTriggers = 0;
    int32_t m_nbCurves = 0;
    SvCurveArgs m_curvesArgs;
    SvTriggerArgs m_triggersArgs;

    std::atomic<bool> m_moveCursors = true;
    std::atomic<bool> m_autoStep = false;
    std::atomic<bool> m_circlesAlgo = false;
    std::atomic<bool> m_sendIFmessages = false;
    std::atomic<bool> m_broadcastMode = false;
    std::atomic<bool> m_oscOutMode = false;

    // Guarded by m_mutex.
    bool m_unlockTriggers = false;

    // Seconds. Accumulated in double so long runs keep advancing; read as float.
    std::atomic<double> m_time = 0.0;
    std::atomic<float> m_startTime = 0.0f;
    std::atomic<float> m_stopTime = 0.0f;
    std::atomic<float> m_tempo = 1.0f;
    std::atomic<float> m_lastStepDuration = 0.0f; // ms
    // Written under m_mutex; read without it at the top of each step.
    std::atomic<bool> m_stopRequested = true;
    // Guarded by m_mutex; playback never reads it.
    bool m_stepRequested = false;
    std::atomic<int32_t> m_timeStep = 0; // ms

    // Guarded by m_mutex. The score the state was built from.
    SvScore *m_score = nullptr;
    std::mutex m_mutex;

    // Guarded by m_mutex.
    QVector<SvTriggerMessage> m_triggerMessages;
    QVector<SvCurveMessage> m_curveMessages;
    QList<int32_t> m_cursorIDs;
    QList<int32_t> m_triggerIDs;
    QList<int32_t> m_curveIDs;
    QList<bool> m_endReached;
    QList<bool> m_movingForward;
    // By cursor position; touched only by a step's object work and by the
    // rebuilds, both under m_mutex. A rebuild keeps each cursor's entry by
    // ID, so a rebuild while playing costs no precision.
    std::vector<ExactOffset> m_exactOffsets;
    // Triggers at positions from here on are locked; all or the ones
    // merged last, so a position says it all.
    int32_t m_lockedFrom = 0;
    std::vector<CursorState> m_cursorStates;
    std::vector<ScanClass> m_scanClasses;
    std::vector<int32_t> m_curveClass; // by curve position
    // The step being worked on, and its caches.
    float m_workTempo = 0.0f;
    float m_workStepDuration = 0.0f;
    bool m_workCirclesAlgo = false;
    bool m_cachesValid = false;
    uint64_t m_cacheRevision = 0;
    uint64_t m_cacheAdditions = 0;
    // The snapshots held the tables' IDs exactly when the caches were built.
    bool m_triggersExact = false;
    bool m_curvesExact = false;
    uint64_t m_cacheEpoch = 0; // counts trigger cache builds
    // The score's revision when the state last matched its tables.
    uint64_t m_matchedRevision = std::numeric_limits<uint64_t>::max();
    WorkTriggers m_workTriggers;
    std::vector<WorkCurve> m_workCurves;
    std::unordered_map<int32_t, Grid> m_curveLayers; // of active usable curves
    // Scratch of a step.
    std::vector<std::pair<int32_t, SvTriggerMessage>> m_reports;
    std::vector<int32_t> m_candidates;
    std::vector<char> m_classFired;

    // Playback thread only, while run runs: the run's addresses in their
    // 8-bit wire form, the packet storage and writer, the senders.
    QByteArray m_triggersOSCBuf;
    QByteArray m_curvesOSCBuf;
    std::unique_ptr<SvNetwork> m_triggerSender;
    std::unique_ptr<SvNetwork> m_curveSender;
    std::unique_ptr<SvNetwork> m_initialSender;
    std::unique_ptr<SvNetwork> m_finalSender;
    char m_packet[1000] = {};
    SvOscBuffer m_oscBuffer;

    // Playback thread only while run runs; replaced only between runs.
    std::unique_ptr<SvStepClock> m_clock;

    // GUI thread only.
    std::unique_ptr<SvNetwork> m_configSender;

    // Trigger and curve messages sent in this run; the playback thread
    // counts, a rebuild on the GUI thread clears.
    std::atomic<int32_t> m_messagesSent = 0;
};
