#pragma once

#include <mutex>

class SvScheduler;

// The edit lock of a score: its scheduler's mutex. The playback thread holds
// it while it works on the score in a step (moving cursors, testing
// crossings, scanning curves, merging added objects), so an edit waits at
// most one step's object work.
//
// Hold one, on the GUI thread, around every change of a playing score's
// tables (add, replace, remove) and of any object field that playback reads:
// geometry, points, scale, range, angle, offsets, speed, width, mode,
// direction, host, port, active flag, layer, IDs, and every write of the
// settings record: SvScore::setEnv, setGlobalTempo and setFileName (the
// playback thread copies the record at a run's start and end). A save itself
// (SvScore::writeFile) reads only, and runs without the lock, so a large
// score's save never stalls playback; only the setFileName after a
// successful save takes it.
//
// A curve's spline is destroyed only while one is held: the playback thread
// walks and rewinds it, so every change that rebuilds a spline (setPoints,
// setDrawType, setScale, setRealMin/Max, updateBounds) happens under it.
//
// The mutex is not recursive: while holding one, never call a scheduler
// operation that takes it itself (reinit, prepare, triggerAdded, curveAdded,
// cursorAdded, setCirclesAlgo, loadArgsFlags, stop, nextStep, startPlaying,
// stopAndWait, runObjectWork). Change the score under the lock, release it,
// then tell the scheduler.
class SvEditLock
{
public:
    explicit SvEditLock(SvScheduler &scheduler);

    SvEditLock(const SvEditLock &) = delete;
    SvEditLock &operator=(const SvEditLock &) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
};
