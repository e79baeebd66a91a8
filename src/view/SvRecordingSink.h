#pragma once

#include "SvDrawSink.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <QVector3D>

#include <vector>

// Keeps a frame as data, for tests and tools: each primitive with the colour
// it was drawn in and its vertices in score coordinates (the matrix stack on
// top of the camera applied), the texts in widget pixels, and the misuse it
// saw (unbalanced matrices, colours or vertices outside their place).
class SvRecordingSink : public SvDrawSink
{
public:
    struct Primitive {
        SvPrimitive type = SvPrimitive::Points;
        SvRgba color;
        std::vector<QVector3D> vertices;
    };
    struct Text {
        QPoint position;
        QString text;
        QFont font;
        SvRgba color;
    };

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

    // Forgets everything, frame count included.
    void reset();

    int frames() const { return m_frames; }
    const SvFrameState &frameState() const { return m_state; }
    const std::vector<Primitive> &primitives() const { return m_primitives; }
    const std::vector<Text> &texts() const { return m_texts; }
    // Matrix depth after the last call; 0 when every push had its pop.
    int matrixDepth() const { return static_cast<int>(m_stack.size()) - 1; }
    // Pops without a push, colours set inside begin/end, vertices outside,
    // nested or unclosed begins.
    int misuses() const { return m_misuses + (m_open ? 1 : 0); }

    // Primitives of one type drawn in one colour, in order.
    std::vector<const Primitive *> find(SvPrimitive type, const SvRgba &color) const;
    // Widget pixel (origin top left) of a score point under the frame's camera
    // and projection; the frame's size gives the viewport.
    QPointF toWidget(const QVector3D &scorePoint) const;

private:
    int m_frames = 0;
    SvFrameState m_state;
    SvRgba m_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<QMatrix4x4> m_stack{QMatrix4x4()};
    std::vector<Primitive> m_primitives;
    std::vector<Text> m_texts;
    bool m_open = false;
    int m_misuses = 0;
};
