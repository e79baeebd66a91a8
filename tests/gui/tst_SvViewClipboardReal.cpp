/*
 * Repeats the clipboard work on views that draw and play, and judges the result by what a saved
 * score file contains, by the lines printed and by how many removed objects a score still keeps.
 * select() stands in for picking an object from a menu. sourceFile() writes a score full of
 * distinctive values, and pasteIntoOther() takes one of its objects through the clipboard into a
 * second tab and returns the saved bytes. The last test runs that path twice, with the source tab
 * open and closed, and compares the two files.
 */
#include "SvClipFixture.h"
#include "SvControlCenter.h"
#include "SvObjectEditor.h"
#include "SvTime.h"
#include "SvGLScore.h"
#include "SvGLViews.h"
#include "SvRecordingSink.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvStdoutCapture.h"
#include "SvTabs.h"
#include "SvViewEvents.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The clipboard on the main window over real score views, checked through
// the saved file.
class tst_SvViewClipboardReal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cutWhilePlayingAndPasteIntoAnotherTab();
    void cutThenBackspaceRemovesNothingMore();
    void clipboardKeepsRemovedObjectsUntilReplaced();
    void closedSourcePastesAsBefore_data();
    void closedSourcePastesAsBefore();

private:
    // Opens "other" and then the source score, takes its object kind/ID
    // into the clipboard (cut or copy), closes the source tab or just
    // leaves it, pastes twice into "other" and returns the file "other"
    // saves to.
    QByteArray pasteIntoOther(int kind, int32_t ID, bool cut, bool closeSource);

    QTemporaryDir m_dir;
};

void tst_SvViewClipboardReal::initTestCase()
{
    // Needed before the first window when the pixmaps are linked in from a static library, as such
    // resources do not register themselves.
    Q_INIT_RESOURCE(pixmaps);
    QVERIFY(m_dir.isValid());
}

// The view reads the ID from the action's data, so an action on the stack is enough for the length
// of the call. Any kind other than TrajectObject is taken as a trigger; curves are selected by the
// caller itself.
static void select(SvGLScore *view, int kind, int32_t ID)
{
    QAction action;
    action.setData(ID);
    if (kind == TrajectObject)
        view->selectTraject(&action);
    else
        view->selectTrigger(&action);
}

void tst_SvViewClipboardReal::cutWhilePlayingAndPasteIntoAnotherTab()
{
    SvScore source(QFINDTESTDATA("data/playing.xml"));
    SvEnv env = source.env();
    // Switched off in the file itself, so both tabs opened from it play without sending OSC.
    env.oscOutMode = false;
    source.setEnv(env);
    const QString file = m_dir.filePath(QStringLiteral("source.xml"));
    QVERIFY(source.writeFile(file));

    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    window.addScore(file, false);
    // The same file is opened twice to get two independent tabs; the one added last is current and
    // is the one cut from.
    window.addScore(file, false);
    QCOMPARE(window.views().size(), 2);
    auto *view = static_cast<SvGLScore *>(window.views().at(window.current()));
    SvScore *score = view->score();
    const int32_t cursorID = score->traject(0)->cursorIDs().first();
    // Both are read before the cut, as afterwards the score has neither the trajectory nor its
    // cursor.
    const QString cursorName = score->cursor(cursorID)->name();
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    select(view, TrajectObject, 0);
    window.cut();
    QVERIFY(!view->isPlaying());
    QVERIFY(score->trajectIDs().isEmpty());
    QVERIFY(score->cursorIDs().isEmpty());
    window.basicPaste();
    QCOMPARE(score->trajectIDs().size(), 1);
    QCOMPARE(score->cursorIDs().size(), 1);
    // Playing again shows that the scheduler picks up the pasted cursor, whose offset has to move.
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    SvCursor *pasted = score->cursor(score->cursorIDs().first());
    const float start = pasted->offset();
    QTRY_VERIFY_WITH_TIMEOUT(pasted->offset() != start, 3000);
    view->stopPlayback();
    // Waits for the playing thread to end before the score is edited further.
    view->scheduler()->stopAndWait();

    // A trigger copied here lands in the other tab at its mouse position.
    view->addTrigger({0, 1, 1, 0}, 9, 33, 2, 0, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("127.0.0.1"), 9, 4);
    select(view, TriggerObject, 9);
    // This copy restarts the numbering after the paste above, so the trigger with custom ID 33
    // arrives as "Bell_c1" with 34.
    window.copy();
    window.tabWidget()->setCurrentIndex(0);
    auto *other = static_cast<SvGLScore *>(window.views().at(window.current()));
    QVERIFY(other != view);
    window.basicPaste();

    const QString saved = m_dir.filePath(QStringLiteral("other.xml"));
    QVERIFY(other->score()->writeFile(saved));
    // Reading the file back, and not the live score, shows that the pasted objects are also saved
    // in full.
    SvScore back(saved);
    const QList<int32_t> triggers = back.triggerIDs();
    QCOMPARE(triggers.size(), 1);
    const SvTrigger *t = back.trigger(triggers.first());
    QCOMPARE(t->name(), QStringLiteral("Bell_c1"));
    QCOMPARE(t->customID(), 34);
    QCOMPARE(t->value(), 4);
    QCOMPARE(t->position().x, other->mousePosition().x);
    QVERIFY(t->isActive());

    const QString first = m_dir.filePath(QStringLiteral("first.xml"));
    QVERIFY(score->writeFile(first));
    SvScore again(first);
    const SvTraject *traject = again.traject(again.trajectIDs().first());
    QCOMPARE(traject->name(), QStringLiteral("line_c1"));
    const SvCursor *cursor = again.cursor(traject->cursorIDs().first());
    QCOMPARE(cursor->name(), cursorName + QStringLiteral("_c"));
    // The link from cursor to trajectory is restored from the file and must lead to the pasted
    // trajectory.
    QCOMPARE(cursor->parentTraject(), traject);
}

// The mouse rests on a trigger, Ctrl+X cuts it: its texts leave the next
// frame, and a Backspace then finds nothing selected. The cut trigger still
// pastes.
void tst_SvViewClipboardReal::cutThenBackspaceRemovesNothingMore()
{
    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    window.addScore(QStringLiteral("cut"), true);
    auto *view = static_cast<SvGLScore *>(window.views().at(window.current()));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // The call toggles, so it is made only when the texts are off; without them the check on drawn
    // texts would have nothing to find.
    if (!view->displayOn())
        view->showHideScreenInfos();
    view->addTrigger({0, 4, 3, 0}, 0, 33, 2, 0, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("127.0.0.1"), 9, 4);
    SvTrigger *trigger = view->score()->trigger(0);
    // Hovering over the trigger's position both selects and highlights it, which gives the cut two
    // references to clear.
    SvViewEvents::hover(*view, 4.0f, 3.0f);
    QCOMPARE(view->selectedObject(), trigger);
    QVERIFY(view->interaction().highlightedTriggers.contains(trigger));
    // Draws a frame into a recording sink instead of the screen and keeps just the lines that name
    // a trigger.
    const auto triggerTexts = [view] {
        SvRecordingSink sink;
        view->drawFrame(sink);
        QStringList out;
        for (const SvRecordingSink::Text &t : sink.texts()) {
            if (t.text.startsWith(QLatin1String("Trigger : ")))
                out.append(t.text);
        }
        return out;
    };
    QCOMPARE(triggerTexts(), QStringList{QStringLiteral("Trigger : Bell")});

    {
        SvStdoutCapture out;
        QAction *cut = nullptr;
        // The menu action is triggered rather than window.cut() called, so its connection is
        // covered too; the shortcut is compared separately.
        for (QAction *a : window.findChildren<QAction *>()) {
            if (a->text() == QLatin1String("&Cut"))
                cut = a;
        }
        QVERIFY(cut);
        QCOMPARE(cut->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        cut->trigger();
        // The whole output must be this one line, so a second removal would fail the comparison.
        QCOMPARE(out.lines(),
                 QStringList{QStringLiteral("Stopping score and Removing Object - ID : 0 Type 3 ")});
    }
    // The trigger has to be gone from the score, the selection, the highlights and the next frame
    // alike, since the view would otherwise draw or act on a removed object.
    QVERIFY(view->score()->triggerIDs().isEmpty());
    QVERIFY(!view->selectedObject());
    QVERIFY(view->interaction().highlightedTriggers.isEmpty());
    QVERIFY(triggerTexts().isEmpty());
    // A real frame draws without the trigger.
    QVERIFY(!view->grabFramebuffer().isNull());

    {
        SvStdoutCapture out;
        QTest::keyClick(view, Qt::Key_Backspace);
        // A removal prints a line, as the cut above did, so no output means that Backspace removed
        // nothing.
        QCOMPARE(out.lines(), QStringList());
    }
    QCOMPARE(view->nbTriggers(), 0);
    window.basicPaste();
    QCOMPARE(view->score()->triggerIDs().size(), 1);
    QCOMPARE(view->score()->trigger(view->score()->triggerIDs().first())->name(),
             QStringLiteral("Bell_c1"));
}

// Objects taken out of a score are kept, and counted by removedCount(), for as long as the
// clipboard or the last duplicate refers to them. They are let go at the start of a run, so each
// step below plays briefly before it reads the count: 2, 2, then 1, then 0.
void tst_SvViewClipboardReal::clipboardKeepsRemovedObjectsUntilReplaced()
{
    SvScore source(QFINDTESTDATA("data/playing.xml"));
    const QString file = m_dir.filePath(QStringLiteral("held.xml"));
    QVERIFY(source.writeFile(file));
    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.addScore(file, false);
    auto *view = static_cast<SvGLScore *>(window.views().at(window.current()));
    SvScore *score = view->score();
    SvEnv env = score->env();
    env.oscOutMode = false;
    score->setEnv(env);
    // The scheduler already exists at this point, so it is switched off directly as well as
    // through the score's environment.
    view->scheduler()->setOSCoutMode(false);
    auto playAndStop = [view] {
        // The start of a run is a safe point.
        view->togglePlayback();
        QVERIFY(view->isPlaying());
        // Waiting here means the thread is no longer running when the count is read or the score
        // is edited.
        view->stopPlaybackAndWait();
    };

    // The cut trajectory and its cursor stay in the clipboard and paste
    // again and again.
    view->togglePlayback();
    select(view, TrajectObject, 0);
    window.cut();
    // One trajectory and its one cursor.
    QCOMPARE(score->removedCount(), 2);
    window.basicPaste();
    window.basicPaste();
    QCOMPARE(score->trajectIDs().size(), 2);
    QCOMPARE(score->cursorIDs().size(), 2);
    playAndStop();
    QCOMPARE(score->removedCount(), 2);

    // A duplicated trigger takes the clipboard's object; the last duplicate's
    // object and the copied cursors still hold the cut trajectory.
    view->addTrigger({0, 1, 1, 0}, 9, 33, 2, 0, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("127.0.0.1"), 9, 4);
    select(view, TriggerObject, 9);
    window.duplicate();
    playAndStop();
    QCOMPARE(score->removedCount(), 2);

    // A copied trajectory replaces the cursors: only the last duplicate's
    // object is left holding the cut trajectory.
    select(view, TrajectObject, score->trajectIDs().first());
    window.copy();
    playAndStop();
    // The cut cursor was held by the clipboard's cursor list alone, so replacing that list lets it
    // go and leaves the trajectory.
    QCOMPARE(score->removedCount(), 1);
    select(view, TriggerObject, 9);
    // A new duplicate takes the place of the remembered one, which was the last hold on the cut
    // trajectory.
    window.duplicate();
    playAndStop();
    QCOMPARE(score->removedCount(), 0);
    // The trigger with ID 9 and its two duplicates.
    QCOMPARE(score->triggerIDs().size(), 3);
}

// Every field a paste reads differs from the adders' defaults.
static QString sourceFile(const QString &path)
{
    SvScore score(QStringLiteral("source"), 3, 40, 20);
    SvEnv env = score.env();
    env.oscOutMode = false;
    score.setEnv(env);
    SvCurve *curve = score.addCurve({0, 2, 3, 0}, 0, 5, 3, 2, QStringLiteral("Lead"),
                                    {0, Qt::green}, {0, Qt::blue},
                                    {{0, 0, 0.5f, 0}, {1, 1, 1.5f, 0}, {2, 2.5f, 0.25f, 0}}, 3,
                                    -1.0f, 4.0f, 1.5f, 10.0f, 25, QStringLiteral("10.0.0.9"), 7010);
    curve->setDrawType(SplinesDraw);
    curve->updateBounds(curve->position(), 0.0f);
    SvTraject *line = score.addTraject({0, 4, 4, 0}, 0, 40, 2, 1, QStringLiteral("Rail"),
                                       {0, Qt::red}, LineShape);
    line->setOrientation(HorizontalOrientation);
    line->setLine({0, 4, 4, 0}, {0, 9, 4, 0});
    line->updateBounds({0, 4, 4, 0}, 0.1f);
    SvTraject *circle = score.addTraject({0, 10, 10, 0}, 1, 41, 2, 1, QStringLiteral("Orbit"),
                                         {0, Qt::cyan}, CircleShape);
    circle->setCircle({1.5f, {0, 10, 10, 0}});
    circle->updateBounds({0, 10, 10, 0}, 0.1f);
    int32_t cursorID = 0;
    // The line gets cursors 0 and 1 and the circle 2 and 3, so either trajectory brings exactly
    // two cursors to the clipboard. Both shapes have their geometry and bounds set before length()
    // is read for the final offsets.
    for (SvTraject *t : {line, circle}) {
        SvCursor *a = score.addCursor(t->position(), cursorID, 11, t, 1, 1, QStringLiteral("A"),
                                      {0, Qt::white}, true, RepeatMode, 0.2f, 0.5f,
                                      t->length() * 0.75f);
        a->setSpeedFactor(2.5f);
        a->setPlayFinished(true);
        a->setOffset(1.0f);
        SvCursor *b = score.addCursor(t->position(), cursorID + 1, 12, t, 1, 1, QStringLiteral("B"),
                                      {0, Qt::magenta}, false, FwdBckwdMode, 0.0f, 0.25f,
                                      t->length());
        b->setWidth(0.7f);
        cursorID += 2;
    }
    score.addTrigger({0, 6, 7, 0}, 0, 33, 2, 3, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("10.0.0.8"), 9000, 4);
    // Brings the next free IDs past the explicit ones used above before the score is written.
    score.updateNextIDs();
    // An empty path tells the caller that the file could not be written.
    return score.writeFile(path) ? path : QString();
}

// Each step that does not go as planned returns an empty array. The caller notices, because an
// empty result cannot contain the expected name and cannot equal a full file.
QByteArray tst_SvViewClipboardReal::pasteIntoOther(int kind, int32_t ID, bool cut,
                                                   bool closeSource)
{
    const QString file = sourceFile(m_dir.filePath(QStringLiteral("clipsource.xml")));
    if (file.isEmpty())
        return {};
    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    window.addScore(QStringLiteral("other"), true);
    // The source is added second, so it is the current tab, and "other" has index 0.
    window.addScore(file, false);
    auto *source = static_cast<SvGLScore *>(window.views().at(window.current()));
    // Its tool windows, shown command dialogs, a playing thread and a
    // removed object go with it.
    source->openControl();
    source->openEditor();
    source->changeGridStep();
    source->changePlaybackTime();
    // These are QPointers, which turn null when a widget is destroyed, so they can be tested after
    // the tab has closed.
    QList<QPointer<QWidget>> tools = {source->controlCenter(), source->objectEditor(),
                                      source->speedEditor()};
    for (QDialog *dialog : source->findChildren<QDialog *>())
        tools.append(dialog);
    // Three named windows and at least three child dialogs are needed, or the check after closing
    // would prove too little.
    if (tools.size() < 6)
        return {};
    const QPointer<SvGLScore> alive = source;
    QAction action;
    action.setData(ID);
    if (kind == CurveObject)
        source->selectCurve(&action);
    else
        select(source, kind, ID);
    if (!source->selectedObject())
        return {};
    if (cut)
        window.cut();
    else
        window.copy();
    // Each trajectory in the source file carries two cursors, and both must be in the clipboard
    // whether it was cut or copied.
    if (kind == TrajectObject && window.clipboardCursors().size() != 2)
        return {};
    // Playing at speed 0: the thread runs, the cursors the clipboard reads
    // stay where they are.
    source->setTempo(0.0f);
    // Started after the cut or copy, so that the tab is closed or left while its thread is
    // running.
    source->togglePlayback();
    if (!source->isPlaying())
        return {};
    if (closeSource) {
        prompts.press(QStringLiteral("Don't Save"));
        // The source is still the current tab, so it is the one that closes. Afterwards one tab
        // must be left and the view must be destroyed already.
        window.closeScore();
        if (window.openCount() != 1 || alive)
            return {};
        for (const QPointer<QWidget> &tool : tools)
            if (tool)
                return {};
    } else {
        window.tabWidget()->setCurrentIndex(0);
    }
    auto *other = static_cast<SvGLScore *>(window.views().at(window.current()));
    if (other == source)
        return {};
    window.basicPaste();
    // The second paste makes the number count: the file must hold a "_c2" name, which the test
    // data asks for.
    window.basicPaste();
    if (!prompts.boxes.isEmpty())
        return {};
    const QString saved = m_dir.filePath(QStringLiteral("pasted.xml"));
    if (!other->score()->writeFile(saved))
        return {};
    QFile in(saved);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

void tst_SvViewClipboardReal::closedSourcePastesAsBefore_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ID");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("copied trigger") << int(TriggerObject) << 0 << false << "Bell_c2";
    QTest::newRow("cut curve") << int(CurveObject) << 0 << true << "Lead_c2";
    QTest::newRow("copied line with cursors") << int(TrajectObject) << 0 << false << "Rail_c2";
    QTest::newRow("cut circle with cursors") << int(TrajectObject) << 1 << true << "Orbit_c2";
}

// Paste reads the same from the clipboard whether the tab it came from is
// still open or was closed (and its view destroyed) in between.
void tst_SvViewClipboardReal::closedSourcePastesAsBefore()
{
    QFETCH(int, kind);
    QFETCH(int, ID);
    QFETCH(bool, cut);
    QFETCH(QString, pasted);
    const QByteArray open = pasteIntoOther(kind, ID, cut, false);
    QVERIFY(open.contains(pasted.toUtf8()));
    // Cursor names end in "_c" right before the closing quote: two cursors in each of two pastes
    // make 4. Trajectory names end in "_c1" or "_c2" and do not match.
    if (kind == TrajectObject)
        QCOMPARE(open.count("_c\""), 4);
    const QByteArray closed = pasteIntoOther(kind, ID, cut, true);
    // The files are compared byte for byte, so any field that is lost or altered when the source
    // view is destroyed shows up here.
    QCOMPARE(closed, open);
}

QTEST_MAIN(tst_SvViewClipboardReal)
#include "tst_SvViewClipboardReal.moc"
