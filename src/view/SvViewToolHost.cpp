/*
 * Forwards the tool windows' requests to the score view. Most methods pass their arguments on
 * unchanged to the view's method of the same name, while chooseColor and warning go through the
 * view's prompts. The adapter keeps no state besides the reference to the view, so each answer
 * reflects the view at the moment of the call.
 */
#include "SvViewToolHost.h"

#include "SvGLScore.h"
#include "SvPrompts.h"
#include "SvViewHost.h"

// Stores the reference without calling the view, which must outlive this object.
SvViewToolHost::SvViewToolHost(SvGLScore &view)
    : m_view(view)
{
}

// Asked anew on each call, so a tool window sees the score the view holds now.
SvScore *SvViewToolHost::score() const
{
    return m_view.score();
}

SvScheduler *SvViewToolHost::scheduler() const
{
    return m_view.scheduler();
}

void SvViewToolHost::loadStatsAndBounds()
{
    m_view.loadStatsAndBounds();
}

void SvViewToolHost::removeObject(SvObject *object)
{
    m_view.removeObject(object);
}

void SvViewToolHost::clearCursorParent()
{
    m_view.clearCursorParent();
}

void SvViewToolHost::setNewCurveDrawType(int type)
{
    m_view.setNewCurveDrawType(type);
}

// The IDs and the layer are neighbouring int32_t values, as are port and value; swapping two of
// them still compiles, so keep the order the same on both sides.
void SvViewToolHost::addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                                int32_t layer, const QString &name, SvColor color,
                                const QString &host, int32_t port, int32_t value)
{
    m_view.addTrigger(position, ID, customID, groupID, layer, name, color, host, port, value);
}

// shape and orientation travel as plain ints, which the compiler cannot tell apart.
void SvViewToolHost::addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                                int32_t layer, const QString &name, SvColor color, int shape,
                                int orientation, float radius)
{
    m_view.addTraject(position, ID, customID, groupID, layer, name, color, shape, orientation,
                      radius);
}

// The random range comes before the duration and the real range after it; all four bounds are
// floats, so a mix-up between the pairs would go unnoticed.
void SvViewToolHost::addRandomCurve(SvPoint position, int32_t ID, int32_t customID,
                                    int32_t groupID, int32_t layer, const QString &name,
                                    SvColor color, SvColor color2, int32_t nbPoints,
                                    float randomMin, float randomMax, int32_t duration,
                                    float realMin, float realMax, float scale,
                                    int32_t spatialPeriod, const QString &host, int32_t port)
{
    m_view.addRandomCurve(position, ID, customID, groupID, layer, name, color, color2, nbPoints,
                          randomMin, randomMax, duration, realMin, realMax, scale, spatialPeriod,
                          host, port);
}

// Takes the arguments of addRandomCurve without the point count, the random range and the
// duration.
void SvViewToolHost::beginDrawnCurve(SvPoint position, int32_t ID, int32_t customID,
                                     int32_t groupID, int32_t layer, const QString &name,
                                     SvColor color, SvColor color2, float realMin, float realMax,
                                     float scale, int32_t spatialPeriod, const QString &host,
                                     int32_t port)
{
    m_view.beginDrawnCurve(position, ID, customID, groupID, layer, name, color, color2, realMin,
                           realMax, scale, spatialPeriod, host, port);
}

// Four floats follow the mode: speed factor, width, then the initial and final offsets.
void SvViewToolHost::addCursorFromEditor(SvPoint position, int32_t ID, int32_t customID,
                                         int32_t groupID, int32_t layer, const QString &name,
                                         SvColor color, bool forward, int32_t mode,
                                         float speedFactor, float width, float initOffset,
                                         float finalOffset)
{
    m_view.addCursorFromEditor(position, ID, customID, groupID, layer, name, color, forward, mode,
                               speedFactor, width, initOffset, finalOffset);
}

// states is a bare pointer, so count must travel with it; nothing is copied here.
void SvViewToolHost::assignTimeline(const SvTimeState *states, int count, bool speed)
{
    m_view.assignTimeline(states, count, speed);
}

QColor SvViewToolHost::chooseColor()
{
    return m_view.prompts().chooseColor();
}

// Passes the view as the first argument, ahead of the title and the text.
void SvViewToolHost::warning(const QString &title, const QString &text)
{
    // An information box with one OK button, as the about box is built.
    m_view.prompts().about(&m_view, title, text);
}
