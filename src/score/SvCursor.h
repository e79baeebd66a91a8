#pragma once

#include "SvObject.h"
#include "SvTimeState.h"

#include <atomic>
#include <vector>

class SvTraject;

// The moving part of a score: runs along its parent trajectory between its
// initial and final offsets. The parent is never null and never owned; every
// offset rule reads its length.
//
// Thread rule: the playback thread writes offset (and on circles angle)
// through setPlaybackOffset and clears directionChanged while the GUI thread reads
// them, so those three are relaxed atomics. Everything else is changed on the
// GUI thread only.
class SvCursor : public SvObject
{
public:
    // speedStates/widthStates may be null; the cursor copies nb*States entries
    // of each. Offsets are clamped into the parent's length.
    SvCursor(int32_t ID, int32_t customID, int32_t groupID, int32_t layer, SvTraject *parent,
             const QString &name, bool active, SvPoint position, SvColor color, bool playFinished,
             bool forward, int32_t mode, const SvTimeState *speedStates,
             const SvTimeState *widthStates, int32_t nbSpeedStates, int32_t nbWidthStates,
             float width, float initOffset, float finalOffset);

    // Box of half width g and half height 2g around position; refreshes the
    // cached trajectory length and angle. Touches neither position nor offsets.
    void updateBounds(SvPoint position, float glyphSize) override;

    // Inclusive box test, either order of the corners.
    bool contains(float x, float y) const;

    // Restores 0 <= initOffset <= finalOffset <= length and brings offset into
    // the run (measured from the end for a backward cursor). The setters below
    // do not; their callers call this after changing offsets or the parent.
    void clampOffsets();

    // The offsets set here and by clampOffsets are never a negative zero,
    // which the file would keep apart from zero.
    // On a circle also sets the angle from the cached length. No clamping.
    void setOffset(float offset);
    // The same for the playback thread's own motion, which is no edit of
    // the score: the revision counter stays.
    void setPlaybackOffset(float offset);
    void setInitOffset(float initOffset);
    // Marks the final offset as the user's unless it equals the parent's length.
    void setFinalOffset(float finalOffset);
    void resetOffsets();
    // A change of direction raises directionChanged and mirrors the run so it
    // keeps its place on the path, seen from the other end.
    void setForward(bool forward);

    void setMode(int32_t mode) { m_mode = mode; changed(); }
    void setDirectionChanged(bool changed) { m_directionChanged.store(changed, std::memory_order_relaxed); }
    void setPlayFinished(bool playFinished) { m_playFinished = playFinished; changed(); }
    void setSpeedFactor(float speedFactor) { m_speedFactor = speedFactor; changed(); }
    void setWidth(float width) { m_width = width; changed(); }
    // Must not be null.
    void setParentTraject(SvTraject *parent) { m_parent = parent; changed(); }

    // Copy count states (none when states is null or count <= 0), replacing
    // the previous profile.
    void setSpeedStates(const SvTimeState *states, int32_t count);
    void setWidthStates(const SvTimeState *states, int32_t count);
    const std::vector<SvTimeState> &speedStates() const { return m_speedStates; }
    const std::vector<SvTimeState> &widthStates() const { return m_widthStates; }
    int32_t nbSpeedStates() const { return static_cast<int32_t>(m_speedStates.size()); }
    int32_t nbWidthStates() const { return static_cast<int32_t>(m_widthStates.size()); }

    float offset() const { return m_offset.load(std::memory_order_relaxed); }
    float initOffset() const { return m_initOffset; }
    float finalOffset() const { return m_finalOffset; }
    bool isFinalOffsetSet() const { return m_finalOffsetSet; }
    bool isForward() const { return m_forward; }
    int32_t mode() const { return m_mode; }
    bool isDirectionChanged() const { return m_directionChanged.load(std::memory_order_relaxed); }
    bool isPlayFinished() const { return m_playFinished; }
    float speedFactor() const { return m_speedFactor; }
    float width() const { return m_width; }
    float angle() const { return m_angle.load(std::memory_order_relaxed); }
    SvTraject *parentTraject() const { return m_parent; }

private:
    void updateFromParent();
    float parentLength() const;

    SvTraject *m_parent = nullptr;
    // The counts of the two profiles are the sizes of these copies.
    std::vector<SvTimeState> m_speedStates;
    std::vector<SvTimeState> m_widthStates;
    bool m_forward = true;
    int32_t m_mode = SingleMode;
    std::atomic<bool> m_directionChanged = false;
    bool m_finalOffsetSet = false;
    bool m_playFinished = false;
    float m_speedFactor = 1.0f;
    float m_width = 0.0f;
    std::atomic<float> m_offset = 0.0f;
    float m_initOffset = 0.0f;
    float m_finalOffset = 0.0f;
    float m_trajectLength = 0.0f;
    // Degrees: on a line its direction of travel in [-180, 180]; on a circle
    // the offset turned into an angle.
    std::atomic<float> m_angle = 0.0f;
};
