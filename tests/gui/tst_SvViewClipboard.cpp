/*
 * Drives copy, cut, paste and duplicate on the window and checks the objects that appear in the
 * scores behind the fake views. Most tests call fill() to put one known set of objects in a score,
 * set the view's selected pointer directly, run the commands and compare IDs, names, custom IDs
 * and positions. The clipboard refers to the source objects and reads them at paste time, so
 * several tests change, cut or destroy the source in between. A counter in the window numbers
 * pastes: copy restarts it, cut does not, and a paste moves it on.
 */
#include "SvClipFixture.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTabs.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// The main window's internal clipboard over fake views with real scores.
class tst_SvViewClipboard : public QObject
{
    Q_OBJECT

private slots:
    void warnings_data();
    void warnings();
    void curvePastesNumberTheNameAndCustomID();
    void pasteReadsTheSourceAsItIsNow();
    void cutTriggerComesBackWithTheNextNumber();
    void trajectoryPasteBringsItsCursors();
    void cutTrajectoryComesBackWithItsCursors();
    void duplicatesStepAlongTheGrid();
    void duplicateWithNothingSelectedDuplicatesTheClipboard();
    void cursorIsNeverPasted();
    void copyInOneTabPasteInAnother();
    void foreignOrMissingCursorsAreSkipped();
    void cutThenCopyKeepsNoReusedCursor();
    void customIDWrapsAtTheLimit();
    void otherShapeKeepsItsType();
    void destroyedSourceEmptiesTheClipboard();
    void closedSourceTabKeepsWhatPasteReads();
    void pastesWhilePlaying();

private:
    // Plain pointers to objects that belong to the score; the tests compare and select them but do
    // not delete them.
    struct Objects {
        SvCurve *curve = nullptr;
        SvTraject *circle = nullptr;
        SvCursor *first = nullptr;
        SvCursor *second = nullptr;
        SvTrigger *trigger = nullptr;
    };
    // Curve "Lead" (custom ID 5, inactive), a circle "Orbit" with two cursors
    // and a trigger "Bell" at x = 2, in the view's score.
    static Objects fill(SvClipView *view);
};

// The custom ID is 40 for each circle made here, which is where the 41 and 42 expected after
// pastes come from. Position and circle centre are set to the same point.
static SvTraject *circleAt(SvScore *score, int32_t ID, const QString &name, SvPoint centre)
{
    SvTraject *t = score->addTraject(centre, ID, 40, 2, 1, name, {0, Qt::red}, CircleShape);
    t->setCircle(SvCircle{1.5f, centre});
    return t;
}

tst_SvViewClipboard::Objects tst_SvViewClipboard::fill(SvClipView *view)
{
    SvScore *score = view->score();
    Objects o;
    SvEnv env = score->env();
    // OSC output is off before anything plays, so a test that starts the scheduler sends nothing.
    env.oscOutMode = false;
    score->setEnv(env);
    o.curve = score->addCurve({0, 1, 1, 0}, 0, 5, 3, 2, QStringLiteral("Lead"), {0, Qt::green},
                              {0, Qt::blue}, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 0}}, 3, -1.0f,
                              4.0f, 1.5f, 10.0f, 25, QStringLiteral("h"), 7000);
    o.curve->setDrawType(1);
    // Inactive on purpose: a pasted curve is expected to be active, which could not be told from a
    // plain copy of the flag if the source were active too.
    o.curve->setActive(false);
    o.circle = circleAt(score, 0, QStringLiteral("Orbit"), {0, 5, 5, 0});
    o.first = score->addCursor({0, 5, 5, 0}, 0, 11, o.circle, 1, 0, QStringLiteral("A"),
                               {0, Qt::white}, true, 0, 0.0f, 0.25f, 0.75f);
    o.second = score->addCursor({0, 5, 5, 0}, 1, 12, o.circle, 1, 0, QStringLiteral("B"),
                                {0, Qt::white}, false, 1, 0.0f, 0.5f, 1.0f);
    // The two cursors differ in direction, mode, offsets and speed factor, so a paste that mixed
    // them up or fell back to one set of values would show.
    o.second->setSpeedFactor(2.0f);
    o.trigger = score->addTrigger({0, 2, 6, 0}, 0, 9, 4, 0, QStringLiteral("Bell"),
                                  {0, Qt::yellow}, QStringLiteral("th"), 7001, 3);
    // The objects above were added with explicit IDs. The next free IDs are brought up to date
    // here, so that the first pasted trigger gets 1 and the first pasted cursor gets 2.
    score->updateNextIDs();
    view->loadStatsAndBounds();
    return o;
}

// The box column holds title and text joined by a bar, and an empty string means that no box may
// appear. Without a score only paste warns; copy, cut and duplicate do nothing and stay silent.
void tst_SvViewClipboard::warnings_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::newRow("copy, nothing selected") << true << "copy" << "Warning|Nothing to copy";
    QTest::newRow("cut, nothing selected") << true << "cut" << "Warning|Nothing to cut";
    QTest::newRow("paste before any copy") << true << "paste" << "Warning|Nothing to paste";
    QTest::newRow("paste, no score") << false << "paste" << "Warning|Nothing to paste";
    QTest::newRow("copy, no score") << false << "copy" << "";
    QTest::newRow("cut, no score") << false << "cut" << "";
    QTest::newRow("duplicate, no score") << false << "duplicate" << "";
}

void tst_SvViewClipboard::warnings()
{
    QFETCH(bool, open);
    QFETCH(QString, command);
    QFETCH(QString, box);
    SvClipFixture f;
    // The score is filled, so the warning comes from the missing selection and not from an empty
    // score.
    if (open)
        fill(f.newScore());
    if (command == QLatin1String("copy"))
        f.window->copy();
    else if (command == QLatin1String("cut"))
        f.window->cut();
    else if (command == QLatin1String("duplicate"))
        f.window->duplicate();
    else
        f.window->basicPaste();
    QCOMPARE(f.prompts.boxes.join(QLatin1Char(';')), box);
    // A refused command must leave the clipboard as empty as it was.
    QCOMPARE(f.window->clipboardObject(), nullptr);
}

// A paste adds the counter to name and custom ID: from "Lead" with 5 come "Lead_c1" with 6, then
// "Lead_c2" with 7. The second copy puts the counter back to 1, so the third paste is "Lead_c1"
// with 6 again, under a new object ID.
void tst_SvViewClipboard::curvePastesNumberTheNameAndCustomID()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.curve;
    f.window->copy();
    f.window->basicPaste();
    // Pastes land at the mouse. The point's own ID, 8, is carried into the pasted position too, as
    // checked below for curve 2.
    view->mouse = {8, 6.0f, 7.0f, 0.0f};
    f.window->basicPaste();
    f.window->copy();
    f.window->basicPaste();
    QCOMPARE(score->curveIDs(), (QList<int32_t>{0, 1, 2, 3}));
    const struct {
        QString name;
        int32_t customID;
        float x;
    } want[] = {{QStringLiteral("Lead_c1"), 6, 3.0f},
                {QStringLiteral("Lead_c2"), 7, 6.0f},
                {QStringLiteral("Lead_c1"), 6, 6.0f}};
    for (int i = 0; i < 3; ++i) {
        const SvCurve *c = score->curve(i + 1);
        QCOMPARE(c->name(), want[i].name);
        QCOMPARE(c->customID(), want[i].customID);
        QCOMPARE(c->position().x, want[i].x);
        QVERIFY(c->isActive());
        QCOMPARE(c->drawType(), 1);
        QCOMPARE(c->points(), o.curve->points());
        QCOMPARE(c->scale(), 1.5f);
        QCOMPARE(c->spatialPeriod(), 25);
        QCOMPARE(c->port(), 7000);
        QCOMPARE(c->color2().color, QColor(Qt::blue));
    }
    QCOMPARE(score->curve(2)->position().ID, 8);
    QCOMPARE(score->nextCurveID(), 4);
    QCOMPARE(score->env().nbCurves, 4);
    QVERIFY(f.prompts.boxes.isEmpty());
    // Pasting does not move the selection to the new object; otherwise the second copy would have
    // taken a pasted curve and given a name like "Lead_c2_c1".
    QCOMPARE(view->selected, o.curve);
}

// The clipboard takes no snapshot of a live object: name and value are changed after the copy, and
// the paste shows the new ones.
void tst_SvViewClipboard::pasteReadsTheSourceAsItIsNow()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    view->selected = o.trigger;
    f.window->copy();
    o.trigger->setName(QStringLiteral("Gong"));
    o.trigger->setValue(42);
    f.window->basicPaste();
    const SvTrigger *t = view->score()->trigger(1);
    QVERIFY(t);
    QCOMPARE(t->name(), QStringLiteral("Gong_c1"));
    QCOMPARE(t->value(), 42);
}

// Cut keeps the counter running. The curve's copy and paste leave it at 2, so the cut trigger with
// custom ID 9 comes back as "Bell_c2" with 11.
void tst_SvViewClipboard::cutTriggerComesBackWithTheNextNumber()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.curve;
    f.window->copy();
    f.window->basicPaste();
    view->selected = o.trigger;
    f.window->cut();
    QVERIFY(!score->containsTrigger(0));
    f.window->basicPaste();
    // An emptied table keeps its next ID.
    QCOMPARE(score->triggerIDs(), QList<int32_t>{1});
    const SvTrigger *t = score->trigger(1);
    // A paste builds a new object even after a cut; the removed one is not put back.
    QVERIFY(t != o.trigger);
    QCOMPARE(t->name(), QStringLiteral("Bell_c2"));
    QCOMPARE(t->customID(), 11);
    // The mouse has not been moved, so the trigger lands at the same x = 3 as an unmoved curve
    // paste, and not at its old x = 2.
    QCOMPARE(t->position().x, 3.0f);
    QCOMPARE(t->host(), QStringLiteral("th"));
    QCOMPARE(t->port(), 7001);
    QCOMPARE(t->value(), 3);
}

// Pasting a trajectory also creates its cursors and hangs them on the new trajectory. Only the
// trajectory is numbered: "Orbit" with 40 becomes "Orbit_c1" with 41, while the cursors get a bare
// "_c" and keep custom IDs 11 and 12.
void tst_SvViewClipboard::trajectoryPasteBringsItsCursors()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.circle;
    f.window->copy();
    QCOMPARE(f.window->clipboardCursors(), (QList<SvCursor *>{o.first, o.second}));
    f.window->basicPaste();
    QCOMPARE(score->trajectIDs(), (QList<int32_t>{0, 1}));
    SvTraject *t = score->traject(1);
    QCOMPARE(t->name(), QStringLiteral("Orbit_c1"));
    QCOMPARE(t->customID(), 41);
    QCOMPARE(t->shapeType(), int32_t(CircleShape));
    QCOMPARE(t->circle().radius, 1.5f);
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{2, 3}));
    const SvCursor *a = score->cursor(2);
    const SvCursor *b = score->cursor(3);
    QCOMPARE(a->name(), QStringLiteral("A_c"));
    QCOMPARE(b->name(), QStringLiteral("B_c"));
    QCOMPARE(a->customID(), 11);
    QCOMPARE(b->customID(), 12);
    QCOMPARE(a->parentTraject(), t);
    QCOMPARE(b->parentTraject(), t);
    QCOMPARE(a->initOffset(), 0.25f);
    QCOMPARE(a->finalOffset(), 0.75f);
    QCOMPARE(b->initOffset(), 0.5f);
    QCOMPARE(b->isForward(), false);
    QCOMPARE(b->mode(), 1);
    QCOMPARE(b->speedFactor(), 2.0f);
    QCOMPARE(score->env().nbCursors, 4);
    // The view places each of the two pasted cursors once.
    QCOMPARE(view->placings, 2);
    // The source keeps its own cursor list; the new IDs 2 and 3 must not end up in it.
    QCOMPARE(o.circle->cursorIDs(), (QList<int32_t>{0, 1}));
}

// Cutting a trajectory takes its cursors out of the score as well, so the paste has to rebuild
// both and link them again.
void tst_SvViewClipboard::cutTrajectoryComesBackWithItsCursors()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.circle;
    f.window->cut();
    QVERIFY(score->trajectIDs().isEmpty());
    QVERIFY(score->cursorIDs().isEmpty());
    f.window->basicPaste();
    QCOMPARE(score->trajectIDs().size(), 1);
    const SvTraject *t = score->traject(score->trajectIDs().first());
    QCOMPARE(t->nbCursors(), 2);
    for (int32_t ID : t->cursorIDs())
        QCOMPARE(score->cursor(ID)->parentTraject(), t);
}

// A duplicate keeps name and custom ID and moves only in x, by the grid step times the number of
// duplicates made of that object. At 50 hundredths the trigger at 2 gives 2.5, 3.0 and 3.5.
void tst_SvViewClipboard::duplicatesStepAlongTheGrid()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->hundredths = 50;
    view->selected = o.trigger;
    for (int i = 0; i < 3; ++i)
        f.window->duplicate();
    QCOMPARE(score->triggerIDs(), (QList<int32_t>{0, 1, 2, 3}));
    const float want[] = {2.5f, 3.0f, 3.5f};
    for (int i = 0; i < 3; ++i) {
        const SvTrigger *t = score->trigger(i + 1);
        QCOMPARE(t->position().x, want[i]);
        QCOMPARE(t->position().y, 6.0f);
        QCOMPARE(t->name(), QStringLiteral("Bell"));
        QCOMPARE(t->customID(), 9);
    }
    // Another object starts again at one step.
    view->selected = o.curve;
    // One step from the curve's x = 1 gives 1.5; the three steps made with the trigger do not
    // carry over.
    f.window->duplicate();
    QCOMPARE(score->curve(1)->position().x, 1.5f);
    // Duplicating fills the clipboard as a copy does, so the paste counter is at its start.
    QCOMPARE(f.window->clipboardCounter(), 1);
}

// With no selection the warning appears, yet the duplicate still goes ahead with the object
// already in the clipboard. The step count goes on as well: the trigger at x = 2 gives 3, then 4.
void tst_SvViewClipboard::duplicateWithNothingSelectedDuplicatesTheClipboard()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.trigger;
    f.window->duplicate();
    view->selected = nullptr;
    f.window->duplicate();
    QCOMPARE(f.prompts.boxes, QStringList{QStringLiteral("Warning|Nothing to copy")});
    QCOMPARE(score->triggerIDs(), (QList<int32_t>{0, 1, 2}));
    QCOMPARE(score->trigger(2)->position().x, 4.0f);
}

// A cursor can be copied and cut, but pasting it adds nothing, since it would need a trajectory to
// sit on. The paste still counts, taking the counter from 1 to 2, and shows no warning.
void tst_SvViewClipboard::cursorIsNeverPasted()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.first;
    f.window->copy();
    f.window->basicPaste();
    QCOMPARE(score->cursorIDs(), (QList<int32_t>{0, 1}));
    QCOMPARE(f.window->clipboardCounter(), 2);
    f.window->cut();
    QCOMPARE(score->cursorIDs(), QList<int32_t>{1});
    f.window->basicPaste();
    QCOMPARE(score->cursorIDs(), QList<int32_t>{1});
    QVERIFY(f.prompts.boxes.isEmpty());
}

// IDs are given by the target score: its tables are empty, so the trajectory gets 0 and the
// cursors 0 and 1. The cursor must point to the new trajectory in that score, not to the one it
// was copied from.
void tst_SvViewClipboard::copyInOneTabPasteInAnother()
{
    SvClipFixture f;
    SvClipView *first = f.newScore(QStringLiteral("one"));
    const Objects o = fill(first);
    first->selected = o.circle;
    f.window->copy();
    SvClipView *second = f.newScore(QStringLiteral("two"));
    QVERIFY(second != first);
    f.window->basicPaste();
    SvScore *score = second->score();
    QCOMPARE(score->trajectIDs(), QList<int32_t>{0});
    QCOMPARE(score->cursorIDs(), (QList<int32_t>{0, 1}));
    QCOMPARE(score->cursor(0)->parentTraject(), score->traject(0));
    QCOMPARE(first->score()->trajectIDs(), QList<int32_t>{0});
}

// A trajectory's ID list is not taken at its word. ID 5 belongs to a cursor whose parent is
// another trajectory and 77 belongs to none, so the copy keeps just the two cursors whose parent
// is the circle.
void tst_SvViewClipboard::foreignOrMissingCursorsAreSkipped()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    SvTraject *other = circleAt(score, 1, QStringLiteral("Other"), {0, 20, 20, 0});
    SvCursor *foreign = score->addCursor({0, 20, 20, 0}, 5, 50, other, 0, 0, QStringLiteral("F"),
                                         {0, Qt::white}, true, 0, 0.0f, 0.0f, 0.0f);
    o.circle->addCursorID(foreign->id());
    o.circle->addCursorID(77);
    view->selected = o.circle;
    f.window->copy();
    QCOMPARE(f.window->clipboardCursors(), (QList<SvCursor *>{o.first, o.second}));
}

// Copying the circle again after its cut looks its cursor IDs up afresh. ID 0 now leads to a
// cursor on "Other" and ID 1 to nothing, so no cursor is taken and the paste brings a bare
// trajectory.
void tst_SvViewClipboard::cutThenCopyKeepsNoReusedCursor()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    view->selected = o.circle;
    f.window->cut();
    // A newer cursor takes the ID 0 again, on another trajectory.
    SvTraject *other = circleAt(score, 3, QStringLiteral("Other"), {0, 20, 20, 0});
    score->addCursor({0, 20, 20, 0}, 0, 60, other, 0, 0, QStringLiteral("N"), {0, Qt::white},
                     true, 0, 0.0f, 0.0f, 0.0f);
    f.window->copy();
    QVERIFY(f.window->clipboardCursors().isEmpty());
    f.window->basicPaste();
    QCOMPARE(score->trajectIDs().size(), 2);
    const SvTraject *pasted = score->traject(score->trajectIDs().first());
    QCOMPARE(pasted->name(), QStringLiteral("Orbit_c1"));
    QVERIFY(pasted);
    QCOMPARE(pasted->nbCursors(), 0);
    QCOMPARE(score->cursorIDs(), QList<int32_t>{0});
}

// The sum wraps into the range from zero up instead of turning negative: the largest int32_t plus
// 1 gives 0, and plus 2 gives 1.
void tst_SvViewClipboard::customIDWrapsAtTheLimit()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    o.trigger->setCustomID(std::numeric_limits<int32_t>::max());
    view->selected = o.trigger;
    f.window->copy();
    f.window->basicPaste();
    f.window->basicPaste();
    QCOMPARE(view->score()->trigger(1)->customID(), 0);
    QCOMPARE(view->score()->trigger(2)->customID(), 1);
}

// The shape is given as the bare number 3 and has to come through a paste unchanged.
void tst_SvViewClipboard::otherShapeKeepsItsType()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    fill(view);
    SvScore *score = view->score();
    SvTraject *odd = score->addTraject({0, 1, 1, 0}, 5, 0, 0, 0, QStringLiteral("Odd"),
                                       {0, Qt::white}, 3);
    // The object was added with ID 5, so the next ID becomes 6, which is where the paste is looked
    // up.
    score->updateNextIDs();
    view->selected = odd;
    f.window->copy();
    f.window->basicPaste();
    const SvTraject *t = score->traject(6);
    QVERIFY(t);
    QCOMPARE(t->shapeType(), 3);
    QCOMPARE(t->name(), QStringLiteral("Odd_c1"));
}

// The clipboard must notice when a score it refers to is destroyed. The view shows a score that
// the test owns, so the test can destroy the score while view and window live on.
void tst_SvViewClipboard::destroyedSourceEmptiesTheClipboard()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    auto lent = std::make_unique<SvScore>(QStringLiteral("lent"), 0, 10, 10);
    SvTraject *t = circleAt(lent.get(), 0, QStringLiteral("T"), {0, 1, 1, 0});
    lent->addCursor({0, 1, 1, 0}, 0, 0, t, 0, 0, QStringLiteral("C"), {0, Qt::white}, true, 0,
                    0.0f, 0.0f, 0.0f);
    view->lent = lent.get();
    view->selected = t;
    f.window->copy();
    QCOMPARE(f.window->clipboardCursors().size(), 1);
    // The view lets go of the score and the object before the score is destroyed, so only the
    // clipboard is left referring to them.
    view->lent = nullptr;
    view->selected = nullptr;
    lent.reset();
    f.window->basicPaste();
    QCOMPARE(f.prompts.boxes, QStringList{QStringLiteral("Warning|Nothing to paste")});
    QCOMPARE(f.window->clipboardObject(), nullptr);
    QVERIFY(f.window->clipboardCursors().isEmpty());
    // With lent cleared, score() is the view's own score again, and nothing may have been pasted
    // into it.
    QVERIFY(view->score()->trajectIDs().isEmpty());

    // Cursors kept from a trajectory of a score that is gone, while a curve
    // of a live score is in the clipboard.
    lent = std::make_unique<SvScore>(QStringLiteral("lent"), 0, 10, 10);
    t = circleAt(lent.get(), 0, QStringLiteral("T"), {0, 1, 1, 0});
    lent->addCursor({0, 1, 1, 0}, 0, 0, t, 0, 0, QStringLiteral("C"), {0, Qt::white}, true, 0,
                    0.0f, 0.0f, 0.0f);
    view->lent = lent.get();
    view->selected = t;
    f.window->copy();
    // From here fill() works on the view's own score, while the clipboard still refers to the lent
    // one.
    view->lent = nullptr;
    const Objects o = fill(view);
    view->selected = o.curve;
    f.window->copy();
    // Copying a curve replaces the clipboard's object but leaves the cursors of the trajectory
    // copied before it.
    QCOMPARE(f.window->clipboardCursors().size(), 1);
    lent.reset();
    // The paste drops the cursors whose score is gone and still pastes the curve, which makes two.
    f.window->basicPaste();
    QVERIFY(f.window->clipboardCursors().isEmpty());
    QCOMPARE(f.window->clipboardObject(), o.curve);
    QCOMPARE(view->score()->curveIDs().size(), 2);
}

// Closing a tab destroys its view at once; the clipboard goes on with copies
// of what it took from that score, or forgets what no paste would read.
void tst_SvViewClipboard::closedSourceTabKeepsWhatPasteReads()
{
    SvClipFixture f;
    // Closes the tab at the index. It is made current first because closeScore() acts on the
    // current tab, and the answer is scripted before the question comes up. The calls below use
    // index 0 each time, as the tabs behind move up.
    const auto closeTab = [&f](int index) {
        f.window->tabWidget()->setCurrentIndex(index);
        f.prompts.press(QStringLiteral("Don't Save"));
        f.window->closeScore();
    };
    SvClipView *one = f.newScore(QStringLiteral("one"));
    Objects o = fill(one);
    one->selected = o.circle;
    f.window->copy();
    SvClipView *two = f.newScore(QStringLiteral("two"));
    const Objects t = fill(two);
    two->selected = t.trigger;
    f.window->copy();

    // The cursors name a trajectory the clipboard no longer holds.
    QPointer<QWidget> gone = one;
    closeTab(0);
    QVERIFY(gone.isNull());
    // The trigger comes from the tab that is still open, so the clipboard goes on pointing to that
    // very object.
    QVERIFY(f.window->clipboardCursors().isEmpty());
    QCOMPARE(f.window->clipboardObject(), t.trigger);

    // A lone cursor still pastes nothing once its tab is gone, and counts.
    two->selected = t.first;
    f.window->copy();
    SvClipView *three = f.newScore(QStringLiteral("three"));
    gone = two;
    closeTab(0);
    QVERIFY(gone.isNull());
    QCOMPARE(f.window->clipboardObject()->type(), int(CursorObject));
    f.window->basicPaste();
    // The cursor's type survives the closing of its tab, so the paste goes the same way as with
    // the tab open: nothing is added and the counter goes from 1 to 2.
    QVERIFY(three->score()->cursorIDs().isEmpty());
    QCOMPARE(f.window->clipboardCounter(), 2);

    // A cut trajectory comes back with its cursors from a closed tab, and
    // duplicates at the next grid step from where it was.
    o = fill(three);
    three->selected = o.circle;
    f.window->cut();
    SvClipView *four = f.newScore(QStringLiteral("four"));
    gone = three;
    closeTab(0);
    QVERIFY(gone.isNull());
    QCOMPARE(f.window->clipboardCursors().size(), 2);
    f.window->basicPaste();
    // Nothing is selected in the new tab, so this warns and then duplicates the clipboard's
    // object.
    f.window->duplicate();
    QCOMPARE(f.prompts.boxes, QStringList{QStringLiteral("Warning|Nothing to copy")});
    SvScore *score = four->score();
    QCOMPARE(score->trajectIDs(), (QList<int32_t>{0, 1}));
    // The cut did not restart the counter, which the cursor paste had left at 2, so the custom ID
    // is 40 + 2.
    QCOMPARE(score->traject(0)->name(), QStringLiteral("Orbit_c2"));
    QCOMPARE(score->traject(0)->customID(), 42);
    QCOMPARE(score->traject(0)->circle().radius, 1.5f);
    QCOMPARE(score->traject(1)->name(), QStringLiteral("Orbit"));
    // One grid step from the x = 5 that the circle had in the closed tab, not from where the paste
    // before it landed. The name stays plain, as for any duplicate.
    QCOMPARE(score->traject(1)->position().x, 6.0f);
    QCOMPARE(score->cursorIDs(), (QList<int32_t>{0, 1, 2, 3}));
    // Cursors 0 and 1 came with the paste; 2 and 3 belong to the duplicate. Their names get the
    // "_c" even though the duplicated trajectory's name is unchanged.
    const SvCursor *a = score->cursor(2);
    QCOMPARE(a->parentTraject(), score->traject(1));
    QCOMPARE(a->name(), QStringLiteral("A_c"));
    QCOMPARE(a->customID(), 11);
    QCOMPARE(a->initOffset(), 0.25f);
    QCOMPARE(a->finalOffset(), 0.75f);
    const SvCursor *b = score->cursor(3);
    QCOMPARE(b->speedFactor(), 2.0f);
    QVERIFY(!b->isForward());
    QCOMPARE(b->mode(), 1);
}

// Which edits may happen during playback depends on the object: curves and triggers are added
// while the scheduler runs, but adding or cutting a trajectory with cursors stops it first.
void tst_SvViewClipboard::pastesWhilePlaying()
{
    SvClipFixture f;
    SvClipView *view = f.newScore();
    const Objects o = fill(view);
    SvScore *score = view->score();
    SvScheduler *scheduler = view->scheduler();
    scheduler->prepare();
    // Checking that playback is off first matters because the call is a toggle and would otherwise
    // stop it.
    auto play = [&] {
        QVERIFY(!scheduler->isPlaying());
        view->togglePlayback();
        QVERIFY(scheduler->isPlaying());
    };
    play();
    // Curves and triggers join the running playback.
    view->selected = o.curve;
    f.window->copy();
    f.window->basicPaste();
    view->selected = o.trigger;
    f.window->duplicate();
    QVERIFY(scheduler->isPlaying());
    QCOMPARE(score->env().nbCurves, 2);
    QCOMPARE(score->env().nbTriggers, 2);
    // A trajectory with cursors stops it first; the rebuilt scheduler plays them.
    view->selected = o.circle;
    f.window->copy();
    f.window->basicPaste();
    QVERIFY(!scheduler->isPlaying());
    QCOMPARE(score->env().nbCursors, 4);
    // Cursor 3 is the copy of "B". It did not exist when playback first started, so its moving
    // offset shows that the scheduler was rebuilt to include it.
    SvCursor *pasted = score->cursor(3);
    const float before = pasted->offset();
    play();
    QTRY_VERIFY_WITH_TIMEOUT(pasted->offset() != before, 3000);
    view->selected = o.circle;
    f.window->cut();
    QVERIFY(!scheduler->isPlaying());
    // Waits for the scheduler's thread before the fixture, the view and the score go away.
    scheduler->stopAndWait();
}

QTEST_MAIN(tst_SvViewClipboard)
#include "tst_SvViewClipboard.moc"
