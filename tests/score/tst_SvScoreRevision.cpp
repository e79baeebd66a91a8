// The score's revision counter: which changes count, and which do not.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// Index 0 and full white; the colour row differs from it in both index and RGB.
const SvColor white{0, QColor(255, 255, 255, 255)};

SvPoint pt(float x, float y)
{
    return SvPoint{0, x, y, 0.0f};
}

// One object of each kind; a cursor on each of a line and a circle.
struct Objects {
    // Fills the score and keeps plain pointers into it. The score owns the objects, so a pointer
    // must not be used once its object is removed or the score is gone. Each addition moves the
    // revision, so tests read their starting count after this has run.
    explicit Objects(SvScore &score)
    {
        line = score.addTraject(pt(0, 0), 0, 0, 0, 0, QStringLiteral("line"), white, LineShape);
        line->setLine(pt(0, 0), pt(10, 0));
        circle = score.addTraject(pt(5, 5), 1, 1, 0, 0, QStringLiteral("circle"), white,
                                  CircleShape);
        circle->setCircle(SvCircle{2.0f, pt(5, 5)});
        // Both trajectories come before the cursors that take their pointers. The final offset of
        // 10 is the length of the line from (0, 0) to (10, 0).
        cursor = score.addCursor(pt(0, 0), 0, 0, line, 0, 0, QStringLiteral("cursor"), white,
                                 true, SingleMode, 1.0f, 0.0f, 10.0f);
        // The length is asked for after setCircle, so it belongs to the circle of radius 2.
        circleCursor = score.addCursor(pt(5, 5), 1, 1, circle, 0, 0, QStringLiteral("c"), white,
                                       true, RepeatMode, 1.0f, 0.0f, circle->length());
        trigger = score.addTrigger(pt(3, 3), 0, 0, 0, 0, QStringLiteral("trigger"), white,
                                   QStringLiteral("127.0.0.1"), 9, 1);
        const QVector<SvPoint> points{pt(0, 0), pt(4, 4)};
        curve = score.addCurve(pt(1, 1), 0, 0, 0, 0, QStringLiteral("curve"), white, white,
                               points, 2, 0.0f, 4.0f, 1.0f, 0.0f, 20, QStringLiteral("127.0.0.1"),
                               9);
        // A new curve starts out drawn as lines, as linesSetAgainIsNoChange shows. Splines are set
        // here so that the row going to LinesDraw is a real change and the reads row has a spline
        // to ask.
        curve->setDrawType(SplinesDraw);
    }

    SvTraject *line = nullptr;
    SvTraject *circle = nullptr;
    SvCursor *cursor = nullptr;
    SvCursor *circleCursor = nullptr;
    SvTrigger *trigger = nullptr;
    SvCurve *curve = nullptr;
};

using Change = std::function<void(SvScore &, Objects &)>;

} // namespace

// Lets a std::function travel through a test data column. It has to stand at global scope and
// before the first addColumn<Change>.
Q_DECLARE_METATYPE(Change)

class tst_SvScoreRevision : public QObject
{
    Q_OBJECT

private slots:
    void changes_data();
    void changes();
    void objectInNoScore();
    void additionsCountNewIDsOnly();
    void linesSetAgainIsNoChange();
};

void tst_SvScoreRevision::changes_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("counts");

    // Taking the lambda as a Change parameter converts it, since the stream needs the exact type
    // of the column. The stream order follows the columns, change first and then counts, unlike
    // the order of the parameters.
    auto row = [](const char *name, bool counts, Change change) {
        QTest::newRow(name) << change << counts;
    };
    // Rows that expect a count should give a value other than the one Objects set, here (4, 4)
    // against (3, 3), because some setters ignore a value they already hold.
    row("position", true, [](SvScore &, Objects &o) { o.trigger->setPosition(pt(4, 4)); });
    row("colour", true, [](SvScore &, Objects &o) { o.curve->setColor(SvColor{1, QColor(1, 2, 3)}); });
    row("layer", true, [](SvScore &, Objects &o) { o.trigger->setLayer(2); });
    row("active", true, [](SvScore &, Objects &o) { o.curve->setActive(false); });
    row("name", true, [](SvScore &, Objects &o) { o.line->setName(QStringLiteral("x")); });
    row("group ID", true, [](SvScore &, Objects &o) { o.cursor->setGroupID(3); });
    row("custom ID", true, [](SvScore &, Objects &o) { o.cursor->setCustomID(3); });
    row("selected", true, [](SvScore &, Objects &o) { o.trigger->setSelected(true); });
    row("highlighted", true, [](SvScore &, Objects &o) { o.trigger->setHighlighted(true); });
    row("trigger host", true, [](SvScore &, Objects &o) { o.trigger->setHost(QStringLiteral("h")); });
    row("trigger port", true, [](SvScore &, Objects &o) { o.trigger->setPort(10); });
    row("trigger value", true, [](SvScore &, Objects &o) { o.trigger->setValue(5); });
    row("curve points", true, [](SvScore &, Objects &o) {
        o.curve->setPoints({pt(0, 0), pt(2, 1), pt(6, 3)});
    });
    row("curve draw type", true, [](SvScore &, Objects &o) { o.curve->setDrawType(LinesDraw); });
    row("curve scale", true, [](SvScore &, Objects &o) { o.curve->setScale(2.0f); });
    row("curve minimum", true, [](SvScore &, Objects &o) { o.curve->setRealMin(-1.0f); });
    row("curve maximum", true, [](SvScore &, Objects &o) { o.curve->setRealMax(9.0f); });
    row("curve angle", true, [](SvScore &, Objects &o) { o.curve->setAngle(30.0f); });
    row("curve period", true, [](SvScore &, Objects &o) { o.curve->setSpatialPeriod(5); });
    row("curve host", true, [](SvScore &, Objects &o) { o.curve->setHost(QStringLiteral("h")); });
    row("curve port", true, [](SvScore &, Objects &o) { o.curve->setPort(10); });
    row("line end", true, [](SvScore &, Objects &o) { o.line->setEnd(pt(8, 2)); });
    row("line", true, [](SvScore &, Objects &o) { o.line->setLine(pt(1, 1), pt(8, 2)); });
    row("trajectory length", true, [](SvScore &, Objects &o) { o.circle->setLength(20.0f); });
    row("circle", true, [](SvScore &, Objects &o) { o.circle->setCircle(SvCircle{3.0f, pt(5, 5)}); });
    // Moving a cursor by setOffset counts as an edit; the playback row further down moves it by
    // setPlaybackOffset, which must not count.
    row("cursor offset by an edit", true, [](SvScore &, Objects &o) { o.cursor->setOffset(2.0f); });
    row("cursor initial offset", true, [](SvScore &, Objects &o) { o.cursor->setInitOffset(1.0f); });
    row("cursor final offset", true, [](SvScore &, Objects &o) { o.cursor->setFinalOffset(8.0f); });
    // No offset has been altered before this call, and the reset is still expected to count.
    row("cursor offsets reset", true, [](SvScore &, Objects &o) { o.cursor->resetOffsets(); });
    row("cursor direction", true, [](SvScore &, Objects &o) { o.cursor->setForward(false); });
    row("cursor mode", true, [](SvScore &, Objects &o) { o.cursor->setMode(RepeatMode); });
    row("cursor speed", true, [](SvScore &, Objects &o) { o.cursor->setSpeedFactor(2.0f); });
    row("cursor width", true, [](SvScore &, Objects &o) { o.cursor->setWidth(3.0f); });
    row("cursor play finished", true, [](SvScore &, Objects &o) { o.cursor->setPlayFinished(true); });
    // The cursor already sits on this line, so this row pins that setting the same parent again
    // counts, unlike setting the same selected flag.
    row("cursor parent", true, [](SvScore &, Objects &o) { o.cursor->setParentTraject(o.line); });
    // ID 5 is free, as Objects only takes trigger ID 0, so this is a true addition and not a
    // replacement.
    row("trigger added", true, [](SvScore &s, Objects &) {
        s.addTrigger(pt(1, 1), 5, 0, 0, 0, QStringLiteral("t"), white, QString(), 9, 1);
    });
    // Leaves the trigger pointer in Objects without a living object behind it; nothing may use it
    // after this.
    row("trigger removed", true, [](SvScore &s, Objects &) { s.removeObject(0, TriggerObject); });
    row("settings", true, [](SvScore &s, Objects &) {
        // Changing the copy touches nothing in the score; the count comes from setEnv.
        SvEnv env = s.env();
        env.outPort = 1234;
        s.setEnv(env);
    });
    row("tempo", true, [](SvScore &s, Objects &) { s.setGlobalTempo(2.0f); });
    row("file name", true, [](SvScore &s, Objects &) { s.setFileName(QStringLiteral("/tmp/x.xml")); });

    // What drawing, zooming and playback do on every frame or step.
    // Hover picking clears both on every object at each mouse move.
    row("selected and highlighted set as they are", false, [](SvScore &, Objects &o) {
        // A new trigger has both flags off, so false is what they already hold. If this counted,
        // each mouse move would look like an edit.
        o.trigger->setSelected(false);
        o.trigger->setHighlighted(false);
    });
    // Splines set over splines do count, while lines set over lines do not, as the last test
    // checks.
    row("spline draw type set again", true,
        [](SvScore &, Objects &o) { o.curve->setDrawType(SplinesDraw); });
    row("updateBounds of every kind", false, [](SvScore &, Objects &o) {
        // Each object is handed its own position, so only its bounds are worked out again and
        // nothing in the score moves.
        o.trigger->updateBounds(o.trigger->position(), 0.5f);
        o.curve->updateBounds(o.curve->position(), 0.5f);
        o.line->updateBounds(o.line->position(), 0.5f);
        o.circle->updateBounds(o.circle->position(), 0.5f);
        o.cursor->updateBounds(o.cursor->position(), 0.5f);
        o.circleCursor->updateBounds(o.circleCursor->position(), 0.5f);
    });
    row("playback motion", false, [](SvScore &, Objects &o) {
        // Playback has its own way to move a cursor. Were it to count, each step would make caches
        // that follow the revision look out of date.
        o.cursor->setPlaybackOffset(4.0f);
        o.circleCursor->setPlaybackOffset(1.0f);
        o.cursor->setDirectionChanged(false);
    });
    row("reads", false, [](SvScore &s, Objects &o) {
        // Results are dropped, as only the side effect on the counter matters. The score and
        // objects are not const here, so nothing but this row shows that reading leaves the
        // revision alone.
        s.env();
        o.curve->valueAt(1.0f);
        o.curve->spline()->valueAt(1.0f);
        o.curve->spline()->rewind();
        s.cursorIDs();
    });
}

void tst_SvScoreRevision::changes()
{
    QFETCH(Change, change);
    QFETCH(bool, counts);

    SvScore score(QStringLiteral("test"), 0, 100, 50);
    // Each row gets a fresh score and objects, so no change carries over into the next row.
    Objects objects(score);
    const uint64_t before = score.revision();
    change(score, objects);
    // Checks only whether the counter moved, not by how much, so a setter may bump it more than
    // once.
    QCOMPARE(score.revision() != before, counts);
}

// An object made outside any score has no counter to bump; once a score
// takes it, it counts there.
void tst_SvScoreRevision::objectInNoScore()
{
    // Held by a unique_ptr because no score owns it yet. The setter below must cope with having no
    // score to report to.
    auto trigger = std::make_unique<SvTrigger>(0, 0, 0, 0, QStringLiteral("t"), true, pt(1, 1),
                                               white, QString(), 9, 1);
    trigger->setPosition(pt(2, 2));

    SvScore score(QStringLiteral("test"), 0, 100, 50);
    const uint64_t empty = score.revision();
    // The move leaves the local pointer null, so the trigger is reached from here on through the
    // pointer the score returns.
    SvTrigger *held = score.insertTrigger(std::move(trigger));
    const uint64_t taken = score.revision();
    QVERIFY(taken != empty);
    // The trigger was made with value 1, so 3 is a real change, and it must now reach the counter
    // of the score that took it.
    held->setValue(3);
    QVERIFY(score.revision() != taken);
}

// An addition under a new ID moves both counters by one; a replacement
// under a held ID, or any other change, only the revision.
void tst_SvScoreRevision::additionsCountNewIDsOnly()
{
    SvScore score(QStringLiteral("test"), 0, 100, 50);
    Objects objects(score);
    // Read after Objects has added its own items, so the differences below belong to the single
    // addTrigger call.
    uint64_t revision = score.revision();
    uint64_t additions = score.additions();

    score.addTrigger(pt(1, 1), 7, 0, 0, 0, QStringLiteral("t"), white, QString(), 9, 1);
    // Exact steps are checked here, unlike in changes(): one call under the new ID 7 must give one
    // and no more. The casts give QCOMPARE the same type on both sides.
    QCOMPARE(score.revision() - revision, uint64_t(1));
    QCOMPARE(score.additions() - additions, uint64_t(1));

    revision = score.revision();
    additions = score.additions();
    // ID 7 is taken by now, so this call replaces that trigger.
    score.addTrigger(pt(2, 2), 7, 0, 0, 0, QStringLiteral("t"), white, QString(), 9, 1);
    score.removeObject(0, CurveObject);
    // This trigger has ID 0 and was not touched by the replacement of ID 7, so its pointer still
    // holds.
    objects.trigger->setValue(4);
    QVERIFY(score.revision() != revision);
    // The removal must not lower the count either: additions stays put while the three calls above
    // move the revision.
    QCOMPARE(score.additions(), additions);
}

// A curve made over OSC is set to lines at once: that must not look like an
// edit to playback, whose caches would be built again for nothing.
void tst_SvScoreRevision::linesSetAgainIsNoChange()
{
    // The curve is made by hand because Objects would already have switched it to splines.
    SvScore score(QStringLiteral("s"), 0, 100, 50);
    const QVector<SvPoint> points{pt(0, 0), pt(4, 4)};
    SvCurve *curve = score.addCurve(pt(1, 1), 0, 0, 0, 0, QStringLiteral("curve"), white, white,
                                    points, 2, 0.0f, 4.0f, 1.0f, 0.0f, 20,
                                    QStringLiteral("127.0.0.1"), 9);
    const uint64_t before = score.revision();
    // The new curve is in lines mode already, so the setter has to notice that nothing changes and
    // leave the counter alone.
    curve->setDrawType(LinesDraw);
    QCOMPARE(score.revision(), before);
    // The counterpart: a real switch does count, so the check above cannot pass merely because the
    // setter never reports.
    curve->setDrawType(SplinesDraw);
    QVERIFY(score.revision() != before);
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(tst_SvScoreRevision)
#include "tst_SvScoreRevision.moc"
