#pragma once

#include "SvObject.h"

#include <QList>

// The path cursors run along: a circle or a straight segment. Knows its
// cursors by ID only and never touches them.
class SvTraject : public SvObject
{
public:
    // The geometry (circle, or line and orientation) is set by the creator
    // right after construction, followed by updateBounds. nbCursors is taken
    // for the file's sake but the count always follows cursorIDs.
    SvTraject(int32_t ID, int32_t customID, int32_t groupID, int32_t layer, const QString &name,
              bool active, SvPoint position, SvColor color, int32_t shapeType, int32_t nbCursors,
              const QList<int32_t> &cursorIDs);

    // Circle: the centre becomes position. Line: both ends move so the start
    // lands on position; the box is widened by glyphSize across lines within
    // 10 degrees of horizontal or vertical. Does not store position.
    void updateBounds(SvPoint position, float glyphSize) override;

    // Hit test; tolerance is the view's glyph size.
    bool contains(float x, float y, float tolerance) const;

    void setCircle(SvCircle circle) { m_circle = circle; changed(); }
    void setLine(SvPoint start, SvPoint end);
    void setStart(SvPoint start);
    void setEnd(SvPoint end);
    void setOrientation(int32_t orientation) { m_orientation = orientation; changed(); }

    // A line keeps its start and direction and gets length |value|; a circle
    // gets radius |value| / 2pi. A zero-length line has no direction to grow
    // along and stays as it is.
    void setLength(float value);

    float length() const;
    float angle() const { return m_shapeType == CircleShape ? 0.0f : m_angle; }

    int32_t shapeType() const { return m_shapeType; }
    int32_t orientation() const { return m_orientation; }
    int32_t nbCursors() const { return static_cast<int32_t>(m_cursorIDs.size()); }
    SvCircle circle() const { return m_circle; }
    SvPoint start() const { return m_start; }
    SvPoint end() const { return m_end; }
    QList<int32_t> cursorIDs() const { return m_cursorIDs; }

    void addCursorID(int32_t cursorID) { m_cursorIDs.append(cursorID); changed(); }
    // Removes every occurrence.
    void removeCursorID(int32_t cursorID) { m_cursorIDs.removeAll(cursorID); changed(); }

private:
    void updateLineGeometry();

    // The cursor count is the size of this list, so the two never disagree.
    QList<int32_t> m_cursorIDs;
    int32_t m_shapeType = LineShape;
    int32_t m_orientation = FreeOrientation;
    SvCircle m_circle;
    SvPoint m_start;
    SvPoint m_end;
    // Degrees in [0, 180]: says nothing of whether the line rises or falls.
    float m_angle = 0.0f;
    float m_lineLength = 0.0f;
};
