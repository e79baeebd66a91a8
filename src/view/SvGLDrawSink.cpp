/*
 * Turns the sink's calls into OpenGL 1.1 output, either at once or through a vertex batch that
 * finish() draws. A frame starts with beginFrame(), which sets the GL state and resets the matrix
 * stack, and ends with finish(). Matrices pushed during the frame are applied to the vertices
 * here, so GL keeps just the projection and camera. A null m_gl marks a context that can't be
 * used, and the GL and batch work is then skipped.
 */
#include "SvGLDrawSink.h"

#include "SvTextLayer.h"

#include <QColor>
#include <QVector3D>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>

namespace {

GLenum glMode(SvPrimitive primitive)
{
    switch (primitive) {
    case SvPrimitive::Lines:
        return GL_LINES;
    case SvPrimitive::LineLoop:
        return GL_LINE_LOOP;
    case SvPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case SvPrimitive::Triangles:
        return GL_TRIANGLES;
    case SvPrimitive::Quads:
        return GL_QUADS;
    case SvPrimitive::Points:
        return GL_POINTS;
    }
    // Reached just for a value outside the enumerators.
    return GL_POINTS;
}

} // namespace

SvGLDrawSink::SvGLDrawSink(QOpenGLContext *context, SvTextLayer &texts, SvVertexBatch &batch, Mode mode)
    : m_texts(texts), m_batch(batch), m_immediate(mode == Mode::Immediate)
{
    // The batch belongs to the caller and may still hold an earlier frame; it also needs the
    // starting colour, as vertices can come before the first setColor().
    m_batch.clear();
    m_batch.setColor(m_color);
    if (!context || context->isOpenGLES())
        return;
    m_gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context);
    m_core = context->functions();
    // The null pointer is what the other methods and isValid() test, so a failed initialization
    // has to end in it too.
    if (m_gl && !m_gl->initializeOpenGLFunctions())
        m_gl = nullptr;
}

void SvGLDrawSink::beginFrame(const SvFrameState &state)
{
    // Whatever came before the clear is drawn before it.
    finish();
    m_texts.clear();
    // One identity at the bottom, which popMatrix() never removes, so back() is valid throughout.
    m_stack.assign(1, QMatrix4x4());
    m_moved = false;
    if (!m_gl)
        return;
    // The text pass's QPainter runs shaders, binds buffers and switches
    // blending off; the fixed-function state is set again in full.
    m_core->glUseProgram(0);
    m_core->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glDisable(GL_STENCIL_TEST);
    m_gl->glDisable(GL_TEXTURE_2D);
    m_gl->glDisable(GL_CULL_FACE);

    m_gl->glClearColor(state.clearColor.r, state.clearColor.g, state.clearColor.b,
                       state.clearColor.a);
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m_gl->glMatrixMode(GL_PROJECTION);
    m_gl->glLoadMatrixf(state.projection.constData());
    m_gl->glMatrixMode(GL_MODELVIEW);
    m_gl->glLoadMatrixf(state.modelView.constData());

    m_gl->glEnable(GL_BLEND);
    // Additive blending: overlapping shapes add their light. With the depth test off, the sum does
    // not depend on drawing order, which lets draw() regroup primitives by kind.
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m_gl->glLineWidth(state.lineWidth);
    if (state.antialiasing) {
        m_gl->glEnable(GL_POLYGON_SMOOTH);
        m_gl->glEnable(GL_POINT_SMOOTH);
        m_gl->glEnable(GL_LINE_SMOOTH);
        m_gl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
        m_gl->glDisable(GL_LINE_SMOOTH);
        m_gl->glDisable(GL_POLYGON_SMOOTH);
        m_gl->glDisable(GL_POINT_SMOOTH);
        m_gl->glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    }
}

void SvGLDrawSink::finish()
{
    // An empty batch is left alone, so calling this again costs nothing.
    if (!m_gl || m_batch.empty())
        return;
    draw(m_batch);
    m_batch.clear();
}

void SvGLDrawSink::draw(const SvVertexBatch &batch)
{
    if (!m_gl)
        return;
    using Vertex = SvVertexBatch::Vertex;
    auto drawArray = [this](GLenum mode, const std::vector<Vertex> &vertices) {
        if (vertices.empty())
            return;
        // Position and colour are interleaved, hence the stride of a whole vertex. The addresses
        // count as client memory only while no array buffer is bound, which beginFrame() sees to.
        m_gl->glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices.front().x);
        m_gl->glColorPointer(4, GL_FLOAT, sizeof(Vertex), &vertices.front().color.r);
        m_gl->glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    };
    m_gl->glEnableClientState(GL_VERTEX_ARRAY);
    m_gl->glEnableClientState(GL_COLOR_ARRAY);
    drawArray(GL_TRIANGLES, batch.triangles());
    drawArray(GL_LINES, batch.lines());
    drawArray(GL_POINTS, batch.points());
    m_gl->glDisableClientState(GL_COLOR_ARRAY);
    m_gl->glDisableClientState(GL_VERTEX_ARRAY);
    // A colour array leaves the current colour undefined.
    m_gl->glColor4f(m_color.r, m_color.g, m_color.b, m_color.a);
}

void SvGLDrawSink::setColor(const SvRgba &color)
{
    // Kept even without GL, because text() takes its colour from here and draw() restores it.
    m_color = color;
    if (!m_gl)
        return;
    if (m_immediate)
        m_gl->glColor4f(color.r, color.g, color.b, color.a);
    else
        m_batch.setColor(color);
}

void SvGLDrawSink::begin(SvPrimitive primitive)
{
    // Just strips and loops may lose repeats: in lines, triangles or quads a dropped vertex would
    // shift the grouping of those after it.
    m_connected = primitive == SvPrimitive::LineStrip || primitive == SvPrimitive::LineLoop;
    // Forgets the previous primitive's last vertex, so that an equal first vertex of this one is
    // kept.
    m_hasLast = false;
    if (!m_gl)
        return;
    if (m_immediate)
        m_gl->glBegin(glMode(primitive));
    else
        m_batch.begin(primitive);
}

void SvGLDrawSink::vertex(float x, float y, float z)
{
    // In a connected line a vertex equal to the one before adds a piece of
    // no length: nothing to see, but each costs the rasterizer a setup.
    if (m_connected) {
        if (m_hasLast && x == m_lastX && y == m_lastY && z == m_lastZ)
            return;
        m_hasLast = true;
        m_lastX = x;
        m_lastY = y;
        m_lastZ = z;
    }
    if (!m_gl)
        return;
    // The mapping is skipped while the top matrix is the identity, the usual case for points given
    // in score coordinates.
    if (m_moved) {
        const QVector3D p = m_stack.back().map(QVector3D(x, y, z));
        x = p.x();
        y = p.y();
        z = p.z();
    }
    if (m_immediate)
        m_gl->glVertex3f(x, y, z);
    else
        m_batch.vertex(x, y, z);
}

void SvGLDrawSink::end()
{
    if (!m_gl)
        return;
    if (m_immediate)
        m_gl->glEnd();
    else
        m_batch.end();
}

void SvGLDrawSink::primitive(SvPrimitive type, const SvVertex *vertices, size_t count)
{
    // Long curve strips: the same calls without a virtual one per vertex.
    // Unmoved, the vertices are their own mapped positions, so the batch can
    // drop the repeats itself.
    begin(type);
    if (m_gl && !m_immediate && !m_moved && m_connected) {
        m_batch.joinedRun(vertices, count);
    } else {
        for (size_t i = 0; i < count; ++i)
            SvGLDrawSink::vertex(vertices[i].x, vertices[i].y, vertices[i].z);
    }
    end();
}

void SvGLDrawSink::pushMatrix()
{
    // The copy equals the old top, so m_moved stays right without being recomputed.
    m_stack.push_back(m_stack.back());
}

void SvGLDrawSink::popMatrix()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();
    // Taken from the matrix now on top: push, translate by 5 and pop makes it false again.
    m_moved = !m_stack.back().isIdentity();
}

void SvGLDrawSink::translate(float x, float y, float z)
{
    m_stack.back().translate(x, y, z);
    m_moved = !m_stack.back().isIdentity();
}

void SvGLDrawSink::rotate(float degrees, float x, float y, float z)
{
    m_stack.back().rotate(degrees, x, y, z);
    m_moved = !m_stack.back().isIdentity();
}

void SvGLDrawSink::text(int x, int y, const QString &text, const QFont &font)
{
    // The position goes on as given, in widget pixels, without the matrix stack.
    m_texts.add(QPoint(x, y), text, font, QColor::fromRgbF(m_color.r, m_color.g, m_color.b, m_color.a));
}
