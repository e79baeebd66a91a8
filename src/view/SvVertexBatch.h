#pragma once

#include "SvDrawSink.h"

#include <cstddef>
#include <vector>

// A frame's primitives as three arrays that GL draws in one call each:
// line pairs (strips and loops taken apart), triangles (quads split) and
// points, each vertex with the colour current when it came. Positions are
// taken as given; the caller maps them. No GL here.
//
// Merging every kind into one array per GL primitive changes the drawing
// order, which is safe only while the blend adds (SRC_ALPHA, ONE) and there
// is no depth test: a clamped sum of non-negative terms does not depend on
// their order. Whoever draws a batch flushes it before any change of state.
class SvVertexBatch
{
public:
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        SvRgba color;
    };

    SvVertexBatch() = default;
    // It points into itself while a primitive is open.
    SvVertexBatch(const SvVertexBatch &) = delete;
    SvVertexBatch &operator=(const SvVertexBatch &) = delete;

    // Forgets the primitives but keeps the storage, so a run of frames of
    // the same score allocates once.
    void clear();
    bool empty() const { return m_lines.empty() && m_triangles.empty() && m_points.empty(); }

    void setColor(const SvRgba &color) { m_color = color; }
    // A primitive as begin/vertex/end would draw it in immediate mode. What
    // is left of an unfinished pair, triangle or quad at end() is dropped, as
    // GL drops it; a strip or loop of one vertex draws nothing.
    void begin(SvPrimitive primitive);
    void vertex(float x, float y, float z)
    {
        if (!m_open)
            return;
        switch (m_type) {
        case SvPrimitive::Lines:
        case SvPrimitive::Triangles:
        case SvPrimitive::Points:
            m_list->push_back({x, y, z, m_color});
            ++m_count;
            return;
        default:
            joined(x, y, z);
            return;
        }
    }
    void end();
    // Vertices of an open strip or loop, each one equal to the vertex before
    // it dropped (a piece of no length), in one go.
    void joinedRun(const SvVertex *vertices, size_t count);

    // GL_LINES, GL_TRIANGLES and GL_POINTS lists.
    const std::vector<Vertex> &lines() const { return m_lines; }
    const std::vector<Vertex> &triangles() const { return m_triangles; }
    const std::vector<Vertex> &points() const { return m_points; }

private:
    // Strips, loops and quads, which keep vertices back.
    void joined(float x, float y, float z);

    std::vector<Vertex> m_lines;
    std::vector<Vertex> m_triangles;
    std::vector<Vertex> m_points;
    SvRgba m_color{1.0f, 1.0f, 1.0f, 1.0f};
    SvPrimitive m_type = SvPrimitive::Points;
    // The list the open primitive's vertices go to.
    std::vector<Vertex> *m_list = &m_points;
    bool m_open = false;
    // Where the open primitive's vertices start in their list, and how many
    // it has had.
    size_t m_start = 0;
    size_t m_count = 0;
    // Strips and loops: the vertex before, and a loop's first one.
    Vertex m_last;
    Vertex m_first;
    // A quad's first three corners until its fourth comes.
    Vertex m_quad[3];
};
