/*
 * Hands OSC datagrams built in memory to the listener of a view and checks what they did to the
 * score. Effects are watched through four channels: the objects themselves, the calls made to the
 * object rows, the notices received by the recording host and the lines printed to standard
 * output. One table covers refused commands, which must print one line and change nothing, and
 * another covers accepted ones, which must be silent. The other tests cover commands that depend
 * on earlier ones, on playback or on extreme numbers. No socket is involved: an effect is expected
 * as soon as the send returns.
 */
#include "SvViewFixture.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvListener.h"
#include "SvObjectRows.h"
#include "SvRecordingSink.h"
#include "SvOscTestSupport.h"
#include "SvScheduler.h"
#include "SvStdoutCapture.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace SvViewFixture;
using namespace SvOscTest;

namespace {

const QString parseError =
    QStringLiteral("OSC Message Received but not interpreted (ERROR While Parsing) !!!");

// Keeps the row calls as text in the order they come, so a test can compare the whole list at
// once. The first number is the kind: 0 curve, 1 trajectory, 2 cursor, 3 trigger. "refresh 3 0" is
// thus a refresh of trigger 0.
class RecordingRows : public SvObjectRows
{
public:
    void refreshObjectRow(int kind, int id) override
    {
        calls << QStringLiteral("refresh %1 %2").arg(kind).arg(id);
    }
    void addOrRemoveObjectRow(int kind, bool add, int id) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(add ? "add" : "remove").arg(kind).arg(id);
    }
    void updateTabTitles() override { calls << QStringLiteral("titles"); }
    QStringList calls;
};

// Notes which objects are handed to removeObject and still lets the base class remove them.
class OscView : public SvTestView
{
public:
    using SvTestView::SvTestView;
    void removeObject(SvObject *object) override
    {
        // Noted before the base call, while the object surely exists. Later the pointers serve
        // only for comparing addresses, as the objects may be gone.
        removed.append(object);
        SvTestView::removeObject(object);
    }
    QList<SvObject *> removed;
};

// Curve 0 (points at x 0, 1, 2), a line trajectory 0 from (0, 0) to (8, 0)
// with cursor 0, a circle trajectory 1 of radius 1 with cursor 1, trigger 0.
struct OscScore {
    // Host and rows stand before the view, so they outlive it: members are destroyed in reverse
    // order and the view holds pointers to both.
    SvRecordingHost host;
    RecordingRows rows;
    std::unique_ptr<OscView> view;
    SvCurve *curve = nullptr;
    SvTraject *line = nullptr;
    SvTraject *circle = nullptr;
    SvCursor *onLine = nullptr;
    SvCursor *onCircle = nullptr;
    SvTrigger *trigger = nullptr;

    OscScore()
    {
        view = std::make_unique<OscView>(nullptr, &host, QStringLiteral("osc"), 20, 10, true);
        view->setObjectRows(&rows);
        // OSC output is switched off in the score's environment and in the scheduler. The
        // environment is a copy, so it has to be set back after the change.
        SvScore &score = *view->score();
        SvEnv env = score.env();
        env.oscOutMode = false;
        score.setEnv(env);
        view->scheduler()->setOSCoutMode(false);
        // The first number of a point is its place in the curve, followed by x, y and z.
        const QVector<SvPoint> points{{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}};
        curve = score.addCurve(SvFixture::pt(1, 1), 0, 300, 30, 0, QStringLiteral("curve"),
                               SvFixture::white, SvFixture::white, points, 3, 0.0f, 2.0f, 1.0f,
                               0.0f, 20, QStringLiteral("127.0.0.1"), 9);
        curve->setDrawType(LinesDraw);
        line = SvFixture::addLine(score, 0, SvFixture::pt(0, 0), SvFixture::pt(8, 0));
        circle = SvFixture::addCircle(score, 1, SvFixture::pt(5, 5), 1.0f);
        // Both cursors cover the full length of their trajectory, 8 for the line. Percent offsets
        // and changes of length are reckoned from this.
        onLine = SvFixture::addCursor(score, 0, line, true, RepeatMode, 0.5f, 0.0f, 8.0f);
        onCircle = SvFixture::addCursor(score, 1, circle, true, RepeatMode, 0.5f, 0.0f,
                                        circle->length());
        trigger = SvFixture::addTrigger(score, 0, 2.0f, 2.0f);
        // The objects above were added with ids chosen here. Later tests ask for the next id to
        // know beforehand which one a new curve or cursor will get.
        score.updateNextIDs();
        view->loadStatsAndBounds();
        view->resetPlayback();
    }

    // The size is passed along because an OSC packet contains zero bytes as padding, so its end
    // cannot be found from the data.
    void send(const QByteArray &datagram)
    {
        view->listener()->receiveDatagram(datagram.constData(), std::size_t(datagram.size()));
    }
};

// Completes the address under /sorvan/ctrl/. The types begin with a comma and have one letter per
// argument, such as ",if" for an integer and a float. A command without arguments passes null.
QByteArray ctrl(const char *suffix, const char *types, std::initializer_list<SvOscArg> args = {})
{
    return message((QByteArray("/sorvan/ctrl/") + suffix).constData(), types, args);
}

// The first member of a point is its place in a curve and not a coordinate, so it is left out.
bool finite(SvPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

using Check = std::function<bool(OscScore &)>;

} // namespace

// Lets a check function be a column of a test table. It has to stand outside the namespaces and
// before the first use as a column.
Q_DECLARE_METATYPE(Check)

class tst_SvGLScoreOsc : public QObject
{
    Q_OBJECT

private slots:
    void missingObjectLines_data();
    void missingObjectLines();
    void propertyEffects_data();
    void propertyEffects();
    void tempoInHundredths_data();
    void tempoInHundredths();
    void moveCursorsSavesAndMarks();
    void curveSentPointByPoint();
    void pointEditsReplaceThePoints();
    void cursorNewStopsPlaybackAndRebuilds();
    void deleteGoesThroughRemoveObject();
    void negativeRadiusStaysFinite();
    void commandsAgainstAPlayingScore();
    void randomWellFormedMessages();
};

// Id 99 exists for no kind of object. Some rows name an existing object but give a value or a kind
// that the command refuses, and these often share the line of the absent object.
void tst_SvGLScoreOsc::missingObjectLines_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("line");
    const int32_t no = 99;
    auto row = [](const char *name, const QByteArray &d, const char *line) {
        QTest::newRow(name) << d << QString::fromLatin1(line);
    };
    row("trigger value", ctrl("trigger/value", ",ii", {no, 1}),
        "OSC Trigger Value - Trigger doesn't exist");
    row("curve angle", ctrl("curve/angle", ",if", {no, 1.0f}), "OSC Curve Angle - Curve doesn't exist");
    row("curve scale", ctrl("curve/scale", ",if", {no, 1.0f}), "OSC Curve Scale - Curve doesn't exist");
    row("curve style", ctrl("curve/style", ",ii", {no, 1}),
        "OSC Curve Drawing Style - Curve doesn't exist");
    row("curve min", ctrl("curve/min", ",if", {no, 1.0f}), "OSC Curve Min - Curve doesn't exist");
    row("curve max", ctrl("curve/max", ",if", {no, 1.0f}), "OSC Curve Max - Curve doesn't exist");
    row("line point", ctrl("traject/pt", ",iifff", {no, 0, 1.0f, 1.0f, 0.0f}),
        "OSC Line Pts - Line doesn't exist");
    // Trajectory 1 exists but is a circle, which has no end points to set, so it gets a line of
    // its own.
    row("line point on a circle", ctrl("traject/pt", ",iifff", {1, 0, 1.0f, 1.0f, 0.0f}),
        "OSC Line Pts - Circle ?? ");
    row("cursor offset", ctrl("cursor/offset", ",if", {no, 1.0f}), "OSC Offset - Cursor doesn't exist");
    // 3e38 is close to the largest float, about 3.4e38, so multiplying it by the line's length of
    // 8 overflows. It is refused although cursor 0 exists.
    row("cursor offset overflowing", ctrl("cursor/offset", ",if", {0, 3e38f}),
        "OSC Offset - Cursor doesn't exist");
    row("cursor forward", ctrl("cursor/forward", ",ii", {no, 1}),
        "OSC Forward - Cursor doesn't exist (or wrong value)");
    // Only 0 and 1 are directions here. The modes below are bounded at both ends as well: -1 and 3
    // are refused, while 2 is accepted.
    row("cursor forward -1", ctrl("cursor/forward", ",ii", {0, -1}),
        "OSC Forward - Cursor doesn't exist (or wrong value)");
    row("cursor mode 3", ctrl("cursor/mode", ",ii", {0, 3}),
        "OSC Mode - Cursor doesn't exist (or wrong value)");
    row("cursor mode -1", ctrl("cursor/mode", ",ii", {0, -1}),
        "OSC Mode - Cursor doesn't exist (or wrong value)");
    row("cursor width", ctrl("cursor/width", ",if", {no, 1.0f}), "OSC Width - Cursor doesn't exist");
    row("cursor speed", ctrl("cursor/speed", ",if", {no, 1.0f}), "OSC Speed - Cursor doesn't exist");
    row("traject length", ctrl("traject/length", ",if", {no, 1.0f}),
        "OSC Length - Traject doesn't exist (or = 0)");
    row("traject length 0", ctrl("traject/length", ",if", {0, 0.0f}),
        "OSC Length - Traject doesn't exist (or = 0)");
    row("traject radius", ctrl("traject/radius", ",if", {no, 1.0f}),
        "OSC Radius - Circle doesn't exist (or = 0)");
    row("traject radius 0", ctrl("traject/radius", ",if", {1, 0.0f}),
        "OSC Radius - Circle doesn't exist (or = 0)");
    // The circumference, 2 x pi x 3e38, would be beyond the range of a float.
    row("traject radius overflowing", ctrl("traject/radius", ",if", {1, 3e38f}),
        "OSC Radius - Circle doesn't exist (or = 0)");
    row("traject radius on a line", ctrl("traject/radius", ",if", {0, 2.0f}),
        "OSC Radius - Line ?? ");
    row("new cursor", ctrl("cursor/new", ",iiiffiiiii", {no, 0, 0, 1.0f, 1.0f, 1, 0, 1, 1, 1}),
        "OSC New Cursor - Traject doesn't exist");
    row("point new", ctrl("curve/pt/new", ",iff", {no, 1.0f, 1.0f}), "Curve doesn't exist");
    row("point chg", ctrl("curve/pt/chg", ",iiff", {no, 1, 1.0f, 1.0f}), "Curve doesn't exist");
    row("point del", ctrl("curve/pt/del", ",ii", {no, 1}), "Curve doesn't exist");
    row("rm curve", ctrl("curve/delete", ",i", {no}), "OSC rm - Curve doesn't exist");
    row("rm traject", ctrl("traject/delete", ",i", {no}), "OSC rm - Traject doesn't exist");
    row("rm cursor", ctrl("cursor/delete", ",i", {no}), "OSC rm - Cursor doesn't exist");
    row("rm trigger", ctrl("trigger/delete", ",i", {no}), "OSC rm - Trigger doesn't exist");
    // The first array holds the words used in the addresses, the second those used in the printed
    // lines. They are read with the same index and differ for the trajectory.
    const char *words[] = {"curve", "traject", "cursor", "trigger"};
    const char *kinds[] = {"Curve", "Trajectory", "Cursor", "Trigger"};
    // Adds the rows shared by the four kinds. For the trigger, "layer" gives the address
    // /sorvan/ctrl/trigger/layer and the line "OSC Layer - Trigger doesn't exist".
    for (int k = 0; k < 4; ++k) {
        const QByteArray w(words[k]);
        auto kindRow = [&](const char *suffix, const char *label, const QByteArray &d) {
            QTest::addRow("%s %s", words[k], suffix)
                << d << QStringLiteral("%1 - %2 doesn't exist").arg(QLatin1String(label), QLatin1String(kinds[k]));
        };
        const QByteArray a = "/sorvan/ctrl/" + w + "/";
        kindRow("layer", "OSC Layer", message((a + "layer").constData(), ",ii", {no, 1}));
        kindRow("name", "OSC Name", message((a + "name").constData(), ",is", {no, QByteArray("x")}));
        kindRow("cid", "OSC CID", message((a + "cid").constData(), ",ii", {no, 1}));
        kindRow("gid", "OSC GID", message((a + "gid").constData(), ",ii", {no, 1}));
        kindRow("color", "OSC Color", message((a + "color").constData(), ",iiii", {no, 1, 2, 3}));
        kindRow("act", "OSC Act", message((a + "act").constData(), ",ii", {no, 1}));
        // Cursors get no position row, as their place follows from the trajectory and the offset.
        if (k != 2)
            kindRow("pos", "OSC pos", message((a + "pos").constData(), ",ifff", {no, 1.0f, 1.0f, 1.0f}));
        // Only curves and triggers have rows for a host and a port.
        if (k == 0 || k == 3) {
            kindRow("host", "OSC Host", message((a + "host").constData(), ",is", {no, QByteArray("h")}));
            kindRow("port", "OSC Port", message((a + "port").constData(), ",ii", {no, 1}));
        }
    }
}

// A refused command prints its one line and has no other effect. The cursor count, the circle's
// radius and the line cursor's offset are what some of these rows would have changed.
void tst_SvGLScoreOsc::missingObjectLines()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, line);
    OscScore s;
    const int32_t cursors = s.view->nbCursors();
    // Started after the score is built, so only output caused by the datagram is caught.
    SvStdoutCapture out;
    s.send(datagram);
    QCOMPARE(out.lines(), QStringList{line});
    QCOMPARE(s.rows.calls, QStringList());
    QCOMPARE(s.view->nbCursors(), cursors);
    QCOMPARE(s.circle->circle().radius, 1.0f);
    QCOMPARE(s.onLine->offset(), 0.0f);
}

// A row holds the datagram, a check on the score and the expected row calls. An empty list is a
// statement too: positions, colours, offsets and activation change without a refresh of the
// object's row.
void tst_SvGLScoreOsc::propertyEffects_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<Check>("check");
    QTest::addColumn<QStringList>("rows");
    const QStringList none;
    auto row = [](const char *name, const QByteArray &d, Check c, const QStringList &rows) {
        QTest::newRow(name) << d << c << rows;
    };
    row("trigger value", ctrl("trigger/value", ",ii", {0, 42}),
        [](OscScore &s) { return s.trigger->value() == 42; }, {"refresh 3 0"});
    row("curve angle", ctrl("curve/angle", ",if", {0, 30.0f}),
        [](OscScore &s) { return s.curve->angle() == 30.0f; }, {"refresh 0 0"});
    row("curve scale", ctrl("curve/scale", ",if", {0, 2.0f}),
        [](OscScore &s) { return s.curve->scale() == 2.0f; }, {"refresh 0 0"});
    row("curve style 1 splines", ctrl("curve/style", ",ii", {0, 1}),
        [](OscScore &s) { return s.curve->drawType() == SplinesDraw; }, {"refresh 0 0"});
    row("curve style 2 lines", ctrl("curve/style", ",ii", {0, 2}),
        [](OscScore &s) { return s.curve->drawType() == LinesDraw; }, {"refresh 0 0"});
    row("curve min", ctrl("curve/min", ",if", {0, -5.0f}),
        [](OscScore &s) { return s.curve->realMin() == -5.0f; }, {"refresh 0 0"});
    row("curve max", ctrl("curve/max", ",if", {0, 7.0f}),
        [](OscScore &s) { return s.curve->realMax() == 7.0f; }, {"refresh 0 0"});
    row("line start", ctrl("traject/pt", ",iifff", {0, 0, 1.0f, 2.0f, 0.0f}),
        [](OscScore &s) { return s.line->start() == (SvPoint{0, 1, 2, 0}); }, none);
    row("line end", ctrl("traject/pt", ",iifff", {0, 1, 3.0f, 4.0f, 0.0f}),
        [](OscScore &s) { return s.line->end() == (SvPoint{0, 3, 4, 0}); }, none);
    // Point 0 is the start and 1 the end. Any other index is dropped without a line, so the end
    // stays at (8, 0).
    row("line end 2 does nothing", ctrl("traject/pt", ",iifff", {0, 2, 3.0f, 4.0f, 0.0f}),
        [](OscScore &s) { return s.line->end() == (SvPoint{0, 8, 0, 0}); }, none);
    // The value is a percentage of the trajectory's length: 50 percent of 8 is 4. The next row
    // shows that it is not limited to the end, as 150 percent gives 12.
    row("offset 50 percent", ctrl("cursor/offset", ",if", {0, 50.0f}),
        [](OscScore &s) { return s.onLine->offset() == 4.0f; }, none);
    row("offset 150 percent unclamped", ctrl("cursor/offset", ",if", {0, 150.0f}),
        [](OscScore &s) { return s.onLine->offset() == 12.0f; }, none);
    row("speed", ctrl("cursor/speed", ",if", {0, 2.5f}),
        [](OscScore &s) { return s.onLine->speedFactor() == 2.5f; }, {"refresh 2 0"});
    row("width", ctrl("cursor/width", ",if", {0, 0.25f}),
        [](OscScore &s) { return s.onLine->width() == 0.25f; }, {"refresh 2 0"});
    row("backward", ctrl("cursor/forward", ",ii", {0, 0}),
        [](OscScore &s) { return !s.onLine->isForward(); }, {"refresh 2 0"});
    row("mode 2", ctrl("cursor/mode", ",ii", {0, 2}),
        [](OscScore &s) { return s.onLine->mode() == 2; }, {"refresh 2 0"});
    row("layer", ctrl("cursor/layer", ",ii", {1, 4}),
        [](OscScore &s) { return s.onCircle->layer() == 4; }, {"refresh 2 1"});
    row("name Latin-1", ctrl("trigger/name", ",is", {0, QByteArray("d\xe9j\xe0")}),
        [](OscScore &s) { return s.trigger->name() == QStringLiteral("d\u00e9j\u00e0"); },
        {"refresh 3 0"});
    row("cid", ctrl("traject/cid", ",ii", {1, 77}),
        [](OscScore &s) { return s.circle->customID() == 77; }, {"refresh 1 1"});
    row("gid", ctrl("curve/gid", ",ii", {0, 5}),
        [](OscScore &s) { return s.curve->groupID() == 5; }, {"refresh 0 0"});
    row("pos", ctrl("trigger/pos", ",ifff", {0, 3.0f, 4.0f, 0.5f}),
        [](OscScore &s) { return s.trigger->position() == (SvPoint{0, 3, 4, 0.5f}); }, none);
    row("curve pos", ctrl("curve/pos", ",ifff", {0, 3.0f, 4.0f, 0.0f}),
        [](OscScore &s) { return s.curve->position() == (SvPoint{0, 3, 4, 0}); }, none);
    row("color", ctrl("curve/color", ",iiii", {0, 10, 20, 30}),
        [](OscScore &s) { return s.curve->color().color == QColor(10, 20, 30, 255); }, none);
    // A channel above 255 makes an invalid colour, and it is stored like that.
    row("color out of range is invalid", ctrl("curve/color", ",iiii", {0, 300, 0, 0}),
        [](OscScore &s) { return !s.curve->color().color.isValid(); }, none);
    row("act", ctrl("trigger/act", ",ii", {0, 1}),
        [](OscScore &s) { return s.trigger->isActive(); }, none);
    // Only 1 switches on. Other numbers count as off, not as true.
    row("act 2 is off", ctrl("trigger/act", ",ii", {0, 2}),
        [](OscScore &s) { return !s.trigger->isActive(); }, none);
    row("host", ctrl("curve/host", ",is", {0, QByteArray("10.0.0.1")}),
        [](OscScore &s) { return s.curve->host() == QStringLiteral("10.0.0.1"); }, {"refresh 0 0"});
    row("port", ctrl("trigger/port", ",ii", {0, 5000}),
        [](OscScore &s) { return s.trigger->port() == 5000; }, {"refresh 3 0"});
    // The sign is dropped: the line gets length 6 instead of 8, and the final offset of the cursor
    // on it follows from 8 to 6.
    row("length -6 on a line", ctrl("traject/length", ",if", {0, -6.0f}),
        [](OscScore &s) { return s.line->length() == 6.0f && s.onLine->finalOffset() == 6.0f; },
        {"refresh 1 0"});
    // Unlike the length, a negative radius is stored with its sign. Code that derives positions
    // from it has to cope with that.
    row("radius -2 stored", ctrl("traject/radius", ",if", {1, -2.0f}),
        [](OscScore &s) { return s.circle->circle().radius == -2.0f; }, {"refresh 1 1"});
    row("radius 2", ctrl("traject/radius", ",if", {1, 2.0f}),
        [](OscScore &s) {
            return s.circle->circle().radius == 2.0f && s.circle->circle().center == s.circle->position();
        },
        {"refresh 1 1"});
    row("show triggers 0 hides", ctrl("trigger/show", ",i", {0}),
        [](OscScore &s) { return !s.view->showTriggers(); }, none);
    row("osc 1", ctrl("osc", ",i", {1}), [](OscScore &s) { return s.view->oscOutMode(); }, none);
}

// An accepted command prints nothing, passes its check and causes exactly the listed row calls.
void tst_SvGLScoreOsc::propertyEffects()
{
    QFETCH(QByteArray, datagram);
    QFETCH(Check, check);
    QFETCH(QStringList, rows);
    OscScore s;
    // Switched off first, so that the command has something to change. The tag is compared as a
    // whole, so the row "act 2 is off" is not affected.
    if (QTest::currentDataTag() == QByteArray("act"))
        s.trigger->setActive(false);
    // Qt warns about the invalid channel. Announcing the message keeps it out of the log and also
    // makes the test fail if the warning does not come.
    if (QByteArray(QTest::currentDataTag()).contains("out of range"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QColor::setRgb.*"));
    SvStdoutCapture out;
    s.send(datagram);
    QCOMPARE(out.lines(), QStringList());
    QVERIFY(check(s));
    QCOMPARE(s.rows.calls, rows);
}

// The factor is multiplied by 100 and rounded down, not towards zero: -33.3 becomes -34. 0.29 as a
// float lies just under 0.29, so it gives 28 and not 29.
void tst_SvGLScoreOsc::tempoInHundredths_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<QList<int>>("tempos");
    QTest::newRow("0.29 gives 28") << 0.29f << QList<int>{28};
    QTest::newRow("-0.333 gives -34") << -0.333f << QList<int>{-34};
    QTest::newRow("1") << 1.0f << QList<int>{100};
    // 3e38 times 100 does not fit into an int, so the largest int is passed on instead.
    QTest::newRow("huge is clamped") << 3e38f << QList<int>{std::numeric_limits<int>::max()};
    QTest::newRow("NaN refused") << std::numeric_limits<float>::quiet_NaN() << QList<int>();
}

void tst_SvGLScoreOsc::tempoInHundredths()
{
    QFETCH(float, factor);
    QFETCH(QList<int>, tempos);
    OscScore s;
    SvStdoutCapture out;
    s.send(ctrl("tempo", ",f", {factor}));
    // The command wants a float. The integer form is refused in every row, which adds one printed
    // line and no tempo.
    s.send(ctrl("tempo", ",i", {1}));
    QCOMPARE(s.host.tempos, tempos);
    // One line comes from the integer form, and a second one when the factor itself was refused.
    QCOMPARE(out.lines().size(), tempos.isEmpty() ? 2 : 1);
}

// 1 switches the moving of cursors on, and 2 counts as off. Besides the view's own state, the host
// must be told the new value.
void tst_SvGLScoreOsc::moveCursorsSavesAndMarks()
{
    OscScore s;
    // Counted first, as building the view may already have reported checks.
    const int marks = int(s.host.checks.size());
    s.send(ctrl("movecursors", ",i", {2}));
    QVERIFY(!s.view->moveCursors());
    QVERIFY(s.host.checks.size() > marks);
    QVERIFY(!s.host.checks.last()[SvCheck::MoveCursors]);
    s.send(ctrl("movecursors", ",i", {1}));
    QVERIFY(s.view->moveCursors());
    QVERIFY(s.host.checks.last()[SvCheck::MoveCursors]);
}

// A curve can be sent in pieces: begin gives position, ids and colour, points follow one by one,
// and end puts the curve into the score. What the messages do not carry, such as name, host, port
// and second colour, gets fixed defaults.
void tst_SvGLScoreOsc::curveSentPointByPoint()
{
    OscScore s;
    // Read before anything is sent, since this is the id the new curve will take.
    const int32_t id = s.view->score()->nextCurveID();
    SvStdoutCapture out;
    // A bundle puts several messages into one datagram, and they are handled in order.
    s.send(bundle({ctrl("curve/add/begin", ",fffiiiii", {1.0f, 2.0f, 0.0f, 7, 8, 10, 20, 30}),
                   ctrl("curve/add/pt", ",ff", {5.0f, 3.0f}), ctrl("curve/add/pt", ",ff", {5.0f, 4.0f}),
                   ctrl("curve/add/pt", ",ff", {4.0f, -1.0f})}));
    // Until the end command the points are only collected and the score is untouched.
    QVERIFY(!s.view->score()->containsCurve(id));
    s.send(ctrl("curve/add/end", nullptr));
    // The second end finds nothing being collected. It prints nothing and adds no second curve.
    s.send(ctrl("curve/add/end", nullptr));
    QCOMPARE(out.lines(), (QStringList{"Curve Creation", "End : add curve"}));
    QVERIFY(s.view->score()->containsCurve(id));
    const SvCurve *c = s.view->score()->curve(id);
    QCOMPARE(c->name(), QStringLiteral("oscCurve"));
    QCOMPARE(c->nbPoints(), 3);
    // The third point came with x 4, behind the 5 before it. As x has to grow along a curve, it is
    // put 0.001 beyond 5.
    QCOMPARE(c->points()[2].x, 5.0f + 0.001f);
    // Minimum and maximum come from the y values sent: 3, 4 and -1.
    QCOMPARE(c->realMin(), -1.0f);
    QCOMPARE(c->realMax(), 4.0f);
    QCOMPARE(c->position(), (SvPoint{0, 1, 2, 0}));
    QCOMPARE(c->drawType(), int(LinesDraw));
    QCOMPARE(c->port(), 1979);
    QCOMPARE(c->host(), QStringLiteral("localhost"));
    QCOMPARE(c->spatialPeriod(), 20);
    QCOMPARE(c->customID(), 7);
    QCOMPARE(c->groupID(), 8);
    QCOMPARE(c->color().color, QColor(10, 20, 30, 255));
    QCOMPARE(c->color2().color, QColor(50, 200, 50, 255));
    QCOMPARE(s.view->nbCurves(), 2);
    QCOMPARE(s.rows.calls, QStringList{QStringLiteral("add 0 %1").arg(id)});
    QVERIFY(!s.view->oscCurveCollection().collecting);
}

// Six edits on curve 0, which starts with (0, 0), (1, 1) and (2, 2). Three of them change it and
// cause one refresh each. The other three only print their lines.
void tst_SvGLScoreOsc::pointEditsReplaceThePoints()
{
    OscScore s;
    SvStdoutCapture out;
    // Put in by its x, between the points at 0 and 1, so it becomes point 1.
    s.send(ctrl("curve/pt/new", ",iff", {0, 0.5f, 9.0f}));
    // x must be greater than 0. An x of exactly 0 is refused with the same line as a negative one.
    s.send(ctrl("curve/pt/new", ",iff", {0, 0.0f, 1.0f}));
    // Replaces (0.5, 9). The negative x is raised to 0.001, so the point stays behind the first
    // one.
    s.send(ctrl("curve/pt/chg", ",iiff", {0, 1, -5.0f, -4.0f}));
    // The first point is fixed: it can be neither changed here nor deleted below.
    s.send(ctrl("curve/pt/chg", ",iiff", {0, 0, 5.0f, 1.0f}));
    // Removes (2, 2), which leaves (0, 0), (0.001, -4) and (1, 1).
    s.send(ctrl("curve/pt/del", ",ii", {0, 3}));
    s.send(ctrl("curve/pt/del", ",ii", {0, 0}));
    QCOMPARE(out.lines(),
             (QStringList{"Curve Point Add", "Curve Point Add",
                          "The point has a negative abscisse - it wasn't added on the curve",
                          "Curve Point Modif", "Curve Point Modif", "Curve Point Removing",
                          "Curve Point Removing"}));
    const QVector<SvPoint> p = s.curve->points();
    QCOMPARE(p.size(), 3);
    QCOMPARE(p[1], (SvPoint{1, 0.001f, -4.0f, 0.0f}));
    QCOMPARE(p[2], (SvPoint{2, 1.0f, 1.0f, 0.0f}));
    // The 9 came from a point that has since been replaced. The range grows with new values but
    // does not shrink when they go.
    QCOMPARE(s.curve->realMax(), 9.0f);
    QCOMPARE(s.curve->realMin(), -4.0f);
    QCOMPARE(s.rows.calls, (QStringList{"refresh 0 0", "refresh 0 0", "refresh 0 0"}));
}

// A new cursor changes what the scheduler has to play, so playback is stopped for it and must work
// again afterwards. The message gives trajectory, ids, speed, width, direction, mode and colour.
void tst_SvGLScoreOsc::cursorNewStopsPlaybackAndRebuilds()
{
    OscScore s;
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    // Waits until playing time has really advanced, so the command meets a running scheduler.
    QTRY_VERIFY(s.view->scheduler()->time() > 0.0f);
    // Counted after the start, so the update caused by starting is not taken for the one caused by
    // stopping.
    const int buttons = s.host.playButtonUpdates;
    const int32_t id = s.view->score()->nextCursorID();
    s.send(ctrl("cursor/new", ",iiiffiiiii", {1, 5, 6, 1.5f, 0.75f, 0, 2, 10, 20, 30}));
    QVERIFY(!s.view->isPlaying());
    QVERIFY(!s.view->scheduler()->isRunning());
    QVERIFY(s.host.playButtonUpdates > buttons);
    QVERIFY(s.view->score()->containsCursor(id));
    const SvCursor *c = s.view->score()->cursor(id);
    QCOMPARE(c->name(), QStringLiteral("oscCursor"));
    QCOMPARE(c->parentTraject(), s.circle);
    QVERIFY(!c->isForward());
    QCOMPARE(c->mode(), 2);
    // The offsets are not part of the message: the new cursor covers the whole circle.
    QCOMPARE(c->initOffset(), 0.0f);
    QCOMPARE(c->finalOffset(), s.circle->length());
    QCOMPARE(c->speedFactor(), 1.5f);
    QCOMPARE(c->width(), 0.75f);
    QCOMPARE(c->layer(), s.circle->layer());
    QCOMPARE(s.view->nbCursors(), 3);
    QCOMPARE(s.rows.calls, QStringList{QStringLiteral("add 2 %1").arg(id)});
    QVERIFY(s.view->score()->nextCursorID() != id);
    // Plays again with the new cursor.
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    // Stops the playback before the score is destroyed.
    s.view->resetPlayback();
}

// The delete commands have to use removeObject, so that playback is stopped and dependent objects
// go too.
void tst_SvGLScoreOsc::deleteGoesThroughRemoveObject()
{
    OscScore s;
    SvStdoutCapture out;
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    // Trajectory 1 goes first and takes cursor 1 with it. That cursor is not in the noted list,
    // because only the objects named in the commands pass through the view's removeObject.
    s.send(ctrl("traject/delete", ",i", {1}));
    s.send(ctrl("curve/delete", ",i", {0}));
    s.send(ctrl("cursor/delete", ",i", {0}));
    s.send(ctrl("trigger/delete", ",i", {0}));
    QCOMPARE(s.view->removed,
             (QList<SvObject *>{s.circle, s.curve, s.onLine, s.trigger}));
    // The trajectory took its cursor along.
    const SvScore &score = *s.view->score();
    QVERIFY(!score.containsTraject(1));
    QVERIFY(!score.containsCursor(1));
    QVERIFY(!score.containsCurve(0));
    QVERIFY(!score.containsCursor(0));
    QVERIFY(!score.containsTrigger(0));
    // The line had no command of its own, and deleting the cursor on it does not take it along.
    QVERIFY(score.containsTraject(0));
    QCOMPARE(s.view->nbCursors(), 0);
    QVERIFY(!s.view->scheduler()->isRunning());
    // Takes the captured lines without checking them, as the printed text is not the subject here.
    out.lines();
}

// A negative radius is accepted and kept, so what is derived from it must not turn into NaN or
// infinity: position, bounds, angle, playback and drawing.
void tst_SvGLScoreOsc::negativeRadiusStaysFinite()
{
    OscScore s;
    s.send(ctrl("traject/radius", ",if", {1, -2.0f}));
    QCOMPARE(s.circle->circle().radius, -2.0f);
    // Puts the cursor a quarter of the way round, so its place is not the simple one at offset 0.
    s.send(ctrl("cursor/offset", ",if", {1, 25.0f}));
    s.view->placeCursors();
    QVERIFY(finite(s.onCircle->position()));
    QVERIFY(finite(s.onCircle->boundingBox().topLeft));
    QVERIFY(finite(s.onCircle->boundingBox().bottomRight));
    QVERIFY(std::isfinite(s.onCircle->angle()));
    QVERIFY(finite(s.circle->boundingBox().topLeft));
    s.view->togglePlayback();
    // Gives the scheduler time to move the cursor itself, besides the direct placing above.
    QTest::qWait(30);
    s.view->resetPlayback();
    QVERIFY(finite(s.onCircle->position()));

    // And so does its drawing, cursor zones included.
    s.view->showHideCursorsArea();
    // The view starts in 2D, so it is toggled only for the second pass.
    for (bool threeD : {false, true}) {
        if (threeD)
            s.view->toggle2D3D();
        SvRecordingSink sink;
        s.view->drawFrame(sink);
        // Without this the loops below would pass on an empty drawing.
        QVERIFY(!sink.primitives().empty());
        for (const SvRecordingSink::Primitive &p : sink.primitives())
            for (const QVector3D &v : p.vertices)
                QVERIFY(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
        // Text positions are held to a bound, so a coordinate blown up by a bad conversion shows
        // as a very large number.
        for (const SvRecordingSink::Text &t : sink.texts())
            QVERIFY(std::abs(t.position.x()) < 1000000 && std::abs(t.position.y()) < 1000000);
        QCOMPARE(sink.misuses(), 0);
    }
}

// Property commands, point edits, curves and cursors against a score that
// plays at a short step; also run under ThreadSanitizer.
void tst_SvGLScoreOsc::commandsAgainstAPlayingScore()
{
    OscScore s;
    SvStdoutCapture out;
    s.view->scheduler()->setReady(true);
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    for (int n = 0; n < 300; ++n) {
        // Runs from 0 to 4 in steps of 0.25 and starts again after 17 rounds. Length and radius
        // add a constant to it, so they are never 0, which would be refused.
        const float f = float(n % 17) / 4.0f;
        // One point is added and one deleted per round, so the curve keeps changing without
        // growing over 300 rounds.
        s.send(bundle({ctrl("cursor/speed", ",if", {1, 0.5f + f}),
                       ctrl("cursor/offset", ",if", {0, f * 10.0f}),
                       ctrl("curve/pt/chg", ",iiff", {0, 1, f, f}),
                       ctrl("curve/pt/new", ",iff", {0, 1.5f + f, f}),
                       ctrl("curve/pt/del", ",ii", {0, 2}),
                       ctrl("curve/style", ",ii", {0, n % 2}),
                       ctrl("curve/scale", ",if", {0, 1.0f + f}),
                       ctrl("traject/length", ",if", {0, 4.0f + f}),
                       ctrl("traject/radius", ",if", {1, 0.5f + f}),
                       ctrl("trigger/pos", ",ifff", {0, f, f, 0.0f}),
                       ctrl("trigger/act", ",ii", {0, n % 2}),
                       ctrl("trigger/name", ",is", {0, QByteArray("t")}),
                       ctrl("curve/host", ",is", {0, QByteArray("127.0.0.1")})}));
        // Six times during the run, objects are added as well, which puts new ones beside those
        // being edited.
        if (n % 50 == 0) {
            s.send(bundle({ctrl("curve/add/begin", ",fffiiiii", {1.0f, 1.0f, 0.0f, 0, 0, 1, 1, 1}),
                           ctrl("curve/add/pt", ",ff", {0.0f, 1.0f}),
                           ctrl("curve/add/pt", ",ff", {1.0f, 2.0f}),
                           ctrl("curve/add/end", nullptr)}));
            s.send(ctrl("cursor/new", ",iiiffiiiii", {0, 0, 0, 1.0f, 0.5f, 1, 1, 1, 1, 1}));
            // The new cursor has stopped playback, so it is started again. Otherwise the remaining
            // rounds would meet an idle scheduler.
            s.view->togglePlayback();
        }
        // Lets pending events run now and then, and gives the player time between bursts.
        if (n % 20 == 0)
            QTest::qWait(2);
    }
    s.view->resetPlayback();
    QVERIFY(!s.view->isPlaying());
    out.lines();
    // The ids are asked from the score, so the cursors added during the run are checked too.
    for (int32_t id : s.view->score()->cursorIDs())
        QVERIFY(finite(s.view->score()->cursor(id)->position()));
}

// Well-formed messages with random arguments to a real view of a small
// score: nothing faults, and every object stays finite.
void tst_SvGLScoreOsc::randomWellFormedMessages()
{
    // A fixed seed gives the same messages in each run, and printing it names the run in the log.
    const uint32_t seed = 424242;
    qInfo("seed %u", seed);
    std::mt19937 random(seed);
    // Gives -1 to 2, so that existing and absent objects are both addressed.
    auto id = [&] { return int32_t(random() % 4) - 1; };
    // One value in four is an extreme: a zero of either sign, a tiny one or one near the float
    // limits. The others run from -100 to 100 in steps of 0.1.
    auto real = [&] {
        static const float specials[] = {0.0f, -0.0f, 1e-30f, -1e30f, 3e38f, -3e38f, 1e-45f};
        return random() % 4 == 0 ? specials[random() % 7]
                                 : float(int32_t(random() % 2001) - 1000) / 10.0f;
    };
    // May be negative, and the remainder keeps the sign: any() % 4 gives -3 to 3, so indexes and
    // modes below zero are tried too.
    auto any = [&] { return int32_t(random()); };
    OscScore s;
    // Random channels make invalid colours: Qt warns about each.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    SvStdoutCapture out;
    for (int n = 0; n < 20000; ++n) {
        QByteArray d;
        // The arguments stand in braces, which are evaluated from left to right, so the order of
        // the random draws is fixed. No command here starts playback or deletes a whole object.
        switch (random() % 22) {
        case 0: d = ctrl("cursor/offset", ",if", {id(), real()}); break;
        case 1: d = ctrl("cursor/speed", ",if", {id(), real()}); break;
        case 2: d = ctrl("cursor/width", ",if", {id(), real()}); break;
        case 3: d = ctrl("cursor/mode", ",ii", {id(), any() % 4}); break;
        case 4: d = ctrl("traject/length", ",if", {id(), real()}); break;
        case 5: d = ctrl("traject/radius", ",if", {id(), real()}); break;
        case 6: d = ctrl("traject/pt", ",iifff", {id(), any() % 3, real(), real(), real()}); break;
        case 7: d = ctrl("curve/pt/new", ",iff", {id(), real(), real()}); break;
        case 8: d = ctrl("curve/pt/chg", ",iiff", {id(), any() % 5, real(), real()}); break;
        case 9: d = ctrl("curve/pt/del", ",ii", {id(), any() % 5}); break;
        case 10: d = ctrl("curve/scale", ",if", {id(), real()}); break;
        case 11: d = ctrl("curve/min", ",if", {id(), real()}); break;
        case 12: d = ctrl("curve/max", ",if", {id(), real()}); break;
        case 13: d = ctrl("curve/angle", ",if", {id(), real()}); break;
        case 14: d = ctrl("trigger/pos", ",ifff", {id(), real(), real(), real()}); break;
        case 15: d = ctrl("traject/pos", ",ifff", {id(), real(), real(), real()}); break;
        case 16: d = ctrl("curve/color", ",iiii", {id(), any(), any(), any()}); break;
        // Begin, point and end are drawn separately, so points without a begin, repeated begins
        // and an end with nothing collected all occur.
        case 17: d = ctrl("curve/add/begin", ",fffiiiii", {real(), real(), real(), any(), any(), 1, 2, 3}); break;
        case 18: d = ctrl("curve/add/pt", ",ff", {real(), real()}); break;
        case 19: d = ctrl("curve/add/end", nullptr); break;
        case 20: d = ctrl("tempo", ",f", {real()}); break;
        default: d = ctrl("trigger/value", ",ii", {id(), any()}); break;
        }
        s.send(d);
    }
    out.lines();
    // Put back before the checks, so that their messages are shown again.
    qInstallMessageHandler(previous);
    // Works out the cursor positions from whatever lengths, radii and offsets the messages left
    // behind, just before they are checked.
    s.view->placeCursors();
    for (int32_t c : s.view->score()->cursorIDs())
        QVERIFY(finite(s.view->score()->cursor(c)->position()));
}

QTEST_MAIN(tst_SvGLScoreOsc)
#include "tst_SvGLScoreOsc.moc"
