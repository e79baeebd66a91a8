/*
 * Keeps the vertices of shapes that are drawn again frame after frame. take finds or adds an
 * object's entry, Builder records the drawing when the key has changed, send replays the pieces,
 * and sweep closes the frame. take and sweep share the position, the frame number and the written
 * order, so sweep has to run after a frame's requests and before the next frame's.
 */
#include "SvKeptShapes.h"

#include <QVector3D>

#include <bit>
#include <cmath>

// The reference is to the one table kept, which a call with other arguments overwrites. Four
// segments with a quarter-turn step give five entries, the last one closing the circle.
const std::vector<SvCircleTable::Angle> &SvCircleTable::angles(int segments, double step)
{
    if (segments != m_segments || std::bit_cast<uint64_t>(step) != std::bit_cast<uint64_t>(m_step)) {
        m_segments = segments;
        m_step = step;
        m_angles.clear();
        for (int i = 0; i <= segments; ++i) {
            // The expression a circle's points were always drawn with.
            const double a = i * step;
            m_angles.push_back({std::cos(a), std::sin(a)});
        }
    }
    return m_angles;
}

SvKeptShapes::Key &SvKeptShapes::Key::add(float v)
{
    if (size < bits.size())
        bits[size] = std::bit_cast<uint32_t>(v);
    // Counted even when not stored: an eleventh value makes the size 11, which tells operator==
    // that the key overflowed.
    ++size;
    return *this;
}

SvKeptShapes::Key &SvKeptShapes::Key::add(int32_t v)
{
    // No type is recorded, and int 0 and float 0.0 have the same bits, so a shape's values must be
    // added in a fixed order.
    if (size < bits.size())
        bits[size] = static_cast<uint32_t>(v);
    ++size;
    return *this;
}

// Does not look at complete, so the caller has to check it first.
void SvKeptShapes::send(SvDrawSink &sink, const Shape &shape)
{
    for (uint32_t i = 0; i < shape.pieceCount; ++i)
        sink.primitive(shape.pieces[i].type, shape.vertices.data() + shape.pieces[i].first, shape.pieces[i].count);
}

// Example: A, B, C are kept and a frame asks for A, C. A matches at 0; C does not match B, so the
// index finds it at 2 and the position moves to 3. The order is 0, 2, and sweep drops B.
SvKeptShapes::Entry &SvKeptShapes::take(const void *object)
{
    if (!m_reordered && m_at < m_entries.size() && m_entries[m_at].object == object) {
        Entry &e = m_entries[m_at++];
        e.frame = m_frame;
        return e;
    }
    if (!m_reordered) {
        // The frame so far asked in order; from here on its order is written down.
        m_reordered = true;
        m_order.clear();
        for (size_t i = 0; i < m_at; ++i)
            m_order.push_back(i);
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].object, i);
    }
    size_t index = 0;
    // The frame test gives out an entry once per frame. An object asked for twice gets a second
    // entry; otherwise sweep would move the same one twice.
    if (m_at < m_entries.size() && m_entries[m_at].object == object && m_entries[m_at].frame != m_frame) {
        index = m_at++;
    } else if (const auto it = m_index.find(object); it != m_index.end() && m_entries[it->second].frame != m_frame) {
        index = it->second;
        m_at = index + 1;
    } else {
        // Numbered on from m_entries, as at() expects: with 5 kept and 2 added, the next is 7.
        index = m_entries.size() + m_added.size();
        m_added.emplace_back().object = object;
    }
    m_order.push_back(index);
    Entry &e = at(index);
    e.frame = m_frame;
    return e;
}

void SvKeptShapes::sweep()
{
    if (!m_reordered) {
        // Asked in order: only those left at the end were not asked for.
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_at), m_entries.end());
    } else {
        std::vector<Entry> kept;
        kept.reserve(m_order.size());
        for (size_t index : m_order)
            kept.push_back(std::move(at(index)));
        m_entries.swap(kept);
        // Its room is given back: a frame that adds many is rare.
        std::vector<Entry>().swap(m_added);
        m_index.clear();
        m_order.clear();
        m_reordered = false;
    }
    m_at = 0;
    // The new number marks the kept entries as not yet asked for, without touching them.
    ++m_frame;
}

void SvKeptShapes::Builder::start(Shape &shape)
{
    m_shape = &shape;
    shape.pieceCount = 0;
    shape.complete = true;
    shape.vertices.clear();
    m_stack.assign(1, QMatrix4x4());
    m_moved = false;
}

void SvKeptShapes::Builder::begin(SvPrimitive primitive)
{
    if (m_shape->pieceCount == m_shape->pieces.size()) {
        // A third primitive ends the recording: vertex drops what follows until the next start.
        m_shape->complete = false;
        return;
    }
    m_shape->pieces[m_shape->pieceCount++] = {primitive, static_cast<uint32_t>(m_shape->vertices.size()), 0};
}

void SvKeptShapes::Builder::vertex(float x, float y, float z)
{
    if (m_shape->pieceCount == 0 || !m_shape->complete)
        return;
    if (m_moved) {
        const QVector3D p = m_stack.back().map(QVector3D(x, y, z));
        m_shape->vertices.push_back({p.x(), p.y(), p.z()});
    } else {
        m_shape->vertices.push_back({x, y, z});
    }
    ++m_shape->pieces[m_shape->pieceCount - 1].count;
}

void SvKeptShapes::Builder::pushMatrix()
{
    m_stack.push_back(m_stack.back());
}

void SvKeptShapes::Builder::popMatrix()
{
    // The bottom matrix stays, so back() is valid even after one pop too many.
    if (m_stack.size() > 1)
        m_stack.pop_back();
    m_moved = !m_stack.back().isIdentity();
}

void SvKeptShapes::Builder::translate(float x, float y, float z)
{
    m_stack.back().translate(x, y, z);
    // Tested again, not just set: moving by 2 and then by -2 is the identity once more, and
    // vertices are stored as given.
    m_moved = !m_stack.back().isIdentity();
}

void SvKeptShapes::Builder::rotate(float degrees, float x, float y, float z)
{
    // Applied to vertices before the earlier transforms, as in GL: after a translate, the shape
    // turns about the moved origin.
    m_stack.back().rotate(degrees, x, y, z);
    m_moved = !m_stack.back().isIdentity();
}
