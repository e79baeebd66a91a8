/*
 * Puts new triggers and trajectories into the score, whether they come from direct calls, a paste
 * or OSC messages. The paste and the OSC trigger and circle go through addTrigger and addTraject,
 * while the OSC line is inserted directly. The pasted and OSC objects take the next free ID from
 * the score first and have the ID counters refreshed after the insertion, so the following one
 * gets a new ID.
 */
#include "SvGLScore.h"

#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QAction>

#include <cmath>
#include <initializer_list>

// Creation of triggers and trajectories, the trigger paste and the OSC
// creation commands. Each change is made under the edit lock; rows and the
// scheduler are told after it is released.

namespace {

// False as soon as one value is NaN or infinite; an empty list counts as finite.
bool allFinite(std::initializer_list<float> values)
{
    for (float v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Channels as sent: nothing is clamped or refused.
SvColor opaqueColor(int32_t red, int32_t green, int32_t blue)
{
    // QColor does not clamp either: a channel outside 0 to 255, such as 300, leaves the colour
    // invalid, and the object is still created with it.
    QColor color;
    color.setRgb(red, green, blue, 255);
    return SvColor{0, color};
}

} // namespace

void SvGLScore::addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                           int32_t layer, const QString &name, SvColor color, const QString &host,
                           int32_t port, int32_t value)
{
    {
        // Insertion and box share one lock block, so no other holder of the lock sees the trigger
        // without its bounds.
        SvEditLock lock(*m_scheduler);
        SvTrigger *trigger = m_score->addTrigger(position, ID, customID, groupID, layer, name,
                                                 color, host, port, value);
        trigger->updateBounds(position, glyphSize());
    }
    loadStatsAndBounds();
    addObjectRow(TriggerObject, ID);
    m_scheduler->triggerAdded();
}

void SvGLScore::addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                           int32_t layer, const QString &name, SvColor color, int shape,
                           int orientation, float radius)
{
    // A circle whose length or box would overflow is not made.
    if (shape == CircleShape && !SvTraject::finiteCircle(radius, position))
        return;
    // Declared outside the lock block because the line drag set up below keeps the pointer after
    // the lock is released.
    SvTraject *traject = nullptr;
    {
        SvEditLock lock(*m_scheduler);
        traject = m_score->addTraject(position, ID, customID, groupID, layer, name, color, shape);
        if (shape == CircleShape) {
            traject->setCircle(SvCircle{radius, position});
            // A circle's box depends only on its radius.
            traject->updateBounds(position, 1.0f);
        } else if (shape == LineShape) {
            // A new line starts with both ends at the given position, so its length is zero until
            // the mouse moves the free end.
            traject->setOrientation(orientation);
            traject->setLine(position, position);
            traject->updateBounds(position, glyphSize());
        }
    }
    if (shape == LineShape) {
        // The end follows the mouse until the next release.
        m_ix.newLineID = ID;
        m_ix.newLine = traject;
        m_ix.lineEndDrag = true;
        m_ix.fixedLineEnd = position;
        m_ix.movingLineEnd = position;
        updateLineAngle();
    }
    loadStatsAndBounds();
    addObjectRow(TrajectObject, ID);
}

void SvGLScore::pasteTrigger(QAction *action)
{
    // The cast relies on objectOfAction returning nothing but triggers when asked for
    // TriggerObject; null ends the paste.
    const auto *original = static_cast<const SvTrigger *>(objectOfAction(action, TriggerObject));
    if (!original)
        return;
    // The copy gets its own ID and the mouse position; the rest, custom ID included, comes from
    // the original, so custom IDs need not be unique.
    addTrigger(mousePosition(), m_score->nextTriggerID(), original->customID(),
               original->groupID(), original->layer(), original->name(), original->color(),
               original->host(), original->port(), original->value());
    m_score->updateNextIDs();
}

void SvGLScore::oscNewTrigger(float x, float y, float z, int32_t customID, int32_t groupID,
                              int32_t value, int32_t red, int32_t green, int32_t blue)
{
    if (!allFinite({x, y, z}))
        return;
    addTrigger(SvPoint{0, x, y, z}, m_score->nextTriggerID(), customID, groupID, 0,
               QStringLiteral("oscTrigger"), opaqueColor(red, green, blue),
               QStringLiteral("localhost"), 1979, value);
    m_score->updateNextIDs();
}

void SvGLScore::oscNewCircle(float x, float y, float z, float radius, int32_t customID,
                             int32_t groupID, int32_t red, int32_t green, int32_t blue)
{
    // addTraject makes the same test, but returning here also skips the ID refresh for a circle
    // that was not made.
    if (!SvTraject::finiteCircle(radius, SvPoint{0, x, y, z}))
        return;
    addTraject(SvPoint{0, x, y, z}, m_score->nextTrajectID(), customID, groupID, 0,
               QStringLiteral("oscCircle"), opaqueColor(red, green, blue), CircleShape, 0, radius);
    m_score->updateNextIDs();
}

// Does not use addTraject, which would start a mouse drag of the line's end; here both ends are
// already known.
void SvGLScore::oscNewLine(float x1, float y1, float z1, float x2, float y2, float z2,
                           int32_t customID, int32_t groupID, int32_t red, int32_t green,
                           int32_t blue)
{
    const SvPoint start{0, x1, y1, z1};
    // For example, x values of -3e38 and 3e38 are both valid floats, yet they lie 6e38 apart,
    // beyond the float maximum of about 3.4e38.
    const SvPoint end{0, x2, y2, z2};
    // Finite ends can still be too far apart for a float length.
    if (!SvTraject::finiteLine(start, end))
        return;
    const int32_t ID = m_score->nextTrajectID();
    {
        SvEditLock lock(*m_scheduler);
        SvTraject *line = m_score->addTraject(start, ID, customID, groupID, 0,
                                              QStringLiteral("oscLine"),
                                              opaqueColor(red, green, blue), LineShape);
        line->setOrientation(FreeOrientation);
        line->setLine(start, end);
        line->updateBounds(start, glyphSize());
    }
    loadStatsAndBounds();
    addObjectRow(TrajectObject, ID);
    m_score->updateNextIDs();
}
