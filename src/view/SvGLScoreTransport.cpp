/*
 * Runs the view's transport: starts, stops and resets playback, puts cursors where their offsets
 * say, and asks for frames as the refresh ticks come. Score data is changed under an SvEditLock
 * whose scope closes before the scheduler's prepare, since prepare takes that lock itself.
 * Stopping and both kinds of reset go through placeCursors, so the cursors' bounds agree with
 * their offsets again. The flag m_playedLastTick links togglePlayback to refreshView.
 */
#include "SvGLScore.h"

#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvViewHost.h"
#include "SvViewMath.h"

#include <QTimer>

#include <cmath>

namespace {

// In milliseconds, about 30 frames a second.
constexpr int defaultDisplayStep = 33;

} // namespace

void SvGLScore::togglePlayback()
{
    if (!m_scheduler->isReady())
        return;
    if (m_scheduler->isPlaying() || m_nbCursors <= 0) {
        stopPlayback();
    } else {
        freeRemovedObjects();
        // A run may end before the next tick sees it playing; its last
        // positions still need a frame.
        if (m_scheduler->startPlaying())
            m_playedLastTick = true;
    }
    m_mainWindow->updatePlayButton();
}

// Places the cursors even when nothing was playing, so it also serves togglePlayback on a score
// without cursors.
void SvGLScore::stopPlayback()
{
    if (m_scheduler->isPlaying())
        m_scheduler->stop();
    placeCursors();
}

void SvGLScore::resetPlayback()
{
    // Cleared first, so togglePlayback refuses to start a run while the offsets are rewritten.
    m_scheduler->setReady(false);
    // No offset is written while a step may still be moving the cursors.
    m_scheduler->stopAndWait();
    stopPlayback();
    resetCursorOffsets();
}

void SvGLScore::resetCursorOffsets()
{
    {
        SvEditLock lock(*m_scheduler);
        for (int32_t id : m_score->cursorIDs()) {
            SvCursor *cursor = m_score->cursor(id);
            if (!cursor)
                continue;
            // A backward cursor starts the same distance from the far end: with length 10 and
            // initial offset 2, forward gives 2 and backward 8. Without a trajectory a backward
            // cursor keeps its offset.
            if (cursor->isForward())
                cursor->setOffset(cursor->initOffset());
            else if (const SvTraject *traject = cursor->parentTraject())
                cursor->setOffset(traject->length() - cursor->initOffset());
        }
    }
    m_scheduler->prepare();
    m_scheduler->rewindToStart();
    placeCursors();
}

// Leaves the new values to resetOffsets and, unlike resetCursorOffsets, does not rewind the
// scheduler.
void SvGLScore::hardOffsetsReset()
{
    {
        SvEditLock lock(*m_scheduler);
        for (int32_t id : m_score->cursorIDs()) {
            if (SvCursor *cursor = m_score->cursor(id))
                cursor->resetOffsets();
        }
    }
    placeCursors();
    m_scheduler->prepare();
}

void SvGLScore::switchCirclesAlgo()
{
    resetPlayback();
    m_circlesAlgo = !m_circlesAlgo;
    // Overrides the circles switch last set through applyDisplay.
    m_circlesDraw = m_circlesAlgo;
    m_scheduler->setCirclesAlgo(m_circlesAlgo, true);
    storeViewState();
    updateViewMenus();
}

void SvGLScore::placeCursors()
{
    const float glyph = m_camera.glyphSize();
    SvEditLock lock(*m_scheduler);
    for (int32_t id : m_score->cursorIDs()) {
        SvCursor *cursor = m_score->cursor(id);
        if (!cursor)
            continue;
        const SvTraject *traject = cursor->parentTraject();
        // Cursors on other shapes, or on no trajectory, keep the bounds they have.
        if (!traject || (traject->shapeType() != CircleShape && traject->shapeType() != LineShape))
            continue;
        cursor->updateBounds(SvViewMath::cursorPlace(*traject, cursor->offset()), glyph);
    }
}

void SvGLScore::refreshView()
{
    m_camera.updateGlyphSize();
    // A frame only when something visible may have changed since the last:
    // playback (and one frame after it ends, for the final positions), an
    // edit by any path, the view's own state, or an OSC command.
    const bool playing = m_scheduler->isPlaying();
    const bool wanted = playing || m_playedLastTick || m_oscSinceFrame || !m_frameDrawn
                        || m_score->revision() != m_drawnRevision || viewStateDigest() != m_drawnViewState;
    // Stored after wanted is worked out, so the first tick after a run still sees true and the
    // second does not.
    m_playedLastTick = playing;
    // With visual mode off the OSC flag stays set, so a command received meanwhile still gets its
    // frame later.
    if (m_visualMode && wanted) {
        m_oscSinceFrame = false;
        ++m_framesAsked;
        update();
    }
    m_mainWindow->updateTimeLabel(this, m_scheduler->time());
}

void SvGLScore::startRefreshTimer()
{
    const int step = m_score->env().displayStep;
    m_refreshTimer->start(step > 0 ? step : defaultDisplayStep);
}

void SvGLScore::stopRefreshTimer()
{
    m_refreshTimer->stop();
}

void SvGLScore::setTempo(float tempo)
{
    // NaN and infinities are dropped before the score or the scheduler sees them.
    if (!std::isfinite(tempo))
        return;
    {
        SvEditLock lock(*m_scheduler);
        m_score->setGlobalTempo(tempo);
    }
    m_scheduler->setTempo(tempo);
}

void SvGLScore::sendConfiguration()
{
    m_scheduler->sendConfiguration();
}
