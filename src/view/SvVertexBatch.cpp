#include "SvVertexBatch.h"

void SvVertexBatch::clear()
{
    m_lines.clear();
    m_triangles.clear();
    m_points.clear();
    m_open = false;
}

void SvVertexBatch::begin(SvPrimitive primitive)
{
    m_type = primitive;
    m_open = true;
    m_count = 0;
    switch (primitive) {
    case SvPrimitive::Lines:
        m_start = m_lines.size();
        break;
    case SvPrimitive::Triangles:
        m_start = m_triangles.size();
        break;
    default:
        m_start = 0;
        break;
    }
}

void SvVertexBatch::vertex(float x, float y, float z)
{
    if (!m_open)
        return;
    switch (m_type) {
    case SvPrimitive::Lines:
        add(m_lines, x, y, z);
        break;
    case SvPrimitive::Triangles:
        add(m_triangles, x, y, z);
        break;
    case SvPrimitive::Points:
        add(m_points, x, y, z);
        break;
    case SvPrimitive::LineStrip:
    case SvPrimitive::LineLoop: {
        const Vertex v{x, y, z, m_color};
        if (m_count == 0) {
            m_first = v;
        } else {
            m_lines.push_back(m_last);
            m_lines.push_back(v);
        }
        m_last = v;
        break;
    }
    case SvPrimitive::Quads: {
        const size_t corner = m_count % 4;
        if (corner < 3) {
            m_quad[corner] = {x, y, z, m_color};
        } else {
            // As Mesa splits a quad: (0, 1, 3), (1, 2, 3).
            const Vertex fourth{x, y, z, m_color};
            m_triangles.push_back(m_quad[0]);
            m_triangles.push_back(m_quad[1]);
            m_triangles.push_back(fourth);
            m_triangles.push_back(m_quad[1]);
            m_triangles.push_back(m_quad[2]);
            m_triangles.push_back(fourth);
        }
        break;
    }
    }
    ++m_count;
}

void SvVertexBatch::end()
{
    if (!m_open)
        return;
    m_open = false;
    switch (m_type) {
    case SvPrimitive::Lines:
        m_lines.resize(m_start + m_count / 2 * 2);
        break;
    case SvPrimitive::Triangles:
        m_triangles.resize(m_start + m_count / 3 * 3);
        break;
    case SvPrimitive::LineLoop:
        if (m_count >= 2) {
            m_lines.push_back(m_last);
            m_lines.push_back(m_first);
        }
        break;
    default:
        break;
    }
}
