#include "SvKeptShapes.h"

#include <QVector3D>

#include <bit>
#include <cmath>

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
        bits[size++] = std::bit_cast<uint32_t>(v);
    return *this;
}

SvKeptShapes::Key &SvKeptShapes::Key::add(int32_t v)
{
    if (size < bits.size())
        bits[size++] = static_cast<uint32_t>(v);
    return *this;
}

void SvKeptShapes::send(SvDrawSink &sink, const Shape &shape)
{
    for (const Shape::Piece &p : shape.pieces)
        sink.primitive(p.type, shape.vertices.data() + p.first, p.count);
}

SvKeptShapes::Entry &SvKeptShapes::take(const void *object)
{
    Entry *found = nullptr;
    if (m_at < m_entries.size() && m_entries[m_at].object == object) {
        found = &m_entries[m_at++];
    } else {
        if (!m_indexed) {
            m_index.clear();
            for (size_t i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].object)
                    m_index.emplace(m_entries[i].object, i);
            }
            m_indexed = true;
        }
        const auto it = m_index.find(object);
        if (it != m_index.end() && m_entries[it->second].object == object) {
            found = &m_entries[it->second];
            m_at = it->second + 1;
        }
    }
    Entry &e = m_next.emplace_back();
    if (found) {
        e = std::move(*found);
        found->object = nullptr;
    } else {
        e.object = object;
    }
    return e;
}

void SvKeptShapes::sweep()
{
    // What was not taken goes with the old list.
    m_entries.swap(m_next);
    m_next.clear();
    m_at = 0;
    m_index.clear();
    m_indexed = false;
}

void SvKeptShapes::Builder::start(Shape &shape)
{
    m_shape = &shape;
    shape.pieces.clear();
    shape.vertices.clear();
    m_stack.assign(1, QMatrix4x4());
    m_moved = false;
}

void SvKeptShapes::Builder::begin(SvPrimitive primitive)
{
    m_shape->pieces.push_back({primitive, static_cast<uint32_t>(m_shape->vertices.size()), 0});
}

void SvKeptShapes::Builder::vertex(float x, float y, float z)
{
    if (m_shape->pieces.empty())
        return;
    if (m_moved) {
        const QVector3D p = m_stack.back().map(QVector3D(x, y, z));
        m_shape->vertices.push_back({p.x(), p.y(), p.z()});
    } else {
        m_shape->vertices.push_back({x, y, z});
    }
    ++m_shape->pieces.back().count;
}

void SvKeptShapes::Builder::pushMatrix()
{
    m_stack.push_back(m_stack.back());
}

void SvKeptShapes::Builder::popMatrix()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();
    m_moved = !m_stack.back().isIdentity();
}

void SvKeptShapes::Builder::translate(float x, float y, float z)
{
    m_stack.back().translate(x, y, z);
    m_moved = !m_stack.back().isIdentity();
}

void SvKeptShapes::Builder::rotate(float degrees, float x, float y, float z)
{
    m_stack.back().rotate(degrees, x, y, z);
    m_moved = !m_stack.back().isIdentity();
}
