#pragma once

#include "SvDrawSink.h"

#include <QMatrix4x4>

#include <vector>

class QOpenGLContext;
class QOpenGLFunctions;
class QOpenGLFunctions_1_1;
class SvTextLayer;

// Draws into the current GL context in immediate mode (compatibility
// profile). Texts go to the text layer, drawn after the GL pass. Lives for
// one frame; the context must stay current meanwhile.
class SvGLDrawSink : public SvDrawSink
{
public:
    // Without a 1.1 compatibility context every call below does nothing.
    SvGLDrawSink(QOpenGLContext *context, SvTextLayer &texts);

    bool isValid() const { return m_gl != nullptr; }

    void beginFrame(const SvFrameState &state) override;
    void setColor(const SvRgba &color) override;
    void begin(SvPrimitive primitive) override;
    void vertex(float x, float y, float z) override;
    void end() override;
    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void text(int x, int y, const QString &text, const QFont &font) override;

private:
    QOpenGLFunctions_1_1 *m_gl = nullptr;
    QOpenGLFunctions *m_core = nullptr;
    SvTextLayer &m_texts;
    SvRgba m_color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_connected = false;
    bool m_hasLast = false;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_lastZ = 0.0f;
    // The matrices pushed on top of the camera, applied here: a GL matrix
    // call between two primitives makes the driver flush its batch, and
    // every object's drawing makes some.
    std::vector<QMatrix4x4> m_stack{QMatrix4x4()};
    bool m_moved = false;
};
