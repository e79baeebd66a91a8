/*
 * Declares the adapter between the SvToolHost interface and the score view. A tool window holding
 * the interface reaches the view through these overrides, which share a single reference. The
 * override marks make a signature that drifts from the interface a compile error.
 */
#pragma once

#include "SvToolHost.h"

// A forward declaration is enough for a reference member; only the source file needs the view's
// full header.
class SvGLScore;

// The view as its tool windows reach it: every call goes to the view (the
// prompts for the two modal ones).
class SvViewToolHost : public SvToolHost
{
public:
    // explicit keeps a view from turning into a temporary host by implicit conversion.
    explicit SvViewToolHost(SvGLScore &view);

    SvScore *score() const override;
    SvScheduler *scheduler() const override;
    void loadStatsAndBounds() override;
    void removeObject(SvObject *object) override;
    void clearCursorParent() override;
    void setNewCurveDrawType(int type) override;
    void addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, const QString &host, int32_t port,
                    int32_t value) override;
    void addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, int shape, int orientation,
                    float radius) override;
    // The longest argument list here; any change has to be made alike in the interface, this class
    // and the view.
    void addRandomCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                        int32_t layer, const QString &name, SvColor color, SvColor color2,
                        int32_t nbPoints, float randomMin, float randomMax, int32_t duration,
                        float realMin, float realMax, float scale, int32_t spatialPeriod,
                        const QString &host, int32_t port) override;
    void beginDrawnCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                         int32_t layer, const QString &name, SvColor color, SvColor color2,
                         float realMin, float realMax, float scale, int32_t spatialPeriod,
                         const QString &host, int32_t port) override;
    void addCursorFromEditor(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                             int32_t layer, const QString &name, SvColor color, bool forward,
                             int32_t mode, float speedFactor, float width, float initOffset,
                             float finalOffset) override;
    // The caller keeps the array and must leave it in place during the call.
    void assignTimeline(const SvTimeState *states, int count, bool speed) override;
    QColor chooseColor() override;
    void warning(const QString &title, const QString &text) override;

private:
    // Not owned. Being a reference, it cannot be rebound to another view, so a host belongs to one
    // view for life.
    SvGLScore &m_view;
};
