/*
 * Keeps a cursor's run inside its parent trajectory and derives its box, angle and cached path
 * length. The offset setters store what they are given, and clampOffsets() then repairs the run
 * against the parent's current length. The angle on a circle uses the length cached by
 * updateFromParent() instead, so a changed parent needs updateBounds() before the next offset is
 * set. Edits call changed(); setPlaybackOffset() does not.
 */
#include "SvCursor.h"

#include "SvTraject.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

std::vector<SvTimeState> copyStates(const SvTimeState *states, int32_t count)
{
    if (!states || count <= 0)
        return {};
    return std::vector<SvTimeState>(states, states + count);
}

// A negative zero as zero. Two zeros of opposite signs compare equal, so the
// clamp's swap of a run from 0 to -0 would only trade the signs, and every
// load of the saved file would trade them again.
float unsignedZero(float value)
{
    return value == 0.0f ? 0.0f : value;
}

} // namespace

SvCursor::SvCursor(int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                   SvTraject *parent, const QString &name, bool active, SvPoint position,
                   SvColor color, bool playFinished, bool forward, int32_t mode,
                   const SvTimeState *speedStates, const SvTimeState *widthStates,
                   int32_t nbSpeedStates, int32_t nbWidthStates, float width, float initOffset,
                   float finalOffset)
    : SvObject(ID, customID, groupID, layer, name, active, position, color)
    , m_parent(parent)
    , m_speedStates(copyStates(speedStates, nbSpeedStates))
    , m_widthStates(copyStates(widthStates, nbWidthStates))
    , m_forward(forward)
    , m_mode(mode)
    , m_playFinished(playFinished)
    , m_width(width)
    , m_initOffset(initOffset)
    , m_finalOffset(finalOffset)
{
    Q_ASSERT(parent);
    m_type = CursorObject;
    // Has to come before clampOffsets(), which replaces a final offset not marked as set with the
    // full length.
    m_finalOffsetSet = finalOffset != parentLength();
    clampOffsets();
    // A backward cursor starts measured from the far end: with length 100 and initial offset 10 it
    // starts at 90.
    m_offset.store(forward ? m_initOffset : parentLength() - m_initOffset,
                   std::memory_order_relaxed);
    updateFromParent();
    updateBounds(position, 1.0f);
}

float SvCursor::parentLength() const
{
    return m_parent->length();
}

void SvCursor::updateBounds(SvPoint position, float glyphSize)
{
    m_bounds.topLeft.x = position.x - glyphSize;
    m_bounds.topLeft.y = position.y + 2.0f * glyphSize;
    m_bounds.topLeft.z = position.z;
    m_bounds.bottomRight.x = position.x + glyphSize;
    m_bounds.bottomRight.y = position.y - 2.0f * glyphSize;
    m_bounds.bottomRight.z = position.z;
    updateFromParent();
}

void SvCursor::updateFromParent()
{
    if (m_parent->shapeType() == CircleShape) {
        // setPlaybackOffset() divides by this cached length, so it has to follow the radius before
        // the next offset arrives.
        m_trajectLength =
            static_cast<float>(2.0 * std::numbers::pi * m_parent->circle().radius);
        m_angle.store(0.0f, std::memory_order_relaxed);
    } else if (m_parent->shapeType() == LineShape) {
        const SvPoint start = m_parent->start();
        const SvPoint end = m_parent->end();
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        m_trajectLength = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
        float a = 0.0f;
        // A zero length would divide by zero, and for a line running right rounding could push the
        // ratio just above 1, where acos gives NaN; both cases keep angle 0.
        if (m_trajectLength != 0.0f && !(std::fabs(dx - m_trajectLength) < 0.0001))
            a = static_cast<float>(std::acos(double(dx) / m_trajectLength) * 180.0
                                   / std::numbers::pi);
        // acos yields only 0 to 180, so the sign comes from the direction: (0,0) to (1,-1) gives
        // 45, then -45. A line running straight left gives -180.
        const bool falls = end.y < start.y || (end.y == start.y && end.x < start.x);
        m_angle.store(falls ? -a : a, std::memory_order_relaxed);
    }
}

bool SvCursor::contains(float x, float y) const
{
    return svBetween(x, m_bounds.topLeft.x, m_bounds.bottomRight.x)
        && svBetween(y, m_bounds.topLeft.y, m_bounds.bottomRight.y);
}

void SvCursor::clampOffsets()
{
    changed();
    const float L = parentLength();

    // Written as a negation so that a NaN goes back to the start as well.
    if (!(m_initOffset < L))
        m_initOffset = 0.0f;
    if (m_initOffset < 0.0f)
        m_initOffset = 0.0f;

    // A final offset at or past the end, negative or NaN loses its mark, and from then on each
    // clamp moves it to the parent's length.
    if (!(m_finalOffset < L) || m_finalOffset < 0.0f)
        m_finalOffsetSet = false;
    if (!m_finalOffsetSet)
        m_finalOffset = L;

    m_initOffset = unsignedZero(m_initOffset);
    m_finalOffset = unsignedZero(m_finalOffset);
    if (m_initOffset >= m_finalOffset)
        std::swap(m_initOffset, m_finalOffset);

    // The run as the cursor's offset sees it: with length 100 and offsets 20 to 60, a backward
    // cursor moves between 40 and 80.
    const float lo = m_forward ? m_initOffset : L - m_finalOffset;
    const float hi = m_forward ? m_finalOffset : L - m_initOffset;
    float offset = m_offset.load(std::memory_order_relaxed);
    if (offset > hi)
        offset = hi;
    // Also catches a NaN offset, which no comparison above moves.
    if (!(offset >= lo))
        offset = lo;
    m_offset.store(unsignedZero(offset), std::memory_order_relaxed);
}

void SvCursor::setOffset(float offset)
{
    setPlaybackOffset(unsignedZero(offset));
    changed();
}

void SvCursor::setPlaybackOffset(float offset)
{
    m_offset.store(offset, std::memory_order_relaxed);
    // On a circle of length 200, offset 50 gives 90 degrees. A zero length would divide by zero,
    // so it gives 0.
    if (m_parent->shapeType() == CircleShape)
        m_angle.store(m_trajectLength == 0.0f ? 0.0f : offset * 360.0f / m_trajectLength,
                      std::memory_order_relaxed);
}

void SvCursor::setInitOffset(float initOffset)
{
    m_initOffset = unsignedZero(initOffset);
    changed();
}

void SvCursor::setFinalOffset(float finalOffset)
{
    changed();
    m_finalOffset = unsignedZero(finalOffset);
    // Compared with the parent's length at this moment, so a new parent or shape has to be in
    // place first.
    m_finalOffsetSet = finalOffset != parentLength();
}

void SvCursor::resetOffsets()
{
    changed();
    m_initOffset = 0.0f;
    m_finalOffset = parentLength();
    m_finalOffsetSet = false;
}

void SvCursor::setForward(bool forward)
{
    changed();
    // With length 100 a run of 20 to 50 becomes 50 to 80, and turning again restores it. Both old
    // values are saved first because setInitOffset() overwrites one that the second line still
    // needs.
    if (forward != m_forward) {
        m_directionChanged.store(true, std::memory_order_relaxed);
        const float L = parentLength();
        const float oldInit = m_initOffset;
        const float oldFinal = m_finalOffset;
        setInitOffset(L - oldFinal);
        setFinalOffset(L - oldInit);
    }
    m_forward = forward;
}

void SvCursor::setSpeedStates(const SvTimeState *states, int32_t count)
{
    changed();
    m_speedStates = copyStates(states, count);
}

void SvCursor::setWidthStates(const SvTimeState *states, int32_t count)
{
    changed();
    m_widthStates = copyStates(states, count);
}
