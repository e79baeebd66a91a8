/*
 * Turns begin, vertex and end calls into flat vertex arrays. begin picks the array and notes where
 * the primitive starts; vertices are then appended directly, or held back by joined until a
 * segment or quad is complete. end trims leftovers or closes a loop.
 */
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
    case SvPrimitive::Triangles:
    case SvPrimitive::Quads:
        m_list = &m_triangles;
        break;
    case SvPrimitive::Points:
        m_list = &m_points;
        break;
    default:
        m_list = &m_lines;
        break;
    }
    // end needs this mark to cut back this primitive alone and not earlier ones in the same list.
    m_start = m_list->size();
}

void SvVertexBatch::joined(float x, float y, float z)
{
    const Vertex v{x, y, z, m_color};
    if (m_type == SvPrimitive::Quads) {
        const size_t corner = m_count % 4;
        if (corner < 3) {
            m_quad[corner] = v;
        } else {
            // As Mesa splits a quad: (0, 1, 3), (1, 2, 3).
            m_triangles.push_back(m_quad[0]);
            m_triangles.push_back(m_quad[1]);
            m_triangles.push_back(v);
            m_triangles.push_back(m_quad[1]);
            m_triangles.push_back(m_quad[2]);
            m_triangles.push_back(v);
        }
    } else if (m_count == 0) {
        // The first vertex alone makes no segment. Each later one adds a pair, so four vertices
        // give three segments.
        m_first = v;
    } else {
        m_lines.push_back(m_last);
        m_lines.push_back(v);
    }
    m_last = v;
    ++m_count;
}

// Outside an open strip or loop, each vertex takes the ordinary path and no repeats are dropped.
void SvVertexBatch::joinedRun(const SvVertex *vertices, size_t count)
{
    if (!m_open || (m_type != SvPrimitive::LineStrip && m_type != SvPrimitive::LineLoop)) {
        for (size_t i = 0; i < count; ++i)
            vertex(vertices[i].x, vertices[i].y, vertices[i].z);
        return;
    }
    m_lines.reserve(m_lines.size() + 2 * count);
    size_t i = 0;
    if (m_count == 0 && count > 0) {
        m_first = {vertices[0].x, vertices[0].y, vertices[0].z, m_color};
        m_last = m_first;
        m_count = 1;
        i = 1;
    }
    for (; i < count; ++i) {
        const SvVertex &v = vertices[i];
        // m_last outlives the call, so a repeat across two runs is dropped too.
        if (v.x == m_last.x && v.y == m_last.y && v.z == m_last.z)
            continue;
        m_lines.push_back(m_last);
        m_last = {v.x, v.y, v.z, m_color};
        m_lines.push_back(m_last);
        ++m_count;
    }
}

void SvVertexBatch::end()
{
    if (!m_open)
        return;
    m_open = false;
    switch (m_type) {
    case SvPrimitive::Lines:
        // Integer division rounds down to whole pairs: 5 vertices keep 4. Triangles do the same by
        // threes, so 8 keep 6.
        m_list->resize(m_start + m_count / 2 * 2);
        break;
    case SvPrimitive::Triangles:
        m_list->resize(m_start + m_count / 3 * 3);
        break;
    case SvPrimitive::LineLoop:
        if (m_count >= 2) {
            m_lines.push_back(m_last);
            m_lines.push_back(m_first);
        }
        break;
    // An unfinished quad needs no trimming, as its corners are still in m_quad and never reached
    // the list.
    default:
        break;
    }
}
