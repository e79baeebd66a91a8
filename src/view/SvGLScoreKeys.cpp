/*
 * Turns key presses into view commands and keeps track of keys that act while held. For '<', X, Z
 * and Shift a press sets state in m_ix and the release ends it. When the view loses focus,
 * endHeldKeys clears that state, since the release may go elsewhere.
 */
#include "SvGLScore.h"

#include "SvCurve.h"
#include "SvTraject.h"

#include <QKeyEvent>

// Single keys and held keys. Keys are told apart by their key code alone;
// every key is consumed.

void SvGLScore::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // Decided once per event: 1 to 4 and '<' act only in 3D, while A, E, K, X, Z and Shift act
    // only in 2D.
    const bool flat = !is3D();
    switch (event->key()) {
    case Qt::Key_Space:
        // A held Space would start and stop playback at the repeat rate.
        if (!event->isAutoRepeat())
            togglePlayback();
        break;
    case Qt::Key_Plus:
        // Zooming is held back while a mouse button is down or a rubber band is active. The two
        // factors are not exact inverses: 0.95 * 1.05 = 0.9975.
        if (!m_ix.buttonDown && !m_ix.rubberBand)
            zoomKeepCenter(0.95f);
        break;
    case Qt::Key_Minus:
        if (!m_ix.buttonDown && !m_ix.rubberBand)
            zoomKeepCenter(1.05f);
        break;
    case Qt::Key_1:
        if (!flat)
            rotateViewY(2.0f);
        break;
    case Qt::Key_2:
        if (!flat)
            rotateViewY(-2.0f);
        break;
    case Qt::Key_3:
        if (!flat)
            rotateViewX(2.0f);
        break;
    case Qt::Key_4:
        if (!flat)
            rotateViewX(-2.0f);
        break;
    case Qt::Key_Less:
        if (!flat) {
            m_ix.rotateKeyHeld = true;
            // Remembered so that keyReleaseEvent can recognise this key even if its release
            // arrives under another key code.
            m_ix.rotateKeyScanCode = event->nativeScanCode();
        }
        break;
    case Qt::Key_A:
        if (flat)
            insertCurvePoint();
        break;
    case Qt::Key_C:
        showHideCurvesCircles();
        break;
    case Qt::Key_E:
        if (flat && m_ix.selected)
            toggleEditMode();
        break;
    case Qt::Key_F:
        showHideCursorsArea();
        break;
    case Qt::Key_G:
        showHideGrid();
        break;
    case Qt::Key_I:
        m_ix.keepX = !m_ix.keepX;
        break;
    case Qt::Key_J:
        m_ix.keepY = !m_ix.keepY;
        break;
    case Qt::Key_K:
        if (flat)
            deleteCurvePoint();
        break;
    case Qt::Key_M:
        showHideScreenInfos();
        break;
    case Qt::Key_P:
        showHideScore();
        break;
    case Qt::Key_S:
        switchSnapToGrid();
        break;
    case Qt::Key_V:
        toggle2D3D();
        break;
    case Qt::Key_W:
        resetPlayback();
        break;
    case Qt::Key_X:
        if (flat) {
            m_ix.measuring = true;
            // The start point is taken on the first press only. Repeats of a held X find the flag
            // cleared and leave the start alone until a real release sets it again.
            if (m_ix.measureStartPending) {
                m_ix.measureStartPending = false;
                m_ix.measureStartX = m_ix.currentMouse.x;
                m_ix.measureStartY = m_ix.currentMouse.y;
            }
        }
        break;
    case Qt::Key_Z:
        if (flat)
            m_ix.zoomBand = true;
        break;
    case Qt::Key_Left:
        panBy(0.05f, 0.0f, true);
        break;
    case Qt::Key_Right:
        panBy(-0.05f, 0.0f, true);
        break;
    case Qt::Key_Up:
        panBy(0.0f, -0.05f, true);
        break;
    case Qt::Key_Down:
        panBy(0.0f, 0.05f, true);
        break;
    case Qt::Key_Shift:
        if (flat && !m_ix.curveEditMode && !m_ix.lineEditMode) {
            m_ix.shiftHeld = true;
            // A selection made from the menu is not replaced by a pick under the mouse. The last
            // hover position is used because a key event carries none.
            if (!m_ix.selectedFromMenu)
                pickObjectsAt(m_ix.hoverWidgetX, m_ix.hoverWidgetY);
        }
        break;
    default:
        break;
    }
}

void SvGLScore::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // Key repeat can deliver releases while the key is still down; acting on them would end
    // measuring or the zoom band in mid-hold.
    if (event->isAutoRepeat())
        return;
    // With Shift held, the release of '<' can arrive as ','; the key's scan
    // code is the same either way.
    if (event->key() == Qt::Key_Less
        || (m_ix.rotateKeyHeld && m_ix.rotateKeyScanCode != 0
            && event->nativeScanCode() == m_ix.rotateKeyScanCode)) {
        m_ix.rotateKeyHeld = false;
        // Zero means that no key is recorded, which is why the test above rejects it: otherwise
        // events without a scan code would match.
        m_ix.rotateKeyScanCode = 0;
        return;
    }
    const bool flat = !is3D();
    switch (event->key()) {
    case Qt::Key_X:
        // X and Z end in 3D too, so switching the view during the hold does not leave them on.
        m_ix.measureStartPending = true;
        m_ix.measuring = false;
        break;
    case Qt::Key_Z:
        m_ix.zoomBand = false;
        break;
    case Qt::Key_Backspace:
        // Removal happens on release, and repeated releases are dropped above, so holding
        // Backspace removes only once.
        if (flat && m_ix.selected)
            removeSelected();
        break;
    case Qt::Key_Shift:
        if (flat && !m_ix.curveEditMode && !m_ix.lineEditMode) {
            // Cleared before the pick, so that pick already sees Shift as up. selectedFromMenu is
            // reset last and thus protects a menu selection for one hold.
            m_ix.shiftHeld = false;
            if (m_ix.selected)
                pickObjectsAt(m_ix.hoverWidgetX, m_ix.hoverWidgetY);
            m_ix.selectedFromMenu = false;
        }
        break;
    default:
        break;
    }
}

void SvGLScore::focusOutEvent(QFocusEvent *event)
{
    // A release that goes to a dialog never reaches the view.
    endHeldKeys();
    QOpenGLWidget::focusOutEvent(event);
}

// Brings the held-key state to what real releases would leave, but without picking objects. The
// next X press takes a new start point.
void SvGLScore::endHeldKeys()
{
    m_ix.shiftHeld = false;
    m_ix.zoomBand = false;
    m_ix.measuring = false;
    m_ix.measureStartPending = true;
    m_ix.rotateKeyHeld = false;
    m_ix.rotateKeyScanCode = 0;
}

// Acts on curves and line-shaped trajectories; other selections, or an object that holds()
// rejects, change nothing.
void SvGLScore::toggleEditMode()
{
    SvObject *s = m_ix.selected;
    if (!s || !holds(s))
        return;
    if (s->type() == CurveObject) {
        auto *curve = static_cast<SvCurve *>(s);
        if (m_ix.curveEditMode)
            leaveEditModes();
        else
            enterCurveEdit(curve);
        curve->setSelected(false);
        return;
    }
    if (s->type() == TrajectObject && static_cast<SvTraject *>(s)->shapeType() == LineShape) {
        // Worked out before leaveEditModes() runs, so the toggle goes by the mode as it was when
        // the key was pressed.
        const bool on = !m_ix.lineEditMode;
        leaveEditModes();
        m_ix.lineEditMode = on;
        m_ix.editedLine = static_cast<SvTraject *>(s);
    }
}
