/*
 * Checks what the score view draws in a frame by drawing into a recording sink instead of a
 * screen, then searching the record by primitive type and exact colour. A test that draws builds
 * its own View, places objects through the add helpers, sets view switches directly, calls draw()
 * and compares the recorded vertices and texts. The order matters: findings point into the sink,
 * so they are read before the next draw. Shapes and curve strips kept by the view live on between
 * frames of one View, and several tests count how often these are rebuilt. Rows for the
 * data-driven tests come from the functions ending in _data.
 */
#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvCurve.h"
#include "SvGLScore.h"
#include "SvQuietViewHost.h"
#include "SvRecordingSink.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>
#include <functional>
#include <memory>
#include <set>

namespace {

// Takes channels from 0 to 255, as the objects' colours are given, and yields the 0 to 1 floats
// the sink records. For example 200 becomes 200 / 255, about 0.784.
SvRgba rgba(int r, int g, int b, int a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Alpha defaults to opaque, so an object made with svColor(0, 200, 0) is looked up in the sink as
// rgba(0, 200, 0, 255).
SvColor svColor(int r, int g, int b, int a = 255)
{
    return {0, QColor(r, g, b, a)};
}

// Despite its name this is the expected outline of a selected trigger, trajectory or cursor too,
// not of curves alone. The tests tell a selection box from other line loops by this colour, so
// objects under test must not use it as their own.
constexpr SvRgba curveRect{1.0f, 127 / 255.0f, 0.0f, 1.0f};
// The grey that replaces an inactive object's own colour. Its alpha is 150, not 255, so a lookup
// with an opaque grey would find nothing.
constexpr SvRgba inactive{90 / 255.0f, 90 / 255.0f, 90 / 255.0f, 150 / 255.0f};
constexpr SvRgba white{1.0f, 1.0f, 1.0f, 1.0f};

// The tolerance is inclusive and absolute, which suits coordinates of the small workspaces used
// here. A NaN on either side makes the comparison false, so a broken coordinate fails a check
// instead of slipping through it.
bool near(float a, float b, float tolerance = 1e-4f)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// Qt Test carries table columns in QVariant, so the two types must be known to the meta-type
// system before addColumn and QFETCH use them. The macro has to stand at global scope, which is
// why it follows the unnamed namespace.
Q_DECLARE_METATYPE(SvRgba)
Q_DECLARE_METATYPE(SvPoint)

class tst_SvGLScoreDraw : public QObject
{
    Q_OBJECT

private:
    // The view is given a pointer to the host, so the host is declared first: members are
    // destroyed in reverse order, and the view is gone before the host it points to.
    struct View {
        SvQuietViewHost host;
        std::unique_ptr<SvGLScore> view;
        SvRecordingSink sink;

        // Starts from a quiet frame: grid, workspace fill and info texts are switched off, so a
        // test finds just what it places or switches on. Length and height are the workspace size
        // in score units, 10 by 5 unless a test says otherwise.
        View(int length = 10, int height = 5)
        {
            view = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("draw"), length, height,
                                               true);
            // Expected text positions and screen conversions in the tests rest on this size: 795
            // and 504 appear there again, and text 10 pixels above the bottom is at y 494.
            // Changing the size means changing those numbers. The view is fitted to the widget
            // only after it has its size.
            view->resize(795, 504);
            view->resetViewToWidget();
            view->m_showGrid = false;
            view->m_scoreDraw = false;
            view->m_displayOn = false;
        }
        SvGLScore &operator*() { return *view; }
        SvGLScore *operator->() { return view.get(); }
        SvScore &score() { return *view->score(); }
        // Returns the one sink of this View, not a copy. After a second draw() an earlier
        // reference shows the new frame, and primitive pointers taken from the earlier one must no
        // longer be used.
        const SvRecordingSink &draw()
        {
            view->drawFrame(sink);
            return sink;
        }
        // The glyph size comes from the camera at the moment of the call. Bounds and expected
        // glyph corners computed with it hold for the current zoom, so a test asks again after
        // zooming.
        float glyph() const { return view->m_camera.glyphSize(); }
    };

    // The bounds are worked out last, from the trigger's position and the current glyph size,
    // because the selection box drawn later is taken from them.
    static SvTrigger *addTrigger(View &v, float x, float y, SvColor color = svColor(0, 200, 0))
    {
        // The ID is read before the object is added, and updateNextIDs afterwards moves the
        // counter on. Without that step a second call of the helper would ask for the same ID
        // again.
        const int32_t id = v.score().nextTriggerID();
        SvTrigger *t = v.score().addTrigger({0, x, y, 0.0f}, id, 0, 0, 0, QStringLiteral("t"), color,
                                            QStringLiteral("127.0.0.1"), 7000, 1);
        v.score().updateNextIDs();
        t->updateBounds(t->position(), v.glyph());
        return t;
    }
    // The trajectory is created at its start point and gets its second end from setLine. Ends and
    // orientation are set before the bounds, which depend on the finished shape. With no
    // orientation given the line is free, the case in which the selection box is turned along it.
    static SvTraject *addLine(View &v, SvPoint s, SvPoint e, int orientation = FreeOrientation)
    {
        const int32_t id = v.score().nextTrajectID();
        SvTraject *t = v.score().addTraject(s, id, 0, 0, 0, QStringLiteral("line"), svColor(0, 0, 255),
                                            LineShape);
        v.score().updateNextIDs();
        t->setLine(s, e);
        t->setOrientation(orientation);
        t->updateBounds(s, v.glyph());
        return t;
    }
    static SvTraject *addCircle(View &v, SvPoint c, float radius)
    {
        const int32_t id = v.score().nextTrajectID();
        SvTraject *t = v.score().addTraject(c, id, 0, 0, 0, QStringLiteral("circle"),
                                            svColor(0, 0, 255), CircleShape);
        v.score().updateNextIDs();
        // The radius comes before the centre in the braces, unlike the order of this helper's own
        // parameters.
        t->setCircle({radius, c});
        t->updateBounds(c, v.glyph());
        return t;
    }
    // The parent must already have its final shape: its position and length are handed to the new
    // cursor here. The 0.5 passed on creation is the cursor's width, seen again as the width of
    // the zone in impactZones.
    static SvCursor *addCursor(View &v, SvTraject *parent, bool forward, float offset)
    {
        const int32_t id = v.score().nextCursorID();
        SvCursor *c = v.score().addCursor(parent->position(), id, 0, parent, 0, 0, QStringLiteral("c"),
                                          svColor(255, 0, 0), forward, SingleMode, 0.5f, 0.0f,
                                          parent->length());
        v.score().updateNextIDs();
        c->setOffset(offset);
        // Setting an offset is followed by placing the cursors, so that the cursor's position on
        // its trajectory matches the offset before a test draws or asks for it.
        v->placeCursors();
        return c;
    }
    // Each point is an index, an x measured from the curve's position, a value and a last 0. The
    // value is placed by the range realMin to realMax around the position's y, with scale 1. The
    // first colour is that of the line, the second that of the curve's circle.
    static SvCurve *addCurve(View &v, SvPoint p, QVector<SvPoint> points, float realMin, float realMax,
                             int32_t drawType = LinesDraw, float angle = 0.0f)
    {
        const int32_t id = v.score().nextCurveID();
        SvCurve *c = v.score().addCurve(p, id, 0, 0, 0, QStringLiteral("curve"), svColor(200, 100, 0),
                                        svColor(0, 100, 200), points, points.size(), realMin,
                                        realMax, 1.0f, angle, 50, QStringLiteral("127.0.0.1"), 7001);
        v.score().updateNextIDs();
        c->setDrawType(drawType);
        c->updateBounds(p, v.glyph());
        return c;
    }

    // The grid's line batch: the one Lines primitive in the grid colour.
    static const SvRecordingSink::Primitive *gridLines(const SvRecordingSink &sink, float opacity)
    {
        // The colour is fixed to white with the given opacity, so a test must leave the grid white
        // and pass the view's current opacity. The result is null when no batch has that colour,
        // and otherwise points into the sink.
        const auto found = sink.find(SvPrimitive::Lines, {1.0f, 1.0f, 1.0f, opacity});
        return found.empty() ? nullptr : found.front();
    }
    static void lineCoordinates(const SvRecordingSink::Primitive &p, std::set<float> &ys, std::set<float> &xs)
    {
        // Vertices are read in pairs, one pair to a line. Equal y at both ends means a horizontal
        // line and gives a y, anything else counts as vertical and gives an x. The sets drop
        // repeated coordinates, so a caller who cares about doubled lines must compare the vertex
        // count as well.
        for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) {
            const QVector3D a = p.vertices[i];
            const QVector3D b = p.vertices[i + 1];
            if (a.y() == b.y())
                ys.insert(a.y());
            else
                xs.insert(a.x());
        }
    }
    // The first difference between two frames (primitives in order, their
    // types, colours and vertices, and the texts), empty when they are the same.
    static QString difference(const SvRecordingSink &a, const SvRecordingSink &b)
    {
        // Comparing the counts first lets the loop below index both frames with the same i. The
        // same holds for the vertex counts, which are checked before the inner loop.
        if (a.primitives().size() != b.primitives().size())
            return QStringLiteral("%1 primitives against %2").arg(a.primitives().size()).arg(b.primitives().size());
        for (size_t i = 0; i < a.primitives().size(); ++i) {
            const auto &p = a.primitives()[i];
            const auto &q = b.primitives()[i];
            if (p.type != q.type || !(p.color == q.color) || p.vertices.size() != q.vertices.size())
                return QStringLiteral("primitive %1: type, colour or size").arg(i);
            for (size_t k = 0; k < p.vertices.size(); ++k) {
                const QVector3D &x = p.vertices[k];
                const QVector3D &y = q.vertices[k];
                // The coordinates are compared exactly, with no tolerance: a kept shape must give
                // the very floats that a fresh one gives. Nine significant digits in the message
                // are enough to tell any two different floats apart.
                if (x.x() != y.x() || x.y() != y.y() || x.z() != y.z())
                    return QStringLiteral("primitive %1 vertex %2: (%3, %4, %5) against (%6, %7, %8)")
                        .arg(i).arg(k).arg(x.x(), 0, 'g', 9).arg(x.y(), 0, 'g', 9).arg(x.z(), 0, 'g', 9)
                        .arg(y.x(), 0, 'g', 9).arg(y.y(), 0, 'g', 9).arg(y.z(), 0, 'g', 9);
            }
        }
        if (a.texts().size() != b.texts().size())
            return QStringLiteral("texts");
        for (size_t i = 0; i < a.texts().size(); ++i) {
            if (a.texts()[i].text != b.texts()[i].text || a.texts()[i].position != b.texts()[i].position)
                return QStringLiteral("text %1").arg(i);
        }
        return {};
    }
    // A frame drawn with the kept shapes against one drawn afresh.
    static QString keptAgainstFresh(View &v)
    {
        // Two separate sinks are needed, since one sink would hold only a single frame to compare.
        // The kept frame is drawn first, so a rebuild count read by the caller includes whatever
        // that frame had to make again.
        SvRecordingSink kept;
        SvRecordingSink fresh;
        v->m_keepShapes = true;
        v->drawFrame(kept);
        v->m_keepShapes = false;
        v->drawFrame(fresh);
        // Keeping is switched on again before any return, so the next call and the next step of a
        // test start with it on even when this one reports a difference.
        v->m_keepShapes = true;
        // Unbalanced matrix pushes are reported before the comparison. An empty result therefore
        // means both that the kept frame was well formed and that it equals the fresh one.
        if (kept.misuses() != 0 || kept.matrixDepth() != 0)
            return QStringLiteral("misuse");
        return difference(kept, fresh);
    }
    // The match is on the whole text, and the pointer leads into the sink, so it is good until the
    // next frame. Null means no such text was drawn.
    static const SvRecordingSink::Text *findText(const SvRecordingSink &sink, const QString &text)
    {
        for (const auto &t : sink.texts()) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }

private slots:
    // Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test of
    // its own: it fills the table for the slot of the same name, which then runs once per row.
    void grid_data();
    void grid();
    void autoGridStep();
    void gridBoundZoomedIn_data();
    void gridBoundZoomedIn();
    void gridBoundWithoutCulling();
    void snapPoints();
    void fineGridOneLinePerPixel();
    void workspace();
    void colorRules_data();
    void colorRules();
    void curveColors_data();
    void curveColors();
    void triggerGlyphAndBox();
    void trajectories();
    void selectedFreeLineBox();
    void curvePrimitives();
    void curveStripsKept();
    void curveEditsBetweenFramesBuildOnce();
    void circleTableMatchesDirectAngles();
    void keptShapesDrawTheSameFrames();
    void keptShapesForgetRemovedObjects();
    void valueZeroLine_data();
    void valueZeroLine();
    void singlePointCurve();
    void editedCurveSquares();
    void lineCursorOrientation_data();
    void lineCursorOrientation();
    void circleCursors();
    void cursorsWithoutTrajects();
    void impactZones();
    void selectedCursorBox();
    void cursorBoxTakesTheEditLock_data();
    void cursorBoxTakesTheEditLock();
    void infoTexts_data();
    void infoTexts();
    void selectedTexts_data();
    void selectedTexts();
    void displayOnHides();
    void modeTexts();
    void editingMarks();
    void frameState();
};

void tst_SvGLScoreDraw::grid_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QList<float>>("ys");
    QTest::addColumn<QList<float>>("xs");

    QTest::newRow("10 x 5, step 1") << 10 << 5 << 100 << QList<float>{0, 1, 2, 3, 4, 5}
                                    << QList<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Lines stand at multiples of the step from 0, not at the borders. With step 3 the multiples
    // up to 5 are 0 and 3, and up to 10 they are 0, 3, 6 and 9, so the upper and right edges stay
    // without a line.
    QTest::newRow("10 x 5, step 3: no line at the edges") << 10 << 5 << 300 << QList<float>{0, 3}
                                                          << QList<float>{0, 3, 6, 9};
    QTest::newRow("step wider than the workspace") << 10 << 5 << 2000 << QList<float>{0}
                                                   << QList<float>{0};
    // The largest int guards the arithmetic: a next line computed in int would overflow past it.
    // Only the line at 0 is left in each direction.
    QTest::newRow("largest step") << 10 << 5 << INT32_MAX << QList<float>{0} << QList<float>{0};
}

void tst_SvGLScoreDraw::grid()
{
    QFETCH(int, length);
    QFETCH(int, height);
    QFETCH(int, hundredths);
    QFETCH(QList<float>, ys);
    QFETCH(QList<float>, xs);

    View v(length, height);
    v->m_showGrid = true;
    v->m_autoGridStep = false;
    v->m_gridStepHundredths = hundredths;
    v->m_gridColor = svColor(255, 255, 255);
    // The whole workspace is brought into sight, because in 2D lines off screen are not drawn and
    // the expected lists name every line of the workspace.
    v->fitWorkspace();
    const SvRecordingSink &sink = v.draw();
    const auto *lines = gridLines(sink, v->m_gridOpacity);
    QVERIFY(lines);
    std::set<float> gotY, gotX;
    lineCoordinates(*lines, gotY, gotX);
    QCOMPARE(QList<float>(gotY.begin(), gotY.end()), ys);
    QCOMPARE(QList<float>(gotX.begin(), gotX.end()), xs);
    // The sets above hide repeats, so the raw count is checked too. In the first row 6 horizontal
    // and 11 vertical lines give 2 x 17 = 34 vertices.
    QCOMPARE(lines->vertices.size(), size_t(2 * (ys.size() + xs.size())));
    // Horizontal lines span the length, vertical ones the height.
    QCOMPARE(lines->vertices.front(), QVector3D(0, 0, 0));
    QCOMPARE(lines->vertices[1], QVector3D(length, 0, 0));
}

// With the automatic step the hundredths come from m_gridStep: 2.5 gives 250, and 0.005, half a
// hundredth, gives the smallest step of 1. The info text has to show the step in use, 0.01, not
// the 0.005 asked for.
void tst_SvGLScoreDraw::autoGridStep()
{
    View v(10, 5);
    v->m_showGrid = true;
    v->m_displayOn = true;
    v->m_autoGridStep = true;
    v->m_gridStep = 0.005f;
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(v->gridStepHundredths(), 1);
    QVERIFY(findText(sink, QStringLiteral("Grid Step : 0.01")));

    v->m_gridStep = 2.5f;
    v.draw();
    QCOMPARE(v->gridStepHundredths(), 250);
    QVERIFY(findText(v.sink, QStringLiteral("Grid Step : 2.5")));

    // Far beyond the int range: one line each way, not a wrapped step.
    v->m_gridStep = 1e30f;
    v.draw();
    // A value too large for an int must end at the largest int, since converting such a float
    // directly is undefined. One horizontal and one vertical line remain, which makes the 4
    // vertices expected next.
    QCOMPARE(v->gridStepHundredths(), INT32_MAX);
    QCOMPARE(gridLines(v.sink, v->m_gridOpacity)->vertices.size(), size_t(4));
}

// Zoomed in on a large workspace at one hundredth, the frame draws only the
// lines and crossings on screen, and every one of them.
void tst_SvGLScoreDraw::gridBoundZoomedIn_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<float>("visibleWidth");

    // The automatic step follows the zoom down to its floor of a hundredth.
    QTest::newRow("automatic step") << true << 0.05f;
    // At most 2.5 units across 795 pixels leaves lines a hundredth apart at least 3.18 pixels from
    // each other, so they are still drawn as separate lines and can be counted.
    QTest::newRow("fixed step, many on screen") << false << 2.5f;
}

void tst_SvGLScoreDraw::gridBoundZoomedIn()
{
    QFETCH(bool, automatic);
    QFETCH(float, visibleWidth);

    View v(2000, 2000);
    v->m_showGrid = true;
    v->m_snapGrid = true;
    v->m_autoGridStep = automatic;
    v->m_gridStep = 200.0f;
    v->m_gridStepHundredths = 1;
    v->fitWorkspace();
    // Narrows the visible part by steps until it is no wider than the row asks. The condition is
    // measured through the same screen conversion that gives the expected range further down.
    while (v->screenToScoreX(795.0f) - v->screenToScoreX(0.0f) > visibleWidth)
        v->zoomKeepCenter(0.9f);
    v->panBy(0.37f, -0.21f, true);
    QElapsedTimer timer;
    timer.start();
    const SvRecordingSink &sink = v.draw();
    // A grid over the full workspace would have 200,001 lines each way and a point on each
    // crossing, about 40 billion. The time limit makes a frame that walks them fail.
    QVERIFY2(timer.elapsed() < 2000, "the grid is bounded");
    QCOMPARE(v->gridStepHundredths(), 1);

    const auto *lines = gridLines(sink, v->m_gridOpacity);
    QVERIFY(lines);
    std::set<float> ys, xs;
    lineCoordinates(*lines, ys, xs);
    const float left = v->screenToScoreX(0.0f), right = v->screenToScoreX(795.0f);
    // Screen y runs downwards and score y upwards, so the top of the widget has the larger score
    // value. That is why the loop over rows starts from bottom and ends at top.
    const float top = v->screenToScoreY(0.0f), bottom = v->screenToScoreY(504.0f);
    int visibleX = 0;
    // Counts whole hundredths and divides once, in double, before rounding to float. Adding 0.01
    // repeatedly would drift, and the lookup in the set is exact. With a left edge of 999.983, for
    // example, the first expected line is k = 99999, at 999.99.
    for (int64_t k = static_cast<int64_t>(std::ceil(left * 100)); k <= std::floor(right * 100); ++k) {
        QVERIFY2(xs.count(static_cast<float>(k / 100.0)), qPrintable(QString::number(k)));
        ++visibleX;
    }
    int visibleY = 0;
    for (int64_t k = static_cast<int64_t>(std::ceil(bottom * 100)); k <= std::floor(top * 100); ++k) {
        QVERIFY2(ys.count(static_cast<float>(k / 100.0)), qPrintable(QString::number(k)));
        ++visibleY;
    }
    QVERIFY(visibleX > 0 && visibleY > 0);
    // And nothing far off screen.
    QVERIFY(xs.size() <= size_t(visibleX + 8));
    // A few lines beyond the edges are allowed, up to 8 each way, but no more. This keeps the
    // check independent of how generously the drawing rounds its visible range outwards.
    QVERIFY(ys.size() <= size_t(visibleY + 8));
    const auto points = sink.find(SvPrimitive::Points, {1.0f, 1.0f, 1.0f, 4.0f * v->m_gridOpacity});
    QCOMPARE(points.size(), size_t(1));
    // One point for each crossing of a drawn column and a drawn row, so the snap points cover the
    // same range as the lines.
    QCOMPARE(points.front()->vertices.size(), xs.size() * ys.size());
}

// In 3D nothing is culled; a grid past the bound is skipped, not drawn for
// seconds.
void tst_SvGLScoreDraw::gridBoundWithoutCulling()
{
    // At a hundredth this workspace has 200,001 lines each way, 400,002 in total, none of which
    // can be left out by culling once the view is 3D.
    View v(2000, 2000);
    v->m_showGrid = true;
    v->m_snapGrid = true;
    v->m_autoGridStep = false;
    v->m_gridStepHundredths = 1;
    v->toggle2D3D();
    QVERIFY(v->is3D());
    QElapsedTimer timer;
    timer.start();
    const SvRecordingSink &sink = v.draw();
    QVERIFY(timer.elapsed() < 2000);
    // The batch is still expected in the record, with no vertices in it: gridLines would return
    // null if it were missing, and the result is used here without a check.
    QCOMPARE(gridLines(sink, v->m_gridOpacity)->vertices.size(), size_t(0));
    const auto points = sink.find(SvPrimitive::Points, {1.0f, 1.0f, 1.0f, 4.0f * v->m_gridOpacity});
    QCOMPARE(points.front()->vertices.size(), size_t(0));

    // 200 x 400 at step 1: 20001 + 40001 lines are within the bound.
    View w(400, 200);
    w->m_showGrid = true;
    w->m_gridStepHundredths = 1;
    w->toggle2D3D();
    // 200 units at a hundredth are 20,001 rows and 400 units are 40,001 columns, with both border
    // lines counted. The 60,002 lines must come through complete, which tells the bound from a
    // rule that drops every fine grid in 3D.
    QCOMPARE(gridLines(w.draw(), w->m_gridOpacity)->vertices.size(), size_t(2 * (20001 + 40001)));
}

void tst_SvGLScoreDraw::snapPoints()
{
    View v(10, 5);
    v->m_showGrid = true;
    v->m_snapGrid = true;
    v->m_gridStepHundredths = 100;
    v->m_gridOpacity = 0.2f;
    v->fitWorkspace();
    const SvRecordingSink &sink = v.draw();
    // Four times as bright as the lines.
    const auto points = sink.find(SvPrimitive::Points, {1.0f, 1.0f, 1.0f, 0.8f});
    QCOMPARE(points.size(), size_t(1));
    const auto &vs = points.front()->vertices;
    // Heights 0 to 5 give 6 rows and lengths 0 to 10 give 11 columns, 66 points. As x runs
    // fastest, index 11 is the first point of the second row, at (0, 1).
    QCOMPARE(vs.size(), size_t(6 * 11));
    // Rows outside, columns inside.
    QCOMPARE(vs[0], QVector3D(0, 0, 0));
    QCOMPARE(vs[1], QVector3D(1, 0, 0));
    QCOMPARE(vs[11], QVector3D(0, 1, 0));
    QCOMPARE(vs.back(), QVector3D(10, 5, 0));
}

void tst_SvGLScoreDraw::workspace()
{
    View v(20, 8);
    v->m_scoreDraw = true;
    v->m_scoreColor = svColor(10, 20, 30);
    const SvRecordingSink &sink = v.draw();
    const auto fill = sink.find(SvPrimitive::Quads, rgba(10, 20, 30, 255));
    QCOMPARE(fill.size(), size_t(1));
    QCOMPARE(fill.front()->vertices,
             (std::vector<QVector3D>{{0, 0, 0}, {0, 8, 0}, {20, 8, 0}, {20, 0, 0}}));
    QCOMPARE(sink.find(SvPrimitive::LineLoop, {1, 1, 1, 0.4f}).size(), size_t(1));
    const auto cross = sink.find(SvPrimitive::Lines, {1, 0, 0, 1});
    QCOMPARE(cross.size(), size_t(1));
    // The arm of the red cross at the origin is divided by the zoom, so its length follows the
    // camera and not the workspace alone. The factor 20 is this workspace's length.
    const float d = 20.0f / (v->m_camera.zoomX() * 160.0f);
    QVERIFY(near(cross.front()->vertices[1].y(), d));
    QVERIFY(near(cross.front()->vertices[2].x(), -d));

    v->m_scoreDraw = false;
    QCOMPARE(v.draw().find(SvPrimitive::Quads, rgba(10, 20, 30, 255)).size(), size_t(0));
}

void tst_SvGLScoreDraw::colorRules_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<SvRgba>("expected");

    // The rows fix the order of the rules for triggers, trajectories and cursors: highlighting
    // comes first, then inactivity, then the object's own colour. Curves follow another order, see
    // curveColors_data.
    QTest::newRow("own colour") << true << false << rgba(0, 200, 0, 255);
    QTest::newRow("inactive") << false << false << inactive;
    QTest::newRow("highlighted") << true << true << white;
    QTest::newRow("highlight wins over inactivity") << false << true << white;
}

void tst_SvGLScoreDraw::colorRules()
{
    QFETCH(bool, active);
    QFETCH(bool, highlighted);
    QFETCH(SvRgba, expected);

    View v;
    SvTrigger *trigger = addTrigger(v, 2, 2);
    SvTraject *line = addLine(v, {0, 1, 1, 0}, {0, 4, 1, 0});
    SvCursor *cursor = addCursor(v, line, true, 1.0f);
    // The casts are needed because the braces must hold a single pointer type for the loop. All
    // three objects get the same colour, so each lookup below can count by primitive type alone.
    for (SvObject *o : {static_cast<SvObject *>(trigger), static_cast<SvObject *>(line),
                        static_cast<SvObject *>(cursor)}) {
        o->setActive(active);
        o->setHighlighted(highlighted);
        o->setColor(svColor(0, 200, 0));
    }
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(sink.find(SvPrimitive::Quads, expected).size(), size_t(1));     // diamond
    QCOMPARE(sink.find(SvPrimitive::Triangles, expected).size(), size_t(1)); // cursor glyph
    // Segment and cursor bar.
    QCOMPARE(sink.find(SvPrimitive::Lines, expected).size(), size_t(2));
}

void tst_SvGLScoreDraw::curveColors_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<SvRgba>("rect");
    QTest::addColumn<SvRgba>("line");

    // For curves inactivity beats highlighting, the reverse of the other objects. Highlighting an
    // active curve turns only its rectangle white, while the line keeps its own colour.
    QTest::newRow("plain") << true << false << SvRgba{1, 1, 1, 0.4f} << rgba(200, 100, 0, 255);
    QTest::newRow("highlighted: rectangle only") << true << true << white << rgba(200, 100, 0, 255);
    QTest::newRow("inactive") << false << false << inactive << inactive;
    QTest::newRow("inactive wins for curves") << false << true << inactive << inactive;
}

void tst_SvGLScoreDraw::curveColors()
{
    QFETCH(bool, active);
    QFETCH(bool, highlighted);
    QFETCH(SvRgba, rect);
    QFETCH(SvRgba, line);

    View v;
    SvCurve *c = addCurve(v, {0, 1, 2, 0}, {{0, 0, 0, 0}, {1, 1, 5, 0}, {2, 2, 2, 0}}, 0, 10);
    c->setActive(active);
    c->setHighlighted(highlighted);
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(sink.find(SvPrimitive::LineLoop, rect).size(), size_t(1));
    QCOMPARE(sink.find(SvPrimitive::LineStrip, line).size(), size_t(1));
    // The circle, drawn first, takes the second colour or the inactive one.
    v->m_circlesDraw = true;
    v.draw();
    // Highlighting plays no part here: the circle depends on the active flag alone.
    const SvRgba circle = active ? rgba(0, 100, 200, 255) : inactive;
    const auto loops = v.sink.find(SvPrimitive::LineLoop, circle);
    QVERIFY(!loops.empty());
    QCOMPARE(loops.front()->vertices.size(), size_t(2 * v->m_camera.circleSegments()));
    // Compares addresses, not contents. The lookup hands out pointers into the sink's own list, so
    // equality proves that the circle is the first primitive of the frame.
    QCOMPARE(loops.front(), &v.sink.primitives().front());
}

void tst_SvGLScoreDraw::triggerGlyphAndBox()
{
    View v;
    SvTrigger *t = addTrigger(v, 3, 2);
    const float s = v.glyph();
    const SvRecordingSink &sink = v.draw();
    const auto diamonds = sink.find(SvPrimitive::Quads, rgba(0, 200, 0, 255));
    QCOMPARE(diamonds.size(), size_t(1));
    const auto &d = diamonds.front()->vertices;
    QCOMPARE(d.size(), size_t(4));
    // The corners run top, left, bottom, right. The diamond is twice as high as wide: it reaches a
    // full glyph size s above and below (3, 2), but only s / 2 to each side.
    QVERIFY(near(d[0].x(), 3) && near(d[0].y(), 2 + s));
    QVERIFY(near(d[1].x(), 3 - s / 2) && near(d[1].y(), 2));
    QVERIFY(near(d[2].x(), 3) && near(d[2].y(), 2 - s));
    QVERIFY(near(d[3].x(), 3 + s / 2) && near(d[3].y(), 2));
    QCOMPARE(sink.find(SvPrimitive::LineLoop, curveRect).size(), size_t(0));

    t->setSelected(true);
    v.draw();
    const auto boxes = v.sink.find(SvPrimitive::LineLoop, curveRect);
    QCOMPARE(boxes.size(), size_t(1));
    const SvBounds b = t->boundingBox();
    // Vertices 0 and 2 are opposite corners, so the two comparisons together fix the whole box.
    QCOMPARE(boxes.front()->vertices.front(), QVector3D(b.topLeft.x, b.topLeft.y, 0));
    QCOMPARE(boxes.front()->vertices[2], QVector3D(b.bottomRight.x, b.bottomRight.y, 0));

    v->m_showTriggers = false;
    QCOMPARE(v.draw().find(SvPrimitive::Quads, rgba(0, 200, 0, 255)).size(), size_t(0));
}

void tst_SvGLScoreDraw::trajectories()
{
    View v;
    v->m_crossesDraw = true;
    addCircle(v, {0, 5, 2.5f, 0}, 2.0f);
    addLine(v, {0, 1, 1, 0}, {0, 9, 4, 0});
    const SvRgba blue = rgba(0, 0, 255, 255);
    const SvRecordingSink &sink = v.draw();

    const auto circles = sink.find(SvPrimitive::LineLoop, blue);
    QCOMPARE(circles.size(), size_t(1));
    // One closed line through the pairs of points at both angles of each segment.
    const auto &cv = circles.front()->vertices;
    const int segments = v->m_camera.circleSegments();
    // Each segment adds the points at both of its angles, so n segments give 2n vertices and the
    // end of one is repeated as the start of the next. That is why vertices 1 and 2 are equal
    // below, and why vertex 0 lies at angle 0, at x 5 + 2 = 7.
    QCOMPARE(cv.size(), size_t(2 * segments));
    for (const QVector3D &p : cv)
        QVERIFY(near(std::hypot(p.x() - 5, p.y() - 2.5f), 2.0f));
    QVERIFY(near(cv[0].x(), 7) && near(cv[0].y(), 2.5f));
    QCOMPARE(cv[1], cv[2]);

    const auto lineSegments = sink.find(SvPrimitive::Lines, blue);
    QCOMPARE(lineSegments.size(), size_t(1));
    QCOMPARE(lineSegments.front()->vertices, (std::vector<QVector3D>{{1, 1, 0}, {9, 4, 0}}));

    const auto crosses = sink.find(SvPrimitive::Lines, {1, 1, 1, 0.15f});
    QCOMPARE(crosses.size(), size_t(1));
    QVERIFY(near(crosses.front()->vertices[0].x(), 5 - v.glyph()));

    // More segments once zoomed in.
    v->zoomKeepCenter(0.8f);
    // A factor below 1 zooms in. The segment count is read from the camera again, since the value
    // stored before the zoom no longer describes the circle.
    QVERIFY(v->m_camera.circleSegments() > segments);
    QCOMPARE(v.draw().find(SvPrimitive::LineLoop, blue).front()->vertices.size(),
             size_t(2 * v->m_camera.circleSegments()));

    v->m_showTrajects = false;
    QVERIFY(v.draw().find(SvPrimitive::LineLoop, blue).empty());
    QVERIFY(v.sink.find(SvPrimitive::Lines, blue).empty());
}

void tst_SvGLScoreDraw::selectedFreeLineBox()
{
    View v;
    // Falling line: the box is turned the other way and drawn backwards.
    SvTraject *line = addLine(v, {0, 1, 4, 0}, {0, 4, 1, 0});
    line->setSelected(true);
    const float g = v.glyph();
    const SvRecordingSink &sink = v.draw();
    const auto boxes = sink.find(SvPrimitive::LineLoop, curveRect);
    QCOMPARE(boxes.size(), size_t(1));
    const auto &b = boxes.front()->vertices;
    // The far corners lie beside the end, g off the line on each side.
    const QVector3D mid = (b[2] + b[3]) / 2;
    // Taking the middle of two corners keeps the check free of which side each lies on. The middle
    // of the far pair must be the line's end (4, 1), their distance 2g, and the middle of the near
    // pair the start (1, 4).
    QVERIFY(near(mid.x(), 4, 1e-3f) && near(mid.y(), 1, 1e-3f));
    QVERIFY(near((b[2] - b[3]).length(), 2 * g, 1e-3f));
    QVERIFY(near(((b[0] + b[1]) / 2 - QVector3D(1, 4, 0)).length(), 0, 1e-3f));

    // Line edit mode: white handles on both ends of the selected line.
    v->m_ix.selected = line;
    v->m_ix.lineEditMode = true;
    const auto handles = v.draw().find(SvPrimitive::Quads, white);
    QCOMPARE(handles.size(), size_t(2));
    // Half the sum of two opposite corners is the centre of a handle. The first handle is centred
    // on x 1, the line's start, and the second on y 1, its end.
    QVERIFY(near((handles[0]->vertices[0] + handles[0]->vertices[2]).x() / 2, 1));
    QVERIFY(near((handles[1]->vertices[0] + handles[1]->vertices[2]).y() / 2, 1));

    // With a fixed orientation the box is no longer turned along the line: its first vertex is the
    // top left corner of the ordinary bounding box.
    line->setOrientation(HorizontalOrientation);
    QCOMPARE(v.draw().find(SvPrimitive::LineLoop, curveRect).front()->vertices[0],
             QVector3D(line->boundingBox().topLeft.x, line->boundingBox().topLeft.y, 0));
}

void tst_SvGLScoreDraw::curvePrimitives()
{
    View v;
    // The position is (1, 2), the range 0 to 10 and the scale 1, so a value v lands at v - 5 + 2.
    // The values 0, 10 and 4 give y -3, 7 and 1, and the offsets 0, 1 and 3 give x 1, 2 and 4.
    const QVector<SvPoint> points{{0, 0, 0, 0}, {1, 1, 10, 0}, {2, 3, 4, 0}};
    SvCurve *lines = addCurve(v, {0, 1, 2, 0}, points, 0, 10);
    const SvRgba own = rgba(200, 100, 0, 255);
    const SvRecordingSink &sink = v.draw();
    auto strips = sink.find(SvPrimitive::LineStrip, own);
    QCOMPARE(strips.size(), size_t(1));
    // (P.x + x, (value - m - R / 2) k + P.y)
    QCOMPARE(strips.front()->vertices, (std::vector<QVector3D>{{1, -3, 0}, {2, 7, 0}, {4, 1, 0}}));
    // Centre line across the points' extent.
    const auto centre = sink.find(SvPrimitive::Lines, {0.8f, 0.7f, 0.2f, 0.4f});
    QCOMPARE(centre.front()->vertices, (std::vector<QVector3D>{{1, 2, 0}, {4, 2, 0}}));

    // A turned curve turns about its centre; its box is turned with it.
    lines->setAngle(90.0f);
    lines->setSelected(true);
    v.draw();
    strips = v.sink.find(SvPrimitive::LineStrip, own);
    // The centre of turning is (2.5, 2), the middle of the points' extent and of the range. The
    // first point (1, -3) lies at (-1.5, -5) from it, and a quarter turn counter-clockwise makes
    // that (5, -1.5).
    QVERIFY(near(strips.front()->vertices[0].x(), 2.5f + 5) && near(strips.front()->vertices[0].y(), 2 - 1.5f));
    const auto box = v.sink.find(SvPrimitive::LineLoop, curveRect);
    QCOMPARE(box.size(), size_t(1));
    // The box's top left corner (1, 7) is (-1.5, 5) from the centre and turns to (-5, -1.5).
    QVERIFY(near(box.front()->vertices[0].x(), 2.5f - 5) && near(box.front()->vertices[0].y(), 2 - 1.5f));
    // Unless it is being edited.
    v->m_ix.curveEditMode = true;
    v->m_ix.selected = lines;
    QCOMPARE(v.draw().find(SvPrimitive::LineStrip, own).front()->vertices.front(), QVector3D(1, -3, 0));

    // Splines draw what the spline emits, without repeats and with no more
    // vertices than it emits (the oracle test bounds the distance).
    View s;
    SvCurve *spline = addCurve(s, {0, 1, 2, 0}, points, 0, 10, SplinesDraw);
    QVERIFY(spline->spline());
    std::vector<SvVertex> expected;
    spline->spline()->drawOpen(expected);
    const auto splineStrips = s.draw().find(SvPrimitive::LineStrip, own);
    QCOMPARE(splineStrips.size(), size_t(1));
    const auto &drawn = splineStrips.front()->vertices;
    // Separate segments repeat each inner point: n segments are 2n vertices, while a strip through
    // them needs n + 1. So 100 emitted vertices allow at most 51 drawn ones.
    QVERIFY(drawn.size() >= 2 && drawn.size() <= expected.size() / 2 + 1);
    QCOMPARE(drawn.front(), QVector3D(expected.front().x, expected.front().y, 0));
    QCOMPARE(drawn.back(), QVector3D(expected.back().x, expected.back().y, 0));
    for (size_t i = 1; i < drawn.size(); ++i)
        QVERIFY(drawn[i] != drawn[i - 1]);

    s->m_showCurves = false;
    QVERIFY(s.draw().find(SvPrimitive::LineStrip, own).empty());
}

// For every segment count the camera gives, the table's cos and sin are the
// doubles the direct expression gives, and so are the floats of a circle's points.
void tst_SvGLScoreDraw::circleTableMatchesDirectAngles()
{
    SvCircleTable table;
    std::set<int> counts;
    // Starts one below and ends one above the camera's range on purpose. Those two requests must
    // be held at the limits, so they add no further count to the set checked after the loop.
    for (int n = SvCamera::minCircleSegments - 1; n <= SvCamera::maxCircleSegments + 1; ++n) {
        // A new camera for every n, because zoom factors multiply: a shared one would carry the
        // zoom of the rounds before.
        SvCamera camera(10, 5);
        QCOMPARE(camera.circleSegments(), SvCamera::minCircleSegments);
        // Zooming in by 60 / n gives n segments, within the camera's bounds.
        QVERIFY(camera.zoomBy(static_cast<float>(SvCamera::minCircleSegments) / (static_cast<float>(n) + 0.5f)));
        // The request above aims at n + 0.5 segments, not n, so that float rounding cannot push
        // the result below n and yield n - 1.
        const int segments = camera.circleSegments();
        counts.insert(segments);
        const double step = static_cast<double>(camera.degreesPerSegment()) * M_PI / 180.0;
        const std::vector<SvCircleTable::Angle> &angles = table.angles(segments, step);
        // One angle more than there are segments: segment i uses entries i and i + 1, and the last
        // one needs no wrap back to 0.
        QCOMPARE(angles.size(), size_t(segments + 1));
        for (int i = 0; i <= segments; ++i) {
            const double a = i * step;
            // Compares the bits because QCOMPARE on doubles accepts small differences and an
            // ordinary comparison treats 0 and -0 as equal. The angle must also be formed as i *
            // step, since summing the steps would round differently.
            QCOMPARE(std::bit_cast<uint64_t>(angles[i].cos), std::bit_cast<uint64_t>(std::cos(a)));
            QCOMPARE(std::bit_cast<uint64_t>(angles[i].sin), std::bit_cast<uint64_t>(std::sin(a)));
            for (float r : {1e-3f, 0.37f, 3.0f, 123.456f}) {
                QCOMPARE(std::bit_cast<uint32_t>(static_cast<float>(r * angles[i].cos)),
                         std::bit_cast<uint32_t>(static_cast<float>(r * std::cos(a))));
                QCOMPARE(std::bit_cast<uint32_t>(static_cast<float>(r * angles[i].sin)),
                         std::bit_cast<uint32_t>(static_cast<float>(r * std::sin(a))));
            }
        }
    }
    // The set reaches this size only if each count from the minimum to the maximum came up, so no
    // segment count is left untested.
    QCOMPARE(int(counts.size()), SvCamera::maxCircleSegments - SvCamera::minCircleSegments + 1);
    // Another count after a larger one: the table follows.
    QCOMPARE(table.angles(60, 6.0 * M_PI / 180.0).size(), size_t(61));
}

// Circle outlines and cursor glyphs kept between frames draw what the
// drawing afresh draws, vertex for vertex, and are made again exactly when
// what they are made of changes.
void tst_SvGLScoreDraw::keptShapesDrawTheSameFrames()
{
    View v;
    v->m_crossesDraw = true;
    v->m_circlesDraw = true;
    v->m_showCursorsArea = true;
    SvTraject *circle = addCircle(v, {0, 2.5f, 2.5f, 0}, 1.2f);
    SvTraject *small = addCircle(v, {0, 7.3f, 1.1f, 0.5f}, 0.37f);
    SvTraject *line = addLine(v, {0, 1, 4, 0}, {0, 8, 3, 0});
    SvCursor *onCircle = addCursor(v, circle, true, 1.3f);
    addCursor(v, small, false, 0.4f);
    SvCursor *onLine = addCursor(v, line, true, 2.0f);
    SvCursor *backward = addCursor(v, line, false, 3.0f);
    QVector<SvPoint> points;
    for (int k = 0; k < 8; ++k)
        points.append({k, 0.4f * k, float((k * 3) % 5), 0.0f});
    addCurve(v, {0, 4, 1, 0}, points, 0, 5, LinesDraw, 30.0f);
    // A reference, so size() and rebuilds() read below are the live counters of the view and not a
    // snapshot.
    const SvKeptShapes &kept = v->m_keptShapes;
    const int segments = v->m_camera.circleSegments();

    // Three outlines (two circles, the curve's circle), four glyphs.
    QCOMPARE(keptAgainstFresh(v), QString());
    // The first frame has to make every shape: 3 outlines and 4 glyphs. The unchanged second frame
    // must add nothing to the count.
    QCOMPARE(kept.rebuilds(), int64_t(7));
    QCOMPARE(kept.size(), size_t(7));
    QCOMPARE(keptAgainstFresh(v), QString());
    QCOMPARE(kept.rebuilds(), int64_t(7));

    // One change to the scene together with the number of shapes the next kept frame may build. A
    // number too high means needless work, one too low that a stale shape was drawn.
    struct Step {
        const char *what;
        std::function<void()> change;
        int64_t rebuilt;
    };
    // The steps build on each other and cannot be reordered freely. The circle is moved with the
    // radius 1.5 the step before gave it, for instance, and the deselecting step undoes the
    // selection just made. Changing an outline also costs the glyphs of its cursors: one circle
    // with one cursor is 2, a line with two cursors is 2 because the line itself has no kept
    // shape.
    const Step steps[] = {
        {"cursor width", [&] { onCircle->setWidth(0.9f); }, 1},
        {"radius: the outline and its cursor", [&] { circle->setCircle({1.5f, circle->circle().center}); }, 2},
        {"circle moved", [&] { circle->setCircle({1.5f, {0, 3.0f, 2.0f, 0}}); }, 2},
        {"line moved: both cursors", [&] { line->setLine({0, 1.5f, 4, 0}, {0, 8.5f, 3, 0}); }, 2},
        {"cursor offset", [&] { onLine->setOffset(2.5f); }, 1},
        {"direction", [&] { backward->setForward(true); }, 1},
        {"hover: another colour only", [&] { onLine->setHighlighted(true); }, 0},
        {"inactive: another colour only", [&] { onCircle->setActive(false); }, 0},
        {"selected trajectory: a box more", [&] { circle->setSelected(true); }, 0},
        {"the view's selected cursor on a line keeps its glyph under its box",
         [&] {
             onLine->setSelected(true);
             v->m_ix.selected = onLine;
         },
         0},
        {"the view's selected cursor on a circle is drawn afresh",
         [&] {
             onLine->setSelected(false);
             onCircle->setSelected(true);
             v->m_ix.selected = onCircle;
         },
         0},
        {"and kept again once deselected",
         [&] {
             // While selected, this cursor's glyph was drawn without the kept one. Back among the
             // kept shapes it must be made once, hence the 1 for this step.
             onCircle->setSelected(false);
             v->m_ix.selected = nullptr;
         },
         1},
        {"zoom: other segments and glyph size", [&] { v->zoomBy(0.8f); }, 7},
        {"same zoom band, other segments", [&] { v->zoomBy(0.9f); }, 7},
        {"turned 3D view: shapes stay", [&] {
             v->m_camera.set3D(true);
             v->setupProjection();
             v->m_camera.setRotation(25.0f, -35.0f);
         }, 0},
    };
    for (const Step &step : steps) {
        const int64_t before = kept.rebuilds();
        step.change();
        QVERIFY2(keptAgainstFresh(v).isEmpty(), step.what);
        // The count is taken as a difference from before the step, so an earlier step's rebuilds
        // do not matter and the message can name the step that went wrong.
        QVERIFY2(kept.rebuilds() - before == step.rebuilt,
                 qPrintable(QStringLiteral("%1: %2 rebuilt").arg(step.what).arg(kept.rebuilds() - before)));
    }
    QVERIFY(v->m_camera.circleSegments() != segments);
    // Still 7 after all the changes: a shape made again takes the place of the old one and is not
    // stored beside it.
    QCOMPARE(kept.size(), size_t(7));
}

// Shapes of removed objects are forgotten at the next frame: objects created
// and deleted by OSC, again and again, leave nothing behind.
void tst_SvGLScoreDraw::keptShapesForgetRemovedObjects()
{
    View v;
    SvTraject *circle = addCircle(v, {0, 2, 2, 0}, 1.0f);
    addCursor(v, circle, true, 0.5f);
    v.draw();
    // One outline and one cursor glyph.
    QCOMPARE(v->m_keptShapes.size(), size_t(2));
    for (int cycle = 0; cycle < 40; ++cycle) {
        // The ID is read before the call that creates the circle, because that call takes the next
        // free one. It is the only handle the test has on the new object, both to find it and to
        // delete it.
        const int32_t id = v.score().nextTrajectID();
        v->oscNewCircle(5.0f + 0.01f * cycle, 2.0f, 0.0f, 1.0f, cycle, 0, 10, 20, 30);
        SvTraject *added = v.score().traject(id);
        QVERIFY(added);
        addCursor(v, added, cycle % 2 == 0, 0.3f);
        v.sink.reset();
        v.draw();
        // The added circle and its cursor bring two more shapes. After the deletion the count must
        // fall back to 2, which shows that deleting the trajectory drops the glyph of its cursor
        // too.
        QCOMPARE(v->m_keptShapes.size(), size_t(4));
        v->oscDelete(TrajectObject, id);
        v.sink.reset();
        v.draw();
        QCOMPARE(v->m_keptShapes.size(), size_t(2));
    }
    // Asked for out of the last frame's order, the others are still found:
    // one removed between them, then the first.
    SvTraject *second = addCircle(v, {0, 6, 2, 0}, 0.5f);
    SvTraject *third = addCircle(v, {0, 8, 2, 0}, 0.7f);
    addCursor(v, third, false, 0.2f);
    v.sink.reset();
    v.draw();
    // Three outlines, plus the glyphs on the first and the third circle.
    QCOMPARE(v->m_keptShapes.size(), size_t(5));
    const int64_t built = v->m_keptShapes.rebuilds();
    v.score().removeObject(second->id(), TrajectObject);
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_keptShapes.size(), size_t(4));
    // Removing an object must not cost the others their shapes: the count of rebuilds stays where
    // it was although the remaining shapes are now asked for at other places in the order.
    QCOMPARE(v->m_keptShapes.rebuilds(), built);
    v.score().removeObject(circle->id(), TrajectObject);
    v.sink.reset();
    v.draw();
    // What is left is the third circle and its cursor, as the first circle took its own cursor
    // with it.
    QCOMPARE(v->m_keptShapes.size(), size_t(2));
    QCOMPARE(v->m_keptShapes.rebuilds(), built);
    QCOMPARE(keptAgainstFresh(v), QString());

    // Nothing drawn, nothing kept.
    v->m_showTrajects = false;
    v->m_showCursors = false;
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_keptShapes.size(), size_t(0));
}

void tst_SvGLScoreDraw::valueZeroLine_data()
{
    QTest::addColumn<float>("realMin");
    QTest::addColumn<float>("realMax");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<float>("y");

    // Position y 5, scale 1: the box spans 5 - R / 2 to 5 + R / 2.
    QTest::newRow("0 to 10: lower edge") << 0.0f << 10.0f << true << 0.0f;
    // The line lies at (0 - m - R / 2) + 5. For -5 to 5 that is 5 - 5 + 5 = 5, for 0 to 10 it is
    // -5 + 5 = 0, and for -10 to 0 it is 10 - 5 + 5 = 10.
    QTest::newRow("-5 to 5: centre") << -5.0f << 5.0f << true << 5.0f;
    QTest::newRow("-10 to 0: upper edge") << -10.0f << 0.0f << true << 10.0f;
    // Zero is outside the range, so no line is drawn. The rows with 0 at either end show that the
    // limits themselves still count as inside.
    QTest::newRow("2 to 8: none") << 2.0f << 8.0f << false << 0.0f;
}

void tst_SvGLScoreDraw::valueZeroLine()
{
    QFETCH(float, realMin);
    QFETCH(float, realMax);
    QFETCH(bool, drawn);
    QFETCH(float, y);

    View v;
    addCurve(v, {0, 1, 5, 0}, {{0, 0, realMin, 0}, {1, 4, realMax, 0}}, realMin, realMax);
    const auto zero = v.draw().find(SvPrimitive::Lines, {1, 1, 1, 0.2f});
    QCOMPARE(zero.size(), size_t(drawn ? 1 : 0));
    if (drawn)
        QCOMPARE(zero.front()->vertices, (std::vector<QVector3D>{{1, y, 0}, {5, y, 0}}));

    // The zero line goes with the rectangle: with rectangles switched off it must vanish as well,
    // even though 0 is in the range.
    v->m_rectDraw = false;
    QVERIFY(v.draw().find(SvPrimitive::Lines, {1, 1, 1, 0.2f}).empty());
}

void tst_SvGLScoreDraw::singlePointCurve()
{
    View v;
    // A single point has no extent in x, so the width has to come from the range. With R = 4 the
    // rectangle is 2 wide, from x 2 to 4, and spans y 3 - 2 = 1 to 3 + 2 = 5.
    addCurve(v, {0, 2, 3, 0}, {{0, 0, 1, 0}}, 0, 4);
    const auto rect = v.draw().find(SvPrimitive::LineLoop, {1, 1, 1, 0.4f});
    QCOMPARE(rect.size(), size_t(1));
    // R k / 2 wide, from the position.
    QCOMPARE(rect.front()->vertices,
             (std::vector<QVector3D>{{2, 5, 0}, {2, 1, 0}, {4, 1, 0}, {4, 5, 0}}));
}

void tst_SvGLScoreDraw::editedCurveSquares()
{
    View v;
    SvCurve *c = addCurve(v, {0, 1, 5, 0}, {{0, 0, 0, 0}, {1, 2, 10, 0}, {2, 4, 5, 0}}, 0, 10, LinesDraw,
                          30.0f);
    // The curve has an angle of 30 degrees, yet the squares are expected at unturned positions.
    // The middle point is at x 1 + 2 = 3 and y (10 - 5) + 5 = 10.
    c->setEdited(true);
    v->m_ix.pickedCurvePoint = 1;
    const float q = 10.0f / (v->m_camera.zoomX() * 1500.0f);
    const SvRecordingSink &sink = v.draw();
    const auto squares = sink.find(SvPrimitive::Quads, {0.8f, 0.8f, 0.8f, 1});
    // The picked point has its grey square like the other two. The red one comes on top of that
    // and is twice as large, reaching 2q from the point.
    QCOMPARE(squares.size(), size_t(3));
    // Unturned, on the points' drawn positions.
    QVERIFY(near(squares[1]->vertices[0].x(), 3 - q) && near(squares[1]->vertices[0].y(), 10 - q));
    const auto picked = sink.find(SvPrimitive::Quads, {1, 0, 0, 1});
    QCOMPARE(picked.size(), size_t(1));
    QVERIFY(near(picked.front()->vertices[2].x(), 3 + 2 * q));
}

// The direction is that of the line for a forward cursor and the opposite for a backward one. The
// rows cover the cases where an angle from a slope would fail: vertical lines divide by zero, and
// a line to the left has the same slope as one to the right.
void tst_SvGLScoreDraw::lineCursorOrientation_data()
{
    QTest::addColumn<SvPoint>("start");
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<bool>("forward");
    // Direction the glyph's tip points to, from its base.
    QTest::addColumn<float>("dirX");
    QTest::addColumn<float>("dirY");

    QTest::newRow("rightwards") << SvPoint{0, 1, 1, 0} << SvPoint{0, 5, 1, 0} << true << 1.0f << 0.0f;
    QTest::newRow("rightwards, backward") << SvPoint{0, 1, 1, 0} << SvPoint{0, 5, 1, 0} << false << -1.0f << 0.0f;
    QTest::newRow("(5,5) to (1,5): -180 degrees") << SvPoint{0, 5, 5, 0} << SvPoint{0, 1, 5, 0} << true << -1.0f << 0.0f;
    QTest::newRow("vertical up") << SvPoint{0, 2, 1, 0} << SvPoint{0, 2, 4, 0} << true << 0.0f << 1.0f;
    QTest::newRow("vertical down") << SvPoint{0, 2, 4, 0} << SvPoint{0, 2, 1, 0} << true << 0.0f << -1.0f;
    QTest::newRow("diagonal falling") << SvPoint{0, 1, 4, 0} << SvPoint{0, 4, 1, 0} << true << 0.7071068f << -0.7071068f;
    QTest::newRow("zero length: unturned") << SvPoint{0, 3, 3, 0} << SvPoint{0, 3, 3, 0} << true << 1.0f << 0.0f;
}

void tst_SvGLScoreDraw::lineCursorOrientation()
{
    QFETCH(SvPoint, start);
    QFETCH(SvPoint, end);
    QFETCH(bool, forward);
    QFETCH(float, dirX);
    QFETCH(float, dirY);

    View v;
    SvTraject *line = addLine(v, start, end);
    // Half the length puts the cursor in the middle of the line in every row, so the position can
    // be checked with one formula. For the line of no length it is offset 0.
    addCursor(v, line, forward, line->length() / 2);
    const auto glyphs = v.draw().find(SvPrimitive::Triangles, rgba(255, 0, 0, 255));
    QCOMPARE(glyphs.size(), size_t(1));
    const auto &t = glyphs.front()->vertices;
    // Vertices 0 and 1 form the base and 2 is the tip. Normalising the vector between them removes
    // the glyph size and leaves the direction alone.
    const QVector3D base = (t[0] + t[1]) / 2;
    const QVector3D dir = (t[2] - base).normalized();
    QVERIFY2(near(dir.x(), dirX, 1e-3f) && near(dir.y(), dirY, 1e-3f),
             qPrintable(QStringLiteral("%1 %2").arg(dir.x()).arg(dir.y())));
    // The base sits at the cursor's offset along the line.
    const QVector3D mid = (QVector3D(start.x, start.y, 0) + QVector3D(end.x, end.y, 0)) / 2;
    QVERIFY(near((base - mid).length(), 0, 1e-3f));
    // The cursor is drawn under a turn, so a matrix pushed and not popped would show here and
    // would shift whatever is drawn after it.
    QCOMPARE(v.sink.misuses(), 0);
    QCOMPARE(v.sink.matrixDepth(), 0);
}

void tst_SvGLScoreDraw::circleCursors()
{
    View v;
    SvTraject *circle = addCircle(v, {0, 5, 2.5f, 0}, 1.0f);
    // Offsets are lengths along the path, not angles. With radius 1 a quarter of the way round is
    // 2 pi / 4, about 1.571, which lands at the top of the circle, (5, 3.5).
    const float quarter = static_cast<float>(2 * M_PI) / 4;
    addCursor(v, circle, true, quarter);
    const auto glyphs = v.draw().find(SvPrimitive::Triangles, rgba(255, 0, 0, 255));
    QCOMPARE(glyphs.size(), size_t(1));
    const auto &t = glyphs.front()->vertices;
    const QVector3D base = (t[0] + t[1]) / 2;
    // A quarter round, at the top; forward runs counter-clockwise (-x there).
    QVERIFY(near(base.x(), 5, 1e-3f) && near(base.y(), 3.5f, 1e-3f));
    QVERIFY(t[2].x() < base.x() && near(t[2].y(), base.y(), 1e-3f));

    // A circle of no length: angle 0, no NaN anywhere.
    View z;
    SvTraject *point = addCircle(z, {0, 2, 2, 0}, 0.0f);
    addCursor(z, point, true, 0.0f);
    // Radius and offset are both 0, so an angle taken as offset over radius would be 0 / 0. Every
    // vertex of the frame is checked, as a NaN could reach the bar or the outline as well as the
    // glyph.
    for (const auto &p : z.draw().primitives()) {
        for (const QVector3D &vtx : p.vertices)
            QVERIFY(std::isfinite(vtx.x()) && std::isfinite(vtx.y()) && std::isfinite(vtx.z()));
    }
    const auto zg = z.sink.find(SvPrimitive::Triangles, rgba(255, 0, 0, 255));
    QVERIFY(near(((zg.front()->vertices[0] + zg.front()->vertices[1]) / 2 - QVector3D(2, 2, 0)).length(), 0));
}

void tst_SvGLScoreDraw::cursorsWithoutTrajects()
{
    View v;
    SvTraject *line = addLine(v, {0, 1, 1, 0}, {0, 5, 1, 0});
    addCursor(v, line, true, 1.0f);
    // Hiding the trajectories must not hide the cursors on them: the two switches are independent,
    // though a cursor is reached through its trajectory's list of IDs.
    v->m_showTrajects = false;
    const SvRecordingSink &sink = v.draw();
    QVERIFY(sink.find(SvPrimitive::Lines, rgba(0, 0, 255, 255)).empty());
    QCOMPARE(sink.find(SvPrimitive::Triangles, rgba(255, 0, 0, 255)).size(), size_t(1));

    v->m_showCursors = false;
    QVERIFY(v.draw().find(SvPrimitive::Triangles, rgba(255, 0, 0, 255)).empty());

    // An ID in the list without a cursor in the score is skipped.
    v->m_showCursors = true;
    // No cursor with this ID exists in the score. The drawing has to check its lookup, and the
    // real cursor must still appear.
    line->addCursorID(77);
    QCOMPARE(v.draw().find(SvPrimitive::Triangles, rgba(255, 0, 0, 255)).size(), size_t(1));
}

void tst_SvGLScoreDraw::impactZones()
{
    View v;
    v->m_showCursorsArea = true;
    v->m_cursorZonesOpacity = 0.25f;
    SvTraject *line = addLine(v, {0, 1, 1, 0}, {0, 1, 5, 0});
    addCursor(v, line, true, 1.0f);
    // A line with equal ends has no direction to lay a zone along, so its cursor adds none and the
    // count below stays at 1.
    SvTraject *empty = addLine(v, {0, 7, 2, 0}, {0, 7, 2, 0});
    addCursor(v, empty, true, 0.0f);
    const auto zones = v.draw().find(SvPrimitive::Quads, {1, 1, 1, 0.25f});
    // Only the line of some length has a zone: the whole segment, cursor-wide.
    QCOMPARE(zones.size(), size_t(1));
    // The limits start beyond the workspace, so the first vertex replaces them. Working with the
    // extremes leaves the order of the corners open: 0.5 wide around x 1, and from y 1 to 5.
    float minY = 100, maxY = -100, minX = 100, maxX = -100;
    for (const QVector3D &p : zones.front()->vertices) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    QVERIFY(near(minY, 1, 1e-4f) && near(maxY, 5, 1e-4f));
    QVERIFY(near(maxX - minX, 0.5f, 1e-4f));

    v->m_showCursorsArea = false;
    QVERIFY(v.draw().find(SvPrimitive::Quads, {1, 1, 1, 0.25f}).empty());
}

// The drawing refreshes the selected cursor's box; the drag itself belongs to
// the mouse handler and is not applied here.
void tst_SvGLScoreDraw::selectedCursorBox()
{
    View v;
    SvTraject *line = addLine(v, {0, 1, 1, 0}, {0, 5, 1, 0});
    SvCursor *c = addCursor(v, line, true, 1.0f);
    c->setSelected(true);
    v->m_ix.selected = c;
    v->m_ix.buttonDown = true;
    v->m_ix.cursorOffsetAtPress = 1.0f;
    v->m_ix.cursorDragDistance = 2.0f;
    // The cursor was placed at offset 1, x 2. Moving the offset without placing it again leaves
    // the box behind until the drawing refreshes it to x 1 + 3 = 4, which the two contains()
    // checks tell apart.
    c->setOffset(3.0f);
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(c->offset(), 3.0f);
    const float g = v.glyph();
    QVERIFY(c->contains(4.0f, 1.0f));
    QVERIFY(!c->contains(2.0f, 1.0f));
    const auto boxes = sink.find(SvPrimitive::LineLoop, curveRect);
    QCOMPARE(boxes.size(), size_t(1));
    QVERIFY(near(boxes.front()->vertices[0].x(), 4 - 2.5f * g) && near(boxes.front()->vertices[0].y(), 1 + 1.7f * g));

    // Same flag on a cursor that is not the view's selection: no box.
    v->m_ix.selected = nullptr;
    // The box needs both the cursor's selected flag and the view's selection. With the flag alone
    // nothing is drawn.
    QVERIFY(v.draw().find(SvPrimitive::LineLoop, curveRect).empty());

    // On a circle the box is drawn at the cursor's spot; the box kept is the real one.
    View w;
    SvTraject *circle = addCircle(w, {0, 5, 2.5f, 0}, 1.0f);
    SvCursor *cc = addCursor(w, circle, true, 0.0f);
    cc->setSelected(true);
    w->m_ix.selected = cc;
    const auto circleBoxes = w.draw().find(SvPrimitive::LineLoop, curveRect);
    QCOMPARE(circleBoxes.size(), size_t(1));
    // Offset 0 on a circle of radius 1 around (5, 2.5) is the point (6, 2.5). The stored box must
    // contain it and the drawn box must be centred on it.
    QVERIFY(cc->contains(6.0f, 2.5f));
    const QVector3D centre = (circleBoxes.front()->vertices[0] + circleBoxes.front()->vertices[2]) / 2;
    QVERIFY(near(centre.x(), 6, 1e-3f) && near(centre.y(), 2.5f, 1e-3f));
}

// The box refresh writes what the playback thread reads, so it waits for a
// playback step's hold on the edit lock; a frame without it never waits.
void tst_SvGLScoreDraw::cursorBoxTakesTheEditLock_data()
{
    QTest::addColumn<bool>("circle");
    QTest::newRow("on a line") << false;
    QTest::newRow("on a circle") << true;
}

void tst_SvGLScoreDraw::cursorBoxTakesTheEditLock()
{
    QFETCH(bool, circle);

    View v;
    SvTraject *path = circle ? addCircle(v, {0, 5, 2.5f, 0}, 1.0f) : addLine(v, {0, 1, 1, 0}, {0, 5, 1, 0});
    SvCursor *c = addCursor(v, path, true, 1.0f);
    c->setSelected(true);

    std::atomic<bool> held = false;
    std::atomic<bool> go = false;
    std::atomic<bool> released = false;
    std::thread step([&] {
        // Stands in for a playback step: it takes the same lock from another thread and keeps it
        // until this function ends.
        SvEditLock lock(*v->scheduler());
        held = true;
        QElapsedTimer waited;
        waited.start();
        // Waits until the main thread has drawn its first frame, but not for longer than 2
        // seconds. If that frame wrongly waited for the lock, the limit ends the deadlock and the
        // test fails instead of hanging.
        while (!go && waited.elapsed() < 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set while the lock is still held, since the lock goes only when the function returns.
        // Whoever gets the lock afterwards is bound to see it as true.
        released = true;
    });
    // The first frame may be drawn only once the lock is surely taken, or it would prove nothing.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Not the view's selection: no refresh, no wait.
    v.draw();
    QVERIFY(!released);
    go = true;
    v->m_ix.selected = c;
    // This frame refreshes the box and so has to wait. The other thread keeps the lock for another
    // 50 ms, so a frame that did not wait would come back with released still false.
    v.draw();
    QVERIFY(released);
    step.join();
}

void tst_SvGLScoreDraw::infoTexts_data()
{
    QTest::addColumn<bool>("threeD");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QPoint>>("positions");

    // The positions are measured from the lower right corner of the 795 x 504 widget: x 695 is 100
    // from the right, 585 is 210, and y 494 is 10 from the bottom. The 3D row adds two angle lines
    // after the shared ones, so the order of the list matters too.
    QTest::newRow("2D") << false
                        << QStringList{"Grid Step : 0.5", "X = 1.25 s", "Y = 12.3457 s", "Z = 0 s", "2D Mode"}
                        << QList<QPoint>{{585, 494}, {695, 454}, {695, 464}, {695, 474}, {695, 494}};
    QTest::newRow("3D") << true
                        << QStringList{"Grid Step : 0.5", "X = 1.25 s", "Y = 12.3457 s", "Z = 0 s", "3D Mode",
                                       "Angle (X) : 4", "Angle (Y) : -2"}
                        << QList<QPoint>{{585, 494}, {695, 454}, {695, 464}, {695, 474}, {695, 494},
                                         {695, 424}, {695, 434}};
}

void tst_SvGLScoreDraw::infoTexts()
{
    QFETCH(bool, threeD);
    QFETCH(QStringList, texts);
    QFETCH(QList<QPoint>, positions);

    View v;
    v->m_displayOn = true;
    v->m_gridStepHundredths = 50;
    if (threeD) {
        v->toggle2D3D();
        v->rotateViewX(4);
        v->rotateViewY(-2);
    }
    // Shown with six significant digits: 12.345678 becomes 12.3457, while 1.25 stays as it is.
    v->m_ix.mousePoint = {0, 1.25f, 12.345678f, 0};
    const SvRecordingSink &sink = v.draw();
    QStringList got;
    QList<QPoint> at;
    for (const auto &t : sink.texts()) {
        got << t.text;
        at << t.position;
        QCOMPARE(t.font, QFont());
        QCOMPARE(t.color, white);
    }
    // Compares the full lists, so an extra text, a missing one or a changed order fails as well.
    QCOMPARE(got, texts);
    QCOMPARE(at, positions);
}

void tst_SvGLScoreDraw::selectedTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");
    // The distance of each text from the bottom edge, in pixels, in drawing order. The titles have
    // the largest values because the block is laid out upwards from the bottom.
    QTest::addColumn<QList<int>>("above");

    QTest::newRow("curve") << int(CurveObject)
                           << QStringList{"Curve : curve", "Real ID (unique) : 0", "Custom ID : 0", "Group ID : 0",
                                          "Layer : 0", "OSC : 127.0.0.1:7001", "Scan Period : 50 ms",
                                          "Control Points : 3", "Values in [ -1 , 10 ]", "Duration : 2.5 s",
                                          "X: 1.5", "Y: 2", "Z: 0"}
                           << QList<int>{170, 150, 140, 130, 120, 100, 90, 70, 60, 50, 30, 20, 10};
    QTest::newRow("trajectory") << int(TrajectObject)
                                << QStringList{"Trajectory : circle", "Real ID (unique) : 1", "Custom ID : 0",
                                               "Group ID : 0", "Layer : 0", "Child Cursors : 1",
                                               "Length: 6.28319", "Radius: 1", "X: 5", "Y: 2.5", "Z: 0"}
                                << QList<int>{140, 120, 110, 100, 90, 70, 60, 50, 30, 20, 10};
    QTest::newRow("cursor") << int(CursorObject)
                            << QStringList{"Cursor : c", "Real ID (unique) : 0", "Custom ID : 0", "Group ID : 0",
                                           "Layer : 0", "Parent ID : 1", "Offset = 0.5 s", "[ 0 - 6.28319 ]"}
                            << QList<int>{110, 90, 80, 70, 60, 40, 20, 10};
    QTest::newRow("trigger") << int(TriggerObject)
                             << QStringList{"Trigger : t", "Real ID (unique) : 0", "Custom ID : 0", "Group ID : 0",
                                            "Layer : 0", "OSC : 127.0.0.1:7000", "X: 3", "Y: 4", "Z: 0"}
                             << QList<int>{120, 100, 90, 80, 70, 50, 30, 20, 10};
}

void tst_SvGLScoreDraw::selectedTexts()
{
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, above);

    View v;
    v->m_displayOn = true;
    SvCurve *curve = addCurve(v, {0, 1.5f, 2, 0}, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2.5f, 3, 0}}, -1, 10);
    // This line takes trajectory ID 0, so the circle gets 1. The expected texts show it as the
    // circle's real ID and as the cursor's parent ID, which could not be told from a default 0
    // otherwise.
    addLine(v, {0, 1, 1, 0}, {0, 2, 1, 0});
    SvTraject *circle = addCircle(v, {0, 5, 2.5f, 0}, 1.0f);
    SvCursor *cursor = addCursor(v, circle, true, 0.5f);
    SvTrigger *trigger = addTrigger(v, 3, 4);
    // The row's kind is used as an index, so the order here must follow the values of the object
    // type constants: curve, trajectory, cursor, trigger.
    SvObject *objects[] = {curve, circle, cursor, trigger};
    v->m_ix.selected = objects[kind];

    const SvRecordingSink &sink = v.draw();
    const int h = 504;
    QStringList got;
    QList<int> at;
    bool first = true;
    for (const auto &t : sink.texts()) {
        // The selected object's texts stand in a column at x 10. The grid step, mouse position and
        // mode texts are drawn in the same frame further right and are left out.
        if (t.position.x() != 10)
            continue;
        got << t.text;
        at << h - t.position.y();
        // The title in Verdana, by family; the rest in the application's font.
        if (first)
            QCOMPARE(t.font.family(), QStringLiteral("Verdana"));
        else
            QCOMPARE(t.font, QFont());
        first = false;
    }
    QCOMPARE(got, texts);
    QCOMPARE(at, above);
}

void tst_SvGLScoreDraw::displayOnHides()
{
    View v;
    SvTrigger *t = addTrigger(v, 3, 4);
    v->m_ix.selected = t;
    v->m_displayOn = false;
    QVERIFY(v.draw().texts().empty());

    // The measure texts stay.
    v->m_ix.measuring = true;
    v->m_ix.measureDistance = 2.5f;
    v->m_ix.measureAngle = 45.0f;
    // The fractions are cut off, not rounded: 100.7 + 10 gives 110 and 200.2 gives 200. The angle
    // stands 15 pixels above the length, at 185.
    v->m_ix.mouseWidgetPos = QPointF(100.7, 200.2);
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(sink.texts().size(), size_t(2));
    QCOMPARE(sink.texts()[0].text, QStringLiteral("Length : 2.5 s"));
    QCOMPARE(sink.texts()[0].position, QPoint(110, 200));
    QCOMPARE(sink.texts()[1].text, QStringLiteral("Angle : 45") + QChar(0x00A1));
    QCOMPARE(sink.texts()[1].position, QPoint(110, 185));
    QCOMPARE(sink.texts()[1].font, QFont());
}

void tst_SvGLScoreDraw::modeTexts()
{
    View v;
    v->m_ix.mouseWidgetPos = QPointF(50, 60);
    SvTraject *line = addLine(v, {0, 1, 1, 0}, {0, 4, 5, 0});
    // A new line being placed: its length beside the mouse, the angle above.
    v->m_ix.lineEndDrag = true;
    v->m_ix.newLine = line;
    // The angle shown is this stored value, while the length is taken from the line itself: from
    // (1, 1) to (4, 5) it is the 5 of a 3-4-5 triangle.
    v->m_ix.lineAngle = 53.1301f;
    const SvRecordingSink &sink = v.draw();
    // Drawing has a side effect here: it makes the new line the edited line. The later steps in
    // this test depend on it, as they never set editedLine to a line themselves.
    QCOMPARE(v->m_ix.editedLine, line);
    QCOMPARE(sink.texts().size(), size_t(2));
    QCOMPARE(sink.texts()[0].text, QStringLiteral("Length : 5 s"));
    QCOMPARE(sink.texts()[0].position, QPoint(60, 60));
    QCOMPARE(sink.texts()[1].text, QStringLiteral("Angle : 53.1301") + QChar(0x00A1));
    QCOMPARE(sink.texts()[1].position, QPoint(60, 45));

    line->setOrientation(HorizontalOrientation);
    // A horizontal or vertical line has a fixed direction, so the angle text is dropped and the
    // length remains.
    QCOMPARE(v.draw().texts().size(), size_t(1));

    // Line edit mode without a picked end shows nothing.
    v->m_ix.lineEndDrag = false;
    v->m_ix.lineEditMode = true;
    // -1 stands for no end picked. Picking end 1 brings back one text, the line still being
    // horizontal.
    v->m_ix.pickedLineEnd = -1;
    QVERIFY(v.draw().texts().empty());
    v->m_ix.pickedLineEnd = 1;
    QCOMPARE(v.draw().texts().size(), size_t(1));
    // No line known: nothing, rather than a crash.
    v->m_ix.editedLine = nullptr;
    QVERIFY(v.draw().texts().empty());
}

void tst_SvGLScoreDraw::editingMarks()
{
    View v;
    // A curve being drawn: its start mark is opaque white whatever came before.
    addTrigger(v, 1, 1, svColor(0, 0, 200));
    v->m_ix.curveBeingDrawn = true;
    v->m_ix.drawnCurveStart = {0, 2, 3, 0};
    // Half the side of the start mark. Dividing by the zoom ties the mark's size in score units to
    // the view.
    const float m = 10.0f / (v->m_camera.zoomX() * 1500.0f);
    auto marks = v.draw().find(SvPrimitive::Quads, white);
    QCOMPARE(marks.size(), size_t(1));
    QVERIFY(near(marks.front()->vertices[0].x(), 2 - m) && near(marks.front()->vertices[2].y(), 3 + m));
    v->m_ix.curveBeingDrawn = false;

    // A dragged curve point: lines to both neighbours and its square, texts beside the mouse.
    v->m_ix.curveEditMode = true;
    v->m_ix.pointDragging = true;
    v->m_ix.pickedCurvePoint = 1;
    v->m_ix.pointMoveCommitted = false;
    v->m_ix.curveOrigin = QPointF(1, 0);
    v->m_ix.draggedPoint = {0, 2, 0, 0};
    v->m_ix.mousePoint = {0, 3, 4, 0};
    // The neighbours are given in score positions. Each of the two white lines joins one of them
    // to the mouse point (3, 4), not to the dragged point's stored place.
    v->m_ix.prevPoint = QPointF(1, 1);
    v->m_ix.nextPoint = QPointF(5, 2);
    v->m_ix.isFirstPoint = false;
    v->m_ix.isLastPoint = false;
    v->m_ix.pointPreview = QPointF(2, 7.5);
    v->m_ix.mouseWidgetPos = QPointF(10, 20);
    const SvRecordingSink &sink = v.draw();
    const auto lines = sink.find(SvPrimitive::Lines, white);
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[0]->vertices, (std::vector<QVector3D>{{1, 1, 0}, {3, 4, 0}}));
    QCOMPARE(lines[1]->vertices, (std::vector<QVector3D>{{3, 4, 0}, {5, 2, 0}}));
    QCOMPARE(sink.find(SvPrimitive::Quads, white).size(), size_t(1));
    QCOMPARE(sink.texts().size(), size_t(2));
    // The texts come from pointPreview, which holds the values the point would get, and not from
    // the mouse's place in the score. They stand 10 pixels right of the mouse, the first one 15
    // above it.
    QCOMPARE(sink.texts()[0].text, QStringLiteral("X = 2"));
    QCOMPARE(sink.texts()[0].position, QPoint(20, 5));
    QCOMPARE(sink.texts()[0].font.family(), QStringLiteral("Verdana"));
    QCOMPARE(sink.texts()[1].text, QStringLiteral("Y = 7.5"));
    QCOMPARE(sink.texts()[1].font, QFont());
    // The first point has nothing before it, so only the line to the next neighbour is left. Once
    // the move is committed, lines and texts go together.
    v->m_ix.isFirstPoint = true;
    QCOMPARE(v.draw().find(SvPrimitive::Lines, white).size(), size_t(1));
    v->m_ix.pointMoveCommitted = true;
    QVERIFY(v.draw().find(SvPrimitive::Lines, white).empty());
    QVERIFY(v.sink.texts().empty());

    // Zoom rubber band and measure line.
    v->m_ix.zoomBand = true;
    v->m_ix.rubberBand = true;
    v->m_ix.pressPoint = {0, 1, 1, 0};
    // The band runs from the press point (1, 1) to the current mouse (4, 3). The measure line ends
    // at mousePoint instead, which is still (3, 4) from the step above, so the two ends can be
    // told apart.
    v->m_ix.currentMouse = {0, 4, 3, 0};
    v->m_ix.measuring = true;
    v->m_ix.measureStartX = 2;
    v->m_ix.measureStartY = 2;
    const SvRecordingSink &s2 = v.draw();
    const auto band = s2.find(SvPrimitive::LineLoop, {1, 0.7f, 0, 0.8f});
    QCOMPARE(band.size(), size_t(1));
    QCOMPARE(band.front()->vertices, (std::vector<QVector3D>{{1, 1, 0}, {1, 3, 0}, {4, 3, 0}, {4, 1, 0}}));
    const auto measure = s2.find(SvPrimitive::Lines, {1, 0.5f, 0, 1});
    QCOMPARE(measure.front()->vertices, (std::vector<QVector3D>{{2, 2, 0}, {3, 4, 0}}));
    v->m_ix.rubberBand = false;
    QVERIFY(v.draw().find(SvPrimitive::LineLoop, {1, 0.7f, 0, 0.8f}).empty());
}

void tst_SvGLScoreDraw::frameState()
{
    // Puts nearly every kind of drawing into one frame, with selected and turned objects among
    // them, so that an unbalanced matrix in any of these paths shows in the two counters at the
    // end.
    View v(17, 10);
    v->m_backgroundColor = svColor(51, 102, 0, 255);
    v->setAntialiasing(false);
    v->m_showGrid = true;
    v->m_scoreDraw = true;
    v->m_crossesDraw = true;
    v->m_circlesDraw = true;
    v->m_showCursorsArea = true;
    addTrigger(v, 1, 1)->setSelected(true);
    SvTraject *circle = addCircle(v, {0, 5, 5, 0}, 2);
    addCursor(v, circle, false, 1)->setSelected(true);
    SvTraject *line = addLine(v, {0, 1, 8, 0}, {0, 9, 2, 0});
    addCursor(v, line, true, 3);
    addCurve(v, {0, 10, 5, 0}, {{0, 0, 0, 0}, {1, 2, 5, 0}, {2, 3, 1, 0}}, 0, 5, SplinesDraw, 20)
        ->setSelected(true);
    const SvRecordingSink &sink = v.draw();
    QCOMPARE(sink.frames(), 1);
    QCOMPARE(sink.frameState().clearColor, rgba(51, 102, 0, 255));
    QCOMPARE(sink.frameState().antialiasing, false);
    QCOMPARE(sink.frameState().lineWidth, 1.5f);
    // The sink must be handed the camera's own matrices, since toWidget and every position derived
    // from it depend on them.
    QCOMPARE(sink.frameState().projection, v->m_camera.projectionMatrix());
    QCOMPARE(sink.frameState().modelView, v->m_camera.modelViewMatrix());
    QCOMPARE(sink.misuses(), 0);
    QCOMPARE(sink.matrixDepth(), 0);
    // The workspace centre lands on the widget's centre.
    const QPointF c = sink.toWidget(QVector3D(8.5f, 5, 0));
    QVERIFY(near(c.x(), 397.5f, 1e-2f) && near(c.y(), 252, 1e-2f));
}

// Supplies main() for the test program. The moc output after it has to be included by hand because
// the class with Q_OBJECT is defined in this source file, and it must come after the class
// definition.
QTEST_MAIN(tst_SvGLScoreDraw)
#include "tst_SvGLScoreDraw.moc"

// Lines closer than a pixel: bands on whole pixels, each pixel column and row
// in one band, as bright as the lines that touch it would leave it.
void tst_SvGLScoreDraw::fineGridOneLinePerPixel()
{
    View v(100, 100);
    v->m_showGrid = true;
    v->m_autoGridStep = false;
    v->m_gridStepHundredths = 1;
    // Times 255 this is 0.51, which rounds to one grey level for each line. The sum at the end
    // counts lines through these levels, so another opacity would change the expected total.
    v->m_gridOpacity = 0.002f;
    v->m_gridColor = svColor(255, 255, 255);
    v->setAntialiasing(false);
    v->fitWorkspace();
    const SvRecordingSink &sink = v.draw();
    std::set<int> columns;
    std::set<int> rows;
    double weight = 0.0;
    for (const auto &p : sink.primitives()) {
        // An empty batch of lines may be recorded, but no line itself: lines closer than a pixel
        // have to come as filled bands.
        QVERIFY(p.type != SvPrimitive::Lines || p.vertices.empty());
        if (p.type != SvPrimitive::Quads)
            continue;
        for (size_t i = 0; i + 3 < p.vertices.size(); i += 4) {
            // Each band is four vertices, and i and i + 2 are opposite corners. They are turned
            // into widget pixels, because the rule under test is about pixels and not score units.
            const QPointF a = sink.toWidget(p.vertices[i]);
            const QPointF c = sink.toWidget(p.vertices[i + 2]);
            const double w = std::fabs(c.x() - a.x());
            const double h = std::fabs(c.y() - a.y());
            // A band is far longer than wide, so the shorter side tells its direction: narrow in x
            // means it stands for vertical lines.
            const bool vertical = w < h;
            const double across = vertical ? std::min(a.x(), c.x()) : std::min(a.y(), c.y());
            const double wide = vertical ? w : h;
            QVERIFY2(wide > 0.999 && std::fabs(wide - std::round(wide)) < 1e-3, qPrintable(QString::number(wide)));
            QVERIFY2(std::fabs(across - std::round(across)) < 1e-3, qPrintable(QString::number(across)));
            // Enters each pixel the band covers and fails if one is already taken. A band starting
            // at 12 and 3 wide enters 12, 13 and 14, and overlapping bands would brighten a pixel
            // twice.
            for (int k = 0; k < int(std::round(wide)); ++k)
                QVERIFY((vertical ? columns : rows).insert(int(std::round(across)) + k).second);
            // The bands are opaque, with the brightness worked into the colour, so the red channel
            // can be summed directly as the final grey.
            QCOMPARE(p.color.a, 1.0f);
            // Weights the brightness by the pixels covered. Lines gathered into one band or spread
            // over several then give the same total.
            weight += p.color.r * std::round(wide);
        }
    }
    QVERIFY(columns.size() <= 800 && rows.size() <= 600);
    QVERIFY(!columns.empty() && !rows.empty());
    // 10,001 lines each way, a fifth of a pixel apart: each sharp line two
    // pixels wide adds one grey level to each pixel it covers.
    QCOMPARE(qRound(weight * 255.0), 2 * 2 * 10001);
}

// A curve's strip is built once and kept while neither the curve, its
// placing nor the zoom band changes.
void tst_SvGLScoreDraw::curveStripsKept()
{
    View v;
    QVector<SvPoint> points;
    for (int k = 0; k < 12; ++k)
        points.append({k, 0.3f * k, float((k * 7) % 10), 0.0f});
    SvCurve *spline = addCurve(v, {0, 1, 1, 0}, points, 0, 10, SplinesDraw);
    SvCurve *lines = addCurve(v, {0, 5, 1, 0}, points, 0, 10, LinesDraw);
    v.draw();
    const int64_t built = v->m_curveVertices.rebuilds();
    // One strip for the spline curve and one for the straight one. An unchanged second frame must
    // leave the count as it is.
    QCOMPARE(built, int64_t(2));
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.rebuilds(), built);

    lines->setPosition({0, 6, 1, 0});
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.rebuilds(), built + 1);
    const auto strips = v.sink.find(SvPrimitive::LineStrip, rgba(200, 100, 0, 255));
    QCOMPARE(strips.size(), size_t(2));
    // The strip is in score positions, so moving the curve changes its vertices: the first one
    // goes to x 6 plus the first point's own 0.
    QCOMPARE(strips[1]->vertices.front().x(), 6.0f + points.front().x);

    spline->setPosition({0, 2, 1, 0});
    // The spline's vertices are score positions as well, so it is computed again after the move.
    // Position and spline changed, yet the frame may build this strip just once.
    spline->rebuildSpline();
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.rebuilds(), built + 2);

    // Four times the zoom is another band: both strips again.
    v->zoomBy(0.25f);
    v.sink.reset();
    v.draw();
    // The two strips built after the zoom come on top of the one for each move.
    QCOMPARE(v->m_curveVertices.rebuilds(), built + 4);

    // A removed curve's strip is forgotten.
    v.score().removeObject(lines->id(), CurveObject);
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.size(), size_t(1));
}

// However many edits reach a curve between two frames, its strip is built
// once, at the frame, from the last of them; a frame without edits builds
// nothing. On a 200,000-point sawtooth the edits and the frame take a small
// fraction of a second (they froze the view for over 30 s when the strip's
// simplification grew with the square of the points; the limit allows for
// instrumented builds).
void tst_SvGLScoreDraw::curveEditsBetweenFramesBuildOnce()
{
    View v;
    QVector<SvPoint> points;
    for (int k = 0; k < 200000; ++k)
        points.append({k, 0.001f * k, float((k * 7) % 10), 0.0f});
    SvCurve *curve = addCurve(v, {0, 1, 5, 0}, points, 0, 10);
    // Done before the timer starts, so the measured time covers the first frame, the edits and the
    // second frame.
    v->fitWorkspace();
    QElapsedTimer timer;
    timer.start();
    v.draw();
    const int64_t built = v->m_curveVertices.rebuilds();
    // Point 1000 k already lies at x of about k, since the points are 0.001 apart. The edits
    // therefore keep the order of the points and change the values to 5.
    for (int k = 1; k <= 20; ++k)
        v->oscCurvePointChange(curve->id(), 1000 * k, 1.0f * k, 5.0f);
    v->oscCurvePointNew(curve->id(), 250.0f, 1.0f);
    v->oscCurveScale(curve->id(), 0.5f);
    v->oscPos(CurveObject, curve->id(), 2.0f, 4.0f, 0.0f);
    v->oscCurveMax(curve->id(), 12.0f);
    // None of the edits may build anything by itself. The strip is left stale until a frame needs
    // it, which keeps a burst of messages cheap.
    QCOMPARE(v->m_curveVertices.rebuilds(), built);
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.rebuilds(), built + 1);
    const qint64 ms = timer.elapsed();
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    const auto strips = v.sink.find(SvPrimitive::LineStrip, rgba(200, 100, 0, 255));
    QCOMPARE(strips.size(), size_t(1));
    // Both coordinates show that the last position, scale and maximum were used. For y, the range
    // 0 to 12 puts value 0 at -6 from the middle, half scale makes it -3, and from y 4 that gives
    // 1.
    QCOMPARE(strips[0]->vertices.front().x(), 2.0f);
    // The first point, value 0, in the range 0 to 12 at half scale.
    QCOMPARE(strips[0]->vertices.front().y(), 4.0f - 3.0f);
    v.sink.reset();
    v.draw();
    QCOMPARE(v->m_curveVertices.rebuilds(), built + 1);
}
