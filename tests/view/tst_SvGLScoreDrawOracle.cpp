// Frames of a fixed score at several cameras against frames recorded once
// from the drawing as it was before it learned to skip and simplify: what is
// on screen must be the same primitives in the same order and colours, curve
// strips within a quarter pixel of the recorded ones, the texts unchanged.
// Primitives wholly off screen may be missing. SORVAN_WRITE_DRAW_ORACLE=1
// writes the record instead of comparing.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvGLScore.h"
#include "SvQuietViewHost.h"
#include "SvRecordingSink.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QDataStream>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// One drawn primitive in the form that is stored and compared. Its vertices are already widget
// pixels, so the tolerances used below are in pixels whatever the camera.
struct Prim {
    int type = 0;
    SvRgba color;
    std::vector<QPointF> px;
};
struct Txt {
    QPoint at;
    QString text;
};
struct Frame {
    std::vector<Prim> prims;
    std::vector<Txt> texts;
    int width = 0;
    int height = 0;
};

SvColor col(int r, int g, int b, int a = 255)
{
    return {0, QColor(r, g, b, a)};
}

// 16 of each kind on 60 x 40: triggers, circle and line trajectories with a
// cursor each, 20-point curves (half splines, some turned), a few selected,
// highlighted or inactive.
void fill(SvScore &score, float glyph)
{
    // The fixed seed gives each View the same objects. They all draw from this one stream, so
    // adding, dropping or reordering a single bounded call shifts what comes after it, and the
    // recorded frames no longer match.
    QRandomGenerator rng(2026);
    // Picks a point at least margin away from the edges: at(4) gives x from 4 to 56 and y from 4
    // to 36. The braces fix the order, x being drawn before y.
    auto at = [&](float margin) {
        return SvPoint{0, margin + static_cast<float>(rng.bounded(1.0)) * (60.0f - 2 * margin),
                       margin + static_cast<float>(rng.bounded(1.0)) * (40.0f - 2 * margin), 0.0f};
    };
    const int each = 16;
    for (int i = 0; i < each; ++i) {
        SvTrigger *t = score.addTrigger(at(1), i, i, 0, 0, QStringLiteral("t%1").arg(i), col(0, 200, 60),
                                        QStringLiteral("127.0.0.1"), 7000, 1);
        t->updateBounds(t->position(), glyph);
        t->setSelected(i == 3);
        t->setHighlighted(i == 4);
    }
    for (int i = 0; i < each; ++i) {
        const SvPoint p = at(4);
        SvTraject *t = score.addTraject(p, i, i, 0, 0, QStringLiteral("j%1").arg(i), col(60, 60, 255),
                                        i % 2 == 0 ? CircleShape : LineShape);
        // The shape is set before the cursor is added, because t->length() is read for the cursor
        // below. A radius of 1 to 3, or an end 3 to the right and at most 2 up or down, fits in
        // the margin of 4.
        if (i % 2 == 0)
            t->setCircle({1.0f + static_cast<float>(rng.bounded(2.0)), p});
        else
            t->setLine(p, SvPoint{0, p.x + 3.0f, p.y + static_cast<float>(rng.bounded(4.0)) - 2.0f, 0.0f});
        t->updateBounds(p, glyph);
        t->setSelected(i == 5);
        t->setActive(i != 6);
        SvCursor *c = score.addCursor(p, i, i, t, 0, 0, QStringLiteral("c%1").arg(i), col(255, 80, 0),
                                      i % 3 != 0, SingleMode, 0.5f + 0.1f * i, 0.0f, t->length());
        c->setOffset(static_cast<float>(rng.bounded(1.0)) * t->length());
    }
    for (int i = 0; i < each; ++i) {
        QVector<SvPoint> points;
        // x grows by 0.2 a step with less than 0.1 of jitter, so the points stay in rising order:
        // k = 3 gives 0.6 to 0.7, k = 4 gives 0.8 to 0.9.
        for (int k = 0; k < 20; ++k)
            points.append(SvPoint{k, 0.2f * k + static_cast<float>(rng.bounded(0.1)),
                                  static_cast<float>(rng.bounded(10.0)), 0.0f});
        SvCurve *c = score.addCurve(at(4), i, i, 0, 0, QStringLiteral("k%1").arg(i), col(255, 200, 0),
                                    col(0, 120, 200), points, points.size(), i % 4 == 1 ? -5.0f : 0.0f,
                                    10.0f, 0.2f + 0.1f * (i % 3), i % 5 == 2 ? 30.0f * i : 0.0f, 50,
                                    QStringLiteral("127.0.0.1"), 7001);
        c->setDrawType(i % 2 == 0 ? SplinesDraw : LinesDraw);
        c->updateBounds(c->position(), glyph);
        // Both selected curves are turned ones too, since 7 % 5 and 12 % 5 are 2. Curve 7 is drawn
        // as lines and 12 as splines, so selection is covered in both draw types.
        c->setSelected(i == 7 || i == 12);
        c->setHighlighted(i == 8);
        c->setActive(i != 9);
    }
    score.updateNextIDs();
}

} // namespace

Q_DECLARE_METATYPE(SvRgba)

class tst_SvGLScoreDrawOracle : public QObject
{
    Q_OBJECT

private:
    struct View {
        // Declared before view so that it is destroyed after it: the view is given a pointer to
        // this host.
        SvQuietViewHost host;
        std::unique_ptr<SvGLScore> view;

        View()
        {
            view = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("oracle"), 60, 40, true);
            // Size and camera are settled before fill, which computes object bounds from the glyph
            // size the camera reports at that point. placeCursors comes after fill because that is
            // what adds the cursors.
            view->resize(795, 504);
            view->resetViewToWidget();
            fill(*view->score(), view->m_camera.glyphSize());
            view->placeCursors();
            view->m_crossesDraw = true;
            view->m_circlesDraw = true;
            view->m_showCursorsArea = true;
        }
    };

    // The camera and flags of one row.
    static void setUp(View &v, const QString &camera)
    {
        // A name that matches no branch gets only the glyph update at the end, just as "start"
        // does, without any error. These strings must therefore stay identical to those in
        // cameras().
        SvGLScore &s = *v.view;
        if (camera == QLatin1String("start")) {
        } else if (camera == QLatin1String("fit, grid 1")) {
            s.fitWorkspace();
            s.m_showGrid = true;
            s.m_autoGridStep = false;
            s.m_gridStepHundredths = 100;
        } else if (camera == QLatin1String("zoomed out")) {
            s.zoomBy(3.0f);
        } else if (camera == QLatin1String("far out")) {
            s.zoomBy(25.0f);
        } else if (camera == QLatin1String("corner, zoomed in")) {
            s.fitWorkspace();
            s.zoomBy(0.2f);
            s.panBy(20.0f, 12.0f, true);
            s.m_showGrid = true;
            s.m_autoGridStep = false;
            s.m_gridStepHundredths = 50;
        } else if (camera == QLatin1String("deep in a curve")) {
            s.fitWorkspace();
            s.zoomBy(1.0f / 60.0f);
            const SvCurve *c = s.score()->curve(4);
            // Pans by the difference between the middle of the 60 x 40 workspace and the curve's
            // centre: a centre at (10, 25) gives (20, -5).
            s.panBy(30.0f - c->center().x, 20.0f - c->center().y, true);
        } else if (camera == QLatin1String("3D turned")) {
            s.m_camera.set3D(true);
            s.setupProjection();
            s.m_camera.setRotation(25.0f, -35.0f);
        } else if (camera == QLatin1String("edited curve")) {
            s.fitWorkspace();
            // The edit state is put in place by hand rather than through mouse events, and it has
            // three parts that belong together: the mode of the view, the flag of the curve and
            // the selected object.
            s.m_ix.curveEditMode = true;
            SvCurve *c = s.score()->curve(6);
            c->setEdited(true);
            s.m_ix.selected = c;
        }
        s.m_camera.updateGlyphSize();
    }

    // Draws one frame into a fresh sink and copies it out. Vertices are converted with the same
    // sink that received the frame, after drawing. Primitives without vertices are kept here and
    // dealt with in the comparison.
    static Frame record(View &v)
    {
        SvRecordingSink sink;
        v.view->drawFrame(sink);
        Frame f;
        f.width = sink.frameState().width;
        f.height = sink.frameState().height;
        for (const auto &p : sink.primitives()) {
            Prim q;
            q.type = static_cast<int>(p.type);
            q.color = p.color;
            for (const QVector3D &vx : p.vertices)
                q.px.push_back(sink.toWidget(vx));
            f.prims.push_back(std::move(q));
        }
        for (const auto &t : sink.texts())
            f.texts.push_back({t.position, t.text});
        return f;
    }

    static QString oracleFile() { return QStringLiteral(SORVAN_DRAW_ORACLE); }

    // The layout is width, height, primitive count, primitives, text count, texts, with a vertex
    // count before each vertex list. Nothing in the stream names its fields, so read must take
    // them in exactly this order, and a change here calls for a new record.
    static void write(QDataStream &out, const Frame &f)
    {
        out << f.width << f.height << quint32(f.prims.size());
        for (const Prim &p : f.prims) {
            out << p.type << p.color.r << p.color.g << p.color.b << p.color.a << quint32(p.px.size());
            for (const QPointF &q : p.px)
                out << q.x() << q.y();
        }
        out << quint32(f.texts.size());
        for (const Txt &t : f.texts)
            out << t.at << t.text;
    }
    static Frame read(QDataStream &in)
    {
        Frame f;
        quint32 n = 0;
        in >> f.width >> f.height >> n;
        // A failed stream keeps its status, so testing it in the loops stops a truncated record
        // from running through a large count. The half-filled frame is still returned;
        // initTestCase checks the status afterwards.
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            Prim p;
            quint32 m = 0;
            in >> p.type >> p.color.r >> p.color.g >> p.color.b >> p.color.a >> m;
            for (quint32 k = 0; k < m && in.status() == QDataStream::Ok; ++k) {
                double x = 0, y = 0;
                in >> x >> y;
                p.px.emplace_back(x, y);
            }
            f.prims.push_back(std::move(p));
        }
        in >> n;
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            Txt t;
            in >> t.at >> t.text;
            f.texts.push_back(t);
        }
        return f;
    }

    // Tests the bounding box, not the shape, so it errs towards visible: a diagonal line passing
    // just outside a corner still counts as on screen and must be drawn.
    static bool onScreen(const Prim &p, const Frame &f)
    {
        if (p.px.empty())
            return false;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const QPointF &q : p.px) {
            x0 = std::min(x0, q.x());
            x1 = std::max(x1, q.x());
            y0 = std::min(y0, q.y());
            y1 = std::max(y1, q.y());
        }
        // Two pixels of slack around the widget: in a frame 795 wide, a primitive whose smallest x
        // is 796 still counts as on screen, one starting at 798 does not.
        const double m = 2.0;
        return x1 >= -m && x0 <= f.width + m && y1 >= -m && y0 <= f.height + m;
    }

    // Drops only neighbouring repeats: A A B B A becomes A B A, so a closed strip keeps its last
    // point. Input that is not empty gives at least one point.
    static std::vector<QPointF> withoutRepeats(const std::vector<QPointF> &in)
    {
        std::vector<QPointF> out;
        for (const QPointF &q : in) {
            if (out.empty() || out.back() != q)
                out.push_back(q);
        }
        return out;
    }
    static double toSegment(QPointF p, QPointF a, QPointF b)
    {
        const QPointF d = b - a;
        const double len2 = d.x() * d.x() + d.y() * d.y();
        // Projects p onto the line through a and b, then clamps to the piece. For p (5, 4), a (0,
        // 0), b (2, 0), t is 10 / 4 = 2.5, clamped to 1, and the distance is that to b, 5. A piece
        // of zero length gives the distance to a.
        double t = len2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const QPointF c = a + t * d - p;
        return std::sqrt(c.x() * c.x() + c.y() * c.y());
    }
    static double toPolyline(QPointF p, const std::vector<QPointF> &line)
    {
        // A single point has no pieces, so the loop below would leave best at 1e300. An empty line
        // must not get here; hausdorff returns before that.
        if (line.size() == 1)
            return toSegment(p, line[0], line[0]);
        double best = 1e300;
        for (size_t i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, toSegment(p, line[i], line[i + 1]));
        return best;
    }
    // Largest distance from a point of a (its pieces sampled every 0.05 px)
    // to b.
    static double oneWay(const std::vector<QPointF> &a, const std::vector<QPointF> &b)
    {
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, toPolyline(a[i], b));
            if (i + 1 == a.size())
                break;
            const QPointF d = a[i + 1] - a[i];
            // Samples inside the pieces are needed because the distance to a bent line can peak
            // between two vertices. The cap of 200 bounds the work, as each sample walks all of b:
            // pieces up to 10 px get steps of about 0.05 px, a 40 px piece gets 0.2 px.
            const int n = std::min(200, static_cast<int>(std::hypot(d.x(), d.y()) / 0.05));
            for (int k = 1; k < n; ++k)
                worst = std::max(worst, toPolyline(a[i] + d * (double(k) / n), b));
        }
        return worst;
    }
    static double hausdorff(const std::vector<QPointF> &a, const std::vector<QPointF> &b)
    {
        const auto ua = withoutRepeats(a);
        const auto ub = withoutRepeats(b);
        if (ua.empty() || ub.empty())
            return ua.empty() && ub.empty() ? 0.0 : 1e300;
        // Both directions count. If a strip from (0, 0) to (10, 0) is drawn only as far as (4, 0),
        // the drawn part lies fully on the recorded one and gives 0, while the other direction
        // gives 6.
        return std::max(oneWay(ua, ub), oneWay(ub, ua));
    }

    // Empty text on a match, else what differs.
    static QString same(const Prim &want, const Prim &got, double &curveWorst)
    {
        if (want.type != got.type || !(want.color == got.color))
            return QStringLiteral("type or colour");
        // Strips are compared as shapes because simplifying may change their vertex count: (0, 0),
        // (5, 0.1), (10, 0) against just the two ends is 0.1 px apart and passes. Other types must
        // agree vertex by vertex, in order.
        if (want.type == static_cast<int>(SvPrimitive::LineStrip)) {
            const double d = hausdorff(want.px, got.px);
            curveWorst = std::max(curveWorst, d);
            return d <= 0.25 ? QString() : QStringLiteral("strip %1 px away").arg(d);
        }
        if (want.px.size() != got.px.size())
            return QStringLiteral("%1 vertices, not %2").arg(got.px.size()).arg(want.px.size());
        for (size_t i = 0; i < want.px.size(); ++i) {
            const QPointF d = want.px[i] - got.px[i];
            if (std::hypot(d.x(), d.y()) > 1e-3)
                return QStringLiteral("vertex %1 moved").arg(i);
        }
        return {};
    }

    // The order matters as well as the names: the record holds one frame per entry, and frames()
    // finds its frame by index alone.
    static const QStringList &cameras()
    {
        static const QStringList list{QStringLiteral("start"),
                                      QStringLiteral("fit, grid 1"),
                                      QStringLiteral("zoomed out"),
                                      QStringLiteral("far out"),
                                      QStringLiteral("corner, zoomed in"),
                                      QStringLiteral("deep in a curve"),
                                      QStringLiteral("3D turned"),
                                      QStringLiteral("edited curve")};
        return list;
    }

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void secondFrameSame();

private:
    std::vector<Frame> m_oracle;
};

void tst_SvGLScoreDrawOracle::initTestCase()
{
    // Any value switches writing on, even 0. The test then goes on to load the new file, so the
    // rows of that run are compared with what it has just recorded.
    if (qEnvironmentVariableIsSet("SORVAN_WRITE_DRAW_ORACLE")) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << quint32(cameras().size());
        for (const QString &camera : cameras()) {
            View v;
            setUp(v, camera);
            write(out, record(v));
        }
        // This file object ends with the block, which closes it and flushes the data before the
        // same path is opened again for reading.
        QFile file(oracleFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qCompress(data, 9));
    }
    QFile file(oracleFile());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(oracleFile()));
    // Damaged data uncompresses to an empty array; the first read then runs past the end, and the
    // status check below fails.
    const QByteArray data = qUncompress(file.readAll());
    QDataStream in(data);
    quint32 n = 0;
    in >> n;
    for (quint32 i = 0; i < n; ++i)
        m_oracle.push_back(read(in));
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(m_oracle.size(), size_t(cameras().size()));
}

void tst_SvGLScoreDrawOracle::frames_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cameras().size(); ++i)
        QTest::newRow(qPrintable(cameras().at(i))) << i;
}

void tst_SvGLScoreDrawOracle::frames()
{
    QFETCH(int, index);
    View v;
    setUp(v, cameras().at(index));
    const Frame got = record(v);
    const Frame &want = m_oracle[size_t(index)];
    QCOMPARE(got.width, want.width);
    QCOMPARE(got.height, want.height);

    // w walks the record and only moves forward, which is what enforces the order. With A, B, C
    // recorded and A, C drawn, C is first tried against B; the test goes on only if B is off
    // screen, counts it as skipped and then matches C.
    size_t w = 0;
    double curveWorst = 0.0;
    int skipped = 0;
    for (size_t g = 0; g < got.prims.size(); ++g) {
        // An empty primitive puts nothing on screen, so it needs no partner. Recorded empty ones
        // are passed over too, since onScreen is false for them.
        if (got.prims[g].px.empty())
            continue;
        for (;; ++w) {
            QVERIFY2(w < want.prims.size(), qPrintable(QStringLiteral("primitive %1 was never drawn").arg(g)));
            const QString diff = same(want.prims[w], got.prims[g], curveWorst);
            if (diff.isEmpty())
                break;
            QVERIFY2(!onScreen(want.prims[w], want),
                     qPrintable(QStringLiteral("primitive %1 on screen missing or changed (%2), drawn %3")
                                    .arg(w)
                                    .arg(diff)
                                    .arg(g)));
            ++skipped;
        }
        // Moves past the match so that one recorded primitive cannot serve two drawn ones.
        ++w;
    }
    // What is left of the record after the last match was not drawn, so it must be off screen as
    // well.
    for (; w < want.prims.size(); ++w) {
        QVERIFY2(!onScreen(want.prims[w], want), qPrintable(QStringLiteral("primitive %1 missing").arg(w)));
        ++skipped;
    }
    qInfo("%d of %d recorded primitives left out, curves within %.4f px", skipped,
          int(want.prims.size()), curveWorst);

    // Texts get no allowance for being off screen: count, order, wording and position must all
    // agree.
    QCOMPARE(got.texts.size(), want.texts.size());
    for (size_t i = 0; i < got.texts.size(); ++i) {
        QCOMPARE(got.texts[i].text, want.texts[i].text);
        QCOMPARE(got.texts[i].at, want.texts[i].at);
    }
}

// Vertex data kept from one frame must give the next the same picture.
void tst_SvGLScoreDrawOracle::secondFrameSame()
{
    View v;
    setUp(v, QStringLiteral("zoomed out"));
    // Both frames come from the same View but from separate sinks, so only what the view itself
    // keeps can carry over from one to the other.
    const Frame first = record(v);
    const Frame second = record(v);
    QCOMPARE(second.prims.size(), first.prims.size());
    for (size_t i = 0; i < first.prims.size(); ++i)
        QCOMPARE(second.prims[i].px, first.prims[i].px);
}

QTEST_MAIN(tst_SvGLScoreDrawOracle)
#include "tst_SvGLScoreDrawOracle.moc"
