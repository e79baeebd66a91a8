// The tool windows on a real score view.

#include "Sv3DRender.h"
#include "SvControlCenter.h"
#include "SvObjectEditor.h"
#include "SvPainter.h"
#include "SvTime.h"
#include "SvViewEvents.h"
#include "SvViewFixture.h"
#include "SvViewMath.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace SvFixture;
using namespace SvViewFixture;

namespace {

// The values are page indexes for the object editor's QTabWidget, so they must follow the order of
// its tabs.
enum EditorTab { CursorTab = 2, TriggerTab = 3 };

// Finds a child of the object editor by its object name. A wrong name or type ends the run through
// qFatal, so callers may use the result without a null check.
template <typename T>
T *editorWidget(const SvGLScore &view, const char *name)
{
    T *widget = view.objectEditor()->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// The same button serves both steps: its text is "Apply" once the chosen page is open, and a
// second click then creates the object.
QPushButton *nextButton(const SvGLScore &view)
{
    return editorWidget<QPushButton>(view, "nextButton");
}

// The user's gesture: the pointer comes to rest (picking what lies there),
// a click, then the double click that prepares the object editor; then the
// chosen tab and "->".
void doubleClickThenNext(SvGLScore &view, float x, float y, int tab)
{
    using namespace SvViewEvents;
    hover(view, x, y);
    click(view, x, y);
    mouse(view, QEvent::MouseButtonDblClick, pixelOf(view, x, y), Qt::LeftButton,
          Qt::LeftButton);
    release(view, x, y);
    // The tab is chosen after the double click, because that is what prepares the editor, and
    // before the button, which acts on the current tab. The tab widget is looked up by type alone.
    view.objectEditor()->findChild<QTabWidget *>()->setCurrentIndex(tab);
    nextButton(view)->click();
}

QStringList column0(QTableWidget *t)
{
    QStringList ids;
    for (int row = 0; row < t->rowCount(); ++row) {
        const QTableWidgetItem *item = t->item(row, 0);
        ids.append(item ? item->text() : QStringLiteral("<none>"));
    }
    return ids;
}

// The tabs come in the order curves, trajectories, cursors, triggers. An object kind therefore
// also serves as index into this list, and last() is the trigger caption.
QStringList captions(const SvControlCenter &cc)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out.append(cc.tabWidget()->tabText(i));
    return out;
}

// Stands in for the control center and notes each call as three numbers: the operation, the kind
// and the ID. Operations are 0 for refresh, 1 for add, 2 for remove and 3 for the tab titles,
// which have neither kind nor ID and get -1 for both.
class RecordingRows : public SvObjectRows
{
public:
    void refreshObjectRow(int kind, int id) override { calls.append({0, kind, id}); }
    void addOrRemoveObjectRow(int kind, bool add, int id) override
    {
        calls.append({add ? 1 : 2, kind, id});
    }
    void updateTabTitles() override { calls.append({3, -1, -1}); }

    QList<QList<int>> calls;
};

// Two circles with two cursors each, a trigger on every circle's path and
// two spline curves; OSC output to loopback on.
QString writePlayingScore(const QTemporaryDir &dir)
{
    SvScore score(QStringLiteral("play"), 0, 20, 10);
    SvEnv env = score.env();
    env.oscOutMode = true;
    env.broadcastMode = false;
    // env is a local copy, so the two changed modes reach the score only through this call.
    score.setEnv(env);
    for (int i = 0; i < 2; ++i) {
        SvTraject *circle = addCircle(score, i, pt(5 + 8 * i, 5), 2.0f);
        addCursor(score, 2 * i, circle, true, RepeatMode, 0.5f, 0.0f, circle->length());
        addCursor(score, 2 * i + 1, circle, false, FwdBckwdMode, 0.5f, 1.0f, circle->length());
        // The circles have their centres at x = 5 and 13 and a radius of 2, so the triggers at x =
        // 7 and 15 lie exactly on the paths.
        addTrigger(score, i, 7 + 8 * i, 5);
        const QVector<SvPoint> points{SvPoint{0, 0, 0.2f, 0}, SvPoint{1, 1, 0.8f, 0},
                                      SvPoint{2, 2, 0.4f, 0}};
        SvCurve *curve = score.addCurve(pt(2, 2 + 3 * i), i, i, 0, 0, QStringLiteral("c"), white,
                                        white, points, 3, 0.0f, 1.0f, 1.0f, 0.0f, 5,
                                        QStringLiteral("127.0.0.1"), 9);
        curve->setDrawType(SplinesDraw);
    }
    // The objects were added with IDs chosen here, so the counters for new IDs have to be moved
    // past them.
    score.updateNextIDs();
    const QString fileName = dir.filePath(QStringLiteral("play.xml"));
    return score.writeFile(fileName) ? fileName : QString();
}

} // namespace

class tst_SvToolWindowsView : public QObject
{
    Q_OBJECT

private slots:
    void objectRowsSeam();
    void colourPromptStartsFromWhite();
    void threeDWindow();
    void tablesFilledFromTheOpenedScore();
    void profileApplyWithoutContextMenu();
    void profileApplyGivesTheContextCursorACopy();
    void cellEditsWhilePlaying();
    void triggerFromDoubleClick();
    void cursorWithPercentOffsetsOnDoubleClickedLine();
    void oscTriggerBetweenNextAndApply();
    void backspaceWhilePlaying();
    void controlCenterRemovalDropsTheSelection();
};

// The view reports row changes to an exchangeable receiver, which is its own control center until
// another one is set.
void tst_SvToolWindowsView::objectRowsSeam()
{
    SvRecordingHost host;
    auto view = newView(host);
    // The cast gives both sides of QCOMPARE the same type and turns the control center's address
    // into that of its SvObjectRows base.
    QCOMPARE(view->objectRows(), static_cast<SvObjectRows *>(view->controlCenter()));
    RecordingRows rows;
    view->setObjectRows(&rows);
    QCOMPARE(view->objectRows(), static_cast<SvObjectRows *>(&rows));
    view->objectRows()->addOrRemoveObjectRow(TriggerObject, true, 4);
    QCOMPARE(rows.calls, QList<QList<int>>({{1, TriggerObject, 4}}));
    // A null receiver means the control center again. It also makes the view let go of rows, which
    // is destroyed before the view at the end of the test.
    view->setObjectRows(nullptr);
    QCOMPARE(view->objectRows(), static_cast<SvObjectRows *>(view->controlCenter()));
}

void tst_SvToolWindowsView::colourPromptStartsFromWhite()
{
    struct Prompts : SvPrompts {
        QColor chooseColor(QWidget *parent, const QColor &initial) override
        {
            parents.append(parent);
            initials.append(initial);
            return QColor(9, 8, 7);
        }
        QList<QWidget *> parents;
        QList<QColor> initials;
    } prompts;
    // Default arguments come from the static type of the call. The override declares none, so the
    // call without arguments has to go through the base class, whose defaults are a null parent
    // and white.
    SvPrompts &seam = prompts;
    QCOMPARE(seam.chooseColor(), QColor(9, 8, 7));
    QCOMPARE(prompts.parents, QList<QWidget *>({nullptr}));
    QCOMPARE(prompts.initials, QList<QColor>({QColor(Qt::white)}));
}

// Nothing creates it; its one slot does nothing.
void tst_SvToolWindowsView::threeDWindow()
{
    Sv3DRender window(nullptr);
    // Both lookups go by name, as a string-based connection would: a missing slot gives -1 here
    // and false from invokeMethod.
    QVERIFY(window.metaObject()->indexOfSlot("languageChange()") >= 0);
    QVERIFY(QMetaObject::invokeMethod(&window, "languageChange"));
    QVERIFY(window.children().isEmpty());
}

void tst_SvToolWindowsView::tablesFilledFromTheOpenedScore()
{
    QTemporaryDir dir;
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    SvControlCenter *cc = view->controlCenter();
    QCOMPARE(cc->table(CurveObject)->rowCount(), 2);
    QCOMPARE(cc->table(TrajectObject)->rowCount(), 2);
    QCOMPARE(cc->table(CursorObject)->rowCount(), 4);
    QCOMPARE(cc->table(TriggerObject)->rowCount(), 2);
    QCOMPARE(cc->table(CursorObject)->item(3, 5)->text(), QStringLiteral("1"));
    // As a QObject child the control center is deleted together with the view, so no test deletes
    // it.
    QCOMPARE(cc->parent(), view.get());
}

// Apply before any context menu was opened: no cursor, nothing assigned.
void tst_SvToolWindowsView::profileApplyWithoutContextMenu()
{
    QTemporaryDir dir;
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    QVERIFY(view->contextCursor() == nullptr);
    SvTime *editor = view->speedEditor();
    // Two rows make sure that there is something to assign, so the zero counts below come from the
    // missing cursor and not from an empty table.
    editor->addButton()->click();
    editor->addButton()->click();
    editor->applyButton()->click();
    for (int32_t id : view->score()->cursorIDs())
        QCOMPARE(view->score()->cursor(id)->nbSpeedStates(), 0);
}

void tst_SvToolWindowsView::profileApplyGivesTheContextCursorACopy()
{
    QTemporaryDir dir;
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    SvCursor *cursor = view->score()->cursor(1);
    // Takes the place of opening the context menu on cursor 1, which decides who receives the next
    // Apply.
    view->setContextCursor(cursor);

    SvTime *width = view->widthEditor();
    for (int i = 0; i < 3; ++i)
        width->addButton()->click();
    width->stateTable()->item(1, 6)->setText(QStringLiteral("2500"));
    width->applyButton()->click();
    QCOMPARE(cursor->nbWidthStates(), 3);
    QCOMPARE(cursor->widthStates()[1].duration, 2500.0f);
    // The width editor must fill only the width profile and leave the speed profile of the same
    // cursor empty.
    QCOMPARE(cursor->nbSpeedStates(), 0);

    // A further row and a changed duration after Apply must not reach the cursor, which keeps its
    // three states and the 2500.
    width->addButton()->click();
    width->stateTable()->item(1, 6)->setText(QStringLiteral("1"));
    QCOMPARE(cursor->nbWidthStates(), 3);
    QCOMPARE(cursor->widthStates()[1].duration, 2500.0f);
}

// A few thousand user edits, with their sweeps, while the score plays and
// sends to loopback: clean under the sanitizers, still playing.
void tst_SvToolWindowsView::cellEditsWhilePlaying()
{
    if (!svLoopbackOnly())
        QSKIP("sends OSC: runs only inside the loopback-only namespace");
    QTemporaryDir dir;
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    SvControlCenter *cc = view->controlCenter();
    QTableWidget *curves = cc->table(CurveObject);
    QTableWidget *cursors = cc->table(CursorObject);
    QTableWidget *triggers = cc->table(TriggerObject);

    view->togglePlayback();
    QVERIFY(view->isPlaying());
    // The last digit of i picks the kind of edit. Ten is even, so i and its last digit have the
    // same parity and a case keeps to one value of row: i = 13 is case 3 with row 1, and so is i =
    // 23.
    for (int i = 0; i < 3000; ++i) {
        const int row = i % 2;
        const QString n = QString::number(i % 50);
        switch (i % 10) {
        case 0:
            cursors->item(2 * row, 6)->setText(QString::number(0.5 + (i % 7) * 0.25));
            break;
        case 1:
            cursors->item(2 * row + 1, 7)->setText(n);
            break;
        case 2:
            curves->item(row, 7)->setText(QString::number(-0.01 * (i % 30)));
            break;
        case 3:
            curves->item(row, 8)->setText(QString::number(0.5 + 0.01 * (i % 90)));
            break;
        case 4:
            qobject_cast<QComboBox *>(curves->cellWidget(row, 6))->setCurrentIndex((i / 10) % 2);
            break;
        case 5:
            qobject_cast<QComboBox *>(cursors->cellWidget(i % 4, 8))
                ->setCurrentIndex((i / 10) % 2);
            break;
        case 6:
            // The case alternates between rows 2 and 0 while the index runs through three choices,
            // so both rows see all of them: row 2 gets 0, 2 and 1 at i = 6, 26 and 46.
            qobject_cast<QComboBox *>(cursors->cellWidget(i % 4, 9))
                ->setCurrentIndex((i / 10) % 3);
            break;
        case 7:
            triggers->item(row, 6)->setText(QString::number(9 + i % 3));
            break;
        case 8:
            triggers->item(row, 4)->setText(QString::number(i % 2));
            cursors->item(i % 4, 4)->setText(QString::number((i / 2) % 2));
            break;
        default:
            curves->item(row, 10)->setText(QStringLiteral("9.5"));
            triggers->item(row, 7)->setText(n);
            break;
        }
        // The edits run on the GUI thread without returning to the event loop. These 150 short
        // waits let it handle events queued meanwhile, such as those caused by playback.
        if (i % 20 == 0)
            QTest::qWait(1);
    }
    QVERIFY(view->isPlaying());
    QVERIFY(view->scheduler()->time() > 0.0f);
    QCOMPARE(view->score()->curve(0)->port(), 9);
    view->stopPlayback();
    // The thread may still be finishing when stopPlayback returns, so this polls until it has
    // ended, before the view and the score go away.
    QTRY_VERIFY(!view->scheduler()->isRunning());
}

void tst_SvToolWindowsView::triggerFromDoubleClick()
{
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = newView(host);
    SvObjectEditor *editor = view->objectEditor();
    doubleClickThenNext(*view, 7.0f, 4.0f, TriggerTab);
    QVERIFY(editor->isVisible());
    QCOMPARE(nextButton(*view)->text(), QStringLiteral("Apply"));
    const float x = editorWidget<QLineEdit>(*view, "xEdit")->text().toFloat();
    const float y = editorWidget<QLineEdit>(*view, "yEdit")->text().toFloat();
    // The pointer sits on whole pixels, so the position read back is only close to 7 and 4. From
    // here on the values shown in the editor are the reference for the new trigger.
    QVERIFY(std::fabs(x - 7.0f) < 0.01f);
    QVERIFY(std::fabs(y - 4.0f) < 0.01f);
    nextButton(*view)->click();

    // The score was empty, so the first trigger gets ID 0 and the table and its caption go from
    // nothing to one entry.
    QCOMPARE(view->score()->triggerIDs(), QList<int32_t>({0}));
    const SvTrigger *trigger = view->score()->trigger(0);
    QCOMPARE(trigger->position().x, x);
    QCOMPARE(trigger->position().y, y);
    QCOMPARE(trigger->name(), QStringLiteral("Trigg1"));
    SvControlCenter *cc = view->controlCenter();
    QCOMPARE(column0(cc->table(TriggerObject)), QStringList({"0"}));
    QCOMPARE(cc->table(TriggerObject)->item(0, 1)->text(), QStringLiteral("Trigg1"));
    QCOMPARE(captions(*cc).last(), QStringLiteral("1 Triggers"));
    QVERIFY(!editor->isVisible());
    QVERIFY(host.recordingPrompts.boxes.isEmpty());
}

void tst_SvToolWindowsView::cursorWithPercentOffsetsOnDoubleClickedLine()
{
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = newView(host);
    SvTraject *line = addLine(*view->score(), 0, pt(2, 3), pt(10, 3));
    // The line went straight into the score, past the view. The next IDs, the view's statistics
    // and bounds and the trajectory table must therefore be brought up to date by hand.
    view->score()->updateNextIDs();
    view->loadStatsAndBounds();
    view->controlCenter()->addOrRemoveObjectRow(TrajectObject, true, 0);

    // The percentages are entered before the double click, so the test also shows that preparing
    // the editor keeps them.
    editorWidget<QRadioButton>(*view, "initPctRadio")->setChecked(true);
    editorWidget<QLineEdit>(*view, "initPctEdit")->setText(QStringLiteral("25"));
    editorWidget<QRadioButton>(*view, "finalPctRadio")->setChecked(true);
    editorWidget<QLineEdit>(*view, "finalPctEdit")->setText(QStringLiteral("75"));
    doubleClickThenNext(*view, 6.0f, 3.0f, CursorTab);
    // The double click at (6, 3) hits the line, which becomes the parent of the cursor to be made
    // and stays marked until Apply.
    QCOMPARE(view->cursorParent(), line);
    QVERIFY(view->cursorParentMarked());
    nextButton(*view)->click();

    QCOMPARE(view->score()->cursorIDs(), QList<int32_t>({0}));
    const SvCursor *cursor = view->score()->cursor(0);
    QCOMPARE(cursor->parentTraject(), line);
    QCOMPARE(line->cursorIDs(), QList<int32_t>({0}));
    // The line runs from x = 2 to x = 10 and is 8 long: 25 percent give offset 2 and 75 percent
    // give 6. The cursor starts at its initial offset.
    QCOMPARE(cursor->initOffset(), 2.0f);
    QCOMPARE(cursor->finalOffset(), 6.0f);
    QCOMPARE(cursor->offset(), 2.0f);
    SvControlCenter *cc = view->controlCenter();
    QCOMPARE(column0(cc->table(CursorObject)), QStringList({"0"}));
    QCOMPARE(captions(*cc).at(CursorObject), QStringLiteral("1 Cursors"));
    QVERIFY(!view->cursorParentMarked());
    QVERIFY(!view->objectEditor()->isVisible());
    QVERIFY(host.recordingPrompts.boxes.isEmpty());
}

// OSC input takes the proposed ID meanwhile: the editor's trigger gets a
// fresh one and both stay, each with its row.
void tst_SvToolWindowsView::oscTriggerBetweenNextAndApply()
{
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = newView(host);
    doubleClickThenNext(*view, 5.0f, 5.0f, TriggerTab);
    QCOMPARE(editorWidget<QLineEdit>(*view, "idEdit")->text(), QStringLiteral("0"));
    // This trigger arrives after the editor has proposed ID 0 and before it is applied, so it
    // takes that ID first.
    view->oscNewTrigger(1.0f, 2.0f, 0.0f, 5, 6, 7, 255, 0, 0);
    nextButton(*view)->click();

    SvScore *score = view->score();
    QCOMPARE(score->triggerIDs(), QList<int32_t>({0, 1}));
    QCOMPARE(score->trigger(0)->name(), QStringLiteral("oscTrigger"));
    QCOMPARE(score->trigger(0)->customID(), 5);
    // The name was proposed along with ID 0 and stays "Trigg1" although the trigger ends up with
    // ID 1.
    QCOMPARE(score->trigger(1)->name(), QStringLiteral("Trigg1"));
    QVERIFY(std::fabs(score->trigger(1)->position().x - 5.0f) < 0.01f);
    SvControlCenter *cc = view->controlCenter();
    QCOMPARE(column0(cc->table(TriggerObject)), QStringList({"0", "1"}));
    QCOMPARE(cc->table(TriggerObject)->item(0, 1)->text(), QStringLiteral("oscTrigger"));
    QCOMPARE(cc->table(TriggerObject)->item(1, 1)->text(), QStringLiteral("Trigg1"));
    QCOMPARE(captions(*cc).last(), QStringLiteral("2 Triggers"));
}

// A trajectory row and one of its cursors' rows, deleted while the score
// plays: the trajectory goes with both its cursors in one removal.
void tst_SvToolWindowsView::backspaceWhilePlaying()
{
    if (!svLoopbackOnly())
        QSKIP("sends OSC: runs only inside the loopback-only namespace");
    QTemporaryDir dir;
    SvStdoutCapture out;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    SvControlCenter *cc = view->controlCenter();
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    // Playback counts as started before its thread has done anything. Waiting for the time to move
    // makes the removal meet a thread that is really at work.
    QTRY_VERIFY(view->scheduler()->time() > 0.0f);

    QTableWidget *trajects = cc->table(TrajectObject);
    QTableWidget *cursors = cc->table(CursorObject);
    // The row is looked up by ID, and the Rows flag extends the one index to the whole row. Cursor
    // 1, selected next, lies on this trajectory, so it is covered twice: by its own row and by its
    // parent's removal.
    trajects->selectionModel()->select(trajects->model()->index(cc->rowOf(TrajectObject, 0), 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    cursors->selectionModel()->select(cursors->model()->index(cc->rowOf(CursorObject, 1), 1),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList lines;
    {
        SvStdoutCapture removal;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        // The control center acts on the release of the key. sendEvent runs the handler directly,
        // so the whole removal is over when it returns.
        QCoreApplication::sendEvent(cc, &release);
        // The lines must be read before the inner capture goes out of scope.
        lines = removal.lines();
    }
    // One removal line, then the playback thread's closing lines.
    QCOMPARE(lines.filter(QStringLiteral("Removing")),
             QStringList({"Stopping score and Removing Object - ID : 0 Type 1 "}));
    QCOMPARE(lines.first(), QStringLiteral("Stopping score and Removing Object - ID : 0 Type 1 "));
    QCOMPARE(lines.filter(QStringLiteral("Playing finished !")).size(), 1);

    QVERIFY(!view->isPlaying());
    // There is no polling here, unlike after stopPlayback: the removal itself has to wait for the
    // thread before it takes objects out of the score.
    QVERIFY(!view->scheduler()->isRunning());
    QVERIFY(host.playButtonUpdates > 0);
    SvScore *score = view->score();
    // Circle 1 with cursors 2 and 3 is left. Curves and triggers do not belong to the trajectory
    // and keep their counts.
    QCOMPARE(score->trajectIDs(), QList<int32_t>({1}));
    QCOMPARE(score->cursorIDs(), QList<int32_t>({2, 3}));
    QCOMPARE(column0(trajects), QStringList({"1"}));
    QCOMPARE(column0(cursors), QStringList({"2", "3"}));
    QCOMPARE(captions(*cc),
             QStringList({"2 Curves", "1 Trajects", "2 Cursors", "2 Triggers"}));
}

// The mouse rests on a cursor, over a trigger, when the cursor's trajectory
// row is deleted: the view forgets the trajectory and its cursors, keeps the
// trigger under the mouse, and a Backspace in the view removes nothing more.
void tst_SvToolWindowsView::controlCenterRemovalDropsTheSelection()
{
    QTemporaryDir dir;
    SvRecordingHost host;
    auto view = openView(host, writePlayingScore(dir));
    // The size, the object geometry and the cursor places are set before the hover, since the
    // score position has to turn into the pixel where the cursor is found.
    view->resize(795, 504);
    view->resizeGL(795, 504);
    view->applyObjectGeometry();
    view->placeCursors();
    SvScore *score = view->score();
    SvCursor *cursor = score->cursor(0);
    const SvPoint at = SvViewMath::cursorPlace(*cursor->parentTraject(), cursor->offset());
    SvViewEvents::hover(*view, at.x, at.y);
    QCOMPARE(view->selectedObject(), cursor);
    // This is a reference to the view's own state, not a copy, so the checks after the removal see
    // the new contents.
    const SvViewInteraction &ix = view->interaction();
    QVERIFY(ix.highlightedCursors.contains(cursor));
    QVERIFY(ix.highlightedTriggers.contains(score->trigger(0)));

    SvControlCenter *cc = view->controlCenter();
    QTableWidget *trajects = cc->table(TrajectObject);
    trajects->selectionModel()->select(trajects->model()->index(cc->rowOf(TrajectObject, 0), 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        SvStdoutCapture out;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        // The removal takes cursor 0 along with its trajectory, so the pointer cursor must not be
        // used after this call.
        QCoreApplication::sendEvent(cc, &release);
        // Nothing is playing, so the single removal line is the whole output, without closing
        // lines from a playback thread.
        QCOMPARE(out.lines(),
                 QStringList({"Stopping score and Removing Object - ID : 0 Type 1 "}));
    }
    QVERIFY(!score->traject(0));
    QVERIFY(!view->selectedObject());
    QVERIFY(ix.highlightedCursors.isEmpty());
    QVERIFY(ix.highlightedTrajects.isEmpty());
    // The trigger is no part of the trajectory and still lies under the resting mouse, so it stays
    // highlighted.
    QCOMPARE(ix.highlightedTriggers, QVector<SvObject *>{score->trigger(0)});

    SvStdoutCapture out;
    // The view removes the selected object, and there is none now. A highlighted trigger alone is
    // not enough, so nothing is printed and both triggers remain.
    SvViewEvents::key(*view, QEvent::KeyRelease, Qt::Key_Backspace);
    QCOMPARE(out.lines(), QStringList());
    QCOMPARE(score->triggerIDs(), QList<int32_t>({0, 1}));
}

QTEST_MAIN(tst_SvToolWindowsView)
#include "tst_SvToolWindowsView.moc"
