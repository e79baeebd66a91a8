/*
 * Passes menu and check box commands on to the current view, and sets the window's checks from a
 * set of flags. The view keeps the state of nearly all these switches, so the slots hold none
 * themselves; antialiasing is the exception, with its flag kept in the window. A slot does nothing
 * to a view when currentView gives null. The flags come back through updateChecks, which sets
 * every check it handles in one pass and starts no command.
 */
#include "SvView.h"

#include "SvScoreViewApi.h"

#include <QAction>
#include <QCheckBox>

// The view is looked up at the moment of the click, so the command reaches whichever one is
// current then. The single-call slots below follow the same pattern.
void SvView::switchCirclesAlgo()
{
    if (SvScoreViewApi *view = currentView())
        view->switchCirclesAlgo();
}

void SvView::switchMoveCursors()
{
    if (SvScoreViewApi *view = currentView())
        view->switchMoveCursors();
}

void SvView::switchBroadcastMode()
{
    if (SvScoreViewApi *view = currentView())
        view->switchBroadcastMode();
}

void SvView::switchVisualMode()
{
    if (SvScoreViewApi *view = currentView())
        view->switchVisualMode();
}

void SvView::switchSendIFmessages()
{
    if (SvScoreViewApi *view = currentView())
        view->switchSendIFmessages();
}

void SvView::switchOSCoutMode()
{
    if (SvScoreViewApi *view = currentView())
        view->switchOSCoutMode();
}

void SvView::switchOSCinMode()
{
    if (SvScoreViewApi *view = currentView())
        view->switchOSCinMode();
}

void SvView::switchSnapToGrid()
{
    if (SvScoreViewApi *view = currentView())
        view->switchSnapToGrid();
}

void SvView::showHideGrid()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideGrid();
}

void SvView::switchAutoGridStep()
{
    if (SvScoreViewApi *view = currentView())
        view->switchAutoGridStep();
}

void SvView::showHideCrosses()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideCrosses();
}

void SvView::showHideCurvesCircles()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideCurvesCircles();
}

void SvView::showHideCurvesRect()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideCurvesRect();
}

void SvView::showHideCursorsArea()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideCursorsArea();
}

void SvView::showHideScreenInfos()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideScreenInfos();
}

void SvView::showHideScore()
{
    if (SvScoreViewApi *view = currentView())
        view->showHideScore();
}

void SvView::change2D3DView()
{
    if (SvScoreViewApi *view = currentView())
        view->toggle2D3D();
}

// Calls fitWorkspace, which is a different call from the resetViewToWidget that setPreferences
// makes after a change of length or height.
void SvView::resetView()
{
    if (SvScoreViewApi *view = currentView())
        view->fitWorkspace();
}

// No value is passed, so the view itself has to obtain the new one. The same holds for the other
// slots up to setObjectsIPandPort.
void SvView::setGridStep()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGridStep();
}

void SvView::setPlaybackTime()
{
    if (SvScoreViewApi *view = currentView())
        view->changePlaybackTime();
}

void SvView::setCursorsPlayFinished()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGlobalCursorFinished();
}

void SvView::setCurvesFlatten()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGlobalCurvesFlatten();
}

void SvView::setCurvesBounds()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGlobalCurvesBounds();
}

void SvView::setCurvesSpatialPeriod()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGlobalSpatialPeriod();
}

void SvView::setObjectsIPandPort()
{
    if (SvScoreViewApi *view = currentView())
        view->changeGlobalIPandPort();
}

// The check boxes hand the keyboard back so the view's keys work at once.
void SvView::showHideTrajects()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    // The toggle and the focus change use the one pointer fetched above, so both reach the same
    // view.
    view->showHideTrajects();
    view->widget()->setFocus(Qt::OtherFocusReason);
}

// Same course as showHideTrajects; with no current view the focus stays where it is.
void SvView::showHideCursors()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->showHideCursors();
    view->widget()->setFocus(Qt::OtherFocusReason);
}

void SvView::showHideCurves()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->showHideCurves();
    view->widget()->setFocus(Qt::OtherFocusReason);
}

void SvView::showHideTriggers()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->showHideTriggers();
    view->widget()->setFocus(Qt::OtherFocusReason);
}

// The flag belongs to the window and flips even when no view is open.
void SvView::switchAntialiasing()
{
    // Must come before applyAntialiasing, which gets no argument and so cannot be told the new
    // state by this call.
    antialiasingOn = !antialiasingOn;
    if (SvScoreViewApi *view = currentView())
        view->applyAntialiasing();
}

// Qt flips a checkable action or box by itself on a click; here each one is set to its flag in
// checks, whatever it shows at that time. The order of the lines does not matter, but each index
// must name the flag that belongs to its widget. Antialiasing has no line here.
void SvView::updateChecks(const SvViewChecks &checks)
{
    // setChecked emits toggled only; the commands hang on triggered and
    // released, so nothing runs from here.
    using namespace SvCheck;
    circlesAlgoAction->setChecked(checks[CirclesAlgo]);
    moveCursorsAction->setChecked(checks[MoveCursors]);
    broadcastAction->setChecked(checks[BroadcastMode]);
    visualModeAction->setChecked(checks[VisualMode]);
    sendIFmessagesAction->setChecked(checks[SendIFmessages]);
    oscOutAction->setChecked(checks[OscOutMode]);
    oscInAction->setChecked(checks[OscInMode]);
    snapToGridAction->setChecked(checks[SnapGrid]);
    gridAction->setChecked(checks[ShowGrid]);
    autoGridStepAction->setChecked(checks[AutoGridStep]);
    // These four are check boxes beside the actions, and their slots are the ones that give the
    // focus back to the view.
    showTrajectsCheck->setChecked(checks[ShowTrajects]);
    showCursorsCheck->setChecked(checks[ShowCursors]);
    showCurvesCheck->setChecked(checks[ShowCurves]);
    showTriggersCheck->setChecked(checks[ShowTriggers]);
    crossesAction->setChecked(checks[CrossesDraw]);
    curvesCirclesAction->setChecked(checks[CirclesDraw]);
    curvesRectAction->setChecked(checks[RectDraw]);
    cursorsAreaAction->setChecked(checks[ShowCursorsArea]);
    screenInfosAction->setChecked(checks[DisplayOn]);
    // ScoreDraw drives workspaceAction; the two names differ, so a search for one will not find
    // the other.
    workspaceAction->setChecked(checks[ScoreDraw]);
    view3DAction->setChecked(checks[Is3D]);
}

// Clipboard and score settings: their commands come with their own work.
void SvView::showPreferences()
{
}

void SvView::copy()
{
}

void SvView::cut()
{
}

void SvView::basicPaste()
{
}

void SvView::duplicate()
{
}

void SvView::showObjectEditor()
{
}

void SvView::showControl()
{
}
