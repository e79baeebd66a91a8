/*
 * Each test builds a fresh Scene, runs a command of the view as a menu or key would, and checks
 * what the command left behind. For a dialog command the path is: select an object where one is
 * needed, open the dialog, fetch it with newest, fill its fields, click apply. The results are
 * read from the objects in the score, from the list of row calls, from captured standard output,
 * or from the recorded prompts. Row calls are compared whole and in order, so a test that wants to
 * look at a later step clears the list first.
 */
#include "SvEditFixture.h"
#include "SvEditMath.h"
#include "SvGlobalDialogs.h"
#include "SvGroupDialogs.h"
#include "SvObjectDialogs.h"
#include "SvRecordingSink.h"
#include "SvViewDialogs.h"
#include "SvViewEvents.h"
#include "SvViewMath.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cmath>

using namespace SvViewFixture;
using namespace SvEditFixture;

namespace {

// Compared letter for letter with standard output, so the spelling is part of the expectation.
const QString noColor = QStringLiteral("Color wasn't Choosed");

// Builds the line printed for one removed object, trailing space included. The kinds used below
// are 0 for a curve, 1 for a trajectory, 2 for a cursor and 3 for a trigger, so removal(1, 2) is
// the line for cursor 1.
QString removal(int id, int kind)
{
    return QStringLiteral("Stopping score and Removing Object - ID : %1 Type %2 ").arg(id).arg(kind);
}

// Two curves, a circle with two cursors, a line with one, two triggers.
// Group 0: c0, t0, k1, g0; group 1: c1, t1, g1; k0 in group 5, k2 in 1.
struct Scene {
    // Declared before the view, which is built with it. Members are destroyed in reverse order, so
    // the view goes before its host.
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    SvRecordingRows rows;
    SvCurve *c0 = nullptr;
    SvCurve *c1 = nullptr;
    SvTraject *t0 = nullptr;
    SvTraject *t1 = nullptr;
    SvCursor *k0 = nullptr;
    SvCursor *k1 = nullptr;
    SvCursor *k2 = nullptr;
    SvTrigger *g0 = nullptr;
    SvTrigger *g1 = nullptr;

    Scene()
    {
        view = newSizedView(host);
        SvScore &s = *view->score();
        // Ramp c0 has the two values 0 and 4 at position (1, 2); the bounds, flatten and move
        // tests calculate with these numbers.
        c0 = SvFixture::addRamp(s, 0, SvFixture::pt(1, 2), 4.0f);
        c1 = SvFixture::addRamp(s, 1, SvFixture::pt(3, 4), 2.0f);
        // Radius 1 around (5, 5) gives a length of 2 pi, about 6.283. A cursor at offset 0 stands
        // one radius to the right of the centre, at x = 6.
        t0 = SvFixture::addCircle(s, 0, SvFixture::pt(5, 5), 1.0f);
        t1 = SvFixture::addLine(s, 1, SvFixture::pt(0, 0), SvFixture::pt(10, 0));
        k0 = SvFixture::addCursor(s, 0, t0, true, RepeatMode, 0.5f, 0.0f, t0->length());
        k1 = SvFixture::addCursor(s, 1, t0, true, RepeatMode, 0.5f, 0.0f, t0->length());
        // Unlike k0 and k1, this cursor runs backwards; its final offset 10 is the full length of
        // the line.
        k2 = SvFixture::addCursor(s, 2, t1, false, RepeatMode, 0.5f, 0.0f, 10.0f);
        g0 = SvFixture::addTrigger(s, 0, 2.0f, 2.0f);
        g1 = SvFixture::addTrigger(s, 1, 6.0f, 2.0f);
        for (SvObject *o : std::initializer_list<SvObject *>{c0, t0, k1, g0})
            setGroup(o, 0);
        for (SvObject *o : std::initializer_list<SvObject *>{c1, t1, k2, g1})
            setGroup(o, 1);
        // k0 is in another group than its trajectory t0. This tells apart what happens to a cursor
        // as a group member and what happens to it because of its trajectory.
        setGroup(k0, 5);
        // The objects above were added under fixed IDs. The next free IDs are worked out from
        // them, so that a new curve gets 2, a new trajectory 2 and a new cursor 3.
        s.updateNextIDs();
        // The view's counts, such as nbCurves, are taken from the score here. Tests that add
        // objects behind the view's back must call this again before they check counts.
        view->loadStatsAndBounds();
        // Attached after the objects have been added, so that filling the score leaves no calls in
        // the list that the tests compare whole.
        view->setObjectRows(&rows);
        view->placeCursors();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them, and
// the slots ending in _data, which supply the rows for the slot of the same name. A failed QVERIFY
// or QCOMPARE leaves the current function at once, so later checks may rely on earlier ones, such
// as a pointer that is not null.
class tst_SvGLScoreCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietShows(); }
    void groupActivity_data();
    void groupActivity();
    void moveGroup();
    void twoDialogsAndKeptTarget();
    void groupColor_data();
    void groupColor();
    void scanPeriodsDone_data();
    void scanPeriodsDone();
    void ipAndPort();
    void curveBounds_data();
    void curveBounds();
    void rescaleWithoutPoints();
    void flatten();
    void offsets();
    void lengthAndRadius_data();
    void lengthAndRadius();
    void moveToTitleAndFollow();
    void playbackTime();
    void gridStep();
    void display();

    void deleteGroup();
    void removalCascade();
    void removalOfCursorAndRepeats();
    void removeSelected();
    void removalForgetsSelectionAndHover_data();
    void removalForgetsSelectionAndHover();

    void pasteCurve_data();
    void pasteCurve();
    void pasteTraject();
    void cursorFromEditor();
    void drawnCurve();
    void randomCurve();
};

// The rows set a group inactive and list which of six objects are still active. Text that does not
// parse as a group number acts like 0.
void tst_SvGLScoreCommands::groupActivity_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("triggers");
    // c0, c1, k0, k1, g0, g1 afterwards.
    QTest::addColumn<QList<bool>>("active");

    // c0, k1 and g0 are switched off. k0 stays active: its own group is 5, and the group of its
    // trajectory does not count.
    QTest::newRow("group 0") << "0" << true << QList<bool>{false, true, true, false, false, true};
    QTest::newRow("text that is not a number is 0")
        << "zero" << true << QList<bool>{false, true, true, false, false, true};
    QTest::newRow("empty text is 0")
        << "" << true << QList<bool>{false, true, true, false, false, true};
    // With the triggers box unchecked g1 stays active although it is in group 1, and c1 is the one
    // object of the list that changes.
    QTest::newRow("group 1, triggers unchecked")
        << "1" << false << QList<bool>{true, false, true, true, true, true};
}

void tst_SvGLScoreCommands::groupActivity()
{
    QFETCH(QString, group);
    QFETCH(bool, triggers);
    QFETCH(QList<bool>, active);
    Scene s;
    s.view->changeGroupActivity();
    auto *d = newest<SvGroupActivityDialog>(*s.view);
    QVERIFY(d && d->isVisible());
    d->groupEdit()->setText(group);
    d->setInactive->setChecked(true);
    d->triggers->setChecked(triggers);
    d->applyButton()->click();
    QVERIFY(!d->isVisible());
    // Same order as in the active column, so that one comparison covers all six objects.
    const QList<bool> now{s.c0->isActive(), s.c1->isActive(), s.k0->isActive(),
                          s.k1->isActive(), s.g0->isActive(), s.g1->isActive()};
    QCOMPARE(now, active);
    // A change of activity reports no row refresh.
    QVERIFY(s.rows.calls.isEmpty());
}

// One apply does three things to group 0: it moves x to 0, adds 30 to the angle and changes the
// group to 1. The checks then separate what was touched from what had to stay.
void tst_SvGLScoreCommands::moveGroup()
{
    Scene s;
    // A starting angle other than 0 shows that the typed angle is added and not set: 10 + 30 = 40.
    s.c0->setAngle(10.0f);
    s.view->translateGroup();
    auto *d = newest<SvTranslateGroupDialog>(*s.view);
    d->moveTo->setChecked(true);
    // Unchecked axes keep their coordinate, so c0 keeps y = 2 below.
    d->axis[1]->setChecked(false);
    d->axis[2]->setChecked(false);
    // An empty coordinate is read as 0, so "move to" brings x to 0 instead of leaving it alone.
    d->axisEdit[0]->clear();
    d->angleEdit->setText(QStringLiteral("30"));
    d->changeGroup->setChecked(true);
    d->groupIDEdit->setText(QStringLiteral("1"));
    // Cursors are left out, which is why k1 keeps group 0 although it was a member of the group
    // being moved.
    d->cursors->setChecked(false);
    d->applyButton()->click();

    QCOMPARE(s.c0->position().x, 0.0f);
    QCOMPARE(s.c0->position().y, 2.0f);
    QCOMPARE(s.c0->angle(), 40.0f);
    QCOMPARE(s.t0->position().x, 0.0f);
    // The circle's own centre has to follow the position, because the cursors are placed from it.
    QCOMPARE(s.t0->circle().center.x, 0.0f);
    QCOMPARE(s.g0->position().x, 0.0f);
    // Regrouped into 1 but not visited again as a member of group 1.
    QCOMPARE(s.c0->groupID(), 1);
    // c1 was in group 1 from the start and must stay at x = 3.
    QCOMPARE(s.c1->position().x, 3.0f);
    QCOMPARE(s.k1->groupID(), 0);
    // k0 (group 5) stands on the moved circle.
    const SvBounds b = s.k0->boundingBox();
    // The middle of the cursor's box is where it stands: new centre 0 plus radius 1 gives 1.
    const float cx = (b.topLeft.x + b.bottomRight.x) / 2.0f;
    // The place comes out of floating point steps, so a small absolute tolerance is used.
    QVERIFY2(std::fabs(cx - 1.0f) < 1e-4f, qPrintable(QString::number(cx)));
    // One refresh for each changed object, c0, t0 and g0, in the order of their kinds. Neither c1
    // nor a cursor appears.
    QCOMPARE(s.rows.calls, (QStringList{"refresh 0 0", "refresh 1 0", "refresh 3 0"}));
}

// A dialog acts on the object that was selected when it was opened, whatever is selected later,
// and two dialogs of the same kind can be open side by side without disturbing each other.
void tst_SvGLScoreCommands::twoDialogsAndKeptTarget()
{
    Scene s;
    select(*s.view, s.c0);
    s.view->changeCurveScale();
    auto *first = newest<SvCurveScaleDialog>(*s.view);
    select(*s.view, s.c1);
    s.view->changeCurveScale();
    auto *second = newest<SvCurveScaleDialog>(*s.view);
    QVERIFY(first != second);
    QCOMPARE(first->target, s.c0);
    first->scale->setText(QStringLiteral("3"));
    second->scale->setText(QStringLiteral("4"));
    // The selection moves to a trigger before apply. If apply read the selection instead of the
    // kept target, c0 would not get its new scale.
    select(*s.view, s.g0);
    first->applyButton()->click();
    QCOMPARE(s.c0->scale(), 3.0f);
    QCOMPARE(s.c1->scale(), 1.0f);
    QVERIFY(second->isVisible());
    QCOMPARE(second->scale->text(), QStringLiteral("4"));
    // The slot without arguments applies the newest dialog.
    s.view->setChangedScale();
    QCOMPARE(s.c1->scale(), 4.0f);
    QVERIFY(!second->isVisible());
}

// A script is a list of steps separated by spaces. "pick:x" clicks the dialog's colour button with
// x as the answer of the colour prompt, "object:x" runs the colour command for the selected
// object, "second" opens another group dialog, and "apply" applies the first one.
void tst_SvGLScoreCommands::groupColor_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("c0Color");
    QTest::addColumn<QStringList>("lines");

    const QColor white(255, 255, 255, 255);
    const QColor red(255, 0, 0);
    QTest::newRow("pick red, apply") << "pick:red apply" << red << QStringList();
    // Two lines are expected: one when the pick is cancelled and one when apply finds no colour.
    QTest::newRow("cancelled pick")
        << "pick:none apply" << white << QStringList{noColor, noColor};
    // A valid black is treated like a cancelled prompt, with the same two lines and no change of
    // colour.
    QTest::newRow("black counts as no choice")
        << "pick:black apply" << white << QStringList{noColor, noColor};
    QTest::newRow("no pick") << "apply" << white << QStringList{noColor};
    // The single line comes from the object command. Its cancelled prompt must not wipe the red
    // already picked in the group dialog.
    QTest::newRow("object colour cancelled meanwhile")
        << "pick:red object:none apply" << red << QStringList{noColor};
    // The picked colour belongs to its dialog, so opening another one neither clears it nor takes
    // it over.
    QTest::newRow("a second group dialog built meanwhile")
        << "pick:red second apply" << red << QStringList();
}

void tst_SvGLScoreCommands::groupColor()
{
    QFETCH(QString, script);
    QFETCH(QColor, c0Color);
    QFETCH(QStringList, lines);
    Scene s;
    // g1 gives the object colour command something to work on that lies outside group 0.
    select(*s.view, s.g1);
    s.view->changeGroupColor();
    auto *d = newest<SvGroupColorDialog>(*s.view);
    QVERIFY(!d->colorPicked);
    SvStdoutCapture out;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step.startsWith(QLatin1String("pick:")) || step.startsWith(QLatin1String("object:"))) {
            const QString c = step.section(QLatin1Char(':'), 1);
            // The answer has to be set before the click that asks for it. An invalid QColor plays
            // the part of a cancelled prompt.
            s.host.recordingPrompts.chosenColor =
                c == QLatin1String("red")     ? QColor(255, 0, 0)
                : c == QLatin1String("black") ? QColor(0, 0, 0)
                                              : QColor();
            if (step.startsWith(QLatin1String("pick:")))
                d->colorButton->click();
            else
                s.view->changeObjectColor();
        } else if (step == QLatin1String("second")) {
            s.view->changeGroupColor();
        } else {
            // This is the first dialog even after "second", because d was fetched before the
            // script started.
            d->applyButton()->click();
        }
    }
    QCOMPARE(out.lines(), lines);
    QCOMPARE(s.c0->color().color, c0Color);
    // The new colour is set without changing the ID stored beside it.
    QCOMPARE(s.c0->color().ID, 0);
    QCOMPARE(s.k1->color().color, c0Color);
    // c1 is in group 1 and stays white in every row, as the group field was left at what it opened
    // with.
    QCOMPARE(s.c1->color().color, QColor(255, 255, 255, 255));
}

// The rows give the period that c0 ends with and the text of the closing message, whose number
// counts the curves that were changed.
void tst_SvGLScoreCommands::scanPeriodsDone_data()
{
    QTest::addColumn<bool>("onlyGroup");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("c0Period");

    QTest::newRow("set all to 4") << false << "" << false << 5 << "2 Curve(s) Were Modified" << 5;
    // 20 - 1000 would be -980, but the period ends at 5. The curves still count as modified.
    QTest::newRow("shift by -1000") << false << "" << true << -1000
                                    << "2 Curve(s) Were Modified" << 5;
    // No curve is in group 9, so c0 keeps its 20. The message is shown all the same, with a count
    // of 0.
    QTest::newRow("no group matches") << true << "9" << false << 50
                                      << "0 Curve(s) Were Modified" << 20;
}

void tst_SvGLScoreCommands::scanPeriodsDone()
{
    QFETCH(bool, onlyGroup);
    QFETCH(QString, group);
    QFETCH(bool, shift);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(int, c0Period);
    Scene s;
    s.view->changeGlobalSpatialPeriod();
    auto *d = newest<SvSpatialPeriodDialog>(*s.view);
    QCOMPARE(d->value->value(), 20);
    d->groupButton()->setChecked(onlyGroup);
    d->groupEdit()->setText(group);
    if (shift) {
        // The shift field takes effect through its own radio button; otherwise the value field
        // would be applied.
        d->shiftBy->setChecked(true);
        d->shift->setValue(value);
    } else {
        d->value->setValue(value);
    }
    d->applyButton()->click();
    QVERIFY(!d->isVisible());
    // Exactly one box is expected in each row, also when nothing was modified.
    QCOMPARE(s.host.recordingPrompts.boxes.size(), 1);
    QCOMPARE(s.host.recordingPrompts.boxes[0].kind, QStringLiteral("information"));
    QCOMPARE(s.host.recordingPrompts.boxes[0].title, QStringLiteral("Done"));
    QCOMPARE(s.host.recordingPrompts.boxes[0].text, text);
    QCOMPARE(s.c0->spatialPeriod(), c0Period);
}

// Sets host and port of the objects in one group, with the host part switched off and a port that
// is not a number.
void tst_SvGLScoreCommands::ipAndPort()
{
    Scene s;
    s.view->changeGlobalIPandPort();
    auto *d = newest<SvIPPortDialog>(*s.view);
    QCOMPARE(d->hostEdit->text(), QStringLiteral("localhost"));
    QCOMPARE(d->portEdit->text(), QStringLiteral("1979"));
    d->groupButton()->setChecked(true);
    d->groupEdit()->setText(QStringLiteral("1"));
    d->setIP->setChecked(false);
    d->portEdit->setText(QStringLiteral("port"));
    d->applyButton()->click();
    // The text "port" does not parse and is applied as 0; it does not cancel the change.
    QCOMPARE(s.g1->port(), 0);
    QCOMPARE(s.g1->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.c1->port(), 0);
    // g0 is in group 0 and keeps its port 9.
    QCOMPARE(s.g0->port(), 9);
    // The trigger is refreshed before the curve. The trajectory and the cursor of group 1 get no
    // refresh.
    QCOMPARE(s.rows.calls, (QStringList{"refresh 3 1", "refresh 0 1"}));
}

// The same rows run through the dialog for one curve and the one for many, and both must give
// equal results. Typed bounds are put in order first. Without rescaling they are then widened
// until they hold the curve's values; with rescaling the values are fitted to the bounds.
void tst_SvGLScoreCommands::curveBounds_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<bool>("rescale");
    QTest::addColumn<bool>("move");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("y"); // position afterwards

    // c0: values 0 and 4, bounds 0 to 4, scale 1, at y 2.
    for (bool single : {false, true}) {
        const QByteArray k = single ? "single: " : "global: ";
        // 10 and 2 are swapped to 2 and 10. The values 0 and 4 are kept, and since 0 lies below 2
        // the lower bound becomes 0, which gives 0 to 10.
        QTest::newRow(k + "swapped bounds, values kept") << single << "10" << "2" << false
                                                         << false << 0.0f << 10.0f << 1.0f << 2.0f;
        // The value range shrinks from 4 to 1, so the scale grows from 1 to 4 and the drawn height
        // stays 4.
        QTest::newRow(k + "rescale keeping the aspect") << single << "0" << "1" << true << false
                                                        << 0.0f << 1.0f << 4.0f << 2.0f;
        // Before, the curve is drawn from 0 to 4 around y = 2. Afterwards the middle value is 0.5
        // and the scale 4, so it is again drawn from 0 to 4, and moving the object leaves y at 2.
        QTest::newRow(k + "rescale, aspect and move") << single << "0" << "1" << true << true
                                                      << 0.0f << 1.0f << 4.0f << 2.0f;
        // A range of 0 offers no ratio to divide by, so the scale stays at 1.
        QTest::newRow(k + "Min = Max keeps the scale") << single << "3" << "3" << true << false
                                                       << 3.0f << 3.0f << 1.0f << 2.0f;
        // Both texts are read as 0. The range 0 to 0 is then widened to hold the values 0 and 4,
        // which gives the old bounds back.
        QTest::newRow(k + "not numbers") << single << "a" << "b" << false << false << 0.0f
                                         << 4.0f << 1.0f << 2.0f;
    }
}

void tst_SvGLScoreCommands::curveBounds()
{
    QFETCH(bool, single);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(bool, rescale);
    QFETCH(bool, move);
    QFETCH(float, lower);
    QFETCH(float, upper);
    QFETCH(float, scale);
    QFETCH(float, y);
    Scene s;
    // These pointers let the two dialogs share the steps below, which do not care which of them is
    // open.
    SvRescaleBoxes *boxes = nullptr;
    QLineEdit *minEdit = nullptr;
    QLineEdit *maxEdit = nullptr;
    SvCommandDialog *d = nullptr;
    if (single) {
        select(*s.view, s.c0);
        s.view->changeCurveMinMax();
        auto *bd = newest<SvCurveBoundsDialog>(*s.view);
        QCOMPARE(bd->minEdit->text(), QStringLiteral("0"));
        QCOMPARE(bd->maxEdit->text(), QStringLiteral("4"));
        boxes = &bd->boxes;
        minEdit = bd->minEdit;
        maxEdit = bd->maxEdit;
        d = bd;
    } else {
        s.view->changeGlobalCurvesBounds();
        auto *bd = newest<SvCurvesBoundsDialog>(*s.view);
        // The group field is left as it opens, which selects group 0. c1 therefore gets no refresh
        // in the check below.
        bd->groupButton()->setChecked(true);
        boxes = &bd->boxes;
        minEdit = bd->minEdit;
        maxEdit = bd->maxEdit;
        d = bd;
    }
    minEdit->setText(minText);
    maxEdit->setText(maxText);
    boxes->rescale->setChecked(rescale);
    boxes->moveObject->setChecked(move);
    d->applyButton()->click();
    QCOMPARE(s.c0->realMin(), lower);
    QCOMPARE(s.c0->realMax(), upper);
    QCOMPARE(s.c0->scale(), scale);
    QCOMPARE(s.c0->position().y, y);
    // The refresh is sent even when the bounds come out as they were, as in the row with texts
    // that are not numbers.
    QCOMPARE(s.rows.calls, QStringList{"refresh 0 0"});
    // Guards the row with equal bounds, where a division by the range would put infinity or NaN
    // into the box.
    QVERIFY(std::isfinite(s.c0->boundingBox().topLeft.y));
}

// Rescaling must cope with a curve that has no values to fit or to take a range from. The bounds
// are still set and the rest is kept.
void tst_SvGLScoreCommands::rescaleWithoutPoints()
{
    Scene s;
    SvCurve *empty = s.view->score()->addCurve(SvFixture::pt(2, 2), 5, 0, 7, 0,
                                               QStringLiteral("empty"), SvFixture::white,
                                               SvFixture::white, {}, 0, 0.0f, 1.0f, 2.0f, 0.0f,
                                               20, QStringLiteral("localhost"), 9);
    s.view->changeGlobalCurvesBounds();
    auto *d = newest<SvCurvesBoundsDialog>(*s.view);
    d->groupButton()->setChecked(true);
    // The curve without points is the sole member of group 7, so the ramps stay out of this.
    d->groupEdit()->setText(QStringLiteral("7"));
    d->minEdit->setText(QStringLiteral("5"));
    d->maxEdit->setText(QStringLiteral("2"));
    d->boxes.rescale->setChecked(true);
    d->boxes.moveObject->setChecked(true);
    d->applyButton()->click();
    // 5 and 2 are swapped. Having no values, the curve cannot widen the bounds, so they are
    // exactly 2 and 5.
    QCOMPARE(empty->realMin(), 2.0f);
    QCOMPARE(empty->realMax(), 5.0f);
    QCOMPARE(empty->scale(), 2.0f);
    QCOMPARE(empty->position().y, 2.0f);
    QCOMPARE(empty->nbPoints(), 0);
    QCOMPARE(s.rows.calls, QStringList{"refresh 0 5"});
}

// Flattening writes the drawn height into the values and sets the scale back to 1, so the curve
// looks the same before and after.
void tst_SvGLScoreCommands::flatten()
{
    Scene s;
    // At scale 1 the values would already equal the drawn heights here, and nothing could be seen
    // to change.
    s.c0->setScale(2.0f);
    select(*s.view, s.c0);
    s.view->changeFlattenCurve();
    // Values 0 and 4 in bounds 0 to 4 around y 2 at scale 2: drawn at -2 and 6.
    QCOMPARE(s.c0->points()[0].y, -2.0f);
    QCOMPARE(s.c0->points()[1].y, 6.0f);
    // The new bounds are the drawn extremes. Their middle is (-2 + 6) / 2 = 2, the curve's y,
    // which keeps it in place.
    QCOMPARE(s.c0->realMin(), -2.0f);
    QCOMPARE(s.c0->realMax(), 6.0f);
    QCOMPARE(s.c0->scale(), 1.0f);
    QCOMPARE(s.rows.calls, QStringList{"refresh 0 0"});

    s.view->changeGlobalCurvesFlatten();
    auto *d = newest<SvCurvesFlattenDialog>(*s.view);
    d->applyButton()->click();
    // The first entry is from the single command. The global one then refreshes both curves, also
    // c0, which was flat already.
    QCOMPARE(s.rows.calls, (QStringList{"refresh 0 0", "refresh 0 0", "refresh 0 1"}));
    // Flattening a flat curve again must not change its values.
    QCOMPARE(s.c0->points()[1].y, 6.0f);
}

// The two dialogs and the direct command work on the same selected cursor and build on each other:
// the last step turns the offset set before it into the initial offset.
void tst_SvGLScoreCommands::offsets()
{
    Scene s;
    // k2 runs backwards on the line of length 10.
    select(*s.view, s.k2);
    s.view->changeOffsets();
    auto *d = newest<SvOffsetsDialog>(*s.view);
    d->initial->setText(QStringLiteral("2"));
    d->final->setText(QStringLiteral("8"));
    d->applyButton()->click();
    QCOMPARE(s.k2->initOffset(), 2.0f);
    QCOMPARE(s.k2->finalOffset(), 8.0f);

    s.view->changeCurrentOffset();
    auto *c = newest<SvCurrentOffsetDialog>(*s.view);
    c->offset->setText(QStringLiteral("3"));
    c->applyButton()->click();
    QCOMPARE(s.k2->offset(), 3.0f);
    s.view->setInitOffset();
    // For a cursor that runs backwards the way is measured from the far end of the line.
    QCOMPARE(s.k2->initOffset(), 7.0f); // 10 - 3, still below the final 8
}

// Zero is refused with a printed line, while a line without length is left alone silently. The
// length column is what the trajectory measures afterwards.
void tst_SvGLScoreCommands::lengthAndRadius_data()
{
    QTest::addColumn<bool>("radius");
    QTest::addColumn<bool>("zeroLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("length");
    QTest::addColumn<QStringList>("lines");

    const float circle = float(2.0 * 3.141592653589793);
    // The sign of the radius is dropped: -3 acts as 3, which gives 2 * pi * 3 = 6 pi.
    QTest::newRow("radius -3") << true << false << "-3" << float(6.0 * 3.141592653589793)
                               << QStringList();
    // An empty field is read as 0, so the radius stays 1 and the length 2 pi.
    QTest::newRow("radius 0") << true << false << "" << circle
                              << QStringList{"Radius wasn't changed (=0) !"};
    QTest::newRow("length 5 of a line") << false << false << "5" << 5.0f << QStringList();
    QTest::newRow("length 0") << false << false << "0" << 10.0f
                              << QStringList{"Length wasn't changed (=0) !"};
    // With both ends in one point the line has no direction in which it could be lengthened.
    QTest::newRow("line of length 0 cannot grow") << false << true << "5" << 0.0f
                                                  << QStringList();
}

void tst_SvGLScoreCommands::lengthAndRadius()
{
    QFETCH(bool, radius);
    QFETCH(bool, zeroLine);
    QFETCH(QString, typed);
    QFETCH(float, length);
    QFETCH(QStringList, lines);
    Scene s;
    SvTraject *target = radius ? s.t0 : s.t1;
    // Done before the selection and the dialog, so that the command meets the line in this state.
    if (zeroLine)
        s.t1->setLine(SvFixture::pt(0, 0), SvFixture::pt(0, 0));
    // A copy taken before the command, to compare with the cursor's box afterwards.
    const SvBounds before = s.k1->boundingBox();
    select(*s.view, target);
    SvStdoutCapture out;
    if (radius) {
        s.view->changeTrajectRadius();
        auto *d = newest<SvRadiusDialog>(*s.view);
        d->radius->setText(typed);
        d->applyButton()->click();
    } else {
        s.view->changeTrajectLength();
        auto *d = newest<SvLengthDialog>(*s.view);
        d->length->setText(typed);
        d->applyButton()->click();
    }
    QCOMPARE(out.lines(), lines);
    // An absolute tolerance works for the expected length 0 too, where a relative one would not.
    QVERIFY(std::fabs(target->length() - length) < 1e-4f);
    // The line without length prints nothing either, so the absence of output is not enough to
    // tell that something changed.
    const bool changed = lines.isEmpty() && !zeroLine;
    QCOMPARE(s.rows.calls, changed ? QStringList{QStringLiteral("refresh 1 %1").arg(target->id())}
                                   : QStringList());
    if (radius && changed) {
        // The cursors stand on the new circle at once.
        QVERIFY(s.k1->boundingBox() != before);
        const SvBounds b = s.k1->boundingBox();
        // Centre 5 plus the new radius 3.
        QCOMPARE((b.topLeft.x + b.bottomRight.x) / 2.0f, 8.0f);
    }
}

// Checks which ID the dialog's title shows, how an infinite coordinate is treated, and that the
// cursors follow a moved trajectory.
void tst_SvGLScoreCommands::moveToTitleAndFollow()
{
    Scene s;
    s.t0->setCustomID(42);
    s.t0->setName(QStringLiteral("ring"));
    select(*s.view, s.t0);
    s.view->changeObjectPos();
    auto *d = newest<SvObjectPosDialog>(*s.view);
    // The title takes the custom ID, 42, and not the trajectory's own ID, 0.
    QCOMPARE(d->windowTitle(), QStringLiteral("ID = 42 / Name = ring"));
    d->x->setText(QStringLiteral("12"));
    // "inf" parses as a floating point number but is not usable as a coordinate; it counts as 0
    // and does not leave the old 5.
    d->y->setText(QStringLiteral("inf"));
    d->applyButton()->click();
    QCOMPARE(s.t0->circle().center.x, 12.0f);
    QCOMPARE(s.t0->circle().center.y, 0.0f);
    const SvBounds b = s.k0->boundingBox();
    // k0 stands one radius right of the new centre: 12 + 1 = 13.
    QCOMPARE((b.topLeft.x + b.bottomRight.x) / 2.0f, 13.0f);
}

// A start after the stop is put in order, 8 and 3 becoming 3 and 8. Both the scheduler and the
// score's stored settings must receive the pair, so the two stay equal.
void tst_SvGLScoreCommands::playbackTime()
{
    Scene s;
    s.view->changePlaybackTime();
    auto *d = newest<SvPlaybackTimeDialog>(*s.view);
    QCOMPARE(d->start->text(), QStringLiteral("0"));
    d->start->setText(QStringLiteral("8"));
    d->stop->setText(QStringLiteral("3"));
    d->applyButton()->click();
    QCOMPARE(s.view->scheduler()->startTime(), 3.0f);
    QCOMPARE(s.view->scheduler()->stopTime(), 8.0f);
    QCOMPARE(s.view->score()->env().startTime, 3.0f);
    QCOMPARE(s.view->score()->env().stopTime, 8.0f);
    QVERIFY(s.view->scheduler()->isReady());
    QVERIFY(!d->isVisible());
}

// The slider changes the step at once while it is dragged, and the text field does so on apply.
// Both keep the step and its whole number of hundredths within limits.
void tst_SvGLScoreCommands::gridStep()
{
    Scene s;
    // Switched on first, so that the manual change below can be seen to switch it off.
    s.view->switchAutoGridStep();
    QVERIFY(s.view->autoGridStep());
    s.view->changeGridStep();
    auto *d = newest<SvGridStepDialog>(*s.view);
    QCOMPARE(d->slider->maximum(), 2000);
    const int checksBefore = s.host.checks.size();
    // QAbstractSlider sends sliderMoved from setSliderPosition while the slider is down, so this
    // pair acts like a drag with the mouse.
    d->slider->setSliderDown(true);
    d->slider->setSliderPosition(29);
    QCOMPARE(s.view->gridStep(), 0.29f);
    // 0.29f is stored slightly below 0.29, so its hundredths come to a little less than 29, and
    // dropping the fraction leaves 28.
    QCOMPARE(s.view->gridStepHundredths(), 28);
    QCOMPARE(d->step->text(), QStringLiteral("0.29"));
    // A drag leaves the dialog open, whereas apply hides it.
    QVERIFY(d->isVisible());
    QVERIFY(!s.view->autoGridStep());
    // The host must be told, so that its check mark for the automatic step goes out as well.
    QVERIFY(s.host.checks.size() > checksBefore);
    QVERIFY(!s.host.checks.last()[SvCheck::AutoGridStep]);
    QCOMPARE(s.view->score()->env().gridStep, 0.29f);

    d->step->setText(QStringLiteral("-1e12"));
    d->applyButton()->click();
    // The sign is dropped and the huge value is cut to the largest step allowed.
    QCOMPARE(s.view->gridStep(), SvEditMath::maxGridStep);
    // This is just below 2147483647, the largest 32-bit integer, so the limit on the step also
    // keeps the hundredths from overflowing.
    QCOMPARE(s.view->gridStepHundredths(), 2147483600);
    QVERIFY(!d->isVisible());

    s.view->changeGridStep();
    auto *e = newest<SvGridStepDialog>(*s.view);
    QCOMPARE(e->slider->maximum(), 2000);
    // The slider ends at 2000 and rests there, although the current step is far larger.
    QCOMPARE(e->slider->value(), 2000);
    e->step->setText(QStringLiteral("x"));
    s.view->setGridStep();
    QCOMPARE(s.view->gridStep(), 0.0f);
    // The text "x" is read as 0. The step itself may be 0, but the hundredths do not go below 1.
    QCOMPARE(s.view->gridStepHundredths(), 1);
}

// The dialog opens with the view's current state. Apply passes each box on to the view, and the
// grid setting also to the stored settings and the host's check marks.
void tst_SvGLScoreCommands::display()
{
    Scene s;
    s.view->changeDisplay();
    auto *d = newest<SvDisplayDialog>(*s.view);
    QCOMPARE(d->showGrid->isChecked(), s.view->showGrid());
    d->showGrid->setChecked(false);
    d->crossesDraw->setChecked(true);
    d->applyButton()->click();
    QVERIFY(!s.view->showGrid());
    QVERIFY(s.view->crossesDraw());
    QVERIFY(!s.view->score()->env().showGrid);
    QVERIFY(!s.host.checks.last()[SvCheck::ShowGrid]);
}

// Deleting a group removes its curves, cursors, trajectories and triggers in that order. A cursor
// of another group is taken along when its trajectory goes.
void tst_SvGLScoreCommands::deleteGroup()
{
    Scene s;
    // A second curve in group 0 makes the order within one kind visible: ID 2 goes before ID 0.
    SvCurve *c2 = SvFixture::addRamp(*s.view->score(), 2, SvFixture::pt(1, 1), 1.0f);
    setGroup(c2, 0);
    s.view->loadStatsAndBounds();
    s.view->deleteGroup();
    auto *d = newest<SvDeleteGroupDialog>(*s.view);
    QCOMPARE(d->groupEdit()->text(), QStringLiteral("0"));
    SvStdoutCapture out;
    d->applyButton()->click();
    // k0 has no line here, because it was not removed in its own right but went with t0.
    QCOMPARE(out.lines(), (QStringList{removal(2, 0), removal(0, 0), removal(1, 2), removal(0, 1),
                                       removal(0, 3)}));
    // A removal ends with one "titles" call. k0's row goes just before that of t0, and the two
    // share a single "titles".
    QCOMPARE(s.rows.calls,
             (QStringList{"remove 0 2", "titles", "remove 0 0", "titles", "remove 2 1", "titles",
                          "remove 2 0", "remove 1 0", "titles", "remove 3 0", "titles"}));
    QCOMPARE(s.view->nbCurves(), 1);
    QCOMPARE(s.view->nbTrajects(), 1);
    // Of three cursors k1 went as a member of the group and k0 with t0, which leaves k2.
    QCOMPARE(s.view->nbCursors(), 1);
    QCOMPARE(s.view->nbTriggers(), 1);
    QCOMPARE(s.view->score()->cursorIDs(), QList<int32_t>{2});
}

// Removing a trajectory takes its cursors with it, and the counts, the stored settings and the
// scheduler must all agree afterwards. Removing it a second time must change nothing.
void tst_SvGLScoreCommands::removalCascade()
{
    Scene s;
    SvCursor *k3 = SvFixture::addCursor(*s.view->score(), 3, s.t0, true, RepeatMode, 0.5f, 0.0f,
                                        1.0f);
    s.view->loadStatsAndBounds();
    QCOMPARE(s.t0->nbCursors(), 3);
    // Held as a cut holds them, so they outlive the removal.
    s.host.clipboard = {s.t0, k3};
    {
        SvStdoutCapture out;
        s.view->removeObject(s.t0);
        // One line for the trajectory and none for the three cursors that go with it.
        QCOMPARE(out.lines(), QStringList{removal(0, 1)});
    }
    // The cursor rows go first, so that at no time does a cursor row remain without its
    // trajectory's row.
    QCOMPARE(s.rows.calls,
             (QStringList{"remove 2 0", "remove 2 1", "remove 2 3", "remove 1 0", "titles"}));
    QCOMPARE(s.view->nbTrajects(), 1);
    QCOMPARE(s.view->nbCursors(), 1);
    QCOMPARE(s.view->score()->env().nbCursors, 1);
    QVERIFY(!s.view->score()->cursor(3));
    QCOMPARE(k3->parentTraject(), s.t0); // removed objects stay whole
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 1);

    // The last cursor: no rebuild, and play does nothing.
    s.view->removeObject(s.t1);
    QCOMPARE(s.view->nbCursors(), 0);
    // The scheduler still counts the cursor that is gone, so the view's own count of 0 is what has
    // to keep playback from starting.
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 1);
    s.view->togglePlayback();
    QVERIFY(!s.view->isPlaying());

    // Again: only the line.
    s.rows.calls.clear();
    SvStdoutCapture again;
    s.view->removeObject(s.t0);
    // The line is printed before it is known whether the object is still in the score, so even a
    // repeated removal says it.
    QCOMPARE(again.lines(), QStringList{removal(0, 1)});
    QVERIFY(s.rows.calls.isEmpty());
}

// Removing a cursor must also take its ID out of the trajectory's list. The second half shows that
// a removal goes by the object itself and not just by its kind and ID.
void tst_SvGLScoreCommands::removalOfCursorAndRepeats()
{
    Scene s;
    s.view->removeObject(s.k0);
    // k0 had ID 0, so 1 is left in the list of t0.
    QCOMPARE(s.t0->cursorIDs(), QList<int32_t>{1});
    QCOMPARE(s.t0->nbCursors(), 1);
    QCOMPARE(s.view->nbCursors(), 2);
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 2);

    // A reused ID: the old pointer does not remove the new holder. The
    // clipboard keeps the old trigger alive, as a cut does.
    s.host.clipboard.append(s.g0);
    s.view->removeObject(s.g0);
    SvTrigger *newer = SvFixture::addTrigger(*s.view->score(), 0, 9.0f, 9.0f);
    s.view->loadStatsAndBounds();
    // Drops the entries of the first removal, so that an empty list below proves that the repeated
    // one touched no row.
    s.rows.calls.clear();
    SvStdoutCapture out;
    s.view->removeObject(s.g0);
    QCOMPARE(out.lines(), QStringList{removal(0, 3)});
    QCOMPARE(s.view->score()->trigger(0), newer);
    // g1 and the new holder of ID 0.
    QCOMPARE(s.view->nbTriggers(), 2);
    QVERIFY(s.rows.calls.isEmpty());
}

void tst_SvGLScoreCommands::removeSelected()
{
    Scene s;
    select(*s.view, s.c1);
    QCOMPARE(s.view->selectedObject(), s.c1);
    s.view->removeSelected();
    QVERIFY(!s.view->selectedObject());
    QVERIFY(!s.view->score()->curve(1));
    QCOMPARE(s.view->nbCurves(), 1);
}

// The path names the way of removal. "osc" alone deletes the hovered object, and "osc t1" deletes
// the named one while the mouse rests on another.
void tst_SvGLScoreCommands::removalForgetsSelectionAndHover_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hovered"); // the mouse rests on this object
    QTest::addColumn<QStringList>("removed");

    // Over g0 the curve c0 lies under the mouse too; g0 takes the selection.
    QTest::newRow("view delete") << "delete" << "g0" << QStringList{"g0"};
    QTest::newRow("Backspace") << "backspace" << "g0" << QStringList{"g0"};
    QTest::newRow("OSC delete") << "osc" << "g0" << QStringList{"g0"};
    // k0 goes with its trajectory t0.
    QTest::newRow("Delete Group") << "group" << "g0" << QStringList{"c0", "t0", "k0", "k1", "g0"};
    QTest::newRow("cursor taken with its trajectory") << "osc t1" << "k2"
                                                      << QStringList{"t1", "k2"};
    QTest::newRow("another object: nothing forgotten") << "osc g1" << "g0" << QStringList{"g1"};
}

// Whatever removes an object, the next frame shows no texts of it and a
// Backspace finds nothing selected.
void tst_SvGLScoreCommands::removalForgetsSelectionAndHover()
{
    QFETCH(QString, path);
    QFETCH(QString, hovered);
    QFETCH(QStringList, removed);

    Scene s;
    const QMap<QString, SvObject *> objects{{"c0", s.c0}, {"c1", s.c1}, {"t0", s.t0},
                                            {"t1", s.t1}, {"k0", s.k0}, {"k1", s.k1},
                                            {"k2", s.k2}, {"g0", s.g0}, {"g1", s.g1}};
    // The objects need their geometry in place before the hover below can find one under the
    // mouse.
    s.view->applyObjectGeometry();
    // The command is a switch, so it is called just when the texts are off; an unconditional call
    // could hide them.
    if (!s.view->displayOn())
        s.view->showHideScreenInfos();
    SvObject *target = objects.value(hovered);
    SvPoint at = target->position();
    // A cursor's place on the screen follows from its trajectory and offset, so it is worked out
    // here instead of taking position().
    if (auto *cursor = dynamic_cast<SvCursor *>(target))
        at = SvViewMath::cursorPlace(*cursor->parentTraject(), cursor->offset());
    SvViewEvents::hover(*s.view, at.x, at.y);
    // Hovering alone selects the object; no click is needed.
    QCOMPARE(s.view->selectedObject(), target);
    const auto underMouse = [&s] {
        const SvViewInteraction &ix = s.view->interaction();
        return QList<SvObject *>() << ix.highlightedTrajects << ix.highlightedCursors
                                   << ix.highlightedCurves << ix.highlightedTriggers;
    };
    const QList<SvObject *> before = underMouse();
    QVERIFY(before.contains(target));
    // Draws one frame into a recording sink and keeps the texts that begin with a kind's title,
    // which shows whose details are on screen.
    const auto titles = [&s] {
        SvRecordingSink sink;
        s.view->drawFrame(sink);
        QStringList out;
        for (const SvRecordingSink::Text &t : sink.texts()) {
            for (const char *kind : {"Curve : ", "Trajectory : ", "Cursor : ", "Trigger : "}) {
                if (t.text.startsWith(QLatin1String(kind)))
                    out.append(t.text);
            }
        }
        return out;
    };
    const QStringList shown = titles();
    // Even with two objects under the mouse, one title is drawn, that of the selected object.
    QCOMPARE(shown.size(), 1);
    // Kinds and IDs read now: a removed object may be freed by the removal.
    QMap<QString, std::pair<int, int32_t>> keys;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        keys.insert(it.key(), {it.value()->type(), it.value()->id()});

    if (path == QLatin1String("delete")) {
        s.view->removeSelected();
    } else if (path == QLatin1String("backspace")) {
        // The view reacts to the release of the key, so no press is sent.
        SvViewEvents::key(*s.view, QEvent::KeyRelease, Qt::Key_Backspace);
    } else if (path == QLatin1String("group")) {
        s.view->deleteGroup();
        newest<SvDeleteGroupDialog>(*s.view)->applyButton()->click();
    } else {
        SvObject *gone = path == QLatin1String("osc") ? target
                                                      : objects.value(path.section(' ', 1));
        s.view->oscDelete(gone->type(), gone->id());
    }
    // Looks the object up by the kind and ID saved earlier and compares addresses. The pointer is
    // not followed, since it may belong to an object that is gone.
    const auto held = [&s, &keys](const QString &key, const SvObject *o) {
        const SvScore &score = *s.view->score();
        const auto [type, id] = keys.value(key);
        switch (type) {
        case CurveObject:
            return score.curve(id) == o;
        case TrajectObject:
            return score.traject(id) == o;
        case CursorObject:
            return score.cursor(id) == o;
        default:
            return score.trigger(id) == o;
        }
    };
    // For each object exactly one of two things must hold: the score still has it, or the row
    // lists it as removed.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        QVERIFY2(held(it.key(), it.value()) != removed.contains(it.key()), qPrintable(it.key()));

    const bool selectionGone = removed.contains(hovered);
    QCOMPARE(s.view->selectedObject(), selectionGone ? nullptr : target);
    const QList<SvObject *> after = underMouse();
    // The lists taken before the removal are used for their addresses alone; objects.key finds the
    // name that goes with an address.
    for (SvObject *o : before)
        QCOMPARE(after.contains(o), !removed.contains(objects.key(o)));
    // A removal must not bring new objects into the highlight lists either.
    for (SvObject *o : after)
        QVERIFY(before.contains(o));
    QCOMPARE(titles(), selectionGone ? QStringList() : shown);

    // Backspace now removes nothing more, and says nothing, unless an object
    // is still selected.
    if (selectionGone) {
        SvStdoutCapture out;
        SvViewEvents::key(*s.view, QEvent::KeyRelease, Qt::Key_Backspace);
        QCOMPARE(out.lines(), QStringList());
    }
}

// The source is found through the menu action, with or without data attached to it. The copy has
// to match it in each case.
void tst_SvGLScoreCommands::pasteCurve_data()
{
    QTest::addColumn<int>("sourceID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withData");

    QTest::newRow("from the action's data") << 1 << "curve" << true;
    QTest::newRow("negative ID from a file") << -3 << "curve" << true;
    QTest::newRow("name with a dash") << 1 << "a - b" << true;
    QTest::newRow("text only") << 1 << "curve" << false;
}

void tst_SvGLScoreCommands::pasteCurve()
{
    QFETCH(int, sourceID);
    QFETCH(QString, name);
    QFETCH(bool, withData);
    Scene s;
    // For -3 a third curve is added; otherwise c1, whose ID is 1, serves as the source.
    SvCurve *source = sourceID == 1 ? s.c1
                                    : SvFixture::addRamp(*s.view->score(), sourceID,
                                                         SvFixture::pt(1, 1), 3.0f, 20,
                                                         SplinesDraw);
    source->setName(name);
    source->setDrawType(SplinesDraw);
    // The source may have just been added, so the next free ID is worked out again. A negative ID
    // must not pull it down: the highest is 1, so the next is 2.
    s.view->score()->updateNextIDs();
    s.view->loadStatsAndBounds();
    const int curvesBefore = s.view->nbCurves();
    SvViewEvents::hover(*s.view, 7.0f, 3.0f);
    // Read back from the view instead of assuming exactly 7 and 3, since the paste uses the view's
    // own mouse position.
    const SvPoint at = s.view->mousePosition();
    auto action = actionFor(source, withData);
    s.view->pasteCurve(action.get());
    const int32_t copyID = 2;
    SvCurve *copy = s.view->score()->curve(copyID);
    QVERIFY(copy);
    QCOMPARE(copy->name(), name);
    // The points are the same as the source's; the copy differs from it in position and ID.
    QCOMPARE(copy->points(), source->points());
    QCOMPARE(copy->drawType(), int(SplinesDraw));
    QCOMPARE(copy->position(), at);
    QCOMPARE(copy->groupID(), source->groupID());
    QCOMPARE(s.view->nbCurves(), curvesBefore + 1);
    QCOMPARE(s.rows.calls, QStringList{QStringLiteral("add 0 %1").arg(copyID)});
    QCOMPARE(s.view->score()->nextCurveID(), copyID + 1);
}

// Pasting a trajectory copies its own cursors too, under new IDs and with "_c" added to their
// names. A circle is placed by its centre, a line by its start.
void tst_SvGLScoreCommands::pasteTraject()
{
    Scene s;
    // An offset and a name that differ from k0's show that each copied cursor takes its values
    // from its own source.
    s.k1->setOffset(1.5f);
    s.k1->setName(QStringLiteral("second"));
    // A file may list a cursor of another trajectory: it is not copied.
    s.t0->addCursorID(2);
    SvViewEvents::hover(*s.view, 12.0f, 6.0f);
    const SvPoint at = s.view->mousePosition();
    auto action = actionFor(s.t0);
    s.view->pasteTraject(action.get());
    SvTraject *copy = s.view->score()->traject(2);
    QVERIFY(copy);
    QCOMPARE(copy->name(), s.t0->name());
    QCOMPARE(copy->circle().center, at);
    QCOMPARE(copy->circle().radius, 1.0f);
    // IDs 0 to 2 are taken, so the copies of k0 and k1 get 3 and 4. A copy of k2 would have added
    // a third entry.
    QCOMPARE(copy->cursorIDs(), (QList<int32_t>{3, 4}));
    SvCursor *a = s.view->score()->cursor(3);
    SvCursor *b = s.view->score()->cursor(4);
    QCOMPARE(a->name(), QStringLiteral("cursor_c"));
    QCOMPARE(b->name(), QStringLiteral("second_c"));
    QCOMPARE(a->parentTraject(), copy);
    QCOMPARE(b->offset(), 1.5f);
    QCOMPARE(b->groupID(), 0);
    QCOMPARE(s.view->nbCursors(), 5);
    // The trajectory's row comes before those of its cursors.
    QCOMPARE(s.rows.calls, (QStringList{"add 1 2", "add 2 3", "add 2 4"}));

    // A line copy starts at the mouse with the source's length and angle.
    auto lineAction = actionFor(s.t1, false);
    // The mouse has not moved since the first paste, so the same place is expected for the start
    // of the line.
    s.view->pasteTraject(lineAction.get());
    SvTraject *line = s.view->score()->traject(3);
    QVERIFY(line);
    QCOMPARE(line->start(), at);
    QCOMPARE(line->length(), s.t1->length());
    QCOMPARE(line->angle(), s.t1->angle());

    // A source gone meanwhile: nothing.
    s.view->removeObject(s.t1);
    s.rows.calls.clear();
    // The action was made while t1 still existed, so the lookup has to fail at paste time without
    // adding anything.
    s.view->pasteTraject(lineAction.get());
    QVERIFY(s.rows.calls.isEmpty());
}

// A cursor from the editor needs a trajectory marked beforehand by a double click. One attempt
// uses up the mark, whether or not a cursor comes out of it.
void tst_SvGLScoreCommands::cursorFromEditor()
{
    Scene s;
    // The final offset of 100 is longer than any trajectory here, which lets the test see it being
    // shortened.
    const auto make = [&](int32_t ID) {
        s.view->addCursorFromEditor(SvFixture::pt(5, 5), ID, 7, 3, 0, QStringLiteral("new"),
                                    SvFixture::white, true, SingleMode, 2.0f, 0.25f, 0.0f, 100.0f);
    };
    make(10);
    QVERIFY(!s.view->score()->cursor(10)); // no mark

    select(*s.view, s.t0);
    SvViewEvents::mouse(*s.view, QEvent::MouseButtonDblClick, SvViewEvents::pixelOf(*s.view, 5, 5),
                        Qt::LeftButton, Qt::LeftButton);
    QVERIFY(s.view->cursorParentMarked());
    // ID 1 is taken (as when an OSC creation took the proposal): the next free.
    make(1);
    SvCursor *made = s.view->score()->cursor(3);
    QVERIFY(made);
    QCOMPARE(s.view->score()->cursor(1), s.k1);
    QCOMPARE(made->parentTraject(), s.t0);
    QCOMPARE(made->speedFactor(), 2.0f);
    // The requested 100 is cut to the length of the circle, about 6.283.
    QCOMPARE(made->finalOffset(), s.t0->length());
    QVERIFY(!s.view->cursorParentMarked());
    QCOMPARE(s.rows.calls, QStringList{"add 2 3"});
    make(11);
    QVERIFY(!s.view->score()->cursor(11)); // the mark is consumed

    // The marked trajectory left the score and its ID was reused.
    select(*s.view, s.t1);
    SvViewEvents::mouse(*s.view, QEvent::MouseButtonDblClick, SvViewEvents::pixelOf(*s.view, 5, 0),
                        Qt::LeftButton, Qt::LeftButton);
    QVERIFY(s.view->cursorParentMarked());
    s.view->removeObject(s.t1);
    // The new line has the old ID 1. If the mark were kept as an ID, the cursor would wrongly land
    // on this one.
    SvFixture::addLine(*s.view->score(), 1, SvFixture::pt(0, 0), SvFixture::pt(3, 0));
    make(12);
    QVERIFY(!s.view->score()->cursor(12));
    // The failed attempt clears the mark too, so a later cursor cannot pick it up.
    QVERIFY(!s.view->cursorParentMarked());
}

// Starting a drawing puts a curve with a single point into the score at once and switches the view
// into drawing state.
void tst_SvGLScoreCommands::drawnCurve()
{
    Scene s;
    // The draw type is a setting of the view and not an argument, so it has to be set before the
    // drawing begins.
    s.view->setNewCurveDrawType(SplinesDraw);
    s.view->beginDrawnCurve(SvFixture::pt(4, 4), 0, 1, 2, 0, QStringLiteral("drawn"),
                            SvFixture::white, SvFixture::white, 2.0f, 10.0f, 1.0f, 20,
                            QStringLiteral("localhost"), 9);
    // ID 0 was taken: the next free one.
    SvCurve *first = s.view->score()->curve(2);
    QVERIFY(first);
    QCOMPARE(s.view->score()->curve(0), s.c0);
    QCOMPARE(first->points(), (QVector<SvPoint>{SvPoint{0, 0.0f, 6.0f, 0.0f}}));
    QCOMPARE(first->drawType(), int(SplinesDraw));
    QVERIFY(s.view->interaction().curveDrawing);
    QVERIFY(s.view->interaction().curveBeingDrawn);
    // The curve is in the score already, but no row is announced when the drawing starts.
    QVERIFY(s.rows.calls.isEmpty());

    // A second drawing begun while one is under way starts from one point.
    s.view->beginDrawnCurve(SvFixture::pt(6, 4), 3, 1, 2, 0, QStringLiteral("drawn"),
                            SvFixture::white, SvFixture::white, 5.0f, 1.0f, 1.0f, 20,
                            QStringLiteral("localhost"), 9);
    SvCurve *second = s.view->score()->curve(3);
    QVERIFY(second);
    QCOMPARE(second->points(), (QVector<SvPoint>{SvPoint{0, 0.0f, 7.0f, 0.0f}}));
    // Points gathered for the first curve must not carry over, or the second one would begin with
    // them.
    QCOMPARE(s.view->interaction().drawnCurvePoints.size(), 1);
    QCOMPARE(s.view->interaction().drawnCurve, second);
}

// Two calls with the same arguments must give two curves with different values, each with its own
// ID.
void tst_SvGLScoreCommands::randomCurve()
{
    Scene s;
    SvStdoutCapture out;
    const auto make = [&](int32_t ID) {
        s.view->addRandomCurve(SvFixture::pt(1, 1), ID, 0, 0, 0, QStringLiteral("random"),
                               SvFixture::white, SvFixture::white, 4, 0.0f, 2.7f, 2000, 0.0f, 2.0f,
                               1.0f, 20, QStringLiteral("localhost"), 9);
    };
    make(5);
    make(1); // taken: the next free one, 6
    // The duration is passed as 2000 and printed as 2. Both calls print the same line, as the ID
    // is not part of it.
    QCOMPARE(out.lines(), (QStringList(2, QStringLiteral("Generating random curve : RMIN = "
                                                         "0.000000, RMAX = 2.700000, Controls = "
                                                         "4, Duration = 2"))));
    SvCurve *a = s.view->score()->curve(5);
    SvCurve *b = s.view->score()->curve(6);
    QVERIFY(a && b);
    QCOMPARE(s.view->score()->curve(1), s.c1);
    QCOMPARE(a->nbPoints(), 4);
    // Four points over a span of 2 lie 0.5 apart, so the last of them is at 3 * 0.5 = 1.5 and not
    // at 2.
    QCOMPARE(a->points()[3].x, 1.5f);
    QVERIFY(a->points() != b->points());
    QCOMPARE(a->drawType(), int(LinesDraw));
    // Two ramps from the scene and two random curves.
    QCOMPARE(s.view->nbCurves(), 4);
    QCOMPARE(s.rows.calls, (QStringList{"add 0 5", "add 0 6"}));
}

// Supplies main with the application object that the dialogs need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_SvGLScoreCommands)
#include "tst_SvGLScoreCommands.moc"
