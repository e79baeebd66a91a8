/*
 * Stores the opacity of the grid and that of the cursor zones in the view, each in a member of its
 * own. The other methods have empty bodies, so calling them changes nothing.
 */
#include "SvGLScore.h"

// Command dialogs and their apply halves. Empty until the editing commands
// land; the two opacity setters are the view's own state.

void SvGLScore::setGridOpacity(float opacity)
{
    // The value is stored as passed, without clamping: 1.5 stays 1.5, so keeping it in range is up
    // to the caller. No update() follows, unlike in setAntialiasing, so this call alone schedules
    // no repaint.
    m_gridOpacity = opacity;
}

void SvGLScore::setCursorZonesOpacity(float opacity)
{
    // Setting this leaves the grid opacity as it was. No edit lock is taken, because a member of
    // the view changes and the score's tables are not touched.
    m_cursorZonesOpacity = opacity;
}

void SvGLScore::setDynamicGridStep(int)
{
}

void SvGLScore::setGridStep()
{
}

void SvGLScore::changeGridStep()
{
}

void SvGLScore::changePlaybackTime()
{
}

void SvGLScore::setPlaybackTime()
{
}

void SvGLScore::changeGlobalIPandPort()
{
}

void SvGLScore::setGlobalIPandPort()
{
}

void SvGLScore::changeGlobalSpatialPeriod()
{
}

void SvGLScore::setGlobalSpatialPeriod()
{
}

void SvGLScore::changeGlobalCurvesBounds()
{
}

void SvGLScore::setGlobalCurvesBounds()
{
}

void SvGLScore::changeGlobalCurvesFlatten()
{
}

void SvGLScore::setGlobalCurvesFlatten()
{
}

void SvGLScore::changeGlobalCursorFinished()
{
}

void SvGLScore::setGlobalCursorFinished()
{
}

void SvGLScore::changeDisplay()
{
}

void SvGLScore::setChangedDisplay()
{
}

void SvGLScore::switchActivity()
{
}

void SvGLScore::changeObjectPos()
{
}

void SvGLScore::setChangeObjectPos()
{
}

void SvGLScore::changeObjectLayer()
{
}

void SvGLScore::setChangedObjectLayer()
{
}

void SvGLScore::changeObjectColor()
{
}

void SvGLScore::pickObjectColor()
{
}

void SvGLScore::changeFlattenCurve()
{
}

void SvGLScore::changeCurveMinMax()
{
}

void SvGLScore::setChangedMinMax()
{
}

void SvGLScore::changeCurveSpatialPeriod()
{
}

void SvGLScore::setChangedSpatialPeriod()
{
}

void SvGLScore::changeCurveScale()
{
}

void SvGLScore::setChangedScale()
{
}

void SvGLScore::changeCurveAngle()
{
}

void SvGLScore::setChangedAngle()
{
}

void SvGLScore::changeTrajectRadius()
{
}

void SvGLScore::setChangedRadius()
{
}

void SvGLScore::changeTrajectLength()
{
}

void SvGLScore::setChangedLength()
{
}

void SvGLScore::changeOffsets()
{
}

void SvGLScore::setChangedOffsets()
{
}

void SvGLScore::changeCurrentOffset()
{
}

void SvGLScore::setChangedCurrentOffset()
{
}

void SvGLScore::setInitOffset()
{
}

void SvGLScore::setFinalOffset()
{
}

void SvGLScore::switchPlayFinished()
{
}

void SvGLScore::changeGroupActivity()
{
}

void SvGLScore::setGroupActivity()
{
}

void SvGLScore::translateGroup()
{
}

void SvGLScore::setTranslatedGroup()
{
}

void SvGLScore::changeGroupColor()
{
}

void SvGLScore::setChangedGroupColor()
{
}

void SvGLScore::deleteGroup()
{
}

void SvGLScore::setDeletedGroup()
{
}
