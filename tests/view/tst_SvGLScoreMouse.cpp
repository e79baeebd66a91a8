/*
 * Sends mouse, key, focus and context-menu events to a shown score view, then reads the score, the
 * camera and the interaction state. Nearly all tests begin with showScene, which builds a fresh
 * scene owned by the returned struct, so no test depends on another. Modifier and tool keys are
 * sent as separate key events before the mouse events, because the view takes its held-key state
 * from them. The key map is a table: a row names setup steps, one key event and the field to read
 * afterwards. Positions are given in score units and turned into whole pixels, so results are
 * mostly compared within a tolerance.
 */
#include "SvViewEvents.h"
#include "SvViewFixture.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cmath>

// Mouse and keys on a shown view at its reference size (795 x 504, ratios
// 1). Results are read from the score and the interaction state.

using namespace SvViewFixture;
using namespace SvViewEvents;

namespace {

// Replaces the removal of the selection by a counter, so the Backspace rows of the key map can
// tell whether the key asked for a removal while the scene stays whole.
class CountingView : public SvTestView
{
public:
    using SvTestView::SvTestView;
    // The base method is not called on purpose: nothing leaves the score.
    void removeSelected() override { ++removals; }
    int removals = 0;
};

// Owns one scene. The host stands before the view because members are destroyed in reverse order
// and the view was given a pointer to the host. The raw pointers refer to objects added to the
// view's score and are valid only as long as the view is.
struct Shown {
    SvRecordingHost host;
    std::unique_ptr<CountingView> view;
    SvTraject *circle = nullptr;
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    SvCursor *cursor2 = nullptr;
    SvTrigger *trigger = nullptr;
    SvTrigger *underCursor = nullptr;
    SvCurve *curve = nullptr;
};

// Builds the scene, shows it and brings its geometry up to date. Returns null when the window is
// not exposed in time, so a caller must check the result before using it.
std::unique_ptr<Shown> showScene()
{
    auto s = std::make_unique<Shown>();
    s->view = std::make_unique<CountingView>(nullptr, &s->host, QStringLiteral("mouse"), 20, 10,
                                             true);
    SvGLScore &v = *s->view;
    SvScore &score = *v.score();
    // Radius 2 around (5, 5): the circle crosses y 5 at x 3 and x 7, the two points the tests
    // hover to reach the circle and its cursors.
    s->circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 2.0f);
    s->line = SvFixture::addLine(score, 1, SvFixture::pt(12, 3), SvFixture::pt(16, 3));
    // Both cursors start at offset 0 of the same circle and so lie on top of each other at (7, 5).
    // This gives the hover tests a stack to choose from.
    s->cursor = SvFixture::addCursor(score, 0, s->circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    s->cursor2 = SvFixture::addCursor(score, 1, s->circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    s->trigger = SvFixture::addTrigger(score, 0, 15.0f, 8.0f);
    // Sits on the cursors at (7, 5).
    s->underCursor = SvFixture::addTrigger(score, 1, 7.0f, 5.0f);
    s->curve = SvFixture::addRamp(score, 0, SvFixture::pt(2, 8), 3.0f, 20, SplinesDraw);
    score.updateNextIDs();
    // The size must be set before the geometry below is worked out, since pixel positions and the
    // glyph size are read from the view afterwards.
    v.resize(795, 504);
    v.show();
    if (!QTest::qWaitForWindowExposed(&v))
        return nullptr;
    v.activateWindow();
    v.setFocus();
    v.loadStatsAndBounds();
    v.applyObjectGeometry();
    // The bounds take the glyph size as an argument, so they are computed again once the view is
    // shown at its final size.
    const float g = v.glyphSize();
    s->trigger->updateBounds(s->trigger->position(), g);
    s->underCursor->updateBounds(s->underCursor->position(), g);
    s->curve->updateBounds(s->curve->position(), g);
    s->line->updateBounds(s->line->start(), g);
    v.scheduler()->reinit();
    // Cursors come last, after the trajectories have their geometry and the scheduler is
    // reinitialized.
    v.placeCursors();
    return s;
}

// Rounds to a whole pixel, so a position can be off by up to half a pixel on each axis. The
// tolerances of the drag tests have to cover this.
QPoint px(const SvGLScore &view, float x, float y)
{
    return pixelOf(view, x, y).toPoint();
}

// The limit itself counts as near. A NaN on either side compares false, so it fails a test instead
// of slipping through.
bool near(float a, float b, float tol = 0.02f)
{
    return std::fabs(a - b) <= tol;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per row
// with a new scene.
class tst_SvGLScoreMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hoverPicksAndShiftMarks();
    void hiddenCursorsLetTheTriggerThrough();
    void shiftDragMovesATriggerAlongX();
    void shiftDragOfACursorStaysOnItsTrajectory();
    void movedCircleTakesItsCursors();
    void dragPansWithoutAJump();
    void zoomBand_data();
    void zoomBand();
    void measureFromWhereXWentDown();
    void heldKeysEndOnFocusOut();
    void rotateKeyEndsOnItsScanCode();

    void keyMap_data();
    void keyMap();

    void menuOpensAfterTheReleaseSteps();
    void menuKeyOpensAtOnce();
};

void tst_SvGLScoreMouse::initTestCase()
{
    SvFixture::noProxy();
}

// Hovering and marking are two steps: hovering picks an object and highlights what lies under the
// mouse, and pressing Shift marks the picked object as selected. Of the two stacked cursors the
// second one wins the pick, while both are highlighted along with the trigger below.
void tst_SvGLScoreMouse::hoverPicksAndShiftMarks()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    hover(v, 7.0f, 5.0f);
    QCOMPARE(v.selectedObject(), s->cursor2);
    QCOMPARE(v.interaction().highlightedCursors.size(), 2);
    QCOMPARE(v.interaction().highlightedTriggers,
             (QVector<SvObject *>{s->underCursor}));
    // The picked object is not yet marked, because Shift is still up.
    QVERIFY(!s->cursor2->isSelected());

    key(v, QEvent::KeyPress, Qt::Key_Shift);
    QVERIFY(v.interaction().shiftHeld);
    QVERIFY(s->cursor2->isSelected());
    key(v, QEvent::KeyRelease, Qt::Key_Shift);
    QVERIFY(!v.interaction().shiftHeld);

    // Nothing lies at (10, 1), so the move must drop both the pick and the highlight left from the
    // stack.
    hover(v, 10.0f, 1.0f);
    QVERIFY(!v.selectedObject());
    QVERIFY(!s->cursor2->isHighlighted());
}

// The same spot as in the hover test, where a cursor wins over the trigger. With the cursors
// hidden they no longer take part in the pick and the trigger gets it.
void tst_SvGLScoreMouse::hiddenCursorsLetTheTriggerThrough()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    v.showHideCursors();
    hover(v, 7.0f, 5.0f);
    QCOMPARE(v.selectedObject(), s->underCursor);
}

// Combines the axis lock with the grid: the mouse goes from (15, 8) to (17, 9.5), but only x may
// change.
void tst_SvGLScoreMouse::shiftDragMovesATriggerAlongX()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    // J switches keepY on, which holds y at 8 although the mouse ends at 9.5.
    tap(v, Qt::Key_J);
    v.switchSnapToGrid();
    hover(v, 15.0f, 8.0f);
    QCOMPARE(v.selectedObject(), s->trigger);
    key(v, QEvent::KeyPress, Qt::Key_Shift);
    // The mouse events carry no modifier. That the object moves anyway shows that the view relies
    // on the Shift key event it received before.
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, px(v, 15.0f, 8.0f));
    QTest::mouseMove(&v, px(v, 16.0f, 9.0f));
    QTest::mouseMove(&v, px(v, 17.0f, 9.5f));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, px(v, 17.0f, 9.5f));
    key(v, QEvent::KeyRelease, Qt::Key_Shift);
    // The grid step is 2: the start snaps from 15 to 16, then moves by 2.
    QVERIFY2(near(s->trigger->position().x, 18.0f, 0.011f),
             qPrintable(QString::number(s->trigger->position().x)));
    QCOMPARE(s->trigger->position().y, 8.0f);
    // The bounds must have followed the position, otherwise the trigger could no longer be hit
    // where it is drawn.
    QVERIFY(s->trigger->contains(s->trigger->position().x, 8.0f));
    QVERIFY(!s->trigger->isSelected());
}

// The offset follows the change of mouse x since the press and is limited to the trajectory. The
// circle has radius 2, so its length is about 12.57.
void tst_SvGLScoreMouse::shiftDragOfACursorStaysOnItsTrajectory()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    const float length = s->circle->length();
    hover(v, 7.0f, 5.0f);
    key(v, QEvent::KeyPress, Qt::Key_Shift);
    QCOMPARE(v.selectedObject(), s->cursor2);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, px(v, 7.0f, 5.0f));
    QTest::mouseMove(&v, px(v, 8.0f, 5.0f));
    QTest::mouseMove(&v, px(v, 9.5f, 5.0f));
    // From 7 to 9.5 is 2.5 along x, and the offset started at 0.
    QVERIFY(near(s->cursor2->offset(), 2.5f));
    // 2 - 7 gives -5, which is held at 0.
    QTest::mouseMove(&v, px(v, 2.0f, 5.0f));
    QCOMPARE(s->cursor2->offset(), 0.0f);
    // 19.9 - 7 gives 12.9, more than 12.57, which is held at the length.
    QTest::mouseMove(&v, px(v, 19.9f, 5.0f));
    QCOMPARE(s->cursor2->offset(), length);
    // Going back to x 8 must give 8 - 7 = 1. Adding up the steps from the clamped offset would
    // give 12.57 - 11.9, about 0.67, so the distance has to be taken from the press.
    QTest::mouseMove(&v, px(v, 8.0f, 5.0f));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, px(v, 8.0f, 5.0f));
    key(v, QEvent::KeyRelease, Qt::Key_Shift);
    QVERIFY(near(s->cursor2->offset(), 1.0f));
}

// Moves the circle by one of its points and checks that a cursor riding on it comes along, even
// while cursors are hidden.
void tst_SvGLScoreMouse::movedCircleTakesItsCursors()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    // A known offset makes the cursor's final place predictable.
    s->cursor->setOffset(0.0f);
    // Cursors and triggers are hidden so that neither can take the pick from the circle.
    v.showHideCursors();
    v.showHideTriggers();
    hover(v, 3.0f, 5.0f);
    QCOMPARE(v.selectedObject(), s->circle);
    key(v, QEvent::KeyPress, Qt::Key_Shift);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, px(v, 3.0f, 5.0f));
    QTest::mouseMove(&v, px(v, 4.0f, 6.0f));
    QTest::mouseMove(&v, px(v, 5.0f, 7.0f));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, px(v, 5.0f, 7.0f));
    key(v, QEvent::KeyRelease, Qt::Key_Shift);
    const SvCircle c = s->circle->circle();
    // The mouse went from (3, 5) to (5, 7), so the centre goes from (5, 5) to (7, 7). The cursor
    // is then expected at (9, 7).
    QVERIFY(near(c.center.x, 7.0f, 0.05f) && near(c.center.y, 7.0f, 0.05f));
    // Offset 0 sits at angle 0: radius to the right of the centre.
    QVERIFY(s->cursor->contains(c.center.x + 2.0f, c.center.y));
}

// A drag that starts on an empty spot without Shift pans. The first move only fixes the anchor,
// and later moves pan relative to it, so the score does not jump when the drag begins.
void tst_SvGLScoreMouse::dragPansWithoutAJump()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    hover(v, 10.0f, 1.0f);
    const QPoint a = px(v, 10.0f, 1.0f);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, a);
    // This one pixel is spent on the anchor. The score point that stays under the mouse is
    // therefore one pixel right of x 10, which is why unitsPerPixelX is added in the x check.
    QTest::mouseMove(&v, a + QPoint(1, 0));
    const float panAfterAnchor = v.camera().panX();
    QTest::mouseMove(&v, a + QPoint(80, -40));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, a + QPoint(80, -40));
    // The point under the mouse stays under it: one for one at any zoom.
    QVERIFY(near(v.screenToScoreX(float(a.x() + 80)), 10.0f + v.camera().unitsPerPixelX(), 0.05f));
    // The anchor move had no y part, so y is compared with the plain 1.
    QVERIFY(near(v.screenToScoreY(float(a.y() - 40)), 1.0f, 0.05f));
    QVERIFY(panAfterAnchor == 0.0f || std::fabs(panAfterAnchor) < 0.01f);
}

// Besides a real rectangle there are two bands with one side of zero, which must leave the zoom
// alone.
void tst_SvGLScoreMouse::zoomBand_data()
{
    QTest::addColumn<QPoint>("size");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("rectangle") << QPoint(200, 100) << true;
    QTest::newRow("no width") << QPoint(0, 100) << false;
    QTest::newRow("no height") << QPoint(200, 0) << false;
}

// With Z held, a press starts a rubber band and the release ends it, zooming to the rectangle if
// it has an area.
void tst_SvGLScoreMouse::zoomBand()
{
    QFETCH(QPoint, size);
    QFETCH(bool, zooms);
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    const float zoom = v.camera().zoomX();
    const QPoint a = px(v, 4.0f, 6.0f);
    key(v, QEvent::KeyPress, Qt::Key_Z);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, a);
    QVERIFY(v.interaction().rubberBand);
    QTest::mouseMove(&v, a + size);
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, a + size);
    key(v, QEvent::KeyRelease, Qt::Key_Z);
    QVERIFY(!v.interaction().rubberBand);
    // The direction of the zoom is not checked, only whether it changed as the row says.
    QCOMPARE(v.camera().zoomX() != zoom, zooms);
    // A zoom derived from a band of zero width would divide by zero, so the value must still be
    // finite.
    QVERIFY(std::isfinite(v.camera().zoomX()));
}

// The measure starts where the mouse was when X went down and is renewed by each hover until X is
// released.
void tst_SvGLScoreMouse::measureFromWhereXWentDown()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    hover(v, 2.0f, 2.0f);
    key(v, QEvent::KeyPress, Qt::Key_X);
    key(v, QEvent::KeyPress, Qt::Key_X, true);
    hover(v, 5.0f, 6.0f);
    // From (2, 2) to (5, 6) the differences are 3 and 4: the distance is 5 and the angle is atan(4
    // / 3), about 53.13 degrees.
    QVERIFY(near(v.interaction().measureDistance, 5.0f));
    QVERIFY(near(v.interaction().measureAngle, 53.13f, 0.1f));
    hover(v, 2.0f, 6.0f);
    // With an x difference of zero there is no slope to take, and this case has the fixed result
    // of exactly -90.
    QCOMPARE(v.interaction().measureAngle, -90.0f);
    key(v, QEvent::KeyRelease, Qt::Key_X);
    QVERIFY(!v.interaction().measuring);
    // A new press takes a new start from the present mouse position, (2, 6), and keeps nothing of
    // the first measure.
    key(v, QEvent::KeyPress, Qt::Key_X);
    QVERIFY(near(v.interaction().measureStartY, 6.0f));
}

// When a dialog takes the focus, the releases of held keys go elsewhere. The view must drop its
// held-key states itself, or they would stay on after the keys are up.
void tst_SvGLScoreMouse::heldKeysEndOnFocusOut()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    hover(v, 15.0f, 8.0f);
    key(v, QEvent::KeyPress, Qt::Key_Shift);
    key(v, QEvent::KeyPress, Qt::Key_Z);
    key(v, QEvent::KeyPress, Qt::Key_X);
    // Sent straight to the view, so the test does not depend on a real change of window.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&v, &out);
    QVERIFY(!v.interaction().shiftHeld);
    QVERIFY(!v.interaction().zoomBand);
    QVERIFY(!v.interaction().measuring);
    // A drag after the dialog pans instead of moving the selection.
    const SvPoint before = s->trigger->position();
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, px(v, 15.0f, 8.0f));
    QTest::mouseMove(&v, px(v, 16.0f, 9.0f));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, px(v, 16.0f, 9.0f));
    QCOMPARE(s->trigger->position(), before);
}

// The release is matched by scan code and not by key code, since the same physical key can report
// another code once Shift changes. Neither an auto-repeated release nor a release with another
// scan code may end the rotation.
void tst_SvGLScoreMouse::rotateKeyEndsOnItsScanCode()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    // The rotate key is taken in 3D only, so V switches to 3D first.
    tap(v, Qt::Key_V);
    key(v, QEvent::KeyPress, Qt::Key_Less, false, 94);
    QVERIFY(v.interaction().rotateKeyHeld);
    key(v, QEvent::KeyRelease, Qt::Key_Comma, true, 94);
    QVERIFY(v.interaction().rotateKeyHeld);
    key(v, QEvent::KeyRelease, Qt::Key_Comma, false, 93);
    QVERIFY(v.interaction().rotateKeyHeld);
    // Shift changed the key code between press and release.
    key(v, QEvent::KeyRelease, Qt::Key_Comma, false, 94);
    QVERIFY(!v.interaction().rotateKeyHeld);
}

// The setup column is a list of steps separated by a comma and a space. The field column names
// what keyMap reads after the event. Rotations are compared as they stand, so these rows rely on
// the camera starting at 0, whereas pan and zoom are compared with their value before the key.
void tst_SvGLScoreMouse::keyMap_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("release");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, const char *setup, int k, bool release, bool rep,
                        const char *field, QVariant expected) {
        QTest::newRow(name) << QString::fromLatin1(setup) << k << release << rep
                            << QString::fromLatin1(field) << expected;
    };
    row("Space plays", "", Qt::Key_Space, false, false, "playing", true);
    // Auto-repeat must not toggle playback again and again, while repeated zoom and arrow keys do
    // act.
    row("Space repeat ignored", "", Qt::Key_Space, false, true, "playing", false);
    row("+ zooms in", "", Qt::Key_Plus, false, false, "zoomed", true);
    row("+ repeat zooms", "", Qt::Key_Plus, false, true, "zoomed", true);
    // The drag and band steps leave the mouse button down, so the key arrives in the middle of the
    // gesture.
    row("+ ignored during a drag", "drag", Qt::Key_Plus, false, false, "zoomed", false);
    row("- ignored during a zoom band", "band", Qt::Key_Minus, false, false, "zoomed", false);
    row("- zooms out", "", Qt::Key_Minus, false, false, "zoomed", true);
    row("1 in 3D", "3d", Qt::Key_1, false, false, "rotationY", 2.0);
    row("2 in 3D", "3d", Qt::Key_2, false, false, "rotationY", -2.0);
    row("3 in 3D", "3d", Qt::Key_3, false, false, "rotationX", 2.0);
    row("4 in 3D", "3d", Qt::Key_4, false, false, "rotationX", -2.0);
    row("1 in 2D", "", Qt::Key_1, false, false, "rotationY", 0.0);
    row("< in 3D", "3d", Qt::Key_Less, false, false, "rotateKeyHeld", true);
    row("< in 2D", "", Qt::Key_Less, false, false, "rotateKeyHeld", false);
    // The name "3d <" is a single step, as it holds no comma. The release has to clear the flag
    // even when the view went back to 2D in between.
    row("< release in 2D", "3d <, 2d", Qt::Key_Less, true, false, "rotateKeyHeld", false);
    row("C", "", Qt::Key_C, false, false, "circlesDraw", true);
    row("F", "", Qt::Key_F, false, false, "showCursorsArea", true);
    // The grid is on at the start, so one press turns it off. The same holds for scoreDraw below.
    row("G", "", Qt::Key_G, false, false, "showGrid", false);
    row("M", "", Qt::Key_M, false, false, "displayOn", true);
    row("P", "", Qt::Key_P, false, false, "scoreDraw", false);
    row("S", "", Qt::Key_S, false, false, "snapGrid", true);
    row("I", "", Qt::Key_I, false, false, "keepX", true);
    row("J", "", Qt::Key_J, false, false, "keepY", true);
    row("V", "", Qt::Key_V, false, false, "is3D", true);
    row("W resets", "playing", Qt::Key_W, false, false, "playing", false);
    row("E on a curve", "curve", Qt::Key_E, false, false, "curveEditMode", true);
    row("E held toggles back", "curve, E", Qt::Key_E, false, true, "curveEditMode", false);
    row("E on a line", "line", Qt::Key_E, false, false, "lineEditMode", true);
    // E on a line takes over from a curve edit begun earlier: the two edit modes do not stay on
    // together.
    row("E on a line leaves curve edit", "curve, E, line", Qt::Key_E, false, false,
        "curveEditMode", false);
    row("E on a circle", "circle", Qt::Key_E, false, false, "lineEditMode", false);
    row("E in 3D", "curve, 3d", Qt::Key_E, false, false, "curveEditMode", false);
    // The ramp curve has 2 points and A adds the third, but only while the curve is being edited.
    row("A in curve edit", "curve, E", Qt::Key_A, false, false, "points", 3);
    row("A outside curve edit", "curve", Qt::Key_A, false, false, "points", 2);
    row("X in 2D", "", Qt::Key_X, false, false, "measuring", true);
    row("X in 3D", "3d", Qt::Key_X, false, false, "measuring", false);
    row("X release", "X", Qt::Key_X, true, false, "measuring", false);
    // As with the rotate key, the release counts in 3D too, although the press would not have
    // started a measure there.
    row("X release in 3D", "X, 3d", Qt::Key_X, true, false, "measuring", false);
    row("X repeated release ignored", "X", Qt::Key_X, true, true, "measuring", true);
    row("Z in 2D", "", Qt::Key_Z, false, false, "zoomBand", true);
    row("Z in 3D", "3d", Qt::Key_Z, false, false, "zoomBand", false);
    row("Z release", "Z", Qt::Key_Z, true, false, "zoomBand", false);
    row("Left", "", Qt::Key_Left, false, false, "panX", 0.05);
    row("Right", "", Qt::Key_Right, false, false, "panX", -0.05);
    row("Up", "", Qt::Key_Up, false, false, "panY", -0.05);
    row("Down repeated", "", Qt::Key_Down, false, true, "panY", 0.05);
    row("Shift", "", Qt::Key_Shift, false, false, "shiftHeld", true);
    row("Shift in 3D", "3d", Qt::Key_Shift, false, false, "shiftHeld", false);
    row("Shift in curve edit", "curve, E", Qt::Key_Shift, false, false, "shiftHeld", false);
    row("Shift release ends the menu selection", "curve", Qt::Key_Shift, true, false,
        "selectedFromMenu", false);
    // Backspace acts on its release, once, in 2D and with a selection. The rows after it take away
    // one of these conditions at a time.
    row("Backspace release removes", "curve", Qt::Key_Backspace, true, false, "removals", 1);
    row("Backspace press does not", "curve", Qt::Key_Backspace, false, false, "removals", 0);
    row("Backspace without selection", "", Qt::Key_Backspace, true, false, "removals", 0);
    row("Backspace repeated release", "curve", Qt::Key_Backspace, true, true, "removals", 0);
    row("Backspace in 3D", "curve, 3d", Qt::Key_Backspace, true, false, "removals", 0);
    row("unlisted key", "", Qt::Key_Q, false, false, "zoomed", false);
}

// Runs one row: bring the view into the state of the setup, note the camera, send the key, then
// read the named field.
void tst_SvGLScoreMouse::keyMap()
{
    QFETCH(QString, setup);
    QFETCH(int, k);
    QFETCH(bool, release);
    QFETCH(bool, autoRepeat);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    auto s = showScene();
    QVERIFY(s);
    CountingView &v = *s->view;
    // The mouse rests on an empty spot, so nothing is picked unless the setup chooses an object.
    hover(v, 10.0f, 1.0f);
    // Selects as the menu does: the slot finds its object through the id stored in the action's
    // data. The action lives only for the duration of the call.
    const auto choose = [&](SvObject *object) {
        QAction action;
        action.setData(object->id());
        if (object->type() == CurveObject)
            v.selectCurve(&action);
        else
            v.selectTraject(&action);
    };
    // An empty setup yields no steps, because empty parts are skipped.
    for (const QString &step : setup.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (step == "3d" || step == "2d")
            tap(v, Qt::Key_V);
        else if (step == "curve")
            choose(s->curve);
        else if (step == "line")
            choose(s->line);
        else if (step == "circle")
            choose(s->circle);
        else if (step == "E")
            key(v, QEvent::KeyPress, Qt::Key_E);
        else if (step == "X")
            key(v, QEvent::KeyPress, Qt::Key_X);
        else if (step == "Z")
            key(v, QEvent::KeyPress, Qt::Key_Z);
        else if (step == "3d <") {
            tap(v, Qt::Key_V);
            key(v, QEvent::KeyPress, Qt::Key_Less);
        } else if (step == "playing")
            v.togglePlayback();
        else if (step == "drag")
            press(v, 10.0f, 1.0f);
        else if (step == "band") {
            key(v, QEvent::KeyPress, Qt::Key_Z);
            press(v, 10.0f, 1.0f);
        }
    }
    // Taken after the setup, so changes made by the setup steps do not count as the effect of the
    // key.
    const float zoom = v.camera().zoomX();
    const float panX = v.camera().panX();
    const float panY = v.camera().panY();
    key(v, release ? QEvent::KeyRelease : QEvent::KeyPress, k, autoRepeat);

    const SvViewInteraction &ix = v.interaction();
    // The variant stays invalid if no branch matches, so a new field name in the table needs its
    // own branch here.
    QVariant actual;
    if (field == "playing")
        actual = v.isPlaying();
    else if (field == "zoomed")
        actual = v.camera().zoomX() != zoom;
    else if (field == "rotationX")
        actual = double(v.camera().rotationX());
    else if (field == "rotationY")
        actual = double(v.camera().rotationY());
    else if (field == "rotateKeyHeld")
        actual = ix.rotateKeyHeld;
    else if (field == "circlesDraw")
        actual = v.circlesDraw();
    else if (field == "showCursorsArea")
        actual = v.showCursorsArea();
    else if (field == "showGrid")
        actual = v.showGrid();
    else if (field == "displayOn")
        actual = v.displayOn();
    else if (field == "scoreDraw")
        actual = v.scoreDraw();
    else if (field == "snapGrid")
        actual = v.snapGrid();
    else if (field == "keepX")
        actual = ix.keepX;
    else if (field == "keepY")
        actual = ix.keepY;
    else if (field == "is3D")
        actual = v.is3D();
    else if (field == "curveEditMode")
        actual = ix.curveEditMode;
    else if (field == "lineEditMode")
        actual = ix.lineEditMode;
    else if (field == "points")
        actual = s->curve->nbPoints();
    else if (field == "measuring")
        actual = ix.measuring;
    else if (field == "zoomBand")
        actual = ix.zoomBand;
    else if (field == "panX")
        actual = double(v.camera().panX() - panX);
    else if (field == "panY")
        actual = double(v.camera().panY() - panY);
    else if (field == "shiftHeld")
        actual = ix.shiftHeld;
    else if (field == "selectedFromMenu")
        actual = ix.selectedFromMenu;
    else if (field == "removals")
        actual = v.removals;
    // The camera holds floats: 0.05f read as a double is about 0.0500000007, which would fail an
    // exact comparison. Other types are compared exactly.
    if (expected.typeId() == QMetaType::Double)
        QVERIFY2(std::fabs(actual.toDouble() - expected.toDouble()) < 1e-6,
                 qPrintable(actual.toString()));
    else
        QCOMPARE(actual, expected);
    // Rows that start playback must see the scheduler end before the view is destroyed at the end
    // of this function.
    if (v.isPlaying()) {
        v.stopPlayback();
        QVERIFY(SvFixture::waitForEnd(*v.scheduler()));
    }
}

// A right click ends a curve that is being drawn and also asks for the menu. The menu may open
// only once the release has done its work, which is seen from the curve's number of points at that
// moment.
void tst_SvGLScoreMouse::menuOpensAfterTheReleaseSteps()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    v.beginDrawnCurve(SvFixture::pt(3, 2), 5, 0, 0, 0, QStringLiteral("drawn"),
                      SvFixture::white, SvFixture::white, 0.0f, 1.0f, 1.0f, 20,
                      QStringLiteral("h"), 9);
    SvCurve *drawn = v.score()->curve(5);
    hover(v, 6.0f, 2.0f);

    QPointer<QMenu> popup;
    // -1 means that the timer has not fired yet, as a curve cannot have that many points.
    int pointsWhenOpen = -1;
    bool pendingAtPress = false;
    // Set up before the press, because an open menu may run its own event loop and then only a
    // timer can look at it and close it. The view is the context object, so the timer is dropped
    // if the view goes first.
    QTimer::singleShot(300, &v, [&] {
        popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        pointsWhenOpen = drawn->nbPoints();
        if (popup)
            popup->close();
    });
    QTest::mousePress(&v, Qt::RightButton, Qt::NoModifier, px(v, 6.0f, 2.0f));
    // Platforms that ask for the menu at the press: only marked pending.
    if (!v.interaction().menuPending) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, px(v, 6.0f, 2.0f),
                                v.mapToGlobal(px(v, 6.0f, 2.0f)));
        QApplication::sendEvent(&v, &event);
    }
    // Must be read between press and release: the request is noted but no popup is up yet.
    pendingAtPress = v.interaction().menuPending && !QApplication::activePopupWidget();
    QTest::mouseRelease(&v, Qt::RightButton, Qt::NoModifier, px(v, 6.0f, 2.0f));
    QTRY_VERIFY(pointsWhenOpen != -1);
    QVERIFY(pendingAtPress);
    QCOMPARE(pointsWhenOpen, 2);
    QVERIFY(!QApplication::activePopupWidget());
    // The pointer clears itself when the menu is deleted, so a closed menu must not be left
    // behind.
    QTRY_VERIFY(popup.isNull());
}

// A request from the keyboard has no mouse release to wait for, so it must not be left pending.
void tst_SvGLScoreMouse::menuKeyOpensAtOnce()
{
    auto s = showScene();
    QVERIFY(s);
    SvGLScore &v = *s->view;
    QPointer<QMenu> popup;
    // Set up before the event is sent, so an open menu gets closed even if sending does not return
    // until then.
    QTimer::singleShot(200, &v, [&] {
        popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (popup)
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), v.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&v, &event);
    QVERIFY(!v.interaction().menuPending);
    QTRY_VERIFY(popup.isNull());
    QVERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(tst_SvGLScoreMouse)
#include "tst_SvGLScoreMouse.moc"
