/*
 * Shows real SvGLScore windows, grabs their frames and checks the pixels. Each test sets up a
 * View, adds its objects, waits until the window is exposed and then grabs. Some tests compare
 * single pixels with colours computed by over(), at places that View::pixel() finds by running the
 * same drawing into a recording sink. Others compare whole frames: repeated ones with texts,
 * smoothed against sharp ones, and a merged grid against one drawn line by line.
 */
#include "SvCursor.h"
#include "SvEnv.h"
#include "SvGLPlatform.h"
#include "SvGLScore.h"
#include "SvQuietViewHost.h"
#include "SvRecordingSink.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest>

#include <memory>
#include <set>

namespace {

SvColor svColor(int r, int g, int b, int a = 255)
{
    return {0, QColor(r, g, b, a)};
}

// Additive blending (SRC_ALPHA, ONE) of a colour over what is there.
QColor over(const QColor &dst, const QColor &src)
{
    // Each channel gains the source scaled by its alpha and stops at 255. White with alpha 51 adds
    // 51 to each channel, so (30, 10, 50) becomes (81, 61, 101).
    auto add = [&](int d, int s) { return std::min(255, d + qRound(s * src.alpha() / 255.0)); };
    return QColor(add(dst.red(), src.red()), add(dst.green(), src.green()), add(dst.blue(), src.blue()));
}

bool close(const QColor &a, const QColor &b)
{
    // Two steps per channel leave room for rounding in the GL; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
           && std::abs(a.blue() - b.blue()) <= 2;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Blended over this background, the workspace gives (30, 10, 50); without blending it would show
// as (10, 10, 10). The probes can therefore tell whether blending was on.
const QColor background(20, 0, 40);
const QColor workspace(10, 10, 10);

} // namespace

class tst_SvGLScoreGL : public QObject
{
    Q_OBJECT

private:
    // A shown view at the reference size, smoothing off, no grid, the
    // workspace drawn.
    struct View {
        // The view keeps a pointer to the host, so the host is declared first and outlives it.
        SvQuietViewHost host;
        std::unique_ptr<SvGLScore> view;

        View(int length, int height, bool antialiasing = false)
        {
            view = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("gl"), length, height,
                                               true);
            // The settings are edited as a copy and take effect in two steps: setEnv stores them
            // in the score, then loadColors brings the colours to the view.
            SvEnv env = view->score()->env();
            env.backgroundColor = svColor(background.red(), background.green(), background.blue());
            env.scoreColor = svColor(workspace.red(), workspace.green(), workspace.blue());
            view->score()->setEnv(env);
            view->loadColors();
            // These calls are toggles, so the current state is asked first; an unconditional call
            // could switch on what has to be off.
            if (view->showGrid())
                view->showHideGrid();
            if (!view->scoreDraw())
                view->showHideScore();
            view->setAntialiasing(antialiasing);
            // The tests compare grabbed frames with this size, which also takes one framebuffer
            // pixel for each widget pixel.
            view->resize(795, 504);
            view->show();
        }
        // show() only requests the window. This waits for it to appear and returns false if it
        // does not in time.
        bool exposed() { return QTest::qWaitForWindowExposed(view.get()); }
        SvScore &score() { return *view->score(); }
        // Widget pixel of a score point, from the matrices the view draws with.
        QPoint pixel(float x, float y)
        {
            // Draws a whole frame into a sink that only records, then maps the point with the
            // matrices found there. Cutting off the fraction gives the pixel that contains the
            // point: 12.9 becomes 12.
            SvRecordingSink sink;
            view->drawFrame(sink);
            const QPointF p = sink.toWidget(QVector3D(x, y, 0));
            return QPoint(int(p.x()), int(p.y()));
        }
        GLenum glError()
        {
            // Errors belong to a context, so the view's own must be current. GL may hold several
            // flags: the first is returned and the loop clears the rest, so a later call reports
            // only what came after this one.
            view->makeCurrent();
            const GLenum e = view->context()->functions()->glGetError();
            while (view->context()->functions()->glGetError() != GL_NO_ERROR) {
            }
            view->doneCurrent();
            return e;
        }
    };

private slots:
    void platformHostsViews();
    void pixelProbes_data();
    void pixelProbes();
    void framesWithTextsAreIdentical_data();
    void framesWithTextsAreIdentical();
    void zeroWorkspace_data();
    void zeroWorkspace();
    void smoothingFollowsTheWant();
    void mergedGridLooksTheSame_data();
    void mergedGridLooksTheSame();
};

void tst_SvGLScoreGL::platformHostsViews()
{
    QVERIFY(SvGLPlatform::canHostGLWidget());
}

void tst_SvGLScoreGL::pixelProbes_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QColor>("glyph");

    const QColor own(0, 200, 0, 255);
    // With alpha 150 the grey adds 90 * 150 / 255, about 53, to each channel, so the trigger
    // should show as (83, 63, 103) over the workspace.
    const QColor inactive(90, 90, 90, 150);
    const QColor selection(255, 255, 255, 255);
    QTest::newRow("own colour") << true << false << own;
    QTest::newRow("inactive") << false << false << inactive;
    QTest::newRow("highlighted") << true << true << selection;
    // When both apply, highlighting wins over the inactive grey.
    QTest::newRow("inactive, highlighted") << false << true << selection;
}

void tst_SvGLScoreGL::pixelProbes()
{
    QFETCH(bool, active);
    QFETCH(bool, highlighted);
    QFETCH(QColor, glyph);

    View v(10, 5);
    SvTrigger *t = v.score().addTrigger({0, 5, 2.5f, 0}, 0, 0, 0, 0, QStringLiteral("t"),
                                        svColor(0, 200, 0), QStringLiteral("127.0.0.1"), 7000, 1);
    t->setActive(active);
    t->setHighlighted(highlighted);
    // A horizontal line with a cursor and its impact zone, half a unit wide.
    SvTraject *line = v.score().addTraject({0, 1, 1, 0}, 0, 0, 0, 0, QStringLiteral("l"),
                                           svColor(0, 0, 255), LineShape);
    line->setLine({0, 1, 1, 0}, {0, 4, 1, 0});
    // setLine is called on the object itself, so its bounds are brought up to date here.
    line->updateBounds(line->start(), v.view->glyphSize());
    v.score().addCursor({0, 1, 1, 0}, 0, 0, line, 0, 0, QStringLiteral("c"), svColor(255, 0, 0), true,
                        SingleMode, 0.5f, 3.0f, 3.0f);
    if (!v.view->showCursorsArea())
        v.view->showHideCursorsArea();
    // Runs once the line and its cursor are complete, as the impact zone is drawn at the cursor's
    // place.
    v.view->placeCursors();
    QVERIFY(v.exposed());

    const QImage frame = v.view->grabFramebuffer();
    QCOMPARE(frame.size(), QSize(795, 504));
    const QColor inWorkspace = over(background, workspace);
    struct Probe {
        const char *what;
        QPoint at;
        QColor expected;
    };
    // The workspace probe at (8, 4) is clear of every object. The impact zone is probed 0.15 above
    // the line, within its half width of 0.25 but off the line, so that no blue is added.
    const Probe probes[] = {
        {"background", QPoint(2, 2), background},
        {"workspace", v.pixel(8, 4), inWorkspace},
        {"trigger", v.pixel(5, 2.5f), over(inWorkspace, glyph)},
        {"impact zone", v.pixel(2, 1.15f), over(inWorkspace, QColor(255, 255, 255, 51))},
    };
    for (const Probe &p : probes) {
        const QColor got = frame.pixelColor(p.at);
        QVERIFY2(close(got, p.expected), qPrintable(QStringLiteral("%1 at %2,%3: %4, expected %5")
                                                        .arg(p.what)
                                                        .arg(p.at.x())
                                                        .arg(p.at.y())
                                                        .arg(describe(got), describe(p.expected))));
    }
    QCOMPARE(v.glError(), GLenum(GL_NO_ERROR));
}

// The text pass's QPainter leaves GL in its own state; the next frame must
// look the same all the same.
void tst_SvGLScoreGL::framesWithTextsAreIdentical_data()
{
    QTest::addColumn<bool>("antialiasing");
    QTest::newRow("smoothing off") << false;
    QTest::newRow("smoothing on") << true;
}

void tst_SvGLScoreGL::framesWithTextsAreIdentical()
{
    QFETCH(bool, antialiasing);

    View v(10, 5, antialiasing);
    v.score().addTrigger({0, 5.5f, 2.5f, 0}, 0, 0, 0, 0, QStringLiteral("t"), svColor(0, 200, 0),
                         QStringLiteral("127.0.0.1"), 7000, 1);
    // View leaves the grid hidden, so this toggle shows it.
    v.view->showHideGrid();
    if (!v.view->displayOn())
        v.view->showHideScreenInfos();
    QVERIFY(v.exposed());

    // Each grab draws anew, so the second and third frames follow a frame whose text pass has
    // already run. They must equal the first exactly, with no tolerance.
    const QImage first = v.view->grabFramebuffer();
    const QImage second = v.view->grabFramebuffer();
    const QImage third = v.view->grabFramebuffer();
    QCOMPARE(second, first);
    QCOMPARE(third, first);
    // Every frame after a text pass still blends (additively) and smooths
    // as wanted: the workspace adds to the background.
    const QColor inWorkspace = over(background, workspace);
    // The expected colours contain nothing of the grid, so both probes use half units to stay off
    // its lines.
    QVERIFY2(close(third.pixelColor(v.pixel(8.5f, 4.5f)), inWorkspace),
             qPrintable(describe(third.pixelColor(v.pixel(8.5f, 4.5f)))));
    QVERIFY(close(third.pixelColor(v.pixel(5.5f, 2.5f)), over(inWorkspace, QColor(0, 200, 0))));

    // Texts were drawn: something lighter than the background in the
    // information block's corner (no glyph shape is looked at).
    int lit = 0;
    // Looks at the 100 by 60 pixels in the lower right corner. The background has a lightness of
    // about 20 there, so anything above 200 must come from the texts.
    for (int y = 504 - 60; y < 504; ++y) {
        for (int x = 795 - 100; x < 795; ++x)
            lit += first.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    }
    QVERIFY(lit > 10);
    QCOMPARE(v.glError(), GLenum(GL_NO_ERROR));
}

void tst_SvGLScoreGL::zeroWorkspace_data()
{
    QTest::addColumn<bool>("antialiasing");
    QTest::newRow("smoothing off") << false;
    QTest::newRow("smoothing on") << true;
}

void tst_SvGLScoreGL::zeroWorkspace()
{
    QFETCH(bool, antialiasing);

    // A workspace without any extent, with grid, snapping and screen information switched on so
    // that their drawing also runs on it. The frame must keep its size and GL must report no
    // error, in 2D and again after the switch to 3D.
    View v(0, 0, antialiasing);
    v.view->showHideGrid();
    v.view->switchSnapToGrid();
    if (!v.view->displayOn())
        v.view->showHideScreenInfos();
    QVERIFY(v.exposed());
    const QImage frame = v.view->grabFramebuffer();
    QCOMPARE(frame.size(), QSize(795, 504));
    QCOMPARE(v.glError(), GLenum(GL_NO_ERROR));
    v.view->toggle2D3D();
    v.view->grabFramebuffer();
    QCOMPARE(v.glError(), GLenum(GL_NO_ERROR));
}

// setAntialiasing only records; the next frame smooths or not. Smoothed, a
// slanted line leaves partly covered pixels: many shades of its green.
void tst_SvGLScoreGL::smoothingFollowsTheWant()
{
    View v(10, 5, false);
    SvTraject *line = v.score().addTraject({0, 1, 1, 0}, 0, 0, 0, 0, QStringLiteral("l"),
                                           svColor(0, 200, 0), LineShape);
    line->setLine({0, 1, 1, 0}, {0, 9, 4, 0});
    line->updateBounds(line->start(), v.view->glyphSize());
    QVERIFY(v.exposed());

    // Counts the different green values of the pixels that are clearly greener than red.
    // Background (20, 0, 40) and workspace (30, 10, 50) both have more red than green, so only the
    // line is counted.
    auto greens = [&] {
        const QImage frame = v.view->grabFramebuffer();
        std::set<int> shades;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                if (c.green() > c.red() + 5)
                    shades.insert(c.green());
            }
        }
        return shades.size();
    };
    QVERIFY(greens() <= 3);
    // Takes effect only in the frame that the next greens() call grabs; switching back afterwards
    // shows that smoothing does not stick.
    v.view->setAntialiasing(true);
    const size_t smooth = greens();
    QVERIFY2(smooth > 5, qPrintable(QString::number(smooth)));
    v.view->setAntialiasing(false);
    QVERIFY(greens() <= 3);
}

QTEST_MAIN(tst_SvGLScoreGL)
#include "tst_SvGLScoreGL.moc"

void tst_SvGLScoreGL::mergedGridLooksTheSame_data()
{
    QTest::addColumn<float>("step");
    QTest::addColumn<float>("opacity");
    QTest::addColumn<bool>("antialiasing");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QColor>("color");
    // Sharp lines whose end meets a pixel centre exactly leave that pixel to
    // the rasterizer's tie rule: the grid's two lower corners may differ.
    QTest::addColumn<int>("corners");

    // Over 100 units a step of 0.01 makes 10000 lines each way, about 20 for each of at most 504
    // pixels of height. At opacity 0.3 they add up past 255; at 0.01 they reach only about a fifth
    // of the grid colour, so errors in the merged sum stay visible. Even a step of 0.1 puts two
    // lines on a pixel.
    const QColor white(255, 255, 255);
    const QColor tinted(120, 200, 40);
    QTest::newRow("0.01, saturated") << 0.01f << 0.3f << true << true << white << 0;
    QTest::newRow("0.01, saturated, sharp") << 0.01f << 0.3f << false << false << white << 2;
    QTest::newRow("0.01, faint, tinted, smooth") << 0.01f << 0.01f << true << false << tinted << 0;
    QTest::newRow("0.01, faint, tinted, sharp") << 0.01f << 0.01f << false << false << tinted << 2;
    QTest::newRow("0.03, tinted, smooth") << 0.03f << 0.05f << true << false << tinted << 0;
    QTest::newRow("0.07, tinted, sharp") << 0.07f << 0.02f << false << false << tinted << 2;
    QTest::newRow("0.1, faint") << 0.1f << 0.04f << true << false << white << 0;
    QTest::newRow("0.05, faint, snap") << 0.05f << 0.01f << true << true << tinted << 0;
    QTest::newRow("0.05, faint, snap, sharp") << 0.05f << 0.01f << false << true << tinted << 2;
}

// The grid with lines closer than a pixel merged against the same grid drawn
// line by line: the largest difference of a channel over the frame.
void tst_SvGLScoreGL::mergedGridLooksTheSame()
{
    QFETCH(float, step);
    QFETCH(float, opacity);
    QFETCH(bool, antialiasing);
    QFETCH(bool, snap);
    QFETCH(QColor, color);
    QFETCH(int, corners);

    View v(100, 100, antialiasing);
    // The grid colour changes after View has loaded its colours, so they have to be loaded again.
    SvEnv env = v.score().env();
    env.gridColor = svColor(color.red(), color.green(), color.blue());
    v.score().setEnv(env);
    v.view->loadColors();
    v.view->showHideGrid();
    // The step is set directly on the view with the automatic choice off. It is held twice, as a
    // float and in hundredths, and both are derived from the same value so that they agree.
    v.view->m_autoGridStep = false;
    v.view->m_gridStep = step;
    v.view->m_gridStepHundredths = SvGLScore::hundredthsOf(step);
    v.view->m_snapGrid = snap;
    v.view->setGridOpacity(opacity);
    v.view->fitWorkspace();
    QVERIFY(v.exposed());

    // Nothing but this flag changes between the two grabs, so each difference comes from the
    // merging. RGB32 gives every pixel one QRgb, which lets the rows be read as QRgb arrays below.
    v.view->m_mergeGrid = false;
    const QImage lines = v.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    v.view->m_mergeGrid = true;
    const QImage merged = v.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(merged.size(), lines.size());
    // Only saves pictures to the temp folder when the variable is set; the verdict is the same
    // without it.
    if (qEnvironmentVariableIsSet("SORVAN_GRID_IMAGES")) {
        // Both frames, to look at.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        lines.save(QDir::temp().filePath(QStringLiteral("grid-lines-%1.png").arg(tag)));
        merged.save(QDir::temp().filePath(QStringLiteral("grid-merged-%1.png").arg(tag)));
    }
    int worst = 0;
    int far = 0;
    QPoint worstAt;
    int64_t total = 0;
    for (int y = 0; y < lines.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(lines.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(merged.constScanLine(y));
        for (int x = 0; x < lines.width(); ++x) {
            // A pixel's difference is that of its worst channel, so an error in one colour is not
            // averaged away by the other two.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
            // Has to come before worst is raised two lines down, otherwise the place would never
            // be recorded. The strict comparison keeps the first of several equal pixels.
            if (d > worst)
                worstAt = QPoint(x, y);
            far += d > 4;
            worst = std::max(worst, d);
            total += d;
        }
    }
    const double mean = double(total) / (double(lines.width()) * lines.height());
    // Printed before the check, so the figures are there for a failing row too.
    qInfo("largest channel difference %d at (%d, %d), %d pixels more than 4 apart, mean %.3f", worst,
          worstAt.x(), worstAt.y(), far, mean);
    // The number of pixels more than 4 apart decides, not the largest difference: a sharp row may
    // have two such pixels however far apart they are, a smoothed row none.
    QVERIFY2(far <= corners, qPrintable(QString::number(far)));
}
