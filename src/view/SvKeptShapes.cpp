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

void SvKeptShapes::sweep()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.used) {
            it = m_entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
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
