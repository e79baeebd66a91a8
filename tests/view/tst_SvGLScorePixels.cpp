// Whole frames of shown views under Xvfb, grabbed from GL: the batched
// drawing against the same frame drawn primitive by primitive in immediate
// mode, which must give the same pixels; and the same for short streams of
// sink calls with the edge cases of the primitives (repeats, unfinished
// primitives, loops of two, matrices), drawn into a framebuffer object. SORVAN_PIXEL_DIR=DIR also saves
// every grab there (scene.png); SORVAN_PIXEL_REFERENCE=DIR compares each
// grab with the image of the same name there, to check a change of the
// drawing against frames saved before it.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvGLDrawSink.h"
#include "SvGLScore.h"
#include "SvQuietViewHost.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTextLayer.h"
#include "SvTrigger.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The first member stays 0 here, so two colours of the scene differ only in their QColor; alpha is
// opaque unless given.
SvColor col(int r, int g, int b, int a = 255)
{
    return {0, QColor(r, g, b, a)};
}

// `each` of every kind on 60 x 40: triggers, circle and line trajectories
// (some free lines, some vertical) with a cursor each, 20-point curves (half
// splines, some turned, some below zero). With marks, a few are selected,
// highlighted or inactive.
void fill(SvScore &score, int each, float glyph, bool marks)
{
    // The fixed seed gives the same scene in every run, which comparing with saved frames depends
    // on. The numbers are drawn in call order, so one draw more or less moves everything placed
    // after it.
    QRandomGenerator rng(1983);
    // Keeps the margin from every edge: at(4) gives x from 4 to 56 and y from 4 to 36. Braces
    // evaluate left to right, so x takes the first random number and y the second.
    auto at = [&](float margin) {
        return SvPoint{0, margin + static_cast<float>(rng.bounded(1.0)) * (60.0f - 2 * margin),
                       margin + static_cast<float>(rng.bounded(1.0)) * (40.0f - 2 * margin), 0.0f};
    };
    for (int i = 0; i < each; ++i) {
        SvTrigger *t = score.addTrigger(at(1), i, i, 0, 0, QStringLiteral("t%1").arg(i),
                                        col(0, 200, 60, 200), QStringLiteral("127.0.0.1"), 7000, 1);
        t->updateBounds(t->position(), glyph);
        // The remainders differ, so no trigger carries two marks: 3 is selected, 4 highlighted, 5
        // inactive.
        if (marks) {
            t->setSelected(i % 7 == 3);
            t->setHighlighted(i % 7 == 4);
            t->setActive(i % 7 != 5);
        }
    }
    for (int i = 0; i < each; ++i) {
        const SvPoint p = at(4);
        SvTraject *t = score.addTraject(p, i, i, 0, 0, QStringLiteral("j%1").arg(i), col(60, 60, 255),
                                        i % 2 == 0 ? CircleShape : LineShape);
        // Even numbers are circles with a radius from 1 to 3, so with the margin of 4 around p
        // they stay inside the area.
        if (i % 2 == 0) {
            t->setCircle({1.0f + static_cast<float>(rng.bounded(2.0)), p});
        } else if (i % 5 == 1) {
            // Reached by 1, 11, 21 and so on: a vertical line, 3 units down from p.
            t->setLine(p, SvPoint{0, p.x, p.y - 3.0f, 0.0f});
        } else {
            // The comparison counts as 0 or 1, so x moves by +3, or by -3 when i divides by 3: 5
            // goes right, 3 goes left. The y offset lies between -2 and 2.
            t->setLine(p, SvPoint{0, p.x + 3.0f - 6.0f * (i % 3 == 0),
                                  p.y + static_cast<float>(rng.bounded(4.0)) - 2.0f, 0.0f});
            if (i % 3 == 0)
                t->setOrientation(4);
        }
        t->updateBounds(p, glyph);
        // Remainder 4 is even, so the highlighted trajectories are circles; 5 and 3 are odd, so
        // the selected and inactive ones are lines.
        if (marks) {
            t->setSelected(i % 6 == 5);
            t->setHighlighted(i % 6 == 4);
            t->setActive(i % 6 != 3);
        }
        // Made after the shape is set, because the last argument and the offset below both come
        // from t->length().
        SvCursor *c = score.addCursor(p, i, i, t, 0, 0, QStringLiteral("c%1").arg(i), col(255, 80, 0),
                                      i % 3 != 0, SingleMode, 0.5f + 0.1f * (i % 8), 0.0f, t->length());
        c->setOffset(static_cast<float>(rng.bounded(1.0)) * t->length());
        if (marks)
            c->setHighlighted(i % 4 == 1);
    }
    for (int i = 0; i < each; ++i) {
        QVector<SvPoint> points;
        // The jitter of up to 0.1 is smaller than the step of 0.2, so x keeps growing: point 3
        // lies between 0.6 and 0.7, point 4 starts at 0.8.
        for (int k = 0; k < 20; ++k)
            points.append(SvPoint{k, 0.2f * k + static_cast<float>(rng.bounded(0.1)),
                                  static_cast<float>(rng.bounded(10.0)), 0.0f});
        SvCurve *c = score.addCurve(at(4), i, i, 0, 0, QStringLiteral("k%1").arg(i), col(255, 200, 0),
                                    col(0, 120, 200), points, points.size(), i % 4 == 1 ? -5.0f : 0.0f,
                                    10.0f, 0.2f + 0.1f * (i % 3), i % 5 == 2 ? 30.0f * i : 0.0f, 50,
                                    QStringLiteral("127.0.0.1"), 7001);
        c->setDrawType(i % 2 == 0 ? SplinesDraw : LinesDraw);
        c->updateBounds(c->position(), glyph);
        // Curve 7 is among the selected ones; open() also makes it the view's selection.
        if (marks) {
            c->setSelected(i % 8 == 7);
            c->setHighlighted(i % 8 == 6);
            c->setActive(i % 8 != 5);
        }
    }
    // The objects above got their ids by hand, from 0 to each - 1, so the score's next IDs are
    // brought up to date once all are in.
    score.updateNextIDs();
}

// Counts the pixels whose colour differs. Both images must have 32-bit pixels, as the lines are
// read as QRgb. Images of different sizes give one more than the pixels of a, so never 0: 20001
// for 200 x 100. Two null images count as equal, so a caller has to rule those out itself.
int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // The mask drops the top byte, alpha, which says nothing in an RGB32 image.
        for (int x = 0; x < a.width(); ++x)
            n += (pa[x] & 0xffffff) != (pb[x] & 0xffffff);
    }
    return n;
}

using Stream = std::function<void(SvDrawSink &)>;

// Sends the points one at a time between begin and end, unlike the sink's own primitive(), which
// takes an array. An empty list gives a begin followed directly by its end.
void primitive(SvDrawSink &sink, SvPrimitive type, std::initializer_list<QPointF> points)
{
    sink.begin(type);
    for (const QPointF &p : points)
        sink.vertex(float(p.x()), float(p.y()), 0.0f);
    sink.end();
}

} // namespace

// The test table stores its stream column through Qt's meta-types. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Stream)

class tst_SvGLScorePixels : public QObject
{
    Q_OBJECT

private:
    // The view keeps a pointer to the host, so the host is declared first: members are destroyed
    // in reverse order and the view goes before it.
    struct View {
        SvQuietViewHost host;
        std::unique_ptr<SvGLScore> view;
    };

    // A shown view of the scene at the reference size.
    static std::unique_ptr<View> open(const QString &scene, bool antialiasing)
    {
        // Null is returned when the window is not exposed in time; the test checks for that before
        // using the view.
        auto v = std::make_unique<View>();
        if (scene == QLatin1String("example")) {
            v->view = std::make_unique<SvGLScore>(nullptr, &v->host, QStringLiteral(SORVAN_EXAMPLE_SCORE),
                                                  0, 0, false);
        } else {
            v->view = std::make_unique<SvGLScore>(nullptr, &v->host, QStringLiteral("pixels"), 60, 40, true);
        }
        SvGLScore &s = *v->view;
        s.setAntialiasing(antialiasing);
        s.resize(795, 504);
        s.resetViewToWidget();
        // Read after the resize and the reset, since fill() works out the objects' bounds from it.
        const float glyph = s.m_camera.glyphSize();
        // The number is per kind and fill() adds four kinds, counting cursors: 250 makes 1,000
        // objects and 2500 makes 10,000. The example and the fine grid get 0 and are not filled.
        const int each = scene == QLatin1String("1,000 objects")      ? 250
                         : scene == QLatin1String("10,000 objects")   ? 2500
                         : scene == QLatin1String("selected and hovered") ? 40
                         : scene.endsWith(QLatin1String(" view"))     ? 100
                                                                      : 0;
        if (each > 0)
            fill(*s.score(), each, glyph, scene == QLatin1String("selected and hovered")
                                              || scene.endsWith(QLatin1String(" view")));
        s.show();
        if (!QTest::qWaitForWindowExposed(&s))
            return nullptr;
        // The first resize fits the workspace: flags and cameras come after.
        if (scene == QLatin1String("selected and hovered")) {
            s.m_crossesDraw = true;
            s.m_circlesDraw = true;
            s.m_showCursorsArea = true;
            s.m_ix.selected = s.score()->curve(7);
        } else if (scene == QLatin1String("fine grid")) {
            // This scene has no objects of its own, so the grid is its subject: a step of 1
            // hundredth against 200 in the scenes ending in "view".
            s.m_showGrid = true;
            s.m_snapGrid = true;
            s.m_autoGridStep = false;
            s.m_gridStepHundredths = 1;
            s.fitWorkspace();
        } else if (scene.endsWith(QLatin1String(" view"))) {
            s.m_showGrid = true;
            s.m_autoGridStep = false;
            s.m_gridStepHundredths = 200;
            s.m_showCursorsArea = true;
            if (scene == QLatin1String("3D view")) {
                // The projection is set up again after the switch to 3D. The other view is turned
                // without that switch, so the two scenes cover a rotated camera with and without
                // it.
                s.m_camera.set3D(true);
                s.setupProjection();
                s.m_camera.setRotation(25.0f, -35.0f);
            } else {
                s.m_camera.setRotation(12.0f, 20.0f);
            }
        }
        // These come last for every scene, when the flags and the camera have their final values.
        s.placeCursors();
        s.m_camera.updateGlyphSize();
        return v;
    }

    static QImage grab(SvGLScore &view)
    {
        // grabFramebuffer() renders a new frame before reading it, so a flag changed just before
        // shows in the image. RGB32 is the layout differing() reads.
        return view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    // Saves the grab and compares it with a saved one, as the environment asks.
    static void keep(const QImage &frame)
    {
        // The row's tag becomes the file name: "1,000 objects, smooth" is kept as
        // 1000_objects_smooth.png. Renaming a row therefore cuts it off from its saved reference.
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('_'))
                                 .replace(QLatin1Char(','), QString())
                             + QStringLiteral(".png");
        // Saving comes before comparing, so the two variables must name different directories;
        // with the same one, the new frame would replace its own reference first.
        const QString dir = qEnvironmentVariable("SORVAN_PIXEL_DIR");
        if (!dir.isEmpty())
            QVERIFY(frame.save(QDir(dir).filePath(name)));
        const QString reference = qEnvironmentVariable("SORVAN_PIXEL_REFERENCE");
        if (!reference.isEmpty()) {
            const QImage before(QDir(reference).filePath(name));
            // A reference directory without this image fails the test and names the file, rather
            // than skipping the comparison.
            QVERIFY2(!before.isNull(), qPrintable(name));
            QCOMPARE(differing(frame, before.convertToFormat(QImage::Format_RGB32)), 0);
        }
    }

    // The stream drawn by a sink of that mode into a 200 x 100 framebuffer
    // object, 20 x 10 score units across.
    static QImage drawStream(const Stream &stream, bool antialiasing, SvGLDrawSink::Mode mode)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        // Immediate mode needs glBegin and its companions, which a core profile leaves out.
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        QOpenGLContext context;
        context.setFormat(format);
        if (!context.create())
            return {};
        QOffscreenSurface surface;
        // The surface takes the format the context really got, not the one asked for, because the
        // two have to be compatible for makeCurrent().
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            return {};
        QImage image;
        {
            // The inner block destroys the framebuffer object, the batch and the sink while the
            // context is still current; their GL resources could not be released after
            // doneCurrent().
            QOpenGLFramebufferObject fbo(200, 100);
            fbo.bind();
            context.functions()->glViewport(0, 0, 200, 100);
            SvTextLayer texts;
            SvVertexBatch batch;
            SvGLDrawSink sink(&context, texts, batch, mode);
            SvFrameState state;
            // Ten pixels to the unit on both axes: (5, 4) lies 50 pixels from the left and 40 from
            // the bottom.
            state.projection.ortho(0.0f, 20.0f, 0.0f, 10.0f, -1.0f, 1.0f);
            state.clearColor = {0.1f, 0.0f, 0.2f, 1.0f};
            state.antialiasing = antialiasing;
            state.width = 200;
            state.height = 100;
            sink.beginFrame(state);
            stream(sink);
            // The frame is finished before the image is read, so that nothing the sink still holds
            // back is missing from it.
            sink.finish();
            image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
        }
        context.doneCurrent();
        return image;
    }

private slots:
    void batchedFrameIsTheImmediateOne_data();
    void batchedFrameIsTheImmediateOne();
    void batchedStreamIsTheImmediateOne_data();
    void batchedStreamIsTheImmediateOne();
};

void tst_SvGLScorePixels::batchedFrameIsTheImmediateOne_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("antialiasing");
    // open() compares these names literally, and a name ending in " view" gets marked objects and
    // a turned camera. A new scene needs its case there, or it shows an unfilled view.
    const char *scenes[] = {"example", "1,000 objects", "10,000 objects", "selected and hovered",
                            "fine grid", "3D view", "turned view"};
    for (const char *scene : scenes) {
        QTest::addRow("%s, smooth", scene) << QString::fromLatin1(scene) << true;
        QTest::addRow("%s, sharp", scene) << QString::fromLatin1(scene) << false;
    }
}

void tst_SvGLScorePixels::batchedFrameIsTheImmediateOne()
{
    QFETCH(QString, scene);
    QFETCH(bool, antialiasing);
    auto v = open(scene, antialiasing);
    QVERIFY(v);
    SvGLScore &view = *v->view;

    // Both grabs come from one view with the same score, camera and size, so the way of drawing is
    // the only thing changed between them.
    view.m_immediateDrawing = true;
    const QImage immediate = grab(view);
    view.m_immediateDrawing = false;
    const QImage batched = grab(view);
    // Kept before the comparison, so the batched frame is on disk even when the next check fails.
    keep(batched);
    QCOMPARE(differing(batched, immediate), 0);
    // Something was drawn over the background.
    QImage background(batched.size(), batched.format());
    // The corner pixel stands for the background. Without this check two equally empty frames
    // would pass.
    background.fill(batched.pixel(0, 0));
    QVERIFY(differing(batched, background) > 1000);
}

void tst_SvGLScorePixels::batchedStreamIsTheImmediateOne_data()
{
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<bool>("drawsSomething");
    const SvRgba white{1, 1, 1, 1};
    // Translucent, so that overdraw shows: with ordinary alpha blending over black, green becomes
    // 0.27 after one pass and 0.459 after two.
    const SvRgba faint{0.2f, 0.9f, 0.4f, 0.3f};
    using P = QPointF;
    const std::vector<std::pair<const char *, Stream>> streams = {
        {"strip with repeats", [=](SvDrawSink &s) {
             // Six points but only two segments with a length; the other three join a point to
             // itself.
             s.setColor(white);
             primitive(s, SvPrimitive::LineStrip, {P(1, 1), P(1, 1), P(5, 4), P(5, 4), P(5, 4), P(9, 1)});
         }},
        {"strips from arrays with repeats, moved and not", [=](SvDrawSink &s) {
             const SvVertex wave[] = {{1, 1, 0}, {1, 1, 0}, {3, 6, 0}, {5, 2, 0}, {5, 2, 0}, {7, 8, 0},
                                      {9, 1, 0}, {9, 1, 0}};
             s.setColor(white);
             s.primitive(SvPrimitive::LineStrip, wave, std::size(wave));
             // Starts at the third vertex, so the loop runs (3, 6), (5, 2), (5, 2), (7, 8) and has
             // a repeat in its middle.
             s.primitive(SvPrimitive::LineLoop, wave + 2, 4);
             s.setColor(faint);
             s.pushMatrix();
             s.translate(9, 0.5f, 0);
             s.rotate(8, 0, 0, 1);
             // The same array under a matrix. The move and turn keep it in the picture: (9, 1)
             // ends near (17.8, 2.7) and (7, 8) near (9.1, 9.4).
             s.primitive(SvPrimitive::LineStrip, wave, std::size(wave));
             s.popMatrix();
         }},
        {"loop back to its start", [=](SvDrawSink &s) {
             s.setColor(faint);
             // The last point is already the first one, so the closing segment has no length.
             primitive(s, SvPrimitive::LineLoop, {P(2, 2), P(8, 2), P(8, 8), P(2, 2)});
         }},
        {"loop of two, drawn twice over", [=](SvDrawSink &s) {
             s.setColor(faint);
             // The closing segment runs back over the only other one, and the translucent colour
             // shows whether both were drawn.
             primitive(s, SvPrimitive::LineLoop, {P(2, 2), P(17, 7)});
         }},
        {"loops and strips of one, repeated", [=](SvDrawSink &s) {
             s.setColor(white);
             // No segment here has a length, and the last strip has no point at all, so the frame
             // must stay plain background.
             primitive(s, SvPrimitive::LineLoop, {P(3, 3), P(3, 3), P(3, 3)});
             primitive(s, SvPrimitive::LineStrip, {P(6, 6)});
             primitive(s, SvPrimitive::LineStrip, {});
         }},
        {"unfinished lines, triangles and quads", [=](SvDrawSink &s) {
             s.setColor(faint);
             // Each call leaves points over, which GL ignores: three make one line and a spare
             // point, five one triangle and two, seven one quad and three.
             primitive(s, SvPrimitive::Lines, {P(1, 1), P(19, 9), P(4, 8)});
             primitive(s, SvPrimitive::Triangles, {P(1, 1), P(6, 1), P(3, 5), P(10, 2), P(12, 2)});
             primitive(s, SvPrimitive::Quads,
                       {P(12, 1), P(12, 6), P(18, 7), P(17, 1), P(1, 9), P(5, 9), P(5, 8)});
         }},
        {"quads that overlap, turned", [=](SvDrawSink &s) {
             s.setColor(faint);
             s.pushMatrix();
             s.translate(10, 5, 0);
             s.rotate(33, 0, 0, 1);
             primitive(s, SvPrimitive::Quads, {P(-4, -2), P(-4, 2), P(4, 2), P(4, -2)});
             // Adds to the turn above, so the second quad stands at 53 degrees and crosses the
             // first around the shared centre.
             s.rotate(20, 0, 0, 1);
             primitive(s, SvPrimitive::Quads, {P(-4, -1), P(-4.5, 1), P(4, 1.3), P(3, -1)});
             s.popMatrix();
         }},
        {"points among lines, colours between", [=](SvDrawSink &s) {
             // The kind of primitive changes with every call and the colour with every round, so
             // neighbouring calls can't simply be joined into one.
             for (int i = 0; i < 20; ++i) {
                 s.setColor(i % 2 ? white : faint);
                 primitive(s, SvPrimitive::Points, {P(i, 5), P(i + 0.5, 5.5)});
                 primitive(s, SvPrimitive::LineStrip, {P(i, 0), P(i + 0.3, 9.7), P(i + 0.6, 0.2)});
             }
         }},
        {"many loops in a rotated frame", [=](SvDrawSink &s) {
             for (int i = 0; i < 50; ++i) {
                 s.setColor({float(i) / 50.0f, 0.5f, 1.0f - float(i) / 50.0f, 0.4f});
                 s.pushMatrix();
                 // Ten columns and five rows with centres 2 units apart: number 23 stands at (7,
                 // 5), turned by 161 degrees. No corner is farther than 0.95 from its centre, so
                 // neighbours do not touch.
                 s.translate(float(i % 10) * 2.0f + 1.0f, float(i / 10) * 2.0f + 1.0f, 0.0f);
                 s.rotate(float(i) * 7.0f, 0, 0, 1);
                 primitive(s, SvPrimitive::LineLoop, {P(-0.8, -0.5), P(0.8, -0.5), P(0.0, 0.9)});
                 primitive(s, SvPrimitive::Triangles, {P(-0.3, -0.2), P(0.3, -0.2), P(0.0, 0.4)});
                 s.popMatrix();
             }
         }},
    };
    // The name is compared with the table's text, so renaming that row must be done in both
    // places; otherwise it would be expected to draw something.
    for (const auto &[name, stream] : streams)
        QTest::newRow(name) << stream << (std::strcmp(name, "loops and strips of one, repeated") != 0);
}

void tst_SvGLScorePixels::batchedStreamIsTheImmediateOne()
{
    QFETCH(Stream, stream);
    QFETCH(bool, drawsSomething);
    for (const bool antialiasing : {true, false}) {
        // Each call makes its own context, so no GL state passes from one mode to the other.
        const QImage immediate = drawStream(stream, antialiasing, SvGLDrawSink::Mode::Immediate);
        const QImage batched = drawStream(stream, antialiasing, SvGLDrawSink::Mode::Batched);
        // A null image means no context could be made or used. It is checked first because two
        // null images would compare as equal.
        QVERIFY(!immediate.isNull());
        QCOMPARE(differing(batched, immediate), 0);
        QImage background(batched.size(), batched.format());
        background.fill(batched.pixel(0, 0));
        // Checked in both directions: a stream that should draw must leave pixels unlike the
        // corner, and the one without segments must leave none.
        QCOMPARE(differing(batched, background) > 0, drawsSomething);
    }
}

QTEST_MAIN(tst_SvGLScorePixels)
#include "tst_SvGLScorePixels.moc"
