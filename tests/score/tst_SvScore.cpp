#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEnv.h"
#include "SvObjectHolder.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvModelTestUtil.h"
#include "SvStdoutCapture.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdio>
#include <limits>
#include <memory>
#include <unistd.h>

// Both types travel through the QVariant-based columns of the data tables, so QTest::addColumn and
// QFETCH need them declared as metatypes.
Q_DECLARE_METATYPE(SvCurveArgs)
Q_DECLARE_METATYPE(SvTriggerArgs)

class tst_SvScore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name and runs them in this order. A slot ending in _data is not
    // a test: it fills the rows for the slot with the same name without the suffix, so the two
    // must be renamed together.
    void newScoreSettings();
    void gridStepFromLength_data();
    void gridStepFromLength();
    void envIsACopy();
    void curveArgsFromDigits_data();
    void curveArgsFromDigits();
    void triggerArgsFromDigits_data();
    void triggerArgsFromDigits();
    void argsDigitsFollowArgumentOrder();
    void nextIDs();
    void creationsAfterLargestID_data();
    void creationsAfterLargestID();
    void lookups();
    void addCreatesActiveObjects();
    void addCursorJoinsItsTrajectory();
    void addCursorRefusesNullParent();
    void countsFollowTables();
    void removedAndReplacedObjectsStayAlive();
    void insertHandsOverOwnership();
    void removedObjectsFreedOnceUnreferenced();
    void removedTrajectoryStaysForItsCursors_data();
    void removedTrajectoryStaysForItsCursors();
    void generationTellsAReusedAddress();
};

namespace {

const SvColor kRed{0, QColor(255, 0, 0, 255)};

// Counts destructions, to see that the score frees every object exactly once.
class ProbeTrigger : public SvTrigger
{
public:
    // The ID is passed a second time as the trigger's value, so value() tells which probe a
    // pointer leads to, even after the probe has left the table.
    ProbeTrigger(int32_t ID, int *destroyed)
        : SvTrigger(ID, 0, 0, 0, QString(), true, SvPoint{}, SvColor{}, QString(), 0, ID)
        , m_destroyed(destroyed)
    {
    }
    // The score deletes probes through a base class pointer, and the count rises only because the
    // destructor is virtual. A double release would show as a count that is too high, a leak as
    // one that is too low.
    ~ProbeTrigger() override { ++*m_destroyed; }

private:
    // Not owned. The counter must outlive every probe, so the tests declare it before the score.
    int *m_destroyed;
};

// The holders' answers, as a score view gives them.
class FakeHolder : public SvObjectHolder
{
public:
    // Compares addresses only and never looks into the held objects.
    bool refersTo(const SvObject &object) const override { return held.contains(&object); }
    // Set by a test before it calls freeUnreferenced(). Objects in the list must survive that
    // call; clearing the list releases them. The score is given a plain pointer to the holder, so
    // tests declare the holder first and it is destroyed last.
    QList<const SvObject *> held;
};


// Adds a horizontal line from (0, 0) to (length, 0), so its length() equals the argument and tests
// can tell two lines under one ID apart by it. The score owns the result. An ID already in use
// displaces the earlier line.
SvTraject *addLine(SvScore &score, int32_t ID, float length)
{
    SvTraject *t = score.addTraject(SvPoint{}, ID, 0, 0, 0, QString(), SvColor{}, LineShape);
    // addTraject() only receives a shape type, so the geometry is set here, and the bounds are
    // updated last because they depend on it.
    t->setLine(svPt(0, 0), svPt(length, 0));
    t->setOrientation(HorizontalOrientation);
    t->updateBounds(t->position(), 1.0f);
    return t;
}

// The value matters only to a test that replaces a trigger under the same ID; the others leave it
// at 1.
SvTrigger *addTrigger(SvScore &score, int32_t ID, int32_t value = 1)
{
    return score.addTrigger(SvPoint{}, ID, 0, 0, 0, QString(), SvColor{}, QString(), 0, value);
}

// The tests that use this look only at the curve's ID and at the counts, so its two points and its
// ranges are arbitrary.
SvCurve *addCurve(SvScore &score, int32_t ID)
{
    return score.addCurve(SvPoint{}, ID, 0, 0, 0, QString(), SvColor{}, SvColor{},
                          {svPt(0, 0), svPt(1, 1)}, 2, 0.0f, 1.0f, 1.0f, 0.0f, 20, QString(), 0);
}

// Compares the counts reported in the settings with the sizes of the ID lists. A failing QCOMPARE
// returns from this helper only: the test is marked as failed, but the calling function goes on
// with its next line.
void verifyCountsMatchTables(const SvScore &score)
{
    // One copy serves all four comparisons. The casts are there because QCOMPARE wants the same
    // type on both sides.
    const SvEnv env = score.env();
    QCOMPARE(qsizetype(env.nbCurves), score.curveIDs().size());
    QCOMPARE(qsizetype(env.nbTrajects), score.trajectIDs().size());
    QCOMPARE(qsizetype(env.nbCursors), score.cursorIDs().size());
    QCOMPARE(qsizetype(env.nbTriggers), score.triggerIDs().size());
}

} // namespace

// Pins the settings of a score made from a name, an ID, a length and a height alone. Changing a
// default in the score means changing it here too.
void tst_SvScore::newScoreSettings()
{
    const SvScore score(QStringLiteral("etude"), 3, 120, 80);
    const SvEnv env = score.env();

    QCOMPARE(env.name, QStringLiteral("etude"));
    QCOMPARE(env.ID, 3);
    QCOMPARE(env.length, 120);
    QCOMPARE(env.height, 80);
    QCOMPARE(env.version, QStringLiteral("0.639b"));
    QCOMPARE(env.path, QStringLiteral("./"));
    // A tenth of the length: 120 gives 12. The height of 80 plays no part.
    SV_COMPARE_EXACT(env.gridStep, 12.0f);
    QCOMPARE(env.backgroundColor, (SvColor{0, QColor(0, 0, 0, 255)}));
    QCOMPARE(env.scoreColor, (SvColor{0, QColor(10, 10, 10, 255)}));
    QCOMPARE(env.gridColor, (SvColor{0, QColor(255, 255, 255, 255)}));
    QCOMPARE(env.outPort, 1979);
    QCOMPARE(env.inPort, 1980);
    QCOMPARE(env.host, QStringLiteral("localhost"));
    QCOMPARE(env.curvesOSC, QStringLiteral("/sorvan/curves"));
    QCOMPARE(env.triggersOSC, QStringLiteral("/sorvan/triggers"));
    QCOMPARE(env.broadcastAddress, QStringLiteral("255.255.255.255"));
    QCOMPARE(env.curvesArgs.toDigits(), QStringLiteral("111111"));
    QCOMPARE(env.triggersArgs.toDigits(), QStringLiteral("11111"));
    // The digits above and isOn() are two ways to read the same switches, so both are checked: by
    // default each one is on.
    for (int k = 0; k < SvCurveArgs::Count; ++k)
        QVERIFY(env.curvesArgs.isOn(k));
    for (int k = 0; k < SvTriggerArgs::Count; ++k)
        QVERIFY(env.triggersArgs.isOn(k));

    QCOMPARE(env.nbCurves + env.nbTrajects + env.nbCursors + env.nbTriggers, 0);
    QCOMPARE(env.nbComments, 0);
    QVERIFY(env.comments.isEmpty());
    QVERIFY(env.visualMode);
    QVERIFY(env.oscOutMode);
    QVERIFY(!env.oscInMode);
    QVERIFY(env.showTrajects && env.showCursors && env.showCurves && env.showTriggers);
    QCOMPARE(env.defaultScanPeriod, 20);
    QCOMPARE(env.defaultIntValue, 1);
    QCOMPARE(env.mappingDefaultMin, 0.0f);
    QCOMPARE(env.mappingDefaultMax, 10.0f);
    QCOMPARE(env.displayStep, 33);
    QCOMPARE(env.schedulerStep, 4);
    QCOMPARE(env.zoom, 1.0f);
    QVERIFY(env.showGrid && env.scoreDraw && env.rectDraw && env.moveCursors);
    QVERIFY(!env.crossesDraw && !env.displayOn && !env.circlesDraw && !env.snapGrid);
    QVERIFY(!env.autoGridStep && !env.showCursorsArea && !env.circlesAlgo);
    QCOMPARE(env.globalTempo, 1.0f);
    QCOMPARE(env.startTime, 0.0f);
    QCOMPARE(env.stopTime, 0.0f);
    QVERIFY(!env.broadcastMode);
    QVERIFY(!env.sendIFmessages);

    // With empty tables the next ID is 0, so the first object created in a new score gets ID 0.
    QCOMPARE(score.nextCurveID(), 0);
    QCOMPARE(score.nextTrajectID(), 0);
    QCOMPARE(score.nextCursorID(), 0);
    QCOMPARE(score.nextTriggerID(), 0);
    QVERIFY(score.curveIDs().isEmpty());
    QVERIFY(score.cursorIDs().isEmpty());
}

void tst_SvScore::gridStepFromLength_data()
{
    QTest::addColumn<int32_t>("length");
    QTest::addColumn<float>("gridStep");

    QTest::newRow("100") << 100 << 10.0f;
    // Lengths below 10 show that the division is done in floating point: whole-number division
    // would turn 7 into 0 instead of 0.7.
    QTest::newRow("7") << 7 << 0.7f;
    QTest::newRow("1") << 1 << 0.1f;
    QTest::newRow("0") << 0 << 0.0f;
    // Neither zero nor a negative length is clamped or replaced by a default: -30 simply gives -3.
    QTest::newRow("negative") << -30 << -3.0f;
}

void tst_SvScore::gridStepFromLength()
{
    QFETCH(int32_t, length);
    QFETCH(float, gridStep);
    // The height is 10 in each row, so only the length can account for a different step.
    SV_COMPARE_EXACT(SvScore(QString(), 0, length, 10).env().gridStep, gridStep);
}

// Changes to a copy of the settings must not reach the score until setEnv() hands them back.
void tst_SvScore::envIsACopy()
{
    SvScore score(QStringLiteral("s"), 0, 100, 100);
    // One real trigger makes the true count 1, which can be told apart from both the 40 written
    // below and an untouched 0.
    addTrigger(score, 1);

    SvEnv copy = score.env();
    copy.name = QStringLiteral("changed");
    copy.curvesArgs.angle = false;
    copy.globalTempo = 3.0f;
    QCOMPARE(score.env().name, QStringLiteral("s"));
    QVERIFY(score.env().curvesArgs.angle);

    // Written back, every field but the counts is taken over.
    copy.nbTriggers = 40;
    // These two numbers contradict the tables on purpose: after setEnv() the score must still
    // report one trigger and no cursor.
    copy.nbCursors = 2;
    score.setEnv(copy);
    QCOMPARE(score.env().name, QStringLiteral("changed"));
    // Only the angle was switched off, and it is the fifth digit, so 111111 became 111101.
    QCOMPARE(score.env().curvesArgs.toDigits(), QStringLiteral("111101"));
    QCOMPARE(score.globalTempo(), 3.0f);
    QCOMPARE(score.env().nbTriggers, 1);
    QCOMPARE(score.env().nbCursors, 0);

    // The setter changes this one field and leaves the rest of the settings alone. A negative
    // tempo is accepted as it is.
    score.setGlobalTempo(-0.5f);
    QCOMPARE(score.env().globalTempo, -0.5f);
    QCOMPARE(score.env().name, QStringLiteral("changed"));
}

// Each row gives the text to read, the switches expected from it and the text written back. The
// last differs from the first wherever the input is short, long or holds characters other than 0
// and 1.
void tst_SvScore::curveArgsFromDigits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<SvCurveArgs>("args");
    QTest::addColumn<QString>("written");

    // The parameters stand in digit order, so a row's arguments can be read straight against its
    // text.
    auto args = [](bool cg, bool cc, bool og, bool oc, bool angle, bool value) {
        return SvCurveArgs{cg, cc, og, oc, angle, value};
    };
    QTest::newRow("all on") << "111111" << args(1, 1, 1, 1, 1, 1) << "111111";
    QTest::newRow("all off") << "000000" << args(0, 0, 0, 0, 0, 0) << "000000";
    QTest::newRow("cursor group ID off") << "011111" << args(0, 1, 1, 1, 1, 1) << "011111";
    QTest::newRow("cursor custom ID off") << "101111" << args(1, 0, 1, 1, 1, 1) << "101111";
    QTest::newRow("curve group ID off") << "110111" << args(1, 1, 0, 1, 1, 1) << "110111";
    QTest::newRow("curve custom ID off") << "111011" << args(1, 1, 1, 0, 1, 1) << "111011";
    QTest::newRow("angle off") << "111101" << args(1, 1, 1, 1, 0, 1) << "111101";
    QTest::newRow("value off") << "111110" << args(1, 1, 1, 1, 1, 0) << "111110";
    // A position past the end of the text counts as off, so "11" is written back padded to 110000.
    QTest::newRow("short: missing switches off") << "11" << args(1, 1, 0, 0, 0, 0)
                                                 << "110000";
    // Empty text is not the same as a default object: reading it gives all switches off, while a
    // default SvCurveArgs has them all on.
    QTest::newRow("empty") << "" << args(0, 0, 0, 0, 0, 0) << "000000";
    // Only the character 1 means on. At positions 0, 2 and 4 there is a 1; x, a and 2 all read as
    // off, giving 101010.
    QTest::newRow("other characters off") << "1x1a12" << args(1, 0, 1, 0, 1, 0) << "101010";
    QTest::newRow("word true") << "true" << args(0, 0, 0, 0, 0, 0) << "000000";
    // Only the first six characters count: 111110 is kept and the seventh is dropped.
    QTest::newRow("long: extra ignored") << "1111100" << args(1, 1, 1, 1, 1, 0) << "111110";
    // The text is not trimmed. The blank takes position 0 and reads as off, and the sixth 1 falls
    // beyond the last switch.
    QTest::newRow("leading blank shifts") << " 111111" << args(0, 1, 1, 1, 1, 1) << "011111";
}

void tst_SvScore::curveArgsFromDigits()
{
    QFETCH(QString, digits);
    QFETCH(SvCurveArgs, args);
    QFETCH(QString, written);

    const SvCurveArgs read = SvCurveArgs::fromDigits(digits);
    QCOMPARE(read, args);
    QCOMPARE(read.toDigits(), written);
    // The written text must read back to the same switches, so saving and loading again changes
    // nothing further, even for untidy input.
    QCOMPARE(SvCurveArgs::fromDigits(written), args);
}

// Triggers have five switches, with no angle, so the value is the fifth digit here and the sixth
// for curves.
void tst_SvScore::triggerArgsFromDigits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<SvTriggerArgs>("args");
    QTest::addColumn<QString>("written");

    auto args = [](bool cg, bool cc, bool og, bool oc, bool value) {
        return SvTriggerArgs{cg, cc, og, oc, value};
    };
    QTest::newRow("all on") << "11111" << args(1, 1, 1, 1, 1) << "11111";
    QTest::newRow("cursor group ID off") << "01111" << args(0, 1, 1, 1, 1) << "01111";
    QTest::newRow("cursor custom ID off") << "10111" << args(1, 0, 1, 1, 1) << "10111";
    QTest::newRow("trigger group ID off") << "11011" << args(1, 1, 0, 1, 1) << "11011";
    QTest::newRow("trigger custom ID off") << "11101" << args(1, 1, 1, 0, 1) << "11101";
    QTest::newRow("value off") << "11110" << args(1, 1, 1, 1, 0) << "11110";
    QTest::newRow("short: missing switches off") << "111" << args(1, 1, 1, 0, 0) << "11100";
    QTest::newRow("empty") << "" << args(0, 0, 0, 0, 0) << "00000";
    // With six digits the last one is ignored, so the 0 that would turn off a curve's value leaves
    // a trigger's value on.
    QTest::newRow("curve-length text") << "111110" << args(1, 1, 1, 1, 1) << "11111";
}

void tst_SvScore::triggerArgsFromDigits()
{
    QFETCH(QString, digits);
    QFETCH(SvTriggerArgs, args);
    QFETCH(QString, written);

    const SvTriggerArgs read = SvTriggerArgs::fromDigits(digits);
    QCOMPARE(read, args);
    QCOMPARE(read.toDigits(), written);
    QCOMPARE(SvTriggerArgs::fromDigits(written), args);
}

void tst_SvScore::argsDigitsFollowArgumentOrder()
{
    // Argument k of a message and digit k of the file are the same switch.
    for (int k = 0; k < SvCurveArgs::Count; ++k) {
        // A default object has all switches on, so turning off switch k alone must give a single 0
        // at position k. For k = 4 that is 111101.
        SvCurveArgs args;
        args.setOn(k, false);
        QString expected(SvCurveArgs::Count, QLatin1Char('1'));
        expected[k] = QLatin1Char('0');
        QCOMPARE(args.toDigits(), expected);
        // The other switches must keep their state, which catches an index mapped to the wrong
        // field.
        for (int j = 0; j < SvCurveArgs::Count; ++j)
            QCOMPARE(args.isOn(j), j != k);
    }
    for (int k = 0; k < SvTriggerArgs::Count; ++k) {
        SvTriggerArgs args;
        args.setOn(k, false);
        QString expected(SvTriggerArgs::Count, QLatin1Char('1'));
        expected[k] = QLatin1Char('0');
        QCOMPARE(args.toDigits(), expected);
    }

    // Ties the named fields to the index constants in both directions: a field written directly is
    // seen by isOn(), and setOn() is seen in the field.
    SvCurveArgs curve;
    curve.angle = false;
    QVERIFY(!curve.isOn(SvCurveArgs::Angle));
    curve.setOn(SvCurveArgs::CursorGroupID, false);
    QVERIFY(!curve.cursorGroupID);
    QVERIFY(curve.cursorCustomID);

    SvTriggerArgs trigger;
    trigger.objectCustomID = false;
    QVERIFY(!trigger.isOn(SvTriggerArgs::ObjectCustomID));
    QVERIFY(trigger.isOn(SvTriggerArgs::Value));

    // Out of range: off, and setting it changes nothing.
    SvCurveArgs all;
    // The two nearest invalid indexes are tried: one below the first switch and one past the last.
    QVERIFY(!all.isOn(-1));
    QVERIFY(!all.isOn(SvCurveArgs::Count));
    all.setOn(SvCurveArgs::Count, false);
    all.setOn(-1, false);
    QCOMPARE(all, SvCurveArgs());
}

void tst_SvScore::nextIDs()
{
    SvScore score(QString(), 0, 100, 100);
    addCurve(score, 0);
    addCurve(score, 5);
    score.updateNextIDs();
    // The next ID is the largest plus one. The gap between 0 and 5 is not filled, and the three
    // kinds without objects stay at 0.
    QCOMPARE(score.nextCurveID(), 6);
    QCOMPARE(score.nextTrajectID(), 0);
    QCOMPARE(score.nextCursorID(), 0);
    QCOMPARE(score.nextTriggerID(), 0);

    // Adding does not move the next IDs by itself.
    addLine(score, 3, 10.0f);
    addLine(score, 8, 10.0f);
    QCOMPARE(score.nextTrajectID(), 0);
    score.updateNextIDs();
    QCOMPARE(score.nextTrajectID(), 9);

    // An emptied table keeps its next ID; a smaller largest ID lowers it.
    score.removeObject(3, TrajectObject);
    score.removeObject(8, TrajectObject);
    score.removeObject(5, CurveObject);
    // Curves now hold only ID 0, so their next ID drops from 6 to 1. Both trajectories are gone,
    // so there is no largest ID to count from and 9 stays.
    score.updateNextIDs();
    QCOMPARE(score.nextTrajectID(), 9);
    QCOMPARE(score.nextCurveID(), 1);
}

void tst_SvScore::creationsAfterLargestID_data()
{
    // One more than this does not fit in an int32_t, so once this ID is taken the next one cannot
    // be the largest plus one.
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    QTest::addColumn<int32_t>("stored");
    QTest::addColumn<QList<int32_t>>("fileIDs");
    QTest::addColumn<int>("creations");
    QTest::addColumn<QList<int32_t>>("expected");

    // With the top ID taken, new IDs are the lowest free ones from 0 upwards: 0, 1, 2. The stored
    // count of 1 has no effect, as the file does list a trigger.
    QTest::newRow("largest only") << 1 << QList<int32_t>{top} << 3 << QList<int32_t>{0, 1, 2, top};
    QTest::newRow("no gap below the largest")
        << 3 << QList<int32_t>{0, 1, top} << 3 << QList<int32_t>{0, 1, 2, 3, 4, top};
    // IDs 1 and 3 are taken, so the three creations land on 0, 2 and 4.
    QTest::newRow("gaps below the largest")
        << 3 << QList<int32_t>{1, 3, top} << 3 << QList<int32_t>{0, 1, 2, 3, 4, top};
    // The search for a free ID starts at 0, so a negative ID stays in the table but opens no
    // further negative ones.
    QTest::newRow("negative IDs below the largest")
        << 2 << QList<int32_t>{-7, top} << 2 << QList<int32_t>{-7, 0, 1, top};
    // Below the limit the usual rule holds: creations follow the largest ID, giving 6 and 7, and
    // the gap from 1 to 4 stays open.
    QTest::newRow("ordinary IDs") << 2 << QList<int32_t>{0, 5} << 2 << QList<int32_t>{0, 5, 6, 7};
    // With no trigger in the file, the stored count serves as the first new ID. The first creation
    // therefore takes the top ID itself, and the next two continue at 0 and 1.
    QTest::newRow("stored count at the largest, no triggers")
        << top << QList<int32_t>{} << 3 << QList<int32_t>{0, 1, top};
    // Starts one step earlier: the creations take top - 1, then top, then 0.
    QTest::newRow("stored count below the largest, no triggers")
        << top - 1 << QList<int32_t>{} << 3 << QList<int32_t>{0, top - 1, top};
}

// Each creation takes the next ID, adds under it and moves the next IDs on,
// as OSC creation and paste do: every one must land under a new ID.
void tst_SvScore::creationsAfterLargestID()
{
    QFETCH(int32_t, stored);
    QFETCH(QList<int32_t>, fileIDs);
    QFETCH(int, creations);
    QFETCH(QList<int32_t>, expected);

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ids-XXXXXX.xml"));
    QVERIFY(file.open());
    // The stored count is written separately from the triggers and need not match their number,
    // which lets a row set the first ID of an empty table.
    QByteArray xml = "<SvScore>\n\t<SvEnv>\n\t\t<Stats nbTriggers=\"" + QByteArray::number(stored)
                     + "\"/>\n\t</SvEnv>\n";
    for (int32_t id : fileIDs)
        xml += "\t<SvTrigger ID=\"" + QByteArray::number(id) + "\" name=\"t\" active=\"1\"/>\n";
    xml += "</SvScore>\n";
    QVERIFY(file.write(xml) == xml.size());
    // Closing flushes the text to disk before the score opens the file by name. The file itself
    // stays until the QTemporaryFile is destroyed.
    file.close();

    SvStdoutCapture out;
    SvScore score(file.fileName());
    out.lines();
    // Makes sure the file was read as intended before any creation. The rows list their IDs in
    // ascending order because triggerIDs() returns them so.
    QCOMPARE(score.triggerIDs(), fileIDs);
    // The order matters: adding does not move the next ID, so without the update the following
    // trigger would get the same ID and displace this one. A reused ID shows as a list that is too
    // short.
    for (int k = 0; k < creations; ++k) {
        addTrigger(score, score.nextTriggerID());
        score.updateNextIDs();
    }
    QCOMPARE(score.triggerIDs(), expected);
}

void tst_SvScore::lookups()
{
    SvScore score(QString(), 0, 100, 100);
    addLine(score, 7, 10.0f);
    addLine(score, 2, 10.0f);
    addLine(score, 4, 10.0f);
    SvTrigger *trigger = addTrigger(score, 2);

    // The lines were added as 7, 2, 4, so this also shows that the list comes out in ascending
    // order.
    QCOMPARE(score.trajectIDs(), (QList<int32_t>{2, 4, 7}));
    QVERIFY(score.containsTraject(4));
    QVERIFY(!score.containsTraject(5));
    QCOMPARE(score.traject(5), nullptr);

    // A trajectory and a trigger have ID 2, yet the cursor lookup finds nothing, since each kind
    // has its own table.
    QCOMPARE(score.cursor(2), nullptr);
    QVERIFY(!score.containsCursor(2));

    // The same ID in two kinds names two objects.
    QCOMPARE(score.trigger(2), trigger);
    // The two pointers have unrelated static types, so one is converted to the common base before
    // they are compared.
    QVERIFY(static_cast<SvObject *>(score.traject(2)) != trigger);
    QCOMPARE(score.traject(2)->type(), int32_t(TrajectObject));
    QCOMPARE(score.trigger(2)->type(), int32_t(TriggerObject));
}

// Nearly every number passed here is different, so two arguments swapped on the way to the object
// would show up in the comparisons.
void tst_SvScore::addCreatesActiveObjects()
{
    SvScore score(QString(), 0, 100, 100);
    const SvPoint at = svPt(3, 4);

    SvCurve *curve = score.addCurve(at, 1, 11, 21, 2, QStringLiteral("c"), kRed, SvColor{},
                                    {svPt(0, 0), svPt(2, 5), svPt(4, 1)}, 3, 0.0f, 5.0f, 1.0f,
                                    30.0f, 40, QStringLiteral("10.0.0.2"), 5000);
    QVERIFY(curve);
    QCOMPARE(score.curve(1), curve);
    QVERIFY(curve->isActive());
    // Transparency, texture and shape are not arguments of addCurve(): it fills them in itself, as
    // it does the active state.
    QVERIFY(curve->isTransparent());
    QCOMPARE(curve->texturePath(), QStringLiteral("default"));
    QCOMPARE(curve->shape(), QStringLiteral("default"));
    QCOMPARE(curve->customID(), 11);
    QCOMPARE(curve->groupID(), 21);
    QCOMPARE(curve->layer(), 2);
    QCOMPARE(curve->color(), kRed);
    QCOMPARE(curve->position(), at);
    QCOMPARE(curve->points().size(), 3);
    QCOMPARE(curve->angle(), 30.0f);
    QCOMPARE(curve->spatialPeriod(), 40);
    QCOMPARE(curve->host(), QStringLiteral("10.0.0.2"));
    QCOMPARE(curve->port(), 5000);

    SvTraject *traject = score.addTraject(at, 2, 12, 22, 3, QStringLiteral("t"), kRed,
                                          CircleShape);
    QCOMPARE(score.traject(2), traject);
    QVERIFY(traject->isActive());
    QCOMPARE(traject->shapeType(), int32_t(CircleShape));
    QCOMPARE(traject->nbCursors(), 0);
    QCOMPARE(traject->position(), at);

    SvTrigger *trigger = score.addTrigger(at, 3, 13, 23, 4, QStringLiteral("g"), kRed,
                                          QStringLiteral("localhost"), 1979, 8);
    QCOMPARE(score.trigger(3), trigger);
    QVERIFY(trigger->isActive());
    QCOMPARE(trigger->value(), 8);
    QCOMPARE(trigger->port(), 1979);
    // The box reaches one unit to each side of the position (3, 4). Its first corner has the
    // smaller x and the larger y.
    QCOMPARE(trigger->boundingBox(), (SvBounds{svPt(2, 5), svPt(4, 3)}));
}

void tst_SvScore::addCursorJoinsItsTrajectory()
{
    SvScore score(QString(), 0, 100, 100);
    SvTraject *line = addLine(score, 0, 10.0f);

    // addCursor() also enters the cursor's ID in the list of its trajectory, which insertCursor()
    // does not do.
    SvCursor *c = score.addCursor(svPt(1, 1), 5, 15, line, 25, 1, QStringLiteral("k"), kRed,
                                  false, int32_t(RepeatMode), 0.75f, 2.0f, 12.0f);
    QVERIFY(c);
    QCOMPARE(score.cursor(5), c);
    QCOMPARE(c->parentTraject(), line);
    QCOMPARE(line->nbCursors(), 1);
    QCOMPARE(line->cursorIDs(), QList<int32_t>{5});
    QVERIFY(c->isActive());
    QVERIFY(!c->isPlayFinished());
    QCOMPARE(c->speedFactor(), 1.0f);
    QCOMPARE(c->nbSpeedStates(), 0);
    QCOMPARE(c->nbWidthStates(), 0);
    QCOMPARE(c->mode(), int32_t(RepeatMode));
    QCOMPARE(c->width(), 0.75f);
    // Final 12 is beyond the line: the run is 2..10, backward from the end.
    QCOMPARE(c->initOffset(), 2.0f);
    QCOMPARE(c->finalOffset(), 10.0f);
    QCOMPARE(c->offset(), 8.0f);

    score.addCursor(SvPoint{}, 6, 0, line, 0, 0, QString(), SvColor{}, true, 0, 1.0f, 0.0f,
                    10.0f);
    QCOMPARE(line->cursorIDs(), (QList<int32_t>{5, 6}));
    QCOMPARE(line->nbCursors(), 2);
}

// A cursor cannot be added without a trajectory: the call returns null, stores nothing and prints
// one line that names the refused ID.
void tst_SvScore::addCursorRefusesNullParent()
{
    SvScore score(QString(), 0, 100, 100);
    SvStdoutCapture capture;
    SvCursor *c = score.addCursor(SvPoint{}, 4, 0, nullptr, 0, 0, QString(), SvColor{}, true, 0,
                                  1.0f, 0.0f, 10.0f);
    // Taken before the checks, because Qt Test may write its own messages to the same output and
    // they must not be counted.
    const QStringList out = capture.lines();

    QCOMPARE(c, nullptr);
    QVERIFY(!score.containsCursor(4));
    QVERIFY(score.cursorIDs().isEmpty());
    QCOMPARE(score.env().nbCursors, 0);
    QCOMPARE(out.size(), 1);
    QVERIFY2(out.first().contains(QLatin1Char('4')), qPrintable(out.first()));
}

void tst_SvScore::countsFollowTables()
{
    SvScore score(QString(), 0, 100, 100);
    SvTraject *line = addLine(score, 1, 10.0f);
    addLine(score, 2, 10.0f);
    addCurve(score, 1);
    addTrigger(score, 1);
    addTrigger(score, 2);
    score.addCursor(SvPoint{}, 1, 0, line, 0, 0, QString(), SvColor{}, true, 0, 1, 0, 10);
    verifyCountsMatchTables(score);
    QCOMPARE(score.env().nbTriggers, 2);

    // Same ID again: replaced, not counted twice.
    addTrigger(score, 2, 99);
    addCurve(score, 1);
    addLine(score, 2, 5.0f);
    // The cursor replaces the one with ID 1 on the same line, so the count stays at 1.
    score.addCursor(SvPoint{}, 1, 0, line, 0, 0, QString(), SvColor{}, true, 0, 1, 0, 10);
    verifyCountsMatchTables(score);
    QCOMPARE(score.env().nbTriggers, 2);
    QCOMPARE(score.env().nbCursors, 1);

    // Absent IDs and unknown kinds change nothing.
    score.removeObject(42, TriggerObject);
    // Neither 4 nor -1 is one of the object kinds, so trigger 1 and the other objects with ID 1
    // must remain.
    score.removeObject(1, 4);
    score.removeObject(1, -1);
    verifyCountsMatchTables(score);
    QCOMPARE(score.env().nbTriggers, 2);
    QVERIFY(score.containsTrigger(1));

    score.removeObject(1, TriggerObject);
    // The second call finds nothing to remove. The trigger count must go from 2 to 1 and not on to
    // 0.
    score.removeObject(1, TriggerObject);
    score.removeObject(1, CurveObject);
    score.removeObject(1, CursorObject);
    score.removeObject(2, TrajectObject);
    verifyCountsMatchTables(score);
    QCOMPARE(score.env().nbTriggers, 1);
    QCOMPARE(score.env().nbCurves, 0);
    QCOMPARE(score.env().nbCursors, 0);
    QCOMPARE(score.env().nbTrajects, 1);
}

void tst_SvScore::removedAndReplacedObjectsStayAlive()
{
    int destroyed = 0;
    // Held by pointer so that the score can be destroyed in mid-test and the counter read
    // afterwards.
    auto score = std::make_unique<SvScore>(QString(), 0, 100, 100);
    SvTrigger *first = score->insertTrigger(std::make_unique<ProbeTrigger>(1, &destroyed));
    SvTrigger *second = score->insertTrigger(std::make_unique<ProbeTrigger>(2, &destroyed));
    // Takes over ID 1 from the first probe. The displaced probe leaves the table but not the
    // score's ownership, so the older pointer stays valid.
    SvTrigger *replacement = score->insertTrigger(std::make_unique<ProbeTrigger>(1, &destroyed));
    QCOMPARE(score->trigger(1), replacement);
    score->removeObject(2, TriggerObject);
    QCOMPARE(score->trigger(2), nullptr);

    // The displaced and the removed objects are still whole.
    QCOMPARE(destroyed, 0);
    QCOMPARE(first->value(), 1);
    QCOMPARE(second->value(), 2);
    first->setValue(10);
    QCOMPARE(first->value(), 10);

    // A removed cursor and its trajectory stay usable too.
    SvTraject *line = addLine(*score, 0, 10.0f);
    SvCursor *c = score->addCursor(SvPoint{}, 0, 0, line, 0, 0, QString(), SvColor{}, true, 0,
                                   1.0f, 0.0f, 10.0f);
    line->removeCursorID(0);
    score->removeObject(0, CursorObject);
    score->removeObject(0, TrajectObject);
    // The offset of 4 lies within the run from 0 to 10, so clamping must leave it as it is.
    c->setOffset(4.0f);
    c->clampOffsets();
    QCOMPARE(c->offset(), 4.0f);
    QCOMPARE(c->parentTraject()->length(), 10.0f);

    score.reset();
    // The displaced, the removed and the still listed probe are each destroyed once, together with
    // the score.
    QCOMPARE(destroyed, 3);
}

void tst_SvScore::insertHandsOverOwnership()
{
    int destroyed = 0;
    auto score = std::make_unique<SvScore>(QString(), 0, 100, 100);

    // The trajectory already names cursors 9 and 10 before either exists in the score, as happens
    // when the lists come from a reader.
    auto traject = std::make_unique<SvTraject>(3, 0, 0, 0, QString(), true, SvPoint{}, SvColor{},
                                               LineShape, 2, QList<int32_t>{9, 10});
    traject->setLine(svPt(0, 0), svPt(10, 0));
    // After the move the local pointer is empty, so the rest of the test works through the
    // returned one, which stays valid as long as the score keeps the object.
    SvTraject *t = score->insertTraject(std::move(traject));
    QCOMPARE(score->traject(3), t);
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{9, 10}));

    auto cursor = std::make_unique<SvCursor>(9, 0, 0, 0, t, QString(), true, SvPoint{}, SvColor{},
                                             true, true, 0, nullptr, nullptr, 0, 0, 1.0f, 1.0f,
                                             10.0f);
    SvCursor *c = score->insertCursor(std::move(cursor));
    QCOMPARE(score->cursor(9), c);
    // insertCursor() keeps the state the object arrives with, whereas a cursor made by addCursor()
    // starts as not finished. The inactive curve below stays inactive for the same reason.
    QVERIFY(c->isPlayFinished());
    // The reader's lists are taken as they are.
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{9, 10}));

    auto curve = std::make_unique<SvCurve>(
        4, 0, 0, 0, QString(), false, SvPoint{}, SvColor{}, QVector<SvPoint>{}, 0, SvColor{},
        false, QString(), QString(), 0.0f, 1.0f, 1.0f, 0.0f, 20, QString(), 0);
    SvCurve *k = score->insertCurve(std::move(curve));
    QCOMPARE(score->curve(4), k);
    QVERIFY(!k->isActive());

    // A parentless cursor is kept alive but not listed.
    auto orphan = std::make_unique<SvCursor>(10, 0, 0, 0, t, QString(), true, SvPoint{},
                                             SvColor{}, false, true, 0, nullptr, nullptr, 0, 0,
                                             1.0f, 0.0f, 10.0f);
    // The constructor was given a trajectory, so the parent is cleared here to reach the refusal.
    orphan->setParentTraject(nullptr);
    SvStdoutCapture capture;
    QCOMPARE(score->insertCursor(std::move(orphan)), nullptr);
    QCOMPARE(capture.lines().size(), 1);
    QVERIFY(!score->containsCursor(10));

    // Null is accepted quietly by the insert calls and by adopt(): nothing is stored and no count
    // moves.
    QCOMPARE(score->insertCurve(nullptr), nullptr);
    QCOMPARE(score->insertTrigger(nullptr), nullptr);
    score->adopt(nullptr);

    score->insertTrigger(std::make_unique<ProbeTrigger>(1, &destroyed));
    // Adopting gives the score ownership without listing the object, so the same ID 1 does not
    // displace the trigger inserted just before.
    score->adopt(std::make_unique<ProbeTrigger>(1, &destroyed));
    QCOMPARE(score->triggerIDs(), QList<int32_t>{1});
    verifyCountsMatchTables(*score);
    QCOMPARE(score->env().nbCursors, 1);

    score.reset();
    // One probe was listed and one only adopted; the score frees both.
    QCOMPARE(destroyed, 2);
}

void tst_SvScore::removedObjectsFreedOnceUnreferenced()
{
    int destroyed = 0;
    FakeHolder holder;
    auto score = std::make_unique<SvScore>(QString(), 0, 100, 100);
    // The score asks this holder, during freeUnreferenced(), which of the removed objects are
    // still in use.
    score->setHolder(&holder);
    score->insertTrigger(std::make_unique<ProbeTrigger>(1, &destroyed));
    SvTrigger *removed = score->insertTrigger(std::make_unique<ProbeTrigger>(2, &destroyed));
    SvTrigger *kept = score->insertTrigger(std::make_unique<ProbeTrigger>(3, &destroyed));
    // Displaced, removed and adopted objects all wait in the removed list.
    SvTrigger *replacement = score->insertTrigger(std::make_unique<ProbeTrigger>(1, &destroyed));
    score->removeObject(2, TriggerObject);
    score->adopt(std::make_unique<ProbeTrigger>(4, &destroyed));
    // The three are the displaced probe 1, the removed probe 2 and the adopted probe 4. Nothing is
    // freed until freeUnreferenced() is called.
    QCOMPARE(score->removedCount(), 3);
    QCOMPARE(destroyed, 0);

    holder.held = {removed};
    // Probe 2 is held, so only the other two go. The call returns how many objects it freed.
    QCOMPARE(score->freeUnreferenced(), 2);
    QCOMPARE(destroyed, 2);
    QCOMPARE(score->removedCount(), 1);
    // The held one is whole; the tables are untouched.
    removed->setValue(20);
    QCOMPARE(removed->value(), 20);
    QCOMPARE(score->trigger(1), replacement);
    QCOMPARE(score->trigger(3), kept);
    verifyCountsMatchTables(*score);

    // A second removal of an ID already gone changes nothing.
    score->removeObject(2, TriggerObject);
    QCOMPARE(score->removedCount(), 1);
    QCOMPARE(score->freeUnreferenced(), 0);

    holder.held.clear();
    // With the holder's list empty, probe 2 goes too, which makes three destroyed.
    QCOMPARE(score->freeUnreferenced(), 1);
    QCOMPARE(destroyed, 3);
    QCOMPARE(score->removedCount(), 0);

    // Without a holder nothing is held; the score frees the rest itself.
    score->setHolder(nullptr);
    score->removeObject(3, TriggerObject);
    // Probe 3 is the fourth to go. The replacement for probe 1 is still in the table and is freed
    // with the score, making five.
    QCOMPARE(score->freeUnreferenced(), 1);
    score.reset();
    QCOMPARE(destroyed, 5);
}

void tst_SvScore::removedTrajectoryStaysForItsCursors_data()
{
    QTest::addColumn<bool>("cursorRemoved");
    QTest::addColumn<bool>("cursorHeld");
    QTest::addColumn<int>("keptAfter");
    // A cursor that stays in the table leads to a trajectory that left it
    // (a file may list two trajectories under one ID).
    QTest::newRow("table cursor") << false << false << 1;
    // The held cursor keeps its trajectory alive as well, so two removed objects remain.
    QTest::newRow("held removed cursor") << true << true << 2;
    // The removed cursor still points to the line, but as nobody holds the cursor, that link does
    // not keep the line and both are freed.
    QTest::newRow("removed cursor, not held") << true << false << 0;
}

void tst_SvScore::removedTrajectoryStaysForItsCursors()
{
    QFETCH(bool, cursorRemoved);
    QFETCH(bool, cursorHeld);
    QFETCH(int, keptAfter);
    FakeHolder holder;
    SvScore score(QString(), 0, 100, 100);
    score.setHolder(&holder);
    SvTraject *line = addLine(score, 0, 10.0f);
    SvCursor *cursor = score.addCursor(SvPoint{}, 0, 0, line, 0, 0, QString(), SvColor{}, true, 0,
                                       1.0f, 0.0f, 10.0f);
    // Read while the line is certainly alive. Later it may have been freed, and then its
    // generation can no longer be asked for.
    const uint64_t lineGeneration = line->generation();
    if (cursorRemoved) {
        score.removeObject(0, CursorObject);
        score.removeObject(0, TrajectObject);
    } else {
        // The second line displaces the first under ID 0, while the cursor still points to the
        // first. The lengths 5 and 10 tell the two apart at the end.
        addLine(score, 0, 5.0f);
    }
    if (cursorHeld)
        holder.held = {cursor};
    score.freeUnreferenced();
    QCOMPARE(score.removedCount(), keptAfter);
    // The line may be gone by now, so it is passed only as an address, together with the
    // generation noted earlier.
    QCOMPARE(score.owns(line, lineGeneration), keptAfter > 0);
    // In the row that keeps nothing the cursor itself has been freed, so it may be followed only
    // in the other rows.
    if (keptAfter > 0)
        QCOMPARE(cursor->parentTraject()->length(), 10.0f);
}

void tst_SvScore::generationTellsAReusedAddress()
{
    SvScore score(QString(), 0, 100, 100);
    SvTrigger *first = addTrigger(score, 0);
    // The address and the generation together identify an object, so the pair is noted before the
    // object can be freed.
    const uint64_t firstGeneration = first->generation();
    QVERIFY(score.owns(first, firstGeneration));
    score.removeObject(0, TriggerObject);
    // Removed but alive: still the score's.
    QVERIFY(score.owns(first, firstGeneration));
    QCOMPARE(score.freeUnreferenced(), 1);
    QVERIFY(!score.owns(first, firstGeneration));

    // A newer object at the remembered address is not the one remembered:
    // the reuse is planted with the newer object's address itself.
    SvTrigger *second = addTrigger(score, 1);
    // Generations grow from one object to the next, so an older number can never match a newer
    // object.
    QVERIFY(second->generation() > firstGeneration);
    QVERIFY(score.owns(second, second->generation()));
    // Stands for a freed address that was given out again: the address is the score's, but the
    // generation belongs to the earlier object, so the answer must be no.
    QVERIFY(!score.owns(second, firstGeneration));
    QVERIFY(!score.owns(nullptr, 0));
}

// Runs the tests under a QCoreApplication, without a display. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SvScore)
#include "tst_SvScore.moc"
