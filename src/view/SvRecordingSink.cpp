/*
 * Records draw calls as plain data instead of drawing them. A frame starts with beginFrame; after
 * that, vertices pass through the top matrix into the primitive opened last, and wrong call orders
 * are counted rather than stopped.
 */
#include "SvRecordingSink.h"

void SvRecordingSink::beginFrame(const SvFrameState &state)
{
    ++m_frames;
    m_state = state;
    // One identity matrix stays at the bottom, so the top can be read without a check. The colour
    // is not reset and carries over from the frame before.
    m_stack.assign(1, QMatrix4x4());
    m_primitives.clear();
    m_texts.clear();
    m_open = false;
    m_misuses = 0;
}

void SvRecordingSink::setColor(const SvRgba &color)
{
    if (m_open)
        ++m_misuses;
    m_color = color;
}

void SvRecordingSink::begin(SvPrimitive primitive)
{
    if (m_open)
        ++m_misuses;
    m_open = true;
    // The primitive takes its colour here; a later setColor reaches only what is recorded after
    // it.
    m_primitives.push_back({primitive, m_color, {}});
}

void SvRecordingSink::vertex(float x, float y, float z)
{
    if (!m_open) {
        ++m_misuses;
        return;
    }
    // Mapped right away, so later matrix changes do not move vertices already recorded.
    m_primitives.back().vertices.push_back(m_stack.back().map(QVector3D(x, y, z)));
}

void SvRecordingSink::end()
{
    if (!m_open)
        ++m_misuses;
    m_open = false;
}

void SvRecordingSink::pushMatrix()
{
    m_stack.push_back(m_stack.back());
}

void SvRecordingSink::popMatrix()
{
    if (m_stack.size() <= 1) {
        ++m_misuses;
        return;
    }
    m_stack.pop_back();
}

void SvRecordingSink::translate(float x, float y, float z)
{
    m_stack.back().translate(x, y, z);
}

void SvRecordingSink::rotate(float degrees, float x, float y, float z)
{
    m_stack.back().rotate(degrees, x, y, z);
}

void SvRecordingSink::text(int x, int y, const QString &text, const QFont &font)
{
    m_texts.push_back({QPoint(x, y), text, font, m_color});
}

void SvRecordingSink::reset()
{
    *this = SvRecordingSink();
}

// The pointers lead into the recorded list; the next begin, beginFrame or reset may invalidate
// them.
std::vector<const SvRecordingSink::Primitive *>
SvRecordingSink::find(SvPrimitive type, const SvRgba &color) const
{
    std::vector<const Primitive *> found;
    for (const Primitive &p : m_primitives) {
        if (p.type == type && p.color == color)
            found.push_back(&p);
    }
    return found;
}

QPointF SvRecordingSink::toWidget(const QVector3D &scorePoint) const
{
    const QVector3D ndc = (m_state.projection * m_state.modelView).map(scorePoint);
    // Maps -1..1 to pixels with y turned over: in a 200 by 100 frame, (0, 0) gives (100, 50) and y
    // = 1 gives the top edge.
    return QPointF((ndc.x() + 1.0) * 0.5 * m_state.width,
                   (1.0 - ndc.y()) * 0.5 * m_state.height);
}
