#pragma once

#include "SvTypes.h"

#include <QPointF>
#include <QVector>

#include <cstdint>

class SvCurve;
class SvCursor;
class SvObject;
class SvTraject;

// Everything the mouse, the keys and the context menu of a score view keep
// between events. Positions are score units unless named for widget pixels.
// Object pointers point into the view's score; a removed object stays alive
// while one of them names it (the view answers for them as its score's
// holder), and every mode that holds one checks at each use that the score
// still holds it. GUI thread only.
struct SvViewInteraction {
    // Selection and hover pick.
    SvObject *selected = nullptr;
    // While set, moves do not pick (the selection came from a Select menu).
    bool selectedFromMenu = false;
    QVector<SvObject *> highlightedTrajects;
    QVector<SvObject *> highlightedCursors;
    QVector<SvObject *> highlightedCurves;
    QVector<SvObject *> highlightedTriggers;
    float pickPointX = 0.0f;
    float pickPointY = 0.0f;

    // Mouse positions: snapped where snapping is on, z 0.
    SvPoint currentMouse;
    SvPoint mousePoint;
    QPointF mouseWidgetPos;
    // Widget position of the last move made without Shift.
    int32_t hoverWidgetX = 0;
    int32_t hoverWidgetY = 0;
    SvPoint pressPoint;
    QPointF pressWidgetPos;

    // Drags.
    float dragLastX = 0.0f;
    float dragLastY = 0.0f;
    bool dragAnchorPending = true;
    bool buttonDown = false;
    bool rubberBand = false;
    SvPoint dragStartPosition;
    float cursorOffsetAtPress = 0.0f;
    float cursorDragDistance = 0.0f;
    float moveOffsetX = 0.0f;
    float moveOffsetY = 0.0f;
    SvPoint movedPosition;
    bool keepX = false;
    bool keepY = false;

    // Held keys.
    bool shiftHeld = false;
    bool zoomBand = false;
    bool rotateKeyHeld = false;
    // Native scan code of the '<' press; its release ends the hold.
    quint32 rotateKeyScanCode = 0;

    // Measure line (X held).
    bool measuring = false;
    bool measureStartPending = true;
    float measureStartX = 0.0f;
    float measureStartY = 0.0f;
    float measureDistance = 0.0f;
    float measureAngle = 0.0f;

    // The object editor was opened on a trajectory by a double click.
    bool addCursorOnTraject = false;
    SvTraject *cursorParent = nullptr;

    // Line edit mode and the placing of a new line.
    bool lineEditMode = false;
    SvTraject *editedLine = nullptr;
    int32_t pickedLineEnd = -1;
    SvPoint fixedLineEnd;
    SvPoint movingLineEnd;
    float lineAngle = 0.0f;
    SvPoint draggedPoint;
    bool lineEndDrag = false;
    SvTraject *newLine = nullptr;
    int32_t newLineID = 0;

    // Curve edit mode: the one curve it works on, its copied points and the
    // picked point.
    bool curveEditMode = false;
    SvCurve *editedCurve = nullptr;
    int32_t pickedCurvePoint = -1;
    int32_t pickedCurvePointIndex = -1;
    QVector<SvPoint> editedCurvePoints;
    bool pointDragging = false;
    bool pointMoveCommitted = true;
    QPointF pointPreview;
    QPointF curveOrigin;
    struct PointDragLimits {
        float scale = 0.0f;
        float realMin = 0.0f;
        float realMax = 0.0f;
        float range = 0.0f;
        float boxBottom = 0.0f;
        float boxTop = 0.0f;
        float lowestX = 0.0f;
        float highestX = 0.0f;
    } pointDragLimits;
    QPointF prevPoint;
    QPointF nextPoint;
    bool isFirstPoint = false;
    bool isLastPoint = false;

    // Curve drawing by clicks.
    bool curveDrawing = false;
    int32_t drawnCurveID = 0;
    SvCurve *drawnCurve = nullptr;
    QVector<SvPoint> drawnCurvePoints;
    int32_t drawnCurveClicks = 1;
    SvPoint drawnCurveMouse;
    SvPoint drawnCurveStart;
    bool curveBeingDrawn = false;

    // Context menu: the cursor it was opened on, and a right press whose
    // release has not come yet.
    SvCursor *contextCursor = nullptr;
    bool rightButtonDown = false;
    bool menuPending = false;
};
