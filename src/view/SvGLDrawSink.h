#pragma once

#include "SvDrawSink.h"
#include "SvVertexBatch.h"

#include <QMatrix4x4>

#include <vector>

class QOpenGLContext;
class QOpenGLFunctions;
class QOpenGLFunctions_1_1;
class SvTextLayer;

// Draws into the current GL context with the fixed-function pipeline
// (compatibility profile). The frame's primitives are gathered in a batch
// and drawn from arrays, a few calls in all, at finish(); texts go to the
// text layer, drawn after the GL pass. Lives for one frame; the context must
// stay current meanwhile.
class SvGLDrawSink : public SvDrawSink
{
public:
    enum class Mode {
        Batched,
        // Every primitive at once with glBegin/glEnd: the pixels the batches
        // must reproduce.
        Immediate,
    };

    // Without a 1.1 compatibility context every call below does nothing.
    // The batch is the caller's, so its storage outlives the frame.
    SvGLDrawSink(QOpenGLContext *context, SvTextLayer &texts, SvVertexBatch &batch,
                 Mode mode = Mode::Batched);

    bool isValid() const { return m_gl != nullptr; }

    // Draws what is still gathered; call it before anything else draws into
    // the frame (the text pass).
    void finish();
    // Draws a whole batch under the state of the frame: three array draws.
    void draw(const SvVertexBatch &batch);

    void beginFrame(const SvFrameState &state) override;
    void setColor(const SvRgba &color) override;
    void begin(SvPrimitive primitive) override;
    void vertex(float x, float y, float z) override;
    void end() override;
    void primitive(SvPrimitive primitive, const SvVertex *vertices, size_t count) override;
    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void text(int x, int y, const QString &text, const QFont &font) override;

private:
    QOpenGLFunctions_1_1 *m_gl = nullptr;
    QOpenGLFunctions *m_core = nullptr;
    SvTextLayer &m_texts;
    SvVertexBatch &m_batch;
    bool m_immediate = false;
    SvRgba m_color{1.0f, 1.0f, 1.0f, 1.0f};
    // Repeats in a strip or loop are dropped on the vertices as given: a
    // different matrix must not make two of them equal or unequal.
    bool m_connected = false;
    bool m_hasLast = false;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_lastZ = 0.0f;
    // The matrices pushed on top of the camera, applied here: the batch
    // holds primitives drawn under different matrices, and the camera stays
    // GL's.
    std::vector<QMatrix4x4> m_stack{QMatrix4x4()};
    bool m_moved = false;
};
