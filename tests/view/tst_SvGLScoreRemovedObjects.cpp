#include "SvEditFixture.h"
#include "SvGroupDialogs.h"
#include "SvObjectDialogs.h"
#include "SvRecordingSink.h"
#include "SvViewEvents.h"

#include "SvControlCenter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <cstdint>

// Removed objects of a playing score: each holder keeps its object alive
// through every removal path and can still use it; once the last holder lets
// go, the next safe point frees it. Also run under ThreadSanitizer.

using namespace SvViewFixture;
using namespace SvEditFixture;

namespace {

bool underThreadSanitizer()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// A circle with two cursors, a line with one, a curve and a trigger; OSC
// output off, a 2 ms step.
struct Scene {
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    SvTraject *circle = nullptr;
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    SvCurve *curve = nullptr;
    SvTrigger *trigger = nullptr;

    Scene()
    {
        view = newSizedView(host);
        const PlayingBase base = addPlayingBase(*view);
        circle = base.circle;
        line = base.line;
        cursor = base.lineCursor;
        SvScore &s = *view->score();
        curve = SvFixture::addRamp(s, 0, SvFixture::pt(1, 3), 4.0f);
        trigger = SvFixture::addTrigger(s, 0, 4.0f, 0.5f);
        for (SvObject *o : std::initializer_list<SvObject *>{circle, line, curve, trigger})
            o->setGroupID(0);
        s.updateNextIDs();
        view->loadStatsAndBounds();
        view->controlCenter()->fillTables();
        view->resetPlayback();
    }

    bool playingStep()
    {
        if (!view->isPlaying())
            view->togglePlayback();
        const float t = view->scheduler()->time();
        return QTest::qWaitFor([&] { return view->scheduler()->time() > t; }, 5000)
               && view->scheduler()->isRunning();
    }

    SvObject *object(const QString &kind) const
    {
        if (kind == "curve")
            return curve;
        if (kind == "line")
            return line;
        if (kind == "circle")
            return circle;
        if (kind == "cursor")
            return cursor;
        return trigger;
    }

    bool inTable(const SvObject *o, int32_t id, int kind) const
    {
        const SvScore &s = *view->score();
        switch (kind) {
        case CurveObject:
            return s.curve(id) == o;
        case TrajectObject:
            return s.traject(id) == o;
        case CursorObject:
            return s.cursor(id) == o;
        default:
            return s.trigger(id) == o;
        }
    }
};

} // namespace

class tst_SvGLScoreRemovedObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietShows(); }
    void holdersKeepRemovedObjects_data();
    void holdersKeepRemovedObjects();
    void removedTrajectoryStaysWithItsHeldCursors();
    void hiddenDialogDoesNotApplyToAReusedAddress();
    void oscChurnWhilePlaying();

private:
    // The holder's field, set or cleared, straight in the view's state.
    static void setHolder(Scene &s, const QString &holder, SvObject *o, bool on);
    // Whether the holder still names the object (an address comparison).
    static bool named(Scene &s, const QString &holder, const SvObject *o);
    static void removeThrough(Scene &s, const QString &path, SvObject *o);
};

void tst_SvGLScoreRemovedObjects::setHolder(Scene &s, const QString &holder, SvObject *o, bool on)
{
    SvViewInteraction &ix = s.view->m_ix;
    SvObject *p = on ? o : nullptr;
    if (holder == "selected") {
        ix.selected = p;
    } else if (holder == "hovered") {
        ix.highlightedTriggers.clear();
        ix.highlightedCurves.clear();
        if (on)
            (o->type() == CurveObject ? ix.highlightedCurves : ix.highlightedTriggers).append(o);
    } else if (holder == "edited curve") {
        ix.curveEditMode = on;
        ix.editedCurve = static_cast<SvCurve *>(p);
        ix.editedCurvePoints = on ? static_cast<SvCurve *>(o)->points() : QVector<SvPoint>();
    } else if (holder == "edited line") {
        ix.lineEditMode = on;
        ix.editedLine = static_cast<SvTraject *>(p);
    } else if (holder == "new line") {
        ix.newLine = static_cast<SvTraject *>(p);
    } else if (holder == "drawn curve") {
        ix.curveDrawing = on;
        ix.drawnCurve = static_cast<SvCurve *>(p);
    } else if (holder == "cursor parent") {
        ix.addCursorOnTraject = on;
        ix.cursorParent = static_cast<SvTraject *>(p);
    } else if (holder == "context cursor") {
        ix.contextCursor = static_cast<SvCursor *>(p);
    } else if (holder == "dialog") {
        if (on) {
            ix.selected = o;
            s.view->changeObjectPos();
            ix.selected = nullptr;
        } else if (auto *dialog = newest<SvObjectPosDialog>(*s.view)) {
            dialog->cancelButton()->click();
        }
    } else if (holder == "clipboard") {
        s.host.clipboard.clear();
        if (on)
            s.host.clipboard.append(o);
    }
}

bool tst_SvGLScoreRemovedObjects::named(Scene &s, const QString &holder, const SvObject *o)
{
    const SvViewInteraction &ix = s.view->interaction();
    if (holder == "selected")
        return ix.selected == o;
    if (holder == "hovered")
        return ix.highlightedTriggers.contains(o) || ix.highlightedCurves.contains(o);
    if (holder == "edited curve")
        return ix.editedCurve == o;
    if (holder == "edited line")
        return ix.editedLine == o;
    if (holder == "new line")
        return ix.newLine == o;
    if (holder == "drawn curve")
        return ix.drawnCurve == o;
    if (holder == "cursor parent")
        return ix.cursorParent == o;
    if (holder == "context cursor")
        return ix.contextCursor == o;
    if (holder == "dialog") {
        const SvObjectPosDialog *dialog = newest<SvObjectPosDialog>(*s.view);
        return dialog && dialog->target == o && !dialog->isHidden();
    }
    if (holder == "clipboard")
        return s.host.clipboard.contains(o);
    return false;
}

void tst_SvGLScoreRemovedObjects::removeThrough(Scene &s, const QString &path, SvObject *o)
{
    if (path == "menu delete") {
        s.view->m_ix.selected = o;
        s.view->removeSelected();
    } else if (path == "backspace") {
        s.view->m_ix.selected = o;
        SvViewEvents::key(*s.view, QEvent::KeyRelease, Qt::Key_Backspace);
    } else if (path == "osc delete") {
        s.view->oscDelete(o->type(), o->id());
    } else if (path == "delete group") {
        o->setGroupID(7);
        s.view->deleteGroup();
        auto *dialog = newest<SvDeleteGroupDialog>(*s.view);
        dialog->groupEdit()->setText(QStringLiteral("7"));
        dialog->applyButton()->click();
    } else if (path == "control center") {
        SvControlCenter *center = s.view->controlCenter();
        QTableWidget *table = center->table(o->type());
        table->clearSelection();
        table->selectRow(center->rowOf(o->type(), o->id()));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(center, &release);
    }
}

void tst_SvGLScoreRemovedObjects::holdersKeepRemovedObjects_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    const QList<std::pair<const char *, const char *>> holders{
        {"none", "curve"},           {"selected", "trigger"},   {"hovered", "trigger"},
        {"edited curve", "curve"},   {"edited line", "line"},   {"new line", "line"},
        {"drawn curve", "curve"},    {"cursor parent", "line"}, {"context cursor", "cursor"},
        {"dialog", "trigger"},       {"clipboard", "circle"},
    };
    const char *paths[] = {"menu delete", "backspace", "osc delete", "delete group",
                           "control center"};
    for (const auto &[holder, kind] : holders)
        for (const char *path : paths)
            QTest::addRow("%s, %s", holder, path) << holder << kind << path;
}

void tst_SvGLScoreRemovedObjects::holdersKeepRemovedObjects()
{
    QFETCH(QString, holder);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    // The dialogs are windows, and the first window shown starts Qt's
    // pooled GUI threads, whose reports lie wholly inside Qt.
    if (underThreadSanitizer() && (holder == "dialog" || path == "delete group"))
        QSKIP("shows a window: not under ThreadSanitizer");
    Scene s;
    SvScore &score = *s.view->score();
    SvObject *o = s.object(kind);
    const int32_t id = o->id();
    const int type = o->type();
    const uint64_t generation = o->generation();
    const float radius = kind == "circle" ? static_cast<SvTraject *>(o)->circle().radius : 0.0f;
    if (holder != "none")
        setHolder(s, holder, o, true);
    QVERIFY(s.playingStep());

    removeThrough(s, path, o);
    QVERIFY(!s.view->isPlaying());
    QVERIFY(!s.inTable(o, id, type));
    // The selection and hover may be cleared by the removal itself; every
    // other holder keeps its object.
    const bool held = named(s, holder, o);
    if (holder != "none" && holder != "selected" && holder != "hovered")
        QVERIFY(held);
    QCOMPARE(score.owns(o, generation), held);

    // Every holder is used: a redraw, the control center's sweep, a run (its
    // start is a safe point), the dialog's Apply; nothing it holds is freed.
    SvRecordingSink sink;
    s.view->drawFrame(sink);
    s.view->controlCenter()->fillTables();
    QVERIFY(s.playingStep());
    s.view->stopPlaybackAndWait();
    QCOMPARE(score.owns(o, generation), held);
    if (held && holder == "dialog") {
        auto *dialog = newest<SvObjectPosDialog>(*s.view);
        dialog->x->setText(QStringLiteral("3.5"));
        dialog->applyButton()->click();
        QCOMPARE(o->position().x, 3.5f);
        QVERIFY(!s.inTable(o, id, type));
        // Closed by Apply: it holds nothing any more.
        QVERIFY(!named(s, holder, o));
    }
    if (held && holder == "clipboard") {
        // The trajectory's cursors went with it and still lead to it.
        QCOMPARE(o->type(), TrajectObject);
        QCOMPARE(static_cast<SvTraject *>(o)->circle().radius, radius);
    }

    // Let go; the next safe point (a run's start) frees the object and any
    // cursors that went with it.
    setHolder(s, holder, o, false);
    QVERIFY(s.playingStep());
    QVERIFY(!score.owns(o, generation));
    QCOMPARE(score.removedCount(), 0);
    s.view->stopPlaybackAndWait();
    s.view->drawFrame(sink);
}

void tst_SvGLScoreRemovedObjects::removedTrajectoryStaysWithItsHeldCursors()
{
    // The context menu's cursor stays after its trajectory was deleted; the
    // trajectory it leads to stays with it.
    Scene s;
    SvScore &score = *s.view->score();
    SvCursor *cursor = score.cursor(0);
    const uint64_t cursorGeneration = cursor->generation();
    const uint64_t circleGeneration = s.circle->generation();
    s.view->setContextCursor(cursor);
    QVERIFY(s.playingStep());
    s.view->oscDelete(TrajectObject, 0);
    // The circle and the held cursor stay; its other cursor is freed.
    QCOMPARE(score.removedCount(), 2);
    QVERIFY(score.owns(cursor, cursorGeneration));
    QVERIFY(score.owns(s.circle, circleGeneration));
    QCOMPARE(cursor->parentTraject()->length(), s.circle->length());
    // The profile editors hand the context cursor its states.
    const SvTimeState states[2] = {};
    s.view->assignTimeline(states, 2, true);

    s.view->setContextCursor(nullptr);
    s.view->oscDelete(CurveObject, 0);
    QCOMPARE(score.removedCount(), 0);
}

void tst_SvGLScoreRemovedObjects::hiddenDialogDoesNotApplyToAReusedAddress()
{
    if (underThreadSanitizer())
        QSKIP("shows a window: not under ThreadSanitizer");
    // A cancelled dialog holds nothing: its trigger is freed with the
    // removal. A newer trigger made at that very address must not be what a
    // later Apply of the hidden dialog moves.
    Scene s;
    SvScore &score = *s.view->score();
    s.view->m_ix.selected = s.trigger;
    s.view->changeObjectPos();
    auto *dialog = newest<SvObjectPosDialog>(*s.view);
    dialog->cancelButton()->click();
    s.view->m_ix.selected = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(s.trigger);
    s.view->oscDelete(TriggerObject, 0);
    QCOMPARE(score.removedCount(), 0);

    // Plant the reuse: make triggers until one lands on the freed address
    // (the allocator hands a freed block of that size straight back).
    SvTrigger *reused = nullptr;
    for (int k = 0; k < 200 && !reused; ++k) {
        s.view->oscNewTrigger(1.0f, 1.0f, 0.0f, k, 0, 1, 10, 20, 30);
        SvTrigger *made = score.trigger(score.nextTriggerID() - 1);
        if (reinterpret_cast<uintptr_t>(made) == address)
            reused = made;
    }
    if (!reused)
        QSKIP("the allocator does not reuse freed addresses here (sanitizer quarantine)");
    QCOMPARE(static_cast<const void *>(dialog->target), static_cast<const void *>(reused));

    dialog->x->setText(QStringLiteral("9"));
    dialog->applyButton()->click();
    QCOMPARE(reused->position().x, 1.0f);
    s.view->setChangeObjectPos();
    QCOMPARE(reused->position().x, 1.0f);
}

void tst_SvGLScoreRemovedObjects::oscChurnWhilePlaying()
{
    // Create and delete curves and triggers by OSC, play after each delete,
    // with OSC output on so the playback thread's caches name the objects.
    if (!svLoopbackOnly())
        QSKIP("sends OSC: run inside the loopback-only network namespace");
    Scene s;
    SvScore &score = *s.view->score();
    SvEnv env = score.env();
    env.oscOutMode = true;
    score.setEnv(env);
    s.view->scheduler()->setOSCoutMode(true);
    const int curves = s.view->nbCurves();
    const int triggers = s.view->nbTriggers();
    QVERIFY(s.playingStep());
    for (int cycle = 0; cycle < 150; ++cycle) {
        const int32_t curveID = score.nextCurveID();
        s.view->oscCurveBegin(2.0f, 2.0f, 0.0f, cycle, 0, 10, 20, 30);
        for (int p = 0; p < 20; ++p)
            s.view->oscCurveAddPoint(float(p) * 0.1f, float(p % 4));
        s.view->oscCurveEnd();
        const int32_t triggerID = score.nextTriggerID();
        s.view->oscNewTrigger(3.0f, 0.5f, 0.0f, cycle, 0, 1, 10, 20, 30);
        QCOMPARE(s.view->nbCurves(), curves + 1);
        QCOMPARE(s.view->nbTriggers(), triggers + 1);
        if (!s.view->isPlaying())
            s.view->togglePlayback();
        if (cycle % 10 == 0)
            QVERIFY(s.playingStep());
        s.view->oscDelete(CurveObject, curveID);
        s.view->togglePlayback();
        s.view->oscDelete(TriggerObject, triggerID);
        s.view->togglePlayback();
        QVERIFY(s.view->isPlaying());
        QCOMPARE(score.removedCount(), 0);
    }
    QVERIFY(s.playingStep());
    s.view->stopPlaybackAndWait();
    QCOMPARE(s.view->nbCurves(), curves);
    QCOMPARE(s.view->nbTriggers(), triggers);
}

QTEST_MAIN(tst_SvGLScoreRemovedObjects)
#include "tst_SvGLScoreRemovedObjects.moc"
