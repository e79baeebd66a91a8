#include "SvClipFixture.h"
#include "SvGLScore.h"
#include "SvGLViews.h"
#include "SvRecordingSink.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvStdoutCapture.h"
#include "SvTabs.h"
#include "SvViewEvents.h"

#include <QAction>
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

private:
    QTemporaryDir m_dir;
};

void tst_SvViewClipboardReal::initTestCase()
{
    Q_INIT_RESOURCE(pixmaps);
    QVERIFY(m_dir.isValid());
}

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
    env.oscOutMode = false;
    source.setEnv(env);
    const QString file = m_dir.filePath(QStringLiteral("source.xml"));
    QVERIFY(source.writeFile(file));

    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    window.addScore(file, false);
    window.addScore(file, false);
    QCOMPARE(window.views().size(), 2);
    auto *view = static_cast<SvGLScore *>(window.views().at(window.current()));
    SvScore *score = view->score();
    const int32_t cursorID = score->traject(0)->cursorIDs().first();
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
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    SvCursor *pasted = score->cursor(score->cursorIDs().first());
    const float start = pasted->offset();
    QTRY_VERIFY_WITH_TIMEOUT(pasted->offset() != start, 3000);
    view->stopPlayback();
    view->scheduler()->stopAndWait();

    // A trigger copied here lands in the other tab at its mouse position.
    view->addTrigger({0, 1, 1, 0}, 9, 33, 2, 0, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("127.0.0.1"), 9, 4);
    select(view, TriggerObject, 9);
    window.copy();
    window.tabWidget()->setCurrentIndex(0);
    auto *other = static_cast<SvGLScore *>(window.views().at(window.current()));
    QVERIFY(other != view);
    window.basicPaste();

    const QString saved = m_dir.filePath(QStringLiteral("other.xml"));
    QVERIFY(other->score()->writeFile(saved));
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
    if (!view->displayOn())
        view->showHideScreenInfos();
    view->addTrigger({0, 4, 3, 0}, 0, 33, 2, 0, QStringLiteral("Bell"), {0, Qt::yellow},
                     QStringLiteral("127.0.0.1"), 9, 4);
    SvTrigger *trigger = view->score()->trigger(0);
    SvViewEvents::hover(*view, 4.0f, 3.0f);
    QCOMPARE(view->selectedObject(), trigger);
    QVERIFY(view->interaction().highlightedTriggers.contains(trigger));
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
        for (QAction *a : window.findChildren<QAction *>()) {
            if (a->text() == QLatin1String("&Cut"))
                cut = a;
        }
        QVERIFY(cut);
        QCOMPARE(cut->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        cut->trigger();
        QCOMPARE(out.lines(),
                 QStringList{QStringLiteral("Stopping score and Removing Object - ID : 0 Type 3 ")});
    }
    QVERIFY(view->score()->triggerIDs().isEmpty());
    QVERIFY(!view->selectedObject());
    QVERIFY(view->interaction().highlightedTriggers.isEmpty());
    QVERIFY(triggerTexts().isEmpty());
    // A real frame draws without the trigger.
    QVERIFY(!view->grabFramebuffer().isNull());

    {
        SvStdoutCapture out;
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(out.lines(), QStringList());
    }
    QCOMPARE(view->nbTriggers(), 0);
    window.basicPaste();
    QCOMPARE(view->score()->triggerIDs().size(), 1);
    QCOMPARE(view->score()->trigger(view->score()->triggerIDs().first())->name(),
             QStringLiteral("Bell_c1"));
}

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
    view->scheduler()->setOSCoutMode(false);
    auto playAndStop = [view] {
        // The start of a run is a safe point.
        view->togglePlayback();
        QVERIFY(view->isPlaying());
        view->stopPlaybackAndWait();
    };

    // The cut trajectory and its cursor stay in the clipboard and paste
    // again and again.
    view->togglePlayback();
    select(view, TrajectObject, 0);
    window.cut();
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
    QCOMPARE(score->removedCount(), 1);
    select(view, TriggerObject, 9);
    window.duplicate();
    playAndStop();
    QCOMPARE(score->removedCount(), 0);
    QCOMPARE(score->triggerIDs().size(), 3);
}

QTEST_MAIN(tst_SvViewClipboardReal)
#include "tst_SvViewClipboardReal.moc"
