/*
 * Works in a score as a user or an OSC command would, without showing the window. Synthetic mouse
 * and key events are aimed at score coordinates, and the results are read from the score, the
 * view's interaction state, the menu's actions and the drawn text. Most tests begin with fill(),
 * which builds one scene, and select(), which chooses an object through the menu slots; the E key
 * then opens the edit mode for that object. Where a test removes an object directly from the
 * score, it holds an SvEditLock on the scheduler while doing so. Several tests repeat the work
 * while playback runs, to show that edits and the thread get along.
 */
#include "SvViewEvents.h"
#include "SvViewFixture.h"

#include "SvCurve.h"
#include "SvObjectRows.h"
#include "SvCursor.h"
#include "SvRecordingSink.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvStdoutCapture.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewMath.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

// View logic of working in a score, on a view never shown: context menu,
// creation, and the editing modes with their objects.

using namespace SvViewFixture;
using namespace SvViewEvents;

namespace {

// Every action of a menu and its submenus by text, with a submenu's own
// action under its title.
QList<QAction *> allActions(QMenu *menu)
{
    // Goes depth first, so a submenu's own action comes right before its entries. Separators are
    // left out, since they have no text to look up or compare.
    QList<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        out.append(a);
        if (a->menu())
            out += allActions(a->menu());
    }
    return out;
}

// Takes the first exact match, '&' marks included, or nullptr. The Select and Paste menus hold
// entries with equal texts, so callers pass the submenu they mean and not the whole menu.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *a : allActions(menu)) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The view's score: a circle with a cursor, a line, a curve and a trigger.
struct Scene {
    // The pointers own nothing; they give quick access to objects held by the score.
    SvTraject *circle = nullptr;
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    SvCurve *curve = nullptr;
    SvTrigger *trigger = nullptr;
};

// The order matters: objects come first, then updateNextIDs(), because they were added with chosen
// IDs and later creations must not reuse those. Bounds and counts follow, then the scheduler takes
// in the new content, and the cursors are placed on their trajectories last.
Scene fill(SvGLScore &view)
{
    Scene s;
    SvScore &score = *view.score();
    s.circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 1.0f);
    s.line = SvFixture::addLine(score, 1, SvFixture::pt(12, 3), SvFixture::pt(16, 3));
    s.cursor = SvFixture::addCursor(score, 0, s.circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    // The x values rise from 0 to 3 and the y values stay within the curve's range of 0 to 1.
    // Later tests derive mouse positions from these numbers.
    const QVector<SvPoint> pts{SvPoint{0, 0, 0, 0}, SvPoint{1, 1, 1, 0}, SvPoint{2, 2, 0.5f, 0},
                               SvPoint{3, 3, 1, 0}};
    s.curve = score.addCurve(SvFixture::pt(2, 8), 0, 7, 8, 0, QStringLiteral("curve"),
                             SvFixture::white, SvFixture::white, pts, 4, 0.0f, 1.0f, 1.0f, 0.0f,
                             20, QStringLiteral("127.0.0.1"), 9);
    s.curve->setDrawType(SplinesDraw);
    s.curve->updateBounds(s.curve->position(), view.glyphSize());
    s.trigger = SvFixture::addTrigger(score, 0, 15.0f, 8.0f);
    s.trigger->updateBounds(s.trigger->position(), view.glyphSize());
    score.updateNextIDs();
    view.loadStatsAndBounds();
    view.scheduler()->reinit();
    view.placeCursors();
    return s;
}

// Row calls as "add kind id" and "refresh kind id".
class RecordingRows : public SvObjectRows
{
public:
    void refreshObjectRow(int kind, int id) override
    {
        calls.append(QStringLiteral("refresh %1 %2").arg(kind).arg(id));
    }
    void addOrRemoveObjectRow(int kind, bool add, int id) override
    {
        calls.append(QStringLiteral("%1 %2 %3").arg(add ? "add" : "remove").arg(kind).arg(id));
    }
    void updateTabTitles() override { calls.append(QStringLiteral("titles")); }
    // Calls stay in the order they came, so a test can compare the whole sequence. In those checks
    // kind 0 is a curve, 1 a trajectory and 3 a trigger.
    QStringList calls;
};

// Imitates a menu entry: the text is for display and the ID travels in the action's data. The
// caller owns the result.
QAction *actionFor(const SvObject *object)
{
    auto *action = new QAction(QStringLiteral("%1 - %2").arg(object->id()).arg(object->name()));
    action->setData(object->id());
    return action;
}

// Passes through the same slots as the menu, so the view's own selection code runs. The temporary
// action only has to live until the slot returns.
void select(SvGLScore &view, SvObject *object)
{
    std::unique_ptr<QAction> action(actionFor(object));
    switch (object->type()) {
    case CurveObject:
        view.selectCurve(action.get());
        break;
    case TrajectObject:
        view.selectTraject(action.get());
        break;
    case CursorObject:
        view.selectCursor(action.get());
        break;
    default:
        view.selectTrigger(action.get());
        break;
    }
}

} // namespace

class tst_SvGLScoreWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void definedStart();
    void contextMenu_data();
    void contextMenu();
    void menuEntriesCarryIDs();

    void oscNewTrigger();
    void oscCreationsRefuseNonFinite_data();
    void oscCreationsRefuseNonFinite();
    void oscNewCircleAndLine();
    void triggerAddedWhilePlaying();
    void pasteTrigger();
    void linePlacement_data();
    void linePlacement();
    void angleReadOutFollowsTheEnd_data();
    void angleReadOutFollowsTheEnd();


    void editModeWorksOnItsCurveOnly();
    void freshCopyForInsertAndDelete();
    void modesEndWithTheirObject();
    void doubleClickClearsTheRememberedCurve();
    void switching2D3DEndsDrawingAndPlacement();
    void drawingAddsPointsAndEndsOnDoubleClick();
    void doubleClickMarksTrajectoriesOnly_data();
    void doubleClickMarksTrajectoriesOnly();
    void lineEndDragKeepsCursorsOnTheLine();
    void editWhilePlaying();
    void rowsAddedOnce();
};

void tst_SvGLScoreWork::initTestCase()
{
    SvFixture::noProxy();
}

void tst_SvGLScoreWork::definedStart()
{
    SvRecordingHost host;
    auto view = newView(host);
    const SvViewInteraction &ix = view->interaction();
    QCOMPARE(view->mousePosition(), SvPoint{});
    QCOMPARE(ix.currentMouse, SvPoint{});
    QCOMPARE(ix.pressPoint, SvPoint{});
    QCOMPARE(ix.movedPosition, SvPoint{});
    // Here -1 means that nothing is picked, since 0 is a valid value: the start of a line or the
    // first curve point.
    QCOMPARE(ix.pickedLineEnd, -1);
    QCOMPARE(ix.pickedCurvePoint, -1);
    // The click count rests at 1, not 0, and returns to 1 when a drawing ends.
    QCOMPARE(ix.drawnCurveClicks, 1);
    QVERIFY(ix.pointMoveCommitted && ix.measureStartPending && ix.dragAnchorPending);
    QVERIFY(!ix.selected && !ix.editedCurve && !ix.editedLine && !ix.newLine
            && !ix.contextCursor && !ix.cursorParent && !ix.drawnCurve);
    QCOMPARE(ix.cursorDragDistance, 0.0f);
    QCOMPARE(ix.measureAngle, 0.0f);

    // A paste before any mouse move lands at (0, 0).
    SvTrigger *t = SvFixture::addTrigger(*view->score(), 0, 3.0f, 3.0f);
    // Trigger 0 was added with a chosen ID, so the next free ID must be worked out before pasting.
    // The copy then becomes trigger 1.
    view->score()->updateNextIDs();
    std::unique_ptr<QAction> action(actionFor(t));
    view->pasteTrigger(action.get());
    QCOMPARE(view->score()->trigger(1)->position(), SvPoint{});
}

void tst_SvGLScoreWork::contextMenu_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("checked");

    // These entries are enabled in each row, whatever is selected. The counts in brackets match
    // what fill() creates, so a change there has to be repeated here.
    const QStringList always = {
        "Select Object...", "Paste Object...", "&Play When Finished", "&Set Group Activity...",
        "&Move or Rotate Group...", "&Set Group Color...", "&Delete Group...", "&Auto Grid Step",
        "&Set grid step...", "&Display...", "Trajects (2)", "Cursors (1)", "Curves (1)",
        "Triggers (1)"};
    const QStringList objectItems = {"&Active", "&Move to...", "&Set Layer...", "&Set Color...",
                                     "&Delete"};
    // Chosen from a menu, nothing is under the mouse: its submenus are empty.
    const QStringList highlighted = {"Select Highlighted Object..."};
    // One entry per object of the scene, written as its ID, a dash and its name. The Select and
    // Paste menus both list them, and the body removes the repeats.
    const QStringList entries = {"0 - circle", "1 - line", "0 - cursor", "0 - curve",
                                 "0 - trigger"};
    const QStringList cursorItems = {"Cursor", "&Set Current Offset...", "&Set Initial Offset",
                                     "&Set Final Offset", "&Change Offsets...",
                                     "&Edit Width Timeline", "&Edit Speed Timeline"};
    const QStringList curveItems = {"Curve", "&Change Curve Bounds...", "&Flatten Curve",
                                    "&Change Curve Angle...", "&Change Curve Graphical Scale...",
                                    "&Change Curve Scan Period..."};
    // With nothing selected, the menu offers the general entries and the object lists; a selection
    // adds the Select Highlighted entry.
    const QStringList base = always + entries;
    const QStringList selectedBase = base + highlighted;

    QTest::newRow("nothing") << "none" << "Nothing Selected" << base << QStringList();
    // For trajectories "&Active" is in the checked list but not in the enabled one: it shows a
    // tick but cannot be changed. The circle also offers a radius entry, which the line lacks.
    QTest::newRow("circle") << "circle" << "circle CID:0 GID:0"
                            << selectedBase + QStringList{"&Move to...", "&Set Layer...",
                                                          "&Set Color...", "&Delete", "Trajectory",
                                                          "&Change Radius...", "&Change Length..."}
                            << QStringList{"&Active"};
    QTest::newRow("line") << "line" << "line CID:1 GID:0"
                          << selectedBase + QStringList{"&Move to...", "&Set Layer...",
                                                        "&Set Color...", "&Delete", "Trajectory",
                                                        "&Change Length..."}
                          << QStringList{"&Active"};
    // A cursor has no "&Move to..." entry, because its place follows from its trajectory and
    // offset. This row and the next differ in the play-when-finished flag, which shows up as one
    // more tick.
    QTest::newRow("cursor, play when finished")
        << "cursor on" << "cursor CID:100 GID:10"
        << selectedBase + cursorItems + QStringList{"&Active", "&Set Layer...", "&Set Color...",
                                                    "&Delete"}
        << QStringList{"&Active", "&Play When Finished"};
    QTest::newRow("cursor") << "cursor off" << "cursor CID:100 GID:10"
                            << selectedBase + cursorItems
                                   + QStringList{"&Active", "&Set Layer...", "&Set Color...",
                                                 "&Delete"}
                            << QStringList{"&Active"};
    // The body switches the curve off, so even "&Active" is unticked here.
    QTest::newRow("inactive curve") << "curve" << "curve CID:7 GID:8"
                                    << selectedBase + curveItems + objectItems << QStringList();
    QTest::newRow("trigger") << "trigger" << "trigger CID:200 GID:20"
                             << selectedBase + objectItems << QStringList{"&Active"};
}

void tst_SvGLScoreWork::contextMenu()
{
    QFETCH(QString, kind);
    QFETCH(QString, heading);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, checked);

    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    s.cursor->setPlayFinished(kind == "cursor on");
    // Done in each row, so that the scene holds one inactive object while the rest keep their
    // tick.
    s.curve->setActive(false);
    SvObject *object = kind == "circle"    ? static_cast<SvObject *>(s.circle)
                       : kind == "line"    ? static_cast<SvObject *>(s.line)
                       : kind == "curve"   ? static_cast<SvObject *>(s.curve)
                       : kind == "trigger" ? static_cast<SvObject *>(s.trigger)
                       : kind == "none"    ? nullptr
                                           : static_cast<SvObject *>(s.cursor);
    if (object)
        select(*view, object);

    const std::unique_ptr<QMenu> menu = view->buildContextMenu();
    QVERIFY(!menu->separatorsCollapsible());
    // The unique_ptr must be the sole owner; a parent would delete the menu a second time.
    QVERIFY(!menu->parent());
    QStringList isEnabled;
    QStringList isChecked;
    QString headingText;
    // The heading is a disabled action, recognised by its text. It is checked on its own and kept
    // out of the two lists.
    for (QAction *a : allActions(menu.get())) {
        if (a->text().contains(QLatin1String(" CID:")) || a->text() == "Nothing Selected") {
            headingText = a->text();
            QVERIFY(!a->isEnabled());
            continue;
        }
        if (a->isEnabled())
            isEnabled.append(a->text());
        if (a->isChecked())
            isChecked.append(a->text());
    }
    QCOMPARE(headingText, heading);
    // Entries of the Select and Paste menus repeat across them.
    isEnabled.removeDuplicates();
    enabled.removeDuplicates();
    // Sorting both sides turns this into a comparison of contents, independent of where an entry
    // stands in the menu.
    isEnabled.sort();
    enabled.sort();
    QCOMPARE(isEnabled, enabled);
    isChecked.sort();
    checked.sort();
    QCOMPARE(isChecked, checked);
    // Choosing a cursor also makes it the context cursor; any other choice leaves that null.
    QCOMPARE(view->contextCursor(), kind.startsWith("cursor") ? s.cursor : nullptr);
}

void tst_SvGLScoreWork::menuEntriesCarryIDs()
{
    SvRecordingHost host;
    auto view = newView(host);
    // A negative ID and a name with a dash in it give the text "-3 - a-b", which cannot be split
    // reliably at a dash.
    SvTrigger *negative = SvFixture::addTrigger(*view->score(), -3, 4.0f, 4.0f, 2);
    negative->setName(QStringLiteral("a-b"));
    SvFixture::addTrigger(*view->score(), 0, 6.0f, 4.0f);
    view->score()->updateNextIDs();
    view->loadStatsAndBounds();
    // Puts the mouse where the paste further down will drop its copy.
    hover(*view, 10.0f, 5.0f);

    const std::unique_ptr<QMenu> menu = view->buildContextMenu();
    // Parsing "-3 - a-b" would find no number before its first '-'.
    QAction *entry = findAction(menu->actions().at(1)->menu(), QStringLiteral("-3 - a-b"));
    QVERIFY(entry);
    // The text is altered before the entry is triggered, yet the right object must still be
    // chosen: the ID has to come from the action's data.
    entry->setText(QStringLiteral("&") + entry->text());
    entry->trigger();
    QCOMPARE(view->selectedObject(), negative);
    QVERIFY(negative->isSelected() && negative->isHighlighted());
    QVERIFY(view->interaction().selectedFromMenu);

    // Position 1 holds the Select submenu and position 3 the Paste submenu. Separators count in
    // actions(), so adding one above shifts these numbers.
    QAction *pasteEntry = findAction(menu->actions().at(3)->menu(), QStringLiteral("-3 - a-b"));
    QVERIFY(pasteEntry);
    pasteEntry->trigger();
    SvTrigger *copy = view->score()->trigger(1);
    QVERIFY(copy);
    QCOMPARE(copy->name(), QStringLiteral("a-b"));
    // The source trigger was made on layer 2, so the copy has to take the layer over and not fall
    // back to 0.
    QCOMPARE(copy->layer(), 2);
    // The existing IDs were -3 and 0, so the copy became 1 and the next free one is 2.
    QCOMPARE(view->score()->nextTriggerID(), 2);
}

void tst_SvGLScoreWork::oscNewTrigger()
{
    SvRecordingHost host;
    auto view = newView(host);
    // With 4 as the highest ID, the new trigger becomes 5. That its custom ID is also 5 has
    // nothing to do with this.
    SvFixture::addTrigger(*view->score(), 4, 1.0f, 1.0f);
    view->score()->updateNextIDs();

    SvStdoutCapture out;
    view->oscNewTrigger(1.0f, 2.0f, 0.0f, 5, 6, 7, 255, 0, 0);
    QCOMPARE(out.lines(), QStringList());
    SvTrigger *t = view->score()->trigger(5);
    QVERIFY(t);
    // The name, the layer, the host and the port are not arguments of the call; the view supplies
    // these values itself, and full opacity for the colour.
    QCOMPARE(t->name(), QStringLiteral("oscTrigger"));
    QCOMPARE(t->position(), (SvPoint{0, 1.0f, 2.0f, 0.0f}));
    QCOMPARE(t->customID(), 5);
    QCOMPARE(t->groupID(), 6);
    QCOMPARE(t->value(), 7);
    QCOMPARE(t->layer(), 0);
    QCOMPARE(t->host(), QStringLiteral("localhost"));
    QCOMPARE(t->port(), 1979);
    QCOMPARE(t->color().color, QColor(255, 0, 0, 255));
    QVERIFY(t->isActive());
    // Placed: its box surrounds the position.
    QVERIFY(t->contains(1.0f, 2.0f));
    QCOMPARE(view->nbTriggers(), 2);
    QCOMPARE(view->score()->nextTriggerID(), 6);
}

void tst_SvGLScoreWork::oscCreationsRefuseNonFinite_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("argument");
    QTest::addColumn<float>("bad");

    for (int command = 0; command < 3; ++command) {
        // The number of float arguments differs: 3 for a trigger, 4 for a circle and 6 for a line.
        // Each gets one NaN row and one infinity row, which makes (3 + 4 + 6) * 2 = 26 rows.
        const int floats = command == 0 ? 3 : command == 1 ? 4 : 6;
        for (int i = 0; i < floats; ++i) {
            QTest::addRow("command %d, float %d NaN", command, i) << command << i << float(NAN);
            QTest::addRow("command %d, float %d infinite", command, i)
                << command << i << float(-INFINITY);
        }
    }
}

void tst_SvGLScoreWork::oscCreationsRefuseNonFinite()
{
    QFETCH(int, command);
    QFETCH(int, argument);
    QFETCH(float, bad);

    SvRecordingHost host;
    auto view = newView(host);
    // Usable values throughout, so that the one spoilt in the next line is the sole reason for a
    // refusal. The shorter commands leave the tail unused.
    float f[6] = {1, 2, 0, 3, 4, 0};
    f[argument] = bad;
    SvStdoutCapture out;
    if (command == 0)
        view->oscNewTrigger(f[0], f[1], f[2], 1, 2, 3, 10, 20, 30);
    else if (command == 1)
        view->oscNewCircle(f[0], f[1], f[2], f[3], 1, 2, 10, 20, 30);
    else
        view->oscNewLine(f[0], f[1], f[2], f[3], f[4], f[5], 1, 2, 10, 20, 30);
    // The refusal is silent: no output and no object of either kind.
    QCOMPARE(out.lines(), QStringList());
    QVERIFY(view->score()->triggerIDs().isEmpty());
    QVERIFY(view->score()->trajectIDs().isEmpty());
}

void tst_SvGLScoreWork::oscNewCircleAndLine()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    view->togglePlayback();
    QVERIFY(view->isPlaying());

    view->oscNewCircle(3.0f, 4.0f, 0.5f, 2.0f, 11, 12, 1, 2, 3);
    // The scene already holds trajectories 0 and 1, so the circle becomes 2 and the line after it
    // 3. The custom IDs 11 and 13 play no part in that.
    SvTraject *circle = view->score()->traject(2);
    QVERIFY(circle);
    QCOMPARE(circle->name(), QStringLiteral("oscCircle"));
    QCOMPARE(circle->shapeType(), int(CircleShape));
    QCOMPARE(circle->circle(), (SvCircle{2.0f, SvPoint{0, 3.0f, 4.0f, 0.5f}}));
    QCOMPARE(circle->color().color, QColor(1, 2, 3, 255));
    // The point (5, 4) lies on the rim, one radius of 2 to the right of the centre (3, 4).
    QVERIFY(circle->contains(5.0f, 4.0f, view->glyphSize()));

    view->oscNewLine(1.0f, 1.0f, 0.0f, 4.0f, 5.0f, 0.0f, 13, 14, 9, 9, 9);
    SvTraject *line = view->score()->traject(3);
    QVERIFY(line);
    QCOMPARE(line->name(), QStringLiteral("oscLine"));
    QCOMPARE(line->orientation(), int(FreeOrientation));
    QCOMPARE(line->start(), (SvPoint{0, 1.0f, 1.0f, 0.0f}));
    QCOMPARE(line->end(), (SvPoint{0, 4.0f, 5.0f, 0.0f}));
    // The end lies 3 across and 4 up from the start, so the length is 5. The point tested next,
    // (2.5, 3), is the middle of the line.
    QCOMPARE(line->length(), 5.0f);
    // Placed at once, not left to the mouse.
    QVERIFY(line->contains(2.5f, 3.0f, view->glyphSize()));
    QVERIFY(!view->interaction().lineEndDrag);
    QCOMPARE(view->nbTrajects(), 4);
    QCOMPARE(view->score()->nextTrajectID(), 4);
    // Neither stops playback.
    QVERIFY(view->isPlaying());
    // Ends the run and waits for it, so that the thread is idle before the test leaves.
    view->scheduler()->stopAndWait();
    Q_UNUSED(s);
}

void tst_SvGLScoreWork::triggerAddedWhilePlaying()
{
    SvRecordingHost host;
    auto view = newView(host);
    fill(*view);
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    // Each call adds an object to the score while the thread is running. The x position wraps at
    // 20 to stay within the score's width.
    for (int i = 0; i < 50; ++i)
        view->oscNewTrigger(float(i % 20), 5.0f, 0.0f, i, 0, i, 255, 255, 255);
    QVERIFY(view->isPlaying());
    // The 50 new triggers and the one from fill().
    QCOMPARE(view->nbTriggers(), 51);
    view->stopPlayback();
    // stopPlayback() only asks for the end, so the test has to wait for it.
    QVERIFY(SvFixture::waitForEnd(*view->scheduler()));
}

void tst_SvGLScoreWork::pasteTrigger()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    // The source is switched off and given an unusual colour, including its alpha. This separates
    // what a paste copies, the colour, from what it sets anew: the copy is active.
    s.trigger->setActive(false);
    s.trigger->setColor(SvColor{0, QColor(1, 2, 3, 4)});
    hover(*view, 7.0f, 2.0f);
    // Read back from the view and not written as (7, 2), because the trip through whole pixels
    // shifts the position slightly.
    const SvPoint at = view->mousePosition();

    std::unique_ptr<QAction> action(actionFor(s.trigger));
    view->pasteTrigger(action.get());
    SvTrigger *copy = view->score()->trigger(1);
    QVERIFY(copy);
    QVERIFY(copy->isActive());
    QCOMPARE(copy->position(), at);
    QCOMPARE(copy->customID(), s.trigger->customID());
    QCOMPARE(copy->groupID(), s.trigger->groupID());
    QCOMPARE(copy->name(), s.trigger->name());
    QCOMPARE(copy->color(), s.trigger->color());
    QCOMPARE(copy->host(), s.trigger->host());
    QCOMPARE(copy->port(), s.trigger->port());
    QCOMPARE(copy->value(), s.trigger->value());
    QCOMPARE(view->score()->nextTriggerID(), 2);

    // An entry whose trigger has gone does nothing.
    {
        // The braces release the lock again before the paste below.
        SvEditLock lock(*view->scheduler());
        view->score()->removeObject(0, TriggerObject);
    }
    // The action still carries ID 0, which no longer leads to a trigger, so no copy is made and no
    // ID is used up.
    view->pasteTrigger(action.get());
    QCOMPARE(view->score()->triggerIDs(), QList<int32_t>{1});
}

void tst_SvGLScoreWork::linePlacement_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<SvPoint>("end");

    // The line starts at (3, 2) and the mouse ends at (6, 7). A free end takes both values, a
    // horizontal line keeps y = 2 and a vertical one keeps x = 3.
    QTest::newRow("free") << int(FreeOrientation) << SvPoint{0, 6.0f, 7.0f, 0.0f};
    QTest::newRow("horizontal keeps y") << int(HorizontalOrientation) << SvPoint{0, 6.0f, 2.0f, 0};
    QTest::newRow("vertical keeps x") << int(VerticalOrientation) << SvPoint{0, 3.0f, 7.0f, 0};
}

void tst_SvGLScoreWork::linePlacement()
{
    QFETCH(int, orientation);
    QFETCH(SvPoint, end);

    SvRecordingHost host;
    auto view = newView(host);
    const SvPoint start{0, 3.0f, 2.0f, 0.0f};
    // Adding a line this way leaves its end attached to the mouse until a click settles it, yet
    // the line already counts as a trajectory of the score.
    view->addTraject(start, 0, 1, 2, 0, QStringLiteral("new"), SvFixture::white, LineShape,
                     orientation, 0.0f);
    SvTraject *line = view->score()->traject(0);
    QVERIFY(line);
    QVERIFY(view->interaction().lineEndDrag);
    QCOMPARE(view->nbTrajects(), 1);

    hover(*view, 5.0f, 5.0f);
    hover(*view, 6.0f, 7.0f);
    const SvPoint moving = view->interaction().movingLineEnd;
    // The tolerance allows for the rounding of mouse positions to whole pixels.
    QVERIFY(std::fabs(moving.x - end.x) < 0.01f && std::fabs(moving.y - end.y) < 0.01f);
    QCOMPARE(line->start(), start);

    // A left drag pans and leaves the end where it was.
    press(*view, 6.0f, 7.0f);
    drag(*view, 8.0f, 9.0f);
    QCOMPARE(line->end().x, moving.x);
    release(*view, 8.0f, 9.0f);
    // The release ends the placement even though the drag before it was a pan. From here on, mouse
    // moves must leave the line alone.
    QVERIFY(!view->interaction().lineEndDrag);
    const SvPoint fixed = line->end();
    hover(*view, 1.0f, 1.0f);
    QCOMPARE(line->end(), fixed);
    // Compared exactly, without a tolerance: the held coordinate has to come from the start point
    // and not from the mouse.
    if (orientation == HorizontalOrientation)
        QCOMPARE(fixed.y, start.y);
    if (orientation == VerticalOrientation)
        QCOMPARE(fixed.x, start.x);
}

void tst_SvGLScoreWork::angleReadOutFollowsTheEnd_data()
{
    QTest::addColumn<QString>("how"); // "place": a new line's end; else the end or start dragged
    QTest::addColumn<QList<QPointF>>("moves");

    // Directions spread widely, so that an angle left over from the previous move would be noticed
    // at the next one. The last data row instead swings around x = 12, where the line starts, and
    // ends exactly above or below it, where a slope would mean dividing by zero.
    const QList<QPointF> fan{{8, 4}, {6, 7}, {4, 9}, {9, 3}, {1, 6}};
    QTest::newRow("placing a new line") << QStringLiteral("place") << fan;
    QTest::newRow("dragging the end") << QStringLiteral("end") << fan;
    QTest::newRow("dragging the start") << QStringLiteral("start") << fan;
    // Steep and shallow in turn, and back through the vertical.
    QTest::newRow("dragging the end across the vertical")
        << QStringLiteral("end") << QList<QPointF>{{12.5, 8}, {11.5, 8}, {20, 3.5}, {12, 9}};
}

// After each move the frame's "Angle :" shows the line as it now stands.
void tst_SvGLScoreWork::angleReadOutFollowsTheEnd()
{
    QFETCH(QString, how);
    QFETCH(QList<QPointF>, moves);

    SvRecordingHost host;
    auto view = newView(host);
    view->resize(795, 504);
    // A window that is not shown gets no resizeGL() from Qt, so it is called by hand to give the
    // frame a size.
    view->resizeGL(795, 504);
    SvTraject *line = nullptr;
    if (how == QLatin1String("place")) {
        view->addTraject(SvPoint{0, 3.0f, 2.0f, 0.0f}, 0, 1, 2, 0, QStringLiteral("new"),
                         SvFixture::white, LineShape, FreeOrientation, 0.0f);
        line = view->score()->traject(0);
        QVERIFY(view->interaction().lineEndDrag);
    } else {
        const Scene s = fill(*view);
        line = s.line;
        select(*view, line);
        tap(*view, Qt::Key_E);
        QVERIFY(view->interaction().lineEditMode);
        const SvPoint end = how == QLatin1String("end") ? line->end() : line->start();
        // The hover has to come first: it picks the end under the mouse, and the press then starts
        // dragging what was picked.
        hover(*view, end.x, end.y);
        QCOMPARE(view->interaction().pickedLineEnd, how == QLatin1String("end") ? 1 : 0);
        press(*view, end.x, end.y);
    }
    QVERIFY(line);
    QCOMPARE(line->orientation(), int(FreeOrientation));

    for (const QPointF &m : moves) {
        // A new line's end follows plain mouse moves, while an existing end follows moves with the
        // button held.
        if (how == QLatin1String("place"))
            hover(*view, float(m.x()), float(m.y()));
        else
            drag(*view, float(m.x()), float(m.y()));
        const SvPoint a = line->start();
        const SvPoint b = line->end();
        // The expected angle comes from where the line stands now, not from the mouse target, so
        // pixel rounding affects both sides alike. It runs from the end to the start, hence a - b.
        const float expected = SvViewMath::angleDegrees(a.x - b.x, a.y - b.y);
        SvRecordingSink sink;
        view->drawFrame(sink);
        QString shown;
        for (const SvRecordingSink::Text &t : sink.texts()) {
            // The prefix is 8 characters long. mid(8) leaves the number with one closing
            // character, and chopped(1) removes that so toFloat() can read the rest.
            if (t.text.startsWith(QLatin1String("Angle : ")))
                shown = t.text.mid(8).chopped(1);
        }
        QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("no angle at (%1, %2)")
                                                  .arg(m.x())
                                                  .arg(m.y())));
        QVERIFY2(std::fabs(shown.toFloat() - expected) < 1e-3f,
                 qPrintable(QStringLiteral("at (%1, %2) the line stands at %3, shown %4")
                                .arg(m.x())
                                .arg(m.y())
                                .arg(expected)
                                .arg(shown)));
    }
}

void tst_SvGLScoreWork::editModeWorksOnItsCurveOnly()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    // Shares its point values with the edited curve, so any edit that reaches the wrong curve
    // shows as a difference from the copy taken next.
    SvCurve *other = view->score()->addCurve(SvFixture::pt(10, 8), 1, 0, 0, 0,
                                             QStringLiteral("other"), SvFixture::white,
                                             SvFixture::white, s.curve->points(), 4, 0.0f, 1.0f,
                                             1.0f, 0.0f, 20, QStringLiteral("h"), 9);
    const QVector<SvPoint> otherPoints = other->points();

    select(*view, s.curve);
    tap(*view, Qt::Key_E);
    QVERIFY(view->interaction().curveEditMode);
    QVERIFY(s.curve->isEdited());
    // Entering the mode takes a working copy of the points, on which a drag acts until it is
    // committed.
    QCOMPARE(view->interaction().editedCurvePoints, s.curve->points());

    // Pick point 1 of the edited curve and drag it.
    const SvPoint p1 = s.curve->points()[1];
    // The curve sits at (2, 8) with the middle of its range, 0.5, on that height. Point 1 is (1,
    // 1), so it appears at x = 2 + 1 = 3 and y = 8 + 0.5 = 8.5.
    const float y1 = 8.0f + (p1.y - 0.5f);
    mouse(*view, QEvent::MouseMove, pixelOf(*view, 2.0f + p1.x, y1));
    QCOMPARE(view->interaction().pickedCurvePoint, 1);
    press(*view, 2.0f + p1.x, y1);
    QVERIFY(view->interaction().pointDragging);
    // The new x within the curve is 1.5, between the neighbours at 0 and 2, so the order of the
    // points holds. The move stays uncommitted until the release.
    drag(*view, 2.0f + 1.5f, 8.0f);
    QVERIFY(!view->interaction().pointMoveCommitted);

    // A pick on another curve is refused; the selection moves by menu, and
    // the commit still goes to the edited curve.
    view->pickCurvePoint(other, 0, 0);
    select(*view, other);
    release(*view, 2.0f + 1.5f, 8.0f);
    QVERIFY(view->interaction().pointMoveCommitted);
    QCOMPARE(other->points(), otherPoints);
    QVERIFY(std::fabs(s.curve->points()[1].x - 1.5f) < 0.01f);
    // The point keeps its ID although its place changed.
    QCOMPARE(s.curve->points()[1].ID, 1);

    // Leaving the mode clears the picks and the flag.
    select(*view, s.curve);
    tap(*view, Qt::Key_E);
    QVERIFY(!view->interaction().curveEditMode);
    QVERIFY(!s.curve->isEdited());
    QCOMPARE(view->interaction().pickedCurvePoint, -1);
    QVERIFY(view->interaction().pointMoveCommitted);
}

void tst_SvGLScoreWork::freshCopyForInsertAndDelete()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    select(*view, s.curve);
    tap(*view, Qt::Key_E);

    // Points changed elsewhere after the mode began (an OSC command, say).
    QVector<SvPoint> changed = s.curve->points();
    changed.append(SvPoint{4, 5.0f, 0.2f, 0.0f});
    {
        SvEditLock lock(*view->scheduler());
        s.curve->setPoints(changed);
    }
    // This is x = 4.5 within the curve, between the points at 3 and 5. An insertion into the
    // working copy from the start of the mode, which holds four points, would lose the one at 5.
    // With fresh points the count is 4 + 1 + 1 = 6.
    hover(*view, 2.0f + 4.5f, 8.0f);
    tap(*view, Qt::Key_A);
    QCOMPARE(s.curve->nbPoints(), 6);
    QCOMPARE(s.curve->points()[4].x, 4.5f);
    QCOMPARE(s.curve->points()[5].x, 5.0f);

    // K on the last point clears the pick once it falls off the end.
    const QVector<SvPoint> pts = s.curve->points();
    // Aims at the last point, placed with the same formula as above: its value 0.2 puts it 0.3
    // below the curve's height.
    mouse(*view, QEvent::MouseMove,
          pixelOf(*view, 2.0f + pts[5].x, 8.0f + (pts[5].y - 0.5f)));
    QCOMPARE(view->interaction().pickedCurvePointIndex, 5);
    tap(*view, Qt::Key_K);
    QCOMPARE(s.curve->nbPoints(), 5);
    // After the deletion the indices run from 0 to 4, so the picked index 5 would point past the
    // end. With the pick cleared, a second K has nothing to delete.
    QCOMPARE(view->interaction().pickedCurvePoint, -1);
    tap(*view, Qt::Key_K);
    QCOMPARE(s.curve->nbPoints(), 5);
}

void tst_SvGLScoreWork::modesEndWithTheirObject()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    select(*view, s.curve);
    tap(*view, Qt::Key_E);
    {
        SvEditLock lock(*view->scheduler());
        view->score()->removeObject(s.curve->id(), CurveObject);
    }
    const QVector<SvPoint> before = s.curve->points();
    hover(*view, 3.0f, 8.0f);
    // A would insert a point if the mode were still on. The view has to notice that its curve has
    // left the score, leave the points as they are and end the mode.
    tap(*view, Qt::Key_A);
    QCOMPARE(s.curve->points(), before);
    QVERIFY(!view->interaction().curveEditMode);
    QVERIFY(!s.curve->isEdited());

    select(*view, s.line);
    tap(*view, Qt::Key_E);
    QVERIFY(view->interaction().lineEditMode);
    {
        SvEditLock lock(*view->scheduler());
        view->score()->removeObject(s.line->id(), TrajectObject);
    }
    // This is the start of the removed line, where a hover would pick an end if the mode were
    // still on.
    hover(*view, 12.0f, 3.0f);
    QVERIFY(!view->interaction().lineEditMode);

    // The same rule for a line whose end is still attached to the mouse.
    view->addTraject(SvFixture::pt(1, 1), 7, 0, 0, 0, QStringLiteral("l"), SvFixture::white,
                     LineShape, FreeOrientation, 0.0f);
    SvTraject *placed = view->score()->traject(7);
    {
        SvEditLock lock(*view->scheduler());
        view->score()->removeObject(7, TrajectObject);
    }
    hover(*view, 4.0f, 4.0f);
    QVERIFY(!view->interaction().lineEndDrag);
    // The end still equals the start, as it does for a line just added, so the hover has not
    // stretched the removed line.
    QCOMPARE(placed->end(), SvFixture::pt(1, 1));
}

void tst_SvGLScoreWork::doubleClickClearsTheRememberedCurve()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    select(*view, s.curve);
    tap(*view, Qt::Key_E);
    // Backspace's removal leaves no selection behind.
    {
        SvEditLock lock(*view->scheduler());
        view->score()->removeObject(s.curve->id(), CurveObject);
    }
    // The action carries no data, and calling the slot takes the selection off the removed curve.
    // The double click then has to end the mode through the curve the view remembered.
    std::unique_ptr<QAction> none(new QAction);
    view->selectTrigger(none.get());
    mouse(*view, QEvent::MouseButtonDblClick, pixelOf(*view, 5.0f, 5.0f), Qt::LeftButton,
          Qt::LeftButton);
    QVERIFY(!s.curve->isEdited());
    QVERIFY(!view->interaction().curveEditMode);
}

void tst_SvGLScoreWork::switching2D3DEndsDrawingAndPlacement()
{
    SvRecordingHost host;
    auto view = newView(host);
    view->beginDrawnCurve(SvFixture::pt(2, 5), 0, 0, 0, 0, QStringLiteral("drawn"),
                          SvFixture::white, SvFixture::white, 0.0f, 2.0f, 1.0f, 20,
                          QStringLiteral("h"), 9);
    click(*view, 3.0f, 5.0f);
    // The starting point and the one added by the click.
    QCOMPARE(view->score()->curve(0)->nbPoints(), 2);
    tap(*view, Qt::Key_V);
    // The second press returns to the first display mode, yet the drawing must not resume: the
    // click below adds no point.
    tap(*view, Qt::Key_V);
    QVERIFY(!view->interaction().curveDrawing);
    QVERIFY(!view->score()->curve(0)->isEdited());
    click(*view, 4.0f, 5.0f);
    QCOMPARE(view->score()->curve(0)->nbPoints(), 2);

    view->addTraject(SvFixture::pt(1, 1), 3, 0, 0, 0, QStringLiteral("l"), SvFixture::white,
                     LineShape, FreeOrientation, 0.0f);
    tap(*view, Qt::Key_V);
    // Checked after a single press, so it is the switch itself that ends the placement.
    QVERIFY(!view->interaction().lineEndDrag);
    tap(*view, Qt::Key_V);
}

void tst_SvGLScoreWork::drawingAddsPointsAndEndsOnDoubleClick()
{
    SvRecordingHost host;
    auto view = newView(host);
    view->setNewCurveDrawType(SplinesDraw);
    view->beginDrawnCurve(SvFixture::pt(2, 5), 4, 1, 2, 0, QStringLiteral("drawn"),
                          SvFixture::white, SvFixture::white, 0.0f, 2.0f, 1.0f, 20,
                          QStringLiteral("h"), 9);
    SvCurve *curve = view->score()->curve(4);
    QVERIFY(curve);
    QVERIFY(view->interaction().curveBeingDrawn);
    // The first point sits at x = 0 and y = 1, the middle of the range from 0 to 2, so it appears
    // exactly where the drawing began.
    QCOMPARE(curve->points(), (QVector<SvPoint>{SvPoint{0, 0.0f, 1.0f, 0.0f}}));

    hover(*view, 4.0f, 5.5f);
    // The first release ends the initial stage: the curve gets its second point, enters its edited
    // state and takes the draw type set beforehand.
    release(*view, 4.0f, 5.5f);
    QVERIFY(!view->interaction().curveBeingDrawn);
    QVERIFY(curve->isEdited());
    QCOMPARE(curve->drawType(), int(SplinesDraw));
    QCOMPARE(curve->nbPoints(), 2);
    // Left of the last point: held just after it; above the range: realMax.
    hover(*view, 3.0f, 40.0f);
    release(*view, 3.0f, 40.0f);
    QCOMPARE(curve->nbPoints(), 3);
    const QVector<SvPoint> pts = curve->points();
    QCOMPARE(pts[2].ID, 2);
    // The mouse at x = 3 means 1 within the curve, left of the last point near 2. The new point
    // goes 0.001 after that one, so x keeps rising.
    QCOMPARE(pts[2].x, pts[1].x + 0.001f);
    QCOMPARE(pts[2].y, 2.0f);
    QCOMPARE(view->nbCurves(), 1);

    // The user's double click: a click, then the double click and its release.
    click(*view, 8.0f, 5.0f);
    mouse(*view, QEvent::MouseButtonDblClick, pixelOf(*view, 8.0f, 5.0f), Qt::LeftButton,
          Qt::LeftButton);
    release(*view, 8.0f, 5.0f);
    // The click adds the fourth point. The release that follows the double click adds none,
    // although a release during drawing otherwise does.
    QCOMPARE(curve->nbPoints(), 4);
    QVERIFY(!view->interaction().curveDrawing);
    QVERIFY(!curve->isEdited());
    // Click count and working points are back at their resting values, ready for the next drawing.
    QCOMPARE(view->interaction().drawnCurveClicks, 1);
    QVERIFY(view->interaction().drawnCurvePoints.isEmpty());
}

void tst_SvGLScoreWork::doubleClickMarksTrajectoriesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("marked");
    QTest::newRow("circle") << "circle" << true;
    QTest::newRow("trigger") << "trigger" << false;
    QTest::newRow("cursor") << "cursor" << false;
    QTest::newRow("nothing") << "none" << false;
}

void tst_SvGLScoreWork::doubleClickMarksTrajectoriesOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, marked);
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    if (kind == "circle")
        select(*view, s.circle);
    else if (kind == "trigger")
        select(*view, s.trigger);
    else if (kind == "cursor")
        select(*view, s.cursor);
    // The point (9, 9) is away from the scene's objects, so the outcome depends on the selection
    // and not on what lies under the mouse.
    mouse(*view, QEvent::MouseButtonDblClick, pixelOf(*view, 9.0f, 9.0f), Qt::LeftButton,
          Qt::LeftButton);
    QCOMPARE(view->cursorParentMarked(), marked);
    // Without a mark the parent is null, so no earlier choice lingers.
    QCOMPARE(view->cursorParent(), marked ? s.circle : nullptr);
    view->clearCursorParent();
    QVERIFY(!view->cursorParentMarked());
}

void tst_SvGLScoreWork::lineEndDragKeepsCursorsOnTheLine()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    SvCursor *onLine = SvFixture::addCursor(*view->score(), 1, s.line, true, RepeatMode, 0.5f,
                                            0.0f, 0.0f);
    // The line runs from x = 12 to 16, so offset 3.5 is close to its end. Shortening the line will
    // leave that offset beyond it.
    onLine->setOffset(3.5f);
    s.line->setOrientation(HorizontalOrientation);
    select(*view, s.line);
    tap(*view, Qt::Key_E);
    QVERIFY(view->interaction().lineEditMode);
    hover(*view, 16.0f, 3.0f);
    QCOMPARE(view->interaction().pickedLineEnd, 1);
    press(*view, 16.0f, 3.0f);
    // The line is horizontal, so the mouse's y = 6 is ignored and the end goes to (14, 3). The
    // length falls to 2 and the offset has to come down to no more than that, already during the
    // drag.
    drag(*view, 14.0f, 6.0f);
    QVERIFY(std::fabs(s.line->end().x - 14.0f) < 0.01f);
    QCOMPARE(s.line->end().y, 3.0f);
    QVERIFY(onLine->offset() <= s.line->length());
    release(*view, 14.0f, 6.0f);
    // After the release the cursor stands where its offset says, counted from the start at x = 12.
    QVERIFY(std::fabs(onLine->position().x - (12.0f + onLine->offset())) < 0.01f);
    QCOMPARE(onLine->position().y, 3.0f);
}

void tst_SvGLScoreWork::editWhilePlaying()
{
    SvRecordingHost host;
    auto view = newView(host);
    const Scene s = fill(*view);
    view->togglePlayback();
    QVERIFY(view->isPlaying());

    // A Shift drag of the spline curve, then point edits, with the thread
    // walking the curve.
    select(*view, s.curve);
    // With Shift held, a left drag moves the selected object; the later key release ends that.
    key(*view, QEvent::KeyPress, Qt::Key_Shift);
    press(*view, 3.0f, 8.0f);
    // The mouse travels from (3, 8) to about (4.95, 7.22) in small steps, so the curve moves many
    // times while the thread runs.
    for (int i = 0; i < 40; ++i)
        drag(*view, 3.0f + 0.05f * float(i), 8.0f - 0.02f * float(i));
    release(*view, 5.0f, 7.2f);
    key(*view, QEvent::KeyRelease, Qt::Key_Shift);
    QVERIFY(s.curve->position().x > 2.5f);

    select(*view, s.curve);
    tap(*view, Qt::Key_E);
    // The drag has moved the curve, so the mouse positions below start from where it is now.
    const float px = s.curve->position().x;
    const float py = s.curve->position().y;
    for (int i = 0; i < 20; ++i) {
        // The insertions move right by 0.1 each round, from x = 0.5 to 2.4 within the curve.
        hover(*view, px + 0.5f + 0.1f * float(i), py);
        tap(*view, Qt::Key_A);
        // Fetched anew each round, because insertions and deletions change which point has index
        // 1.
        const QVector<SvPoint> pts = s.curve->points();
        mouse(*view, QEvent::MouseMove,
              pixelOf(*view, px + pts[1].x, py + (pts[1].y - 0.5f)));
        press(*view, px + pts[1].x, py);
        drag(*view, px + pts[1].x, py + 0.3f);
        release(*view, px + pts[1].x, py + 0.3f);
        // Deleting in every third round mixes removals in while the curve still grows overall.
        if (i % 3 == 0)
            tap(*view, Qt::Key_K);
        // Gives the thread time to work with the changed points before the next round.
        QTest::qWait(1);
    }
    QVERIFY(view->isPlaying());
    view->stopPlayback();
    QVERIFY(SvFixture::waitForEnd(*view->scheduler()));
}

void tst_SvGLScoreWork::rowsAddedOnce()
{
    SvRecordingHost host;
    auto view = newView(host);
    RecordingRows rows;
    // The view keeps using this pointer until it is replaced. It is set back to null at the end,
    // because rows is declared after the view and is therefore destroyed before it.
    view->setObjectRows(&rows);

    view->addTraject(SvFixture::pt(1, 1), 4, 0, 0, 0, QStringLiteral("l"), SvFixture::white,
                     LineShape, FreeOrientation, 0.0f);
    hover(*view, 3.0f, 3.0f);
    hover(*view, 4.0f, 3.0f);
    click(*view, 4.0f, 3.0f);
    // The line gets its row when it is added. The two hovers and the click that settles its end
    // then each refresh that row, with no second add.
    QCOMPARE(rows.calls, (QStringList{"add 1 4", "refresh 1 4", "refresh 1 4", "refresh 1 4"}));

    rows.calls.clear();
    view->beginDrawnCurve(SvFixture::pt(2, 5), 2, 0, 0, 0, QStringLiteral("d"), SvFixture::white,
                          SvFixture::white, 0.0f, 1.0f, 1.0f, 20, QStringLiteral("h"), 9);
    // A drawn curve has no row until the first click. That click adds it, and the two that follow
    // refresh it.
    QVERIFY(rows.calls.isEmpty());
    click(*view, 3.0f, 5.0f);
    click(*view, 4.0f, 5.0f);
    click(*view, 5.0f, 5.0f);
    QCOMPARE(rows.calls, (QStringList{"add 0 2", "refresh 0 2", "refresh 0 2"}));
    mouse(*view, QEvent::MouseButtonDblClick, pixelOf(*view, 5.0f, 5.0f), Qt::LeftButton,
          Qt::LeftButton);
    release(*view, 5.0f, 5.0f);

    rows.calls.clear();
    view->oscNewTrigger(1, 1, 0, 0, 0, 0, 1, 1, 1);
    view->oscNewCircle(1, 1, 0, 1, 0, 0, 1, 1, 1);
    view->oscNewLine(1, 1, 0, 2, 2, 0, 0, 0, 1, 1, 1);
    QCOMPARE(rows.calls, (QStringList{"add 3 0", "add 1 5", "add 1 6"}));

    // A Shift drag refreshes the moved object's row at each move.
    rows.calls.clear();
    SvTrigger *t = view->score()->trigger(0);
    select(*view, t);
    key(*view, QEvent::KeyPress, Qt::Key_Shift);
    press(*view, 1.0f, 1.0f);
    drag(*view, 2.0f, 2.0f);
    drag(*view, 3.0f, 2.0f);
    release(*view, 3.0f, 2.0f);
    // One refresh for each of the two drags; the selection, the press and the release cause none.
    QCOMPARE(rows.calls, (QStringList{"refresh 3 0", "refresh 3 0"}));
    view->setObjectRows(nullptr);
}

QTEST_MAIN(tst_SvGLScoreWork)
#include "tst_SvGLScoreWork.moc"
