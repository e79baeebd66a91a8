#pragma once

#include "SvDrawSink.h"
#include "SvVertex.h"

#include <QMatrix4x4>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// cos and sin of i x step for i = 0 .. segments: the angles of a drawn
// circle's points, computed once per segment count in the same double
// expressions as they would be for each circle, so the floats made from
// them are the same.
class SvCircleTable
{
public:
    struct Angle {
        double cos = 1.0;
        double sin = 0.0;
    };

    // step in radians; segments + 1 entries, none for a count below 1.
    const std::vector<Angle> &angles(int segments, double step);

private:
    int m_segments = -1;
    double m_step = 0.0;
    std::vector<Angle> m_angles;
};

// Shapes drawn the same way frame after frame (a circle's outline, a
// cursor's glyph), kept per object with what they were made from. Their
// vertices are kept already mapped through the matrices their drawing
// pushes, as the sinks map them, so a frame sends them without those
// matrices. A shape is made again only when its key changes; shapes not
// asked for during a frame are forgotten at its end (sweep).
//
// They are kept in the order the last frame asked for them: a frame asks in
// the same order as the one before, so the next one kept is the one wanted
// and no lookup strays over memory the GL driver has just thrown out of the
// caches. Only a frame that asks otherwise (an object added, removed, gone
// off screen) looks the others up by object, and puts them in its order.
class SvKeptShapes
{
public:
    // What a shape is made from, compared bit for bit.
    struct Key {
        std::array<uint32_t, 10> bits{};
        uint32_t size = 0;

        Key &add(float v);
        Key &add(int32_t v);
        // A key given more than it holds equals none: its shape is made
        // again every time.
        friend bool operator==(const Key &a, const Key &b)
        {
            return a.size <= a.bits.size() && a.size == b.size && a.bits == b.bits;
        }
    };

    // One colour's primitives, their vertices in the frame the drawing
    // started in. Up to two primitives are kept, a circle's or a glyph's;
    // a drawing of more leaves the shape incomplete, to be drawn afresh.
    struct Shape {
        struct Piece {
            SvPrimitive type = SvPrimitive::Points;
            uint32_t first = 0;
            uint32_t count = 0;
        };
        std::array<Piece, 2> pieces{};
        uint32_t pieceCount = 0;
        bool complete = true;
        std::vector<SvVertex> vertices;
    };

    // The shape kept for object, made by draw(sink) when there is none or
    // its key was another; valid until the next call. draw sets the
    // matrices it needs and draws in one colour; the colour is the caller's
    // to set when the shape is sent.
    template<typename Draw>
    const Shape &shape(const void *object, const Key &key, Draw &&draw)
    {
        Entry &e = take(object);
        if (!e.built || !(e.key == key)) {
            m_builder.start(e.shape);
            draw(m_builder);
            e.key = key;
            e.built = true;
            ++m_rebuilds;
        }
        return e.shape;
    }

    // Each piece as one primitive, in the current colour.
    static void send(SvDrawSink &sink, const Shape &shape);

    // Forgets the shapes not asked for since the last call.
    void sweep();

    // Shapes kept after the last sweep.
    size_t size() const { return m_entries.size(); }
    int64_t rebuilds() const { return m_rebuilds; }

private:
    // Keeps what is drawn into it as a Shape: each vertex mapped through
    // the matrices pushed since start, as the GL sink maps it.
    class Builder : public SvDrawSink
    {
    public:
        void start(Shape &shape);

        void beginFrame(const SvFrameState &) override {}
        void setColor(const SvRgba &) override {}
        void begin(SvPrimitive primitive) override;
        void vertex(float x, float y, float z) override;
        void end() override {}
        void pushMatrix() override;
        void popMatrix() override;
        void translate(float x, float y, float z) override;
        void rotate(float degrees, float x, float y, float z) override;
        void text(int, int, const QString &, const QFont &) override {}

    private:
        Shape *m_shape = nullptr;
        std::vector<QMatrix4x4> m_stack{QMatrix4x4()};
        bool m_moved = false;
    };

    struct Entry {
        const void *object = nullptr;
        // The frame that last asked for it.
        uint64_t frame = 0;
        Key key;
        bool built = false;
        Shape shape;
    };
    // This frame's entry for object.
    Entry &take(const void *object);
    Entry &at(size_t index) { return index < m_entries.size() ? m_entries[index] : m_added[index - m_entries.size()]; }

    // The shapes in the order the last frame asked for them, the next one
    // expected at m_at. A frame that asks in that order moves nothing.
    std::vector<Entry> m_entries;
    size_t m_at = 0;
    uint64_t m_frame = 1;
    // Once a frame asks otherwise: the order it asked in (indices as at()
    // takes them), the shapes it added, positions by object in m_entries.
    bool m_reordered = false;
    std::vector<size_t> m_order;
    std::vector<Entry> m_added;
    std::unordered_map<const void *, size_t> m_index;
    Builder m_builder;
    int64_t m_rebuilds = 0;
};
