/*
 * Opens the playback window, display and grid step dialogs and carries their values into the view.
 * Opening a dialog returns at once; its pointer stays in a member, so the matching set method can
 * apply it without a click on its button. Both ways end in the same apply method, which writes the
 * values, calls storeViewState and accepts the dialog.
 */
#include "SvGLScore.h"

#include "SvEditMath.h"
#include "SvNumbers.h"
#include "SvScheduler.h"
#include "SvViewDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

// Playback window, display switches, grid step and the two opacities: view
// values, copied into the score's settings as they change (not the
// opacities).

void SvGLScore::setGridOpacity(float opacity)
{
    m_gridOpacity = opacity;
}

void SvGLScore::setCursorZonesOpacity(float opacity)
{
    m_cursorZonesOpacity = opacity;
}

void SvGLScore::changePlaybackTime()
{
    auto *dialog = new SvPlaybackTimeDialog(this, m_scheduler->startTime(),
                                            m_scheduler->stopTime());
    // Holds the dialog opened last, while the lambda below keeps to its own: with two open, each
    // button applies its own fields.
    m_playbackTimeDialog = dialog;
    // The dialog is also the context object, so the connection ends with it and the lambda cannot
    // run on a destroyed dialog.
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyPlaybackTime(*dialog); });
    dialog->show();
}

void SvGLScore::setPlaybackTime()
{
    if (m_playbackTimeDialog)
        applyPlaybackTime(*m_playbackTimeDialog);
}

void SvGLScore::applyPlaybackTime(SvPlaybackTimeDialog &dialog)
{
    // The two texts are judged as a pair, and the scheduler gets the resulting window rather than
    // the raw numbers.
    const auto window = SvEditMath::playbackWindow(SvNumbers::toFloat(dialog.start->text()),
                                                   SvNumbers::toFloat(dialog.stop->text()));
    m_scheduler->setStartTime(window.first);
    m_scheduler->setStopTime(window.second);
    storeViewState();
    // Playback goes on: prepare takes the edit lock itself.
    m_scheduler->prepare();
    dialog.accept();
}

void SvGLScore::changeDisplay()
{
    // The same seven switches are read back in applyDisplay; a new one needs a line in both
    // places.
    SvDisplayFlags flags;
    flags.scoreDraw = m_scoreDraw;
    flags.displayOn = m_displayOn;
    flags.showGrid = m_showGrid;
    flags.crossesDraw = m_crossesDraw;
    flags.circlesDraw = m_circlesDraw;
    flags.rectDraw = m_rectDraw;
    flags.showCursorsArea = m_showCursorsArea;
    auto *dialog = new SvDisplayDialog(this, flags);
    m_displayDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyDisplay(*dialog); });
    dialog->show();
}

void SvGLScore::setChangedDisplay()
{
    if (m_displayDialog)
        applyDisplay(*m_displayDialog);
}

void SvGLScore::applyDisplay(SvDisplayDialog &dialog)
{
    dialog.accept();
    const SvDisplayFlags flags = dialog.flags();
    m_scoreDraw = flags.scoreDraw;
    m_displayOn = flags.displayOn;
    m_showGrid = flags.showGrid;
    m_crossesDraw = flags.crossesDraw;
    m_circlesDraw = flags.circlesDraw;
    m_rectDraw = flags.rectDraw;
    m_showCursorsArea = flags.showCursorsArea;
    storeViewState();
    updateViewMenus();
}

void SvGLScore::changeGridStep()
{
    // The slider's maximum comes from the camera length at this moment and is not updated while
    // the dialog is open.
    auto *dialog = new SvGridStepDialog(this, m_gridStepHundredths,
                                        SvEditMath::gridSliderMaximum(m_camera.length()));
    m_gridStepDialog = dialog;
    // The moved slider's own dialog shows the value.
    connect(dialog->slider, &QSlider::sliderMoved, dialog, [this, dialog](int value) {
        // The slider counts hundredths, so 150 is written as 1.5. sliderMoved comes from the
        // user's drag, not from setValue, and the step changes during the drag, before the button
        // is pressed.
        dialog->step->setText(SvNumbers::formatDouble(double(value) / 100.0));
        setDynamicGridStep(value);
    });
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyGridStep(*dialog); });
    dialog->show();
}

void SvGLScore::setDynamicGridStep(int value)
{
    m_autoGridStep = false;
    m_gridStep = SvEditMath::gridStepFromSlider(value);
    // Derived from the step now in force, not from the slider value, so the next dialog opens on
    // that step.
    m_gridStepHundredths = hundredthsOf(m_gridStep);
    storeViewState();
    // The automatic grid step's check mark follows.
    updateViewMenus();
}

void SvGLScore::setGridStep()
{
    if (m_gridStepDialog)
        applyGridStep(*m_gridStepDialog);
}

// Reads the text, which a drag fills as well, so typed and dragged steps end up on the same path.
void SvGLScore::applyGridStep(SvGridStepDialog &dialog)
{
    m_autoGridStep = false;
    m_gridStep = SvEditMath::gridStepFromText(SvNumbers::toDouble(dialog.step->text()));
    m_gridStepHundredths = hundredthsOf(m_gridStep);
    storeViewState();
    updateViewMenus();
    dialog.accept();
}
