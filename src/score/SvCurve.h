#pragma once

#include "SvObject.h"
#include "SvSpline.h"

#include <QString>
#include <QVector>

#include <memory>

// A graph of values laid into the workspace: point x is the distance from the
// curve's origin (its position), point y a value; stretched vertically by the
// scale around the middle of the value range, optionally turned about its
// centre. Drawn and read either through its spline (7) or as lines (8).
//
// Every operation works from the real size of the point vector, and
// nbPoints reports it; the count a creator passes is ignored. With fewer
// than two points there is no spline, the box collapses to the position and
// the width is 0.
class SvCurve : public SvObject
{
public:
    SvCurve(int32_t ID, int32_t customID, int32_t groupID, int32_t layer, const QString &name,
            bool active, SvPoint position, SvColor color, const QVector<SvPoint> &points,
            int32_t nbPoints, SvColor color2, bool transparent, const QString &texturePath,
            const QString &shape, float realMin, float realMax, float scale, float angle,
            int32_t spatialPeriod, const QString &host, int32_t port);
    ~SvCurve() override;

    void updateBounds(SvPoint position, float glyphSize) override;
    bool contains(float x, float y) const;

    // Linear read-out at distance x from the origin; 0 outside the points.
    float valueAt(float x) const;

    int32_t drawType() const { return m_drawType; }
    void setDrawType(int32_t drawType);

    // Replaces the spline by a fresh one from the position, the points, the
    // range and the scale (none with fewer than two points).
    void rebuildSpline();
    void updateSplineRange();
    // Null when no spline is built.
    SvSpline *spline() const { return m_spline.get(); }

    QVector<SvPoint> points() const { return m_points; }
    int32_t nbPoints() const { return int32_t(m_points.size()); }
    void setPoints(const QVector<SvPoint> &points);

    float realMin() const { return m_realMin; }
    float realMax() const { return m_realMax; }
    void setRealMin(float value);
    void setRealMax(float value);

    float scale() const { return m_scale; }
    void setScale(float scale);

    float angle() const { return m_angle; }
    void setAngle(float angle) { m_angle = angle; changed(); }

    int32_t spatialPeriod() const { return m_spatialPeriod; }
    void setSpatialPeriod(int32_t spatialPeriod) { m_spatialPeriod = spatialPeriod; changed(); }

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; changed(); }

    int32_t port() const { return m_port; }
    void setPort(int32_t port) { m_port = port; changed(); }

    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; changed(); }

    SvColor color2() const { return m_color2; }
    SvPoint center() const { return m_center; }
    float halfWidth() const { return m_halfWidth; }
    float width() const { return m_width; }
    float range() const { return m_range; }
    QString texturePath() const { return m_texturePath; }
    QString shape() const { return m_shape; }
    bool isTransparent() const { return m_transparent; }

private:
    void placeBox(SvPoint position);

    int32_t m_spatialPeriod = 0;
    QString m_host;
    int32_t m_port = 0;
    // Creators set the draw type right after construction; lines until then.
    int32_t m_drawType = LinesDraw;
    bool m_transparent = false;
    bool m_edited = false;
    QString m_shape;
    QString m_texturePath;
    SvColor m_color2;
    QVector<SvPoint> m_points;
    std::unique_ptr<SvSpline> m_spline;
    bool m_splineBuilt = false;
    SvPoint m_center;
    float m_halfWidth = 0.0f;
    float m_realMin = 0.0f;
    float m_realMax = 0.0f;
    float m_width = 0.0f;
    float m_range = 0.0f;
    float m_scale = 1.0f;
    float m_angle = 0.0f;
};
