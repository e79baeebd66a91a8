/*
 * Checks the camera's zoom, pan, rotation, grid snapping and projection as plain arithmetic, with
 * no widget or GL context. Widget sizes enter through resizeViewport, and the visible part of the
 * score is read back through screenToScoreX and screenToScoreY. Zoom factors divide the zoom, so
 * 0.5 doubles it and values above 1 show more of the score. Calls with unusable input must return
 * false and leave the camera as it was. Each function ending in _data supplies the rows for the
 * test of the same name.
 */
#include "SvCamera.h"

#include <QTest>

// Lets refusedRectangles_data store SvPoint in a test column; it has to stand before the first use
// of the type as a metatype.
Q_DECLARE_METATYPE(SvPoint)

#include <cmath>
#include <limits>

class tst_SvCamera : public QObject
{
    Q_OBJECT

private slots:
    void startingValues();
    void zoomPercent_data();
    void zoomPercent();
    void circleSegmentsStayInRange();
    void rotationWrapsAtExactTurn();
    void snapToGrid_data();
    void snapToGrid();
    void centrePixelIsWorkspaceCentre();
    void fitWorkspace_data();
    void fitWorkspace();
    void zoomToRectCentresTheRectangle();
    void growingWidgetKeepsPixelScale();
    void hooksFollowTheSteps();
    void refusedZoomFactors_data();
    void refusedZoomFactors();
    void pointRectangleIsIgnored();
    void refusedRectangles_data();
    void refusedRectangles();
    void refusedKeepCenterFactors();
    void degenerateSizesGiveFiniteResults_data();
    void degenerateSizesGiveFiniteResults();
    void longZoomRunsStayFinite_data();
    void longZoomRunsStayFinite();
    void projectionFollowsMode();
};

void tst_SvCamera::startingValues()
{
    const SvCamera camera(795, 100);
    QCOMPARE(camera.zoomX(), 0.17f);
    QCOMPARE(camera.ratioX(), 1.0f);
    QCOMPARE(camera.referenceWidth(), 795);
    QCOMPARE(camera.referenceHeight(), 504);
    QCOMPARE(camera.viewHeight(), 504.0f);
    QCOMPARE(camera.circleSegments(), 60);
    QCOMPARE(camera.degreesPerSegment(), 6.0f);
    QCOMPARE(camera.glyphSize(), float(795.0 / (double(0.17f) * 600.0)));
    QCOMPARE(camera.zoomPercent(), 85);
}

void tst_SvCamera::zoomPercent_data()
{
    QTest::addColumn<float>("keepCenterFactor");
    QTest::addColumn<int>("percent");
    // The rows fit 500 times the zoom with the fraction cut off: 0.17 gives 85, 0.17 / 0.95 =
    // 0.1789 gives 89, and 0.17 / 1.05 = 0.1619 gives 80, not 81.
    QTest::newRow("no zoom") << 1.0f << 85;
    QTest::newRow("zoom in 0.95") << 0.95f << 89;
    QTest::newRow("zoom out 1.05") << 1.05f << 80;
}

void tst_SvCamera::zoomPercent()
{
    QFETCH(float, keepCenterFactor);
    QFETCH(int, percent);
    SvCamera camera(20, 10);
    camera.zoomKeepCenter(keepCenterFactor);
    QCOMPARE(camera.zoomPercent(), percent);
}

void tst_SvCamera::circleSegmentsStayInRange()
{
    SvCamera camera(20, 10);
    // Forty steps raise the zoom from 0.17 to about 1.32, where the segment count has reached its
    // upper limit of 100. Segments times degrees stays a full turn: 100 * 3.6 = 360 and 60 * 6 =
    // 360.
    for (int i = 0; i < 40; ++i)
        camera.zoomBy(0.95f);
    QCOMPARE(camera.circleSegments(), 100);
    QCOMPARE(camera.degreesPerSegment(), 3.6f);
    // The way back ends near 0.188, slightly above the starting zoom, because 0.95 * 1.05 is less
    // than 1. The count is at its lower limit of 60 again all the same.
    for (int i = 0; i < 40; ++i)
        camera.zoomBy(1.05f);
    QCOMPARE(camera.circleSegments(), 60);
    QCOMPARE(camera.degreesPerSegment(), 6.0f);
}

void tst_SvCamera::rotationWrapsAtExactTurn()
{
    SvCamera camera(20, 10);
    // 180 steps of 2 degrees add up to exactly 360 in float, which is the value that wraps to 0.
    for (int i = 0; i < 180; ++i)
        camera.rotateViewX(2.0f);
    QCOMPARE(camera.rotationX(), 0.0f);
    QCOMPARE(camera.rotationXStart(), 0.0f);
    // A step over 360 is not wrapped.
    camera.setRotation(359.0f, 0.0f);
    camera.rotateViewY(-2.0f);
    camera.rotateViewX(2.0f);
    QCOMPARE(camera.rotationX(), 361.0f);
    QCOMPARE(camera.rotationY(), -2.0f);
}

void tst_SvCamera::snapToGrid_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<float>("snapped");
    QTest::newRow("0.24 step 0.5") << 0.24f << 50 << 0.0f;
    // The rows fit floor(value / step + 0.5). 0.25 / 0.5 + 0.5 = 1 gives 0.5, and -0.25 / 0.5 +
    // 0.5 = 0 gives 0. Rounding with std::round would send -0.25 to -0.5 instead, as it takes
    // halves away from zero.
    QTest::newRow("0.25 halfway goes up") << 0.25f << 50 << 0.5f;
    QTest::newRow("-0.25 halfway goes up") << -0.25f << 50 << 0.0f;
    QTest::newRow("-0.26 step 0.5") << -0.26f << 50 << -0.5f;
    QTest::newRow("step 0.01") << 1.234f << 1 << 1.23f;
    QTest::newRow("step below 1 counts as 1") << 1.234f << 0 << 1.23f;
}

void tst_SvCamera::snapToGrid()
{
    QFETCH(float, value);
    QFETCH(int, hundredths);
    QFETCH(float, snapped);
    QCOMPARE(SvCamera::snapToGrid(value, hundredths), snapped);
}

void tst_SvCamera::centrePixelIsWorkspaceCentre()
{
    SvCamera camera(17, 9);
    camera.resizeViewport(795, 504);
    QCOMPARE(camera.screenToScoreX(795.0f / 2.0f), 8.5f);
    QCOMPARE(camera.screenToScoreY(504.0f / 2.0f), 4.5f);
}

void tst_SvCamera::fitWorkspace_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("lengthDecides");
    // The widget's aspect is 795 / 504, about 1.58. A 17 x 10 workspace has 1.7 and is limited by
    // its length, while 15 x 10 has 1.5 and is limited by its height.
    QTest::newRow("17 x 10: the length decides") << 17 << 10 << true;
    QTest::newRow("15 x 10: the height decides") << 15 << 10 << false;
}

void tst_SvCamera::fitWorkspace()
{
    QFETCH(int, length);
    QFETCH(int, height);
    QFETCH(bool, lengthDecides);
    SvCamera camera(length, height);
    camera.resizeViewport(795, 504);
    // Starts from a turned view to show that fitting also clears the rotation.
    camera.setRotation(30.0f, 40.0f);
    camera.fitWorkspace();
    QCOMPARE(camera.rotationX(), 0.0f);
    QCOMPARE(camera.rotationY(), 0.0f);

    // The deciding side shows the workspace with 5 % to spare, the other
    // side shows all of it.
    const float left = camera.screenToScoreX(0.0f);
    const float right = camera.screenToScoreX(795.0f);
    const float top = camera.screenToScoreY(0.0f);
    const float bottom = camera.screenToScoreY(504.0f);
    if (lengthDecides) {
        // For 17 x 10 the widget spans 17 * 1.05 = 17.85 score units from left to right.
        QCOMPARE(right - left, float(length) * 1.05f);
        QVERIFY(top - bottom >= float(height));
    } else {
        QCOMPARE(top - bottom, float(height) * 1.05f);
        QVERIFY(right - left >= float(length));
    }
    QVERIFY(qFuzzyCompare((left + right) / 2.0f, float(length) / 2.0f));
}

void tst_SvCamera::zoomToRectCentresTheRectangle()
{
    SvCamera camera(17, 10);
    camera.resizeViewport(795, 504);
    // Pans first, so that a leftover offset would shift the centre checked below.
    camera.panBy(0.3f, -0.2f, true);
    // The corners come with the larger one first, so their order must not matter. The rectangle
    // spans x 2 to 6 and y 3 to 5, which puts its centre at (4, 4).
    QVERIFY(camera.zoomToRect(SvPoint{0, 6.0f, 5.0f, 0.0f}, SvPoint{0, 2.0f, 3.0f, 0.0f}));
    QCOMPARE(camera.panX(), camera.panOffsetX());
    QCOMPARE(camera.screenToScoreX(795.0f / 2.0f), 4.0f);
    QCOMPARE(camera.screenToScoreY(504.0f / 2.0f), 4.0f);
    // w / h = 2 is wider than the widget: the width fills it.
    QVERIFY(qFuzzyCompare(camera.screenToScoreX(795.0f) - camera.screenToScoreX(0.0f), 4.0f));
}

void tst_SvCamera::growingWidgetKeepsPixelScale()
{
    SvCamera camera(20, 10);
    camera.resizeViewport(795, 504);
    const float scale = camera.unitsPerPixelX();
    const float scaleY = camera.unitsPerPixelY();
    // Twice the pixels at the same units per pixel show more of the score instead of enlarging it.
    camera.resizeViewport(1590, 1008);
    QCOMPARE(camera.unitsPerPixelX(), scale);
    QCOMPARE(camera.unitsPerPixelY(), scaleY);
    QVERIFY(camera.screenToScoreX(1590.0f) - camera.screenToScoreX(0.0f) > 20.0f);
}

void tst_SvCamera::hooksFollowTheSteps()
{
    SvCamera camera(20, 10);
    QList<float> zooms;
    int resets = 0;
    int pans = 0;
    // The hooks are given in the order zoom, pan, reset.
    camera.setHooks({[&](float f) { zooms.append(f); }, [&](float, float) { ++pans; },
                     [&] { ++resets; }});
    camera.fitWorkspace();
    QCOMPARE(resets, 1);
    // Fitting reports two zoom steps, and the last one, 1.05, makes the 5 % margin that
    // fitWorkspace() measures.
    QCOMPARE(zooms.size(), 2);
    QCOMPARE(zooms.last(), 1.05f);
    QCOMPARE(pans, 0);
    camera.zoomKeepCenter(0.95f);
    QCOMPARE(resets, 2);
    QCOMPARE(pans, 1);
    // zoomKeepCenter has added one zoom, making three. The refused NaN must not reach the hook, or
    // a listener would follow a step the camera never took.
    camera.zoomBy(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(zooms.size(), 3);
}

void tst_SvCamera::refusedZoomFactors_data()
{
    QTest::addColumn<float>("factor");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -2.0f;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
    QTest::newRow("minus infinite") << -std::numeric_limits<float>::infinity();
    // 0.17 / 1e-30 = 1.7e29 and 0.17 / 1e30 = 1.7e-31 are both still finite, nonzero floats.
    // Checking the result for infinity or zero would not refuse these two rows; a limit on the
    // zoom range does.
    QTest::newRow("zoom would overflow") << 1e-30f;
    QTest::newRow("zoom would vanish") << 1e30f;
}

void tst_SvCamera::refusedZoomFactors()
{
    QFETCH(float, factor);
    SvCamera camera(20, 10);
    int zooms = 0;
    camera.setHooks({[&](float) { ++zooms; }, {}, {}});
    QVERIFY(!camera.zoomBy(factor));
    QCOMPARE(camera.zoomX(), 0.17f);
    QCOMPARE(camera.zoomZ(), 0.17f);
    QCOMPARE(camera.circleSegments(), 60);
    QCOMPARE(zooms, 0);
}

void tst_SvCamera::pointRectangleIsIgnored()
{
    SvCamera camera(20, 10);
    camera.panBy(1.0f, 1.0f, true);
    camera.zoomBy(0.5f);
    const SvPoint p{0, 3.0f, 4.0f, 0.0f};
    QVERIFY(!camera.zoomToRect(p, p));
    // 0.17 / 0.5 = 0.34, the zoom from before the refused call.
    QCOMPARE(camera.zoomX(), 0.34f);
    QCOMPARE(camera.panX(), 1.0f);
    // A flat rectangle is fitted by its other side.
    QVERIFY(camera.zoomToRect(p, SvPoint{0, 5.0f, 4.0f, 0.0f}));
    QVERIFY(std::isfinite(camera.zoomX()));
    QVERIFY(camera.zoomToRect(p, SvPoint{0, 3.0f, 8.0f, 0.0f}));
    QVERIFY(std::isfinite(camera.zoomX()));
}

void tst_SvCamera::refusedRectangles_data()
{
    QTest::addColumn<SvPoint>("a");
    QTest::addColumn<SvPoint>("b");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("NaN corner") << SvPoint{0, nan, 1.0f, 0.0f} << SvPoint{0, 2.0f, 3.0f, 0.0f};
    // Both x values are NaN while the height is a valid 2, so looking at the height alone would
    // let this rectangle through.
    QTest::newRow("NaN width only") << SvPoint{0, nan, 1.0f, 0.0f} << SvPoint{0, nan, 3.0f, 0.0f};
    QTest::newRow("infinite corner") << SvPoint{0, 0.0f, 0.0f, 0.0f} << SvPoint{0, inf, 3.0f, 0.0f};
    // Both corners are finite, but the width of 6e38 exceeds the largest float, about 3.4e38, and
    // becomes infinite.
    QTest::newRow("too wide to zoom") << SvPoint{0, -3e38f, 0.0f, 0.0f}
                                      << SvPoint{0, 3e38f, 1.0f, 0.0f};
    // Not a point, since the width is above 0, but filling the widget with 1e-20 units would need
    // an enormous zoom.
    QTest::newRow("too small to zoom") << SvPoint{0, 0.0f, 1.0f, 0.0f}
                                       << SvPoint{0, 1e-20f, 1.0f, 0.0f};
}

void tst_SvCamera::refusedRectangles()
{
    QFETCH(SvPoint, a);
    QFETCH(SvPoint, b);
    SvCamera camera(20, 10);
    camera.zoomBy(0.5f);
    camera.panBy(1.0f, 2.0f, true);
    // The camera was zoomed and panned beforehand, so a refusal that reset it to its starting
    // values would fail here too.
    QVERIFY(!camera.zoomToRect(a, b));
    QCOMPARE(camera.zoomX(), 0.34f);
    QCOMPARE(camera.panX(), 1.0f);
    QCOMPARE(camera.panOffsetY(), 2.0f);
}

void tst_SvCamera::refusedKeepCenterFactors()
{
    SvCamera camera(20, 10);
    camera.zoomBy(0.5f);
    camera.panBy(1.0f, 2.0f, true);
    for (float f : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity(), 1e-30f}) {
        QVERIFY(!camera.zoomKeepCenter(f));
        QCOMPARE(camera.zoomX(), 0.34f);
        QCOMPARE(camera.panX(), 1.0f);
    }
}

void tst_SvCamera::degenerateSizesGiveFiniteResults_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("widgetWidth");
    QTest::addColumn<int>("widgetHeight");
    QTest::newRow("0 x 0 workspace") << 0 << 0 << 795 << 504;
    QTest::newRow("negative workspace") << -5 << -3 << 795 << 504;
    QTest::newRow("0 x 0 widget") << 20 << 10 << 0 << 0;
    QTest::newRow("everything 0") << 0 << 0 << 0 << 0;
    // Pairs the largest int sides with a single pixel, the extreme of score units per pixel.
    QTest::newRow("huge workspace") << std::numeric_limits<int>::max()
                                    << std::numeric_limits<int>::max() << 1 << 1;
}

void tst_SvCamera::degenerateSizesGiveFiniteResults()
{
    QFETCH(int, length);
    QFETCH(int, height);
    QFETCH(int, widgetWidth);
    QFETCH(int, widgetHeight);
    SvCamera camera(length, height);
    // Runs the steps that divide by a workspace or widget size one after another on the same
    // camera, so a bad value from one would carry into the next. Their return values don't matter
    // here; only the state they leave is checked.
    camera.resizeViewport(widgetWidth, widgetHeight);
    camera.resetToWidget(widgetWidth, widgetHeight);
    camera.fitWorkspace();
    camera.zoomToRect(SvPoint{0, 0.0f, 0.0f, 0.0f}, SvPoint{0, 1.0f, 1.0f, 0.0f});
    camera.zoomKeepCenter(0.95f);
    const SvCamera::Projection p = camera.projection();
    const float values[] = {
        camera.zoomX(), camera.ratioX(), camera.ratioY(), camera.glyphSize(),
        camera.screenToScoreX(0.0f), camera.screenToScoreY(0.0f), camera.unitsPerPixelX(),
        camera.unitsPerPixelY(), camera.panX(), camera.panY(), float(p.left), float(p.top),
    };
    for (float v : values)
        QVERIFY2(std::isfinite(v), qPrintable(QString::number(v)));
    QVERIFY(camera.zoomX() > 0.0f);
    // Both ranges must be strictly positive, since a projection divides by its width and height.
    QVERIFY(p.right > p.left);
    QVERIFY(p.top > p.bottom);
    QVERIFY(camera.circleSegments() >= 60 && camera.circleSegments() <= 100);
}

void tst_SvCamera::longZoomRunsStayFinite_data()
{
    QTest::addColumn<float>("factor");
    QTest::newRow("zoom in") << 0.5f;
    QTest::newRow("zoom out") << 2.0f;
    QTest::newRow("keys in") << 0.95f;
}

void tst_SvCamera::longZoomRunsStayFinite()
{
    QFETCH(float, factor);
    SvCamera camera(100, 100);
    camera.resizeViewport(795, 504);
    // Without a limit, doubling from 0.17 would overflow a float after 131 steps, and each round
    // here zooms twice. The calls may therefore be refused once a limit is reached, and their
    // results are ignored.
    for (int i = 0; i < 10000; ++i) {
        camera.zoomBy(factor);
        camera.zoomKeepCenter(factor);
    }
    camera.updateGlyphSize();
    QVERIFY(std::isfinite(camera.zoomX()));
    QVERIFY(camera.zoomX() >= SvCamera::minZoom && camera.zoomX() <= SvCamera::maxZoom);
    QVERIFY(std::isfinite(camera.glyphSize()) && camera.glyphSize() > 0.0f);
    QVERIFY(std::isfinite(camera.screenToScoreX(0.0f)));
    QVERIFY(std::isfinite(camera.unitsPerPixelX()) && camera.unitsPerPixelX() > 0.0f);
    // Converting a float too large for int is undefined in C++, so the percentage relies on
    // maxZoom holding the zoom down.
    const int percent = camera.zoomPercent();
    QVERIFY(percent >= 0);
    QVERIFY(camera.circleSegments() >= 60 && camera.circleSegments() <= 100);
}

void tst_SvCamera::projectionFollowsMode()
{
    SvCamera camera(30, 10);
    SvCamera::Projection p = camera.projection();
    QVERIFY(!p.perspective);
    // The sides lie at 30 / 10 = 3 on either side of 0, so the workspace length sets the width of
    // the flat view.
    QCOMPARE(p.left, -3.0);
    QCOMPARE(p.right, 3.0);
    QCOMPARE(p.top, double(camera.viewHeight()) / 10.0);
    QCOMPARE(p.nearPlane, 5.0);
    QCOMPARE(p.farPlane, 200.0);
    camera.set3D(true);
    p = camera.projection();
    QVERIFY(p.perspective);
    // The workspace centre lands at the view's centre with no pan.
    const QVector3D centre = (camera.projectionMatrix() * camera.modelViewMatrix())
                                 .map(QVector3D(15.0f, 5.0f, 0.0f));
    // map() divides by w, so the centre of the view is (0, 0) after projection. The bound is
    // absolute because a relative comparison is of no use next to 0.
    QVERIFY(qAbs(centre.x()) < 1e-6f);
    QVERIFY(qAbs(centre.y()) < 1e-6f);
}

// No application object is created, so tests added here must not need widgets or an event loop.
QTEST_APPLESS_MAIN(tst_SvCamera)
#include "tst_SvCamera.moc"
