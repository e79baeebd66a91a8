#pragma once

#include "SvTimeState.h"
#include "SvTypes.h"

#include <QColor>
#include <QString>

#include <cstdint>

class SvObject;
class SvScheduler;
class SvScore;

// What the tool windows need of their score view. The view implements it
// through an adapter, so this library never depends on the view's. GUI
// thread only.
class SvToolHost
{
public:
    virtual ~SvToolHost();

    virtual SvScore *score() const = 0;
    virtual SvScheduler *scheduler() const = 0;
    virtual void loadStatsAndBounds() = 0;
    virtual void removeObject(SvObject *object) = 0;
    // The object editor closes: no cursor may be added to the marked
    // trajectory any more.
    virtual void clearCursorParent() = 0;
    // 7 splines, 8 lines: the style of the curves created next.
    virtual void setNewCurveDrawType(int type) = 0;

    virtual void addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                            int32_t layer, const QString &name, SvColor color,
                            const QString &host, int32_t port, int32_t value) = 0;
    virtual void addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                            int32_t layer, const QString &name, SvColor color, int shape,
                            int orientation, float radius) = 0;
    virtual void addRandomCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                                int32_t layer, const QString &name, SvColor color,
                                SvColor color2, int32_t nbPoints, float randomMin,
                                float randomMax, int32_t duration, float realMin, float realMax,
                                float scale, int32_t spatialPeriod, const QString &host,
                                int32_t port) = 0;
    virtual void beginDrawnCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                                 int32_t layer, const QString &name, SvColor color,
                                 SvColor color2, float realMin, float realMax, float scale,
                                 int32_t spatialPeriod, const QString &host, int32_t port) = 0;
    virtual void addCursorFromEditor(SvPoint position, int32_t ID, int32_t customID,
                                     int32_t groupID, int32_t layer, const QString &name,
                                     SvColor color, bool forward, int32_t mode,
                                     float speedFactor, float width, float initOffset,
                                     float finalOffset) = 0;

    // The states are copied by the cursor the context menu was opened on.
    virtual void assignTimeline(const SvTimeState *states, int count, bool speed) = 0;

    // Modal, through the view's prompts: an invalid colour when cancelled.
    virtual QColor chooseColor() = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
};
