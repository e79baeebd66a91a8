// render [--frames N] [--rss FRAMES] [--resident] [--case TEXT] [--dir DIR]
//
// Frame times of the score view, run by hand on a display with GL (xvfb-run
// -a bench/render). Each case builds a score, saves it to a temporary file
// and opens it in a view at the reference size, 795 x 504, with the
// new-score settings and smoothing on, as at start-up; it prints the mean ms
// of N forced frames (grabFramebuffer) next to an empty score's. Under each
// case a "replay floor" line: one frame of the case recorded through the
// recording sink and replayed, in a bare GL widget of the same size and
// state, as one array draw per GL primitive plus the same texts, timed the
// same way; the ratio is the case's time over it. --rss also draws FRAMES
// frames of the 1,000-object scene after a warm-up and prints how much the
// resident set grew. --resident prints the resident set of a process that
// shows the 50,000-cursor score against one that shows the example score,
// each in a child process of its own, and the difference per cursor. --case
// runs only the cases whose name holds TEXT; --dir keeps the score files
// there (N.xml in case order, to open them in sorvan). Needs no network: the
// views' OSC input stays off and nothing plays.
//
// The big-curve cases (200,000 points at the least point spacing, drawn as
// lines, as a sawtooth and as a straight line for comparison) print the file
// load, the first frame (show to first frame drawn), the mean frame with its
// replay floor, one OSC point change and the frame after it, ten point
// changes and the frame after them, and one OSC scale and the frame after it.

#include "SvBenchMemory.h"
#include "SvBenchScore.h"
#include "SvQuietViewHost.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEnv.h"
#include "SvGLDrawSink.h"
#include "SvGLScore.h"
#include "SvPrompts.h"
#include "SvRecordingSink.h"
#include "SvScore.h"
#include "SvTextLayer.h"
#include "SvTraject.h"
#include "SvVertexBatch.h"
#include "SvViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QProcess>
#include <QSurfaceFormat>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

SvColor color(int r, int g, int b)
{
    return {0, QColor(r, g, b, 255)};
}

// 250 of each kind: triggers, trajectories (half circles, half lines) with a
// cursor each, curves of 20 points (half splines).
void fillMixed(SvScore &score, int each)
{
    QRandomGenerator rng(1979);
    const SvEnv env = score.env();
    const float length = static_cast<float>(env.length);
    const float height = static_cast<float>(env.height);
    auto at = [&](float margin) {
        return SvPoint{0, margin + static_cast<float>(rng.bounded(1.0)) * (length - 2 * margin),
                       margin + static_cast<float>(rng.bounded(1.0)) * (height - 2 * margin), 0.0f};
    };
    for (int i = 0; i < each; ++i)
        score.addTrigger(at(1), i, i, 0, 0, QStringLiteral("t%1").arg(i), color(0, 200, 60),
                         QStringLiteral("127.0.0.1"), 7000, 1);
    for (int i = 0; i < each; ++i) {
        const SvPoint p = at(4);
        SvTraject *t = score.addTraject(p, i, i, 0, 0, QStringLiteral("j%1").arg(i), color(60, 60, 255),
                                        i % 2 == 0 ? CircleShape : LineShape);
        if (i % 2 == 0) {
            t->setCircle({1.0f + static_cast<float>(rng.bounded(2.0)), p});
        } else {
            t->setLine(p, SvPoint{0, p.x + 3.0f, p.y + static_cast<float>(rng.bounded(4.0)) - 2.0f, 0.0f});
        }
        t->updateBounds(p, 0.1f);
        score.addCursor(p, i, i, t, 0, 0, QStringLiteral("c%1").arg(i), color(255, 80, 0), true, SingleMode,
                        0.5f, 0.0f, t->length());
    }
    for (int i = 0; i < each; ++i) {
        QVector<SvPoint> points;
        for (int k = 0; k < 20; ++k)
            points.append(SvPoint{k, 0.2f * k, static_cast<float>(rng.bounded(10.0)), 0.0f});
        SvCurve *c = score.addCurve(at(4), i, i, 0, 0, QStringLiteral("k%1").arg(i), color(255, 200, 0),
                                    color(0, 120, 200), points, points.size(), 0.0f, 10.0f, 0.2f, 0.0f, 50,
                                    QStringLiteral("127.0.0.1"), 7001);
        c->setDrawType(i % 2 == 0 ? SplinesDraw : LinesDraw);
        c->updateBounds(c->position(), 0.1f);
    }
    score.updateNextIDs();
}

void fillTriggers(SvScore &score, int count)
{
    QRandomGenerator rng(1980);
    const SvEnv env = score.env();
    for (int i = 0; i < count; ++i) {
        const SvPoint p{0, static_cast<float>(rng.bounded(1.0)) * env.length,
                        static_cast<float>(rng.bounded(1.0)) * env.height, 0.0f};
        score.addTrigger(p, i, i, 0, 0, QStringLiteral("t%1").arg(i), color(0, 200, 60),
                         QStringLiteral("127.0.0.1"), 7000, 1);
    }
    score.updateNextIDs();
}

constexpr int bigCurvePoints = 200000;

// One curve of bigCurvePoints points at the least point spacing OSC edits
// keep, drawn with lines, across a workspace fitted to it: a sawtooth
// y = (7 i) mod 10, or a straight line at 5 over the same range.
std::unique_ptr<SvScore> bigCurveScore(bool sawtooth)
{
    const float spacing = 0.001f;
    const int length = static_cast<int>(bigCurvePoints * spacing) + 10;
    auto score = std::make_unique<SvScore>(QStringLiteral("bench"), 0, length, 40);
    QVector<SvPoint> points;
    points.reserve(bigCurvePoints);
    for (int i = 0; i < bigCurvePoints; ++i)
        points.append(SvPoint{i, static_cast<float>(i) * spacing, sawtooth ? static_cast<float>((7 * i) % 10) : 5.0f,
                              0.0f});
    SvCurve *c = score->addCurve(SvPoint{0, 5.0f, 20.0f, 0.0f}, 1, 1, 0, 0, QStringLiteral("big"), color(255, 200, 0),
                                 color(0, 120, 200), points, points.size(), 0.0f, 10.0f, 1.0f, 0.0f, 50,
                                 QStringLiteral("127.0.0.1"), 7001);
    c->setDrawType(LinesDraw);
    c->updateBounds(c->position(), 0.1f);
    score->updateNextIDs();
    return score;
}

// cursorsPerTraject cursors on each of trajects trajectories (half circles,
// half lines), spread along them, over 100 x 100.
void fillCursors(SvScore &score, int trajects, int cursorsPerTraject)
{
    QRandomGenerator rng(1981);
    int cursorID = 0;
    for (int i = 0; i < trajects; ++i) {
        const SvPoint p{0, 4.0f + static_cast<float>(rng.bounded(92.0)), 4.0f + static_cast<float>(rng.bounded(92.0)),
                        0.0f};
        SvTraject *t = score.addTraject(p, i, i, 0, 0, QStringLiteral("j%1").arg(i), color(60, 60, 255),
                                        i % 2 == 0 ? CircleShape : LineShape);
        if (i % 2 == 0)
            t->setCircle({1.0f + static_cast<float>(rng.bounded(2.0)), p});
        else
            t->setLine(p, SvPoint{0, p.x + 3.0f, p.y + static_cast<float>(rng.bounded(4.0)) - 2.0f, 0.0f});
        t->updateBounds(p, 0.1f);
        for (int k = 0; k < cursorsPerTraject; ++k) {
            SvCursor *c = score.addCursor(p, cursorID, cursorID, t, 0, 0, QStringLiteral("c%1").arg(cursorID),
                                          color(255, 80, 0), k % 2 == 0, SingleMode, 0.5f, 0.0f, t->length());
            c->setOffset(t->length() * static_cast<float>(k) / static_cast<float>(cursorsPerTraject));
            ++cursorID;
        }
    }
    score.updateNextIDs();
}

constexpr int residentTrajects = 5000;
constexpr int residentCursorsEach = 10;

struct Case {
    const char *name;
    int length;
    int height;
    std::function<void(SvScore &)> fill;
    std::function<void(SvEnv &)> settings;
    bool antialiasing = true;
    // Builds the whole score instead of length, height and fill.
    std::function<std::unique_ptr<SvScore>()> make = nullptr;
};

class Bench
{
public:
    explicit Bench(const QString &dir) : m_dir(dir) {}

    // loadMs and firstFrameMs, when given, get the time the file took to
    // load and the time from showing the view to its first frame drawn.
    std::unique_ptr<SvGLScore> open(const Case &c, double *loadMs = nullptr, double *firstFrameMs = nullptr)
    {
        std::unique_ptr<SvScore> made = c.make ? c.make()
                                               : std::make_unique<SvScore>(QStringLiteral("bench"), 0,
                                                                           c.length, c.height);
        SvScore &score = *made;
        if (c.fill)
            c.fill(score);
        if (c.settings) {
            SvEnv env = score.env();
            c.settings(env);
            score.setEnv(env);
        }
        const QString file = QStringLiteral("%1/%2.xml").arg(m_dir).arg(m_files++);
        if (!score.writeFile(file))
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<SvGLScore> view;
        {
            SvBenchScore::QuietStdout quiet;
            view = std::make_unique<SvGLScore>(nullptr, &m_host, file, 0, 0, false);
        }
        if (loadMs)
            *loadMs = ms(timer);
        view->setAntialiasing(c.antialiasing);
        view->resize(795, 504);
        timer.restart();
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            std::fprintf(stderr, "the view was never exposed\n");
        if (firstFrameMs) {
            view->grabFramebuffer();
            *firstFrameMs = ms(timer);
        }
        return view;
    }

    static double ms(const QElapsedTimer &timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

    static double msPerFrame(QOpenGLWidget &view, int frames)
    {
        for (int i = 0; i < 5; ++i)
            view.grabFramebuffer();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            view.grabFramebuffer();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames;
    }

private:
    QString m_dir;
    int m_files = 0;
    SvQuietViewHost m_host;
};

// One recorded frame drawn again with nothing of the view's own work: the
// state the GL sink sets at the top of a frame, one array draw per GL
// primitive, the same texts.
class Replay : public QOpenGLWidget
{
public:
    explicit Replay(const SvRecordingSink &recorded)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        setFormat(format);
        m_state = recorded.frameState();
        for (const SvRecordingSink::Primitive &p : recorded.primitives()) {
            const bool connected = p.type == SvPrimitive::LineStrip || p.type == SvPrimitive::LineLoop;
            m_batch.setColor(p.color);
            m_batch.begin(p.type);
            for (size_t i = 0; i < p.vertices.size(); ++i) {
                const QVector3D &v = p.vertices[i];
                if (connected && i > 0 && v == p.vertices[i - 1])
                    continue;
                m_batch.vertex(v.x(), v.y(), v.z());
            }
            m_batch.end();
        }
        for (const SvRecordingSink::Text &t : recorded.texts())
            m_texts.add(t.position, t.text, t.font,
                        QColor::fromRgbF(t.color.r, t.color.g, t.color.b, t.color.a));
    }

protected:
    void paintGL() override
    {
        SvTextLayer unused;
        SvVertexBatch empty;
        SvGLDrawSink sink(context(), unused, empty);
        sink.beginFrame(m_state);
        sink.draw(m_batch);
        m_texts.paint(this);
    }

private:
    SvFrameState m_state;
    SvVertexBatch m_batch;
    SvTextLayer m_texts;
};

// The floor of a recorded frame, in the same process, printed under the
// line of the case that drew it.
void printReplayFloor(const SvRecordingSink &recorded, double caseMs, int frames)
{
    Replay replay(recorded);
    replay.resize(795, 504);
    replay.show();
    if (!QTest::qWaitForWindowExposed(&replay))
        std::fprintf(stderr, "the replay was never exposed\n");
    const double floor = Bench::msPerFrame(replay, frames);
    std::printf("replay floor %10.2f ms, case at %.2fx\n", floor, caseMs / floor);
    std::fflush(stdout);
}

// What a user meets with one big curve: opening it, drawing it, editing
// it over OSC (the edits' console lines are hidden).
void bigCurveCase(Bench &bench, const char *name, bool sawtooth, int frames)
{
    const Case c{name, 0, 0, nullptr, nullptr, true, [sawtooth] { return bigCurveScore(sawtooth); }};
    double load = 0.0, first = 0.0;
    auto view = bench.open(c, &load, &first);
    const int32_t id = view->score()->curveTable().firstKey();
    auto line = [name](const char *what, double value) {
        std::printf("%-60s %10.2f\n", qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(what))),
                    value);
        std::fflush(stdout);
    };
    line("load", load);
    line("first frame", first);
    const double frameMs = Bench::msPerFrame(*view, frames);
    line("frame", frameMs);
    {
        SvRecordingSink recorded;
        view->drawFrame(recorded);
        printReplayFloor(recorded, frameMs, frames);
    }
    auto timed = [](const std::function<void()> &f) {
        QElapsedTimer timer;
        timer.start();
        f();
        return Bench::ms(timer);
    };
    // Point values stay within the range so that no edit widens it.
    const float spacing = 0.001f;
    auto change = [&](int k) {
        const int32_t index = bigCurvePoints / 2 + 17 * k;
        SvBenchScore::QuietStdout quiet;
        view->oscCurvePointChange(id, index, static_cast<float>(index) * spacing, sawtooth ? 9.5f : 2.5f);
    };
    line("one point change", timed([&] { change(0); }));
    line("frame after a point change", timed([&] { view->grabFramebuffer(); }));
    line("ten point changes", timed([&] {
             for (int k = 1; k <= 10; ++k)
                 change(k);
         }));
    line("frame after ten point changes", timed([&] { view->grabFramebuffer(); }));
    line("scale", timed([&] { view->oscCurveScale(id, 0.5f); }));
    line("frame after a scale", timed([&] { view->grabFramebuffer(); }));
}



// A --resident-of child: opens the score file as the program would, draws a
// few frames and prints its resident set in KiB at each step: at start, with
// the view built (score, tool windows), shown, after the frames.
int residentOf(const QString &file)
{
    const long start = residentKiB();
    SvQuietViewHost host;
    SvGLScore view(nullptr, &host, file, 0, 0, false);
    const long built = residentKiB();
    view.resize(795, 504);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        std::fprintf(stderr, "the view was never exposed\n");
    const long shown = residentKiB();
    for (int i = 0; i < 20; ++i)
        view.grabFramebuffer();
    std::printf("%ld %ld %ld %ld\n", start, built, shown, residentKiB());
    return 0;
}

struct Resident {
    long start = -1;
    long built = -1;
    long shown = -1;
    long drawn = -1;
};

Resident childResident(const QString &program, const QString &file)
{
    QProcess child;
    child.start(program, {QStringLiteral("--resident-of"), file});
    Resident r;
    if (!child.waitForFinished(600000))
        return r;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> f = lines.isEmpty() ? QList<QByteArray>() : lines.last().trimmed().split(' ');
    if (f.size() == 4)
        r = {f[0].toLong(), f[1].toLong(), f[2].toLong(), f[3].toLong()};
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int frames = 100;
    int rssFrames = 0;
    bool resident = false;
    QString residentChild;
    QString only;
    QString keep;
    for (int i = 1; i < args.size(); ++i) {
        const bool value = i + 1 < args.size();
        if (args.at(i) == QLatin1String("--resident"))
            resident = true;
        else if (value && args.at(i) == QLatin1String("--resident-of"))
            residentChild = args.at(++i);
        else if (value && args.at(i) == QLatin1String("--frames"))
            frames = std::max(1, args.at(++i).toInt());
        else if (value && args.at(i) == QLatin1String("--rss"))
            rssFrames = std::max(0, args.at(++i).toInt());
        else if (value && args.at(i) == QLatin1String("--case"))
            only = args.at(++i);
        else if (value && args.at(i) == QLatin1String("--dir"))
            keep = args.at(++i);
    }

    QTemporaryDir dir;
    Bench bench(keep.isEmpty() ? dir.path() : keep);
    if (!residentChild.isEmpty())
        return residentOf(residentChild);
    if (resident) {
        // The score is built here and only loaded by the child, so that what
        // building it leaves behind in the heap does not count.
        const QString file = dir.filePath(QStringLiteral("cursors.xml"));
        {
            SvScore score(QStringLiteral("cursors"), 0, 100, 100);
            fillCursors(score, residentTrajects, residentCursorsEach);
            SvBenchScore::QuietStdout quiet;
            score.writeFile(file);
        }
        const Resident example = childResident(app.applicationFilePath(), QStringLiteral(SORVAN_EXAMPLE_SCORE));
        const Resident cursors = childResident(app.applicationFilePath(), file);
        const double count = residentTrajects * residentCursorsEach;
        auto perCursor = [&](long a, long b) { return static_cast<double>(a - b) / count; };
        std::printf("resident KiB           %12s %12s %12s %12s\n", "at start", "view built", "shown", "drawn");
        std::printf("example score          %12ld %12ld %12ld %12ld\n", example.start, example.built,
                    example.shown, example.drawn);
        std::printf("%d cursors        %12ld %12ld %12ld %12ld\n", int(count), cursors.start, cursors.built,
                    cursors.shown, cursors.drawn);
        std::printf("resident: %.2f KiB a cursor over the example's (building the view %.2f, showing %.2f, "
                    "drawing %.2f)\n",
                    perCursor(cursors.drawn, example.drawn),
                    perCursor(cursors.built - cursors.start, example.built - example.start),
                    perCursor(cursors.shown - cursors.built, example.shown - example.built),
                    perCursor(cursors.drawn - cursors.shown, example.drawn - example.shown));
        return 0;
    }
    const auto mixed = [](SvScore &s) { fillMixed(s, 250); };
    const auto snap = [](SvEnv &env) {
        env.showGrid = true;
        env.snapGrid = true;
        env.autoGridStep = false;
        env.gridStep = 0.01f;
    };
    const auto benchScore = [] { return SvBenchScore::generateScore(); };
    const Case cases[] = {
        {"empty score 60 x 40", 60, 40, nullptr, nullptr},
        {"1,000 objects", 60, 40, mixed, nullptr},
        {"empty score 60 x 40, antialiasing off", 60, 40, nullptr, nullptr, false},
        {"1,000 objects, antialiasing off", 60, 40, mixed, nullptr, false},
        {"10,000 triggers", 60, 40, [](SvScore &s) { fillTriggers(s, 10000); }, nullptr},
        {"empty score 100 x 100", 100, 100, nullptr, nullptr},
        {"snap grid at 0.01, 100 x 100", 100, 100, nullptr, snap},
        {"snap grid at 0.01, 100 x 100, antialiasing off", 100, 100, nullptr, snap, false},
        {"10,000-object benchmark score", 0, 0, nullptr, nullptr, true, benchScore},
        {"10,000-object benchmark score, antialiasing off", 0, 0, nullptr, nullptr, false, benchScore},
        {"50,000 cursors on 5,000 trajectories", 100, 100,
         [](SvScore &s) { fillCursors(s, residentTrajects, residentCursorsEach); }, nullptr},
    };
    std::printf("%-48s %10s\n", "case (795 x 504)", "ms/frame");
    for (const Case &c : cases) {
        if (!QString::fromLatin1(c.name).contains(only))
            continue;
        auto view = bench.open(c);
        const double ms = Bench::msPerFrame(*view, frames);
        std::printf("%-48s %10.2f\n", c.name, ms);
        SvRecordingSink recorded;
        view->drawFrame(recorded);
        view.reset();
        printReplayFloor(recorded, ms, frames);
    }
    const char *const sawtooth = "200,000-point sawtooth curve";
    const char *const straight = "200,000-point straight curve";
    const bool withSawtooth = QString::fromLatin1(sawtooth).contains(only);
    const bool withStraight = QString::fromLatin1(straight).contains(only);
    // The first view of the process pays for GL and fonts once: not one
    // of the compared cases.
    if (withSawtooth || withStraight)
        bench.open(cases[0])->grabFramebuffer();
    if (withSawtooth)
        bigCurveCase(bench, sawtooth, true, std::min(frames, 20));
    if (withStraight)
        bigCurveCase(bench, straight, false, std::min(frames, 20));

    if (rssFrames > 0) {
        auto view = bench.open(cases[1]);
        for (int i = 0; i < 500; ++i)
            view->grabFramebuffer();
        const long before = residentKiB();
        for (int i = 0; i < rssFrames; ++i)
            view->grabFramebuffer();
        const long after = residentKiB();
        std::printf("RSS over %d frames after warm-up: %ld KiB -> %ld KiB (%+ld KiB)\n", rssFrames, before,
                    after, after - before);
    }
    return 0;
}
