#pragma once

#include "SvVertex.h"

#include <QMatrix4x4>

#include <cstddef>

class QFont;
class QString;

// A colour as GL takes it: four channels from 0 to 1.
struct SvRgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const SvRgba &, const SvRgba &) = default;
};

enum class SvPrimitive {
    Lines,
    LineLoop,
    LineStrip,
    Triangles,
    Quads,
    Points,
};

// Everything a frame sets before its first primitive. The view records what
// it wants (projection, smoothing) outside paintGL; the sink applies all of
// it at the top of every frame, since the text pass's QPainter leaves GL in
// a state of its own.
struct SvFrameState {
    QMatrix4x4 projection;
    // The camera; object drawing pushes and pops on top of it.
    QMatrix4x4 modelView;
    SvRgba clearColor;
    bool antialiasing = true;
    float lineWidth = 1.5f;
    // Widget size in logical pixels; texts are placed in these.
    int width = 0;
    int height = 0;
};

// Where a frame of the score view goes: GL in the widget (SvGLDrawSink) or a
// plain record for tests (SvRecordingSink). Mirrors the fixed-function calls
// the drawing needs; colours are set outside begin/end only.
class SvDrawSink
{
public:
    virtual ~SvDrawSink();

    virtual void beginFrame(const SvFrameState &state) = 0;

    virtual void setColor(const SvRgba &color) = 0;
    virtual void begin(SvPrimitive primitive) = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void end() = 0;
    // A whole primitive from an array: begin, every vertex, end.
    virtual void primitive(SvPrimitive primitive, const SvVertex *vertices, size_t count);

    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translate(float x, float y, float z) = 0;
    // Degrees about the axis (x, y, z), as glRotatef.
    virtual void rotate(float degrees, float x, float y, float z) = 0;

    // A text with its baseline's left end at (x, y) in widget pixels, drawn
    // in the current colour after every primitive of the frame.
    virtual void text(int x, int y, const QString &text, const QFont &font) = 0;
};
