/*
 * Fills a settings dialog from the current view and its score, and writes the edited values back
 * when Apply is clicked. The dialog pointer, the three picked colours and their flags are members
 * that carry state from showPreferences to the slots that run later. A colour waits in its member
 * until setPreferences copies it, while the two opacity sliders act on the view as they are
 * dragged. The remaining slots forward one call to the current view and do nothing when there is
 * none.
 */
#include "SvView.h"

#include "SvEditLock.h"
#include "SvNumbers.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvSettingsDialog.h"
#include "SvTabs.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace {

// x 100, truncated, then into the slider's range.
int sliderValue(float value, const QSlider *slider)
{
    // A value of 2.5 becomes 250, and a slider that ends at 200 gets 200. Only the knob is held to
    // the range; the float behind it is not changed.
    return std::clamp(SvNumbers::hundredths(value, SvNumbers::Rounding::Trunc), slider->minimum(),
                      slider->maximum());
}

// Whole-number division drops the remainder: a step of 16 shows as 62, and setPreferences turns 62
// back into 16.
int shownFPS(int32_t displayStep)
{
    // A step of 0 or below cannot be divided by; 30 gives the default 33 back.
    return displayStep > 0 ? 1000 / displayStep : 30;
}

} // namespace

SvSettingsDialog *SvView::preferencesDialog() const
{
    return settingsDialog;
}

// Builds and wires a new dialog on each call, copies the present state into it and returns at
// once, since show does not block. The answer arrives later through setPreferences.
void SvView::showPreferences()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    // While a widget holds a keyboard grab, Qt sends every key to it, and the dialog's text fields
    // would get no typing.
    view->widget()->releaseKeyboard();

    auto *dialog = new SvSettingsDialog;
    settingsDialog = dialog;
    // Cleared for each new dialog; otherwise a colour picked in an earlier one would be applied
    // again by setPreferences.
    backgroundColorPicked = false;
    scoreColorPicked = false;
    gridColorPicked = false;
    pickedBackgroundColor.ID = 0;
    pickedScoreColor.ID = 0;
    pickedGridColor.ID = 0;

    connect(dialog->applyButton, &QPushButton::clicked, this, &SvView::setPreferences);
    connect(dialog->backgroundColorButton, &QPushButton::clicked, this, &SvView::pickBackColor);
    connect(dialog->scoreColorButton, &QPushButton::clicked, this, &SvView::pickScoreColor);
    connect(dialog->gridColorButton, &QPushButton::clicked, this, &SvView::pickGridColor);
    // Qt emits sliderMoved for a drag by the user, not for setValue, so filling the sliders below
    // does not write their rounded values back to the view.
    connect(dialog->gridOpacitySlider, &QSlider::sliderMoved, this, &SvView::setGridOpacity);
    connect(dialog->cursorZonesOpacitySlider, &QSlider::sliderMoved, this,
            &SvView::setCursorZonesOpacity);

    const SvEnv env = view->score()->env();
    // The check box is the inverse of the scheduler's own flag, which is read from the scheduler
    // and not from env. The step field can be edited only while the box starts out checked.
    const bool customStep = !view->scheduler()->autoStep();
    dialog->gridOpacitySlider->setValue(sliderValue(view->gridOpacity(), dialog->gridOpacitySlider));
    dialog->cursorZonesOpacitySlider->setValue(
        sliderValue(view->cursorZonesOpacity(), dialog->cursorZonesOpacitySlider));
    dialog->nameEdit->setText(env.name);
    dialog->idEdit->setText(SvNumbers::formatInt(env.ID));
    dialog->lengthEdit->setText(SvNumbers::formatInt(env.length));
    dialog->heightEdit->setText(SvNumbers::formatInt(env.height));

    dialog->broadcastAddressEdit->setText(env.broadcastAddress);
    dialog->inPortEdit->setText(SvNumbers::formatInt(env.inPort));
    dialog->curvesOSCEdit->setText(env.curvesOSC);
    dialog->curveCursorGroupIDCheck->setChecked(env.curvesArgs.cursorGroupID);
    dialog->curveCursorCustomIDCheck->setChecked(env.curvesArgs.cursorCustomID);
    dialog->curveGroupIDCheck->setChecked(env.curvesArgs.objectGroupID);
    dialog->curveCustomIDCheck->setChecked(env.curvesArgs.objectCustomID);
    dialog->curveAngleCheck->setChecked(env.curvesArgs.angle);
    dialog->curveValueCheck->setChecked(env.curvesArgs.value);
    dialog->triggersOSCEdit->setText(env.triggersOSC);
    dialog->triggerCursorGroupIDCheck->setChecked(env.triggersArgs.cursorGroupID);
    dialog->triggerCursorCustomIDCheck->setChecked(env.triggersArgs.cursorCustomID);
    dialog->triggerGroupIDCheck->setChecked(env.triggersArgs.objectGroupID);
    dialog->triggerCustomIDCheck->setChecked(env.triggersArgs.objectCustomID);
    dialog->triggerValueCheck->setChecked(env.triggersArgs.value);

    dialog->speedEdit->setText(SvNumbers::formatFloat(env.globalTempo));
    dialog->fpsSpin->setValue(shownFPS(env.displayStep));
    dialog->customStepCheck->setChecked(customStep);
    dialog->schedulerStepSpin->setValue(env.schedulerStep);
    dialog->schedulerStepSpin->setEnabled(customStep);

    dialog->hostEdit->setText(env.host);
    dialog->outPortEdit->setText(SvNumbers::formatInt(env.outPort));
    dialog->intValueEdit->setText(SvNumbers::formatInt(env.defaultIntValue));
    dialog->mappingMinEdit->setText(SvNumbers::formatFloat(env.mappingDefaultMin));
    dialog->mappingMaxEdit->setText(SvNumbers::formatFloat(env.mappingDefaultMax));
    dialog->scanPeriodSpin->setValue(env.defaultScanPeriod);

    dialog->show();
}

// Works on a copy of the score's SvEnv: fields not assigned here, such as oscInMode, keep their
// values, and the score gets the whole set in one call. The view's timer, labels, colours and OSC
// input follow, because they are to run with the new settings in place.
void SvView::setPreferences()
{
    SvScoreViewApi *view = currentView();
    SvSettingsDialog *dialog = settingsDialog;
    if (!view || !dialog)
        return;
    SvScore *score = view->score();
    SvScheduler *scheduler = view->scheduler();

    SvEnv env = score->env();
    // Without the flag, a dialog in which no colour was picked would overwrite the score's colour
    // with the placeholder left in the member.
    if (scoreColorPicked)
        env.scoreColor = pickedScoreColor;
    if (backgroundColorPicked)
        env.backgroundColor = pickedBackgroundColor;
    if (gridColorPicked)
        env.gridColor = pickedGridColor;
    env.name = dialog->nameEdit->text();
    env.ID = SvNumbers::toInt(dialog->idEdit->text());
    const int32_t length = SvNumbers::toInt(dialog->lengthEdit->text());
    const int32_t height = SvNumbers::toInt(dialog->heightEdit->text());
    // Has to be worked out before the next two lines overwrite the old length and height.
    const bool boundsChanged = length != env.length || height != env.height;
    env.length = length;
    env.height = height;
    env.globalTempo = SvNumbers::toFloat(dialog->speedEdit->text());
    // Integer division again: 30 gives 33 and 60 gives 16. The spin box's minimum must stay above
    // 0.
    env.displayStep = 1000 / dialog->fpsSpin->value();
    if (dialog->customStepCheck->isChecked()) {
        // With the box unchecked, env.schedulerStep keeps its earlier value, so it is shown again
        // the next time the dialog opens.
        env.schedulerStep = dialog->schedulerStepSpin->value();
        scheduler->setAutoStep(false);
    } else {
        scheduler->setAutoStep(true);
    }
    env.defaultScanPeriod = dialog->scanPeriodSpin->value();
    env.host = dialog->hostEdit->text();
    env.inPort = SvNumbers::toInt(dialog->inPortEdit->text());
    env.outPort = SvNumbers::toInt(dialog->outPortEdit->text());
    env.curvesOSC = dialog->curvesOSCEdit->text();
    env.triggersOSC = dialog->triggersOSCEdit->text();
    env.defaultIntValue = SvNumbers::toInt(dialog->intValueEdit->text());
    env.broadcastAddress = dialog->broadcastAddressEdit->text();
    env.curvesArgs.cursorGroupID = dialog->curveCursorGroupIDCheck->isChecked();
    env.curvesArgs.cursorCustomID = dialog->curveCursorCustomIDCheck->isChecked();
    env.curvesArgs.objectGroupID = dialog->curveGroupIDCheck->isChecked();
    env.curvesArgs.objectCustomID = dialog->curveCustomIDCheck->isChecked();
    env.curvesArgs.angle = dialog->curveAngleCheck->isChecked();
    env.curvesArgs.value = dialog->curveValueCheck->isChecked();
    env.triggersArgs.cursorGroupID = dialog->triggerCursorGroupIDCheck->isChecked();
    env.triggersArgs.cursorCustomID = dialog->triggerCursorCustomIDCheck->isChecked();
    env.triggersArgs.objectGroupID = dialog->triggerGroupIDCheck->isChecked();
    env.triggersArgs.objectCustomID = dialog->triggerCustomIDCheck->isChecked();
    env.triggersArgs.value = dialog->triggerValueCheck->isChecked();
    env.mappingDefaultMin = SvNumbers::toFloat(dialog->mappingMinEdit->text());
    env.mappingDefaultMax = SvNumbers::toFloat(dialog->mappingMaxEdit->text());
    {
        // The braces end the lock right after the swap, so the view calls below run without it.
        SvEditLock lock(*scheduler);
        score->setEnv(env);
    }

    // Stopped and started again after setEnv, since displayStep may have changed.
    view->stopRefreshTimer();
    view->startRefreshTimer();
    view->loadStatsAndBounds();
    // The name is joined on after both arg calls, so a "%1" typed into it stays as text. Length
    // 1000, height 800 and name "a" give "[1000x800] a".
    setCurrentTabText(QStringLiteral("[%1x%2] ").arg(env.length).arg(env.height) + env.name);
    view->setTempo(env.globalTempo);
    speedEdit->setText(SvNumbers::formatFloat(env.globalTempo));
    // The edit shows the full tempo while the slider may stop at its end.
    speedSlider->setValue(sliderValue(env.globalTempo, speedSlider));
    view->loadColors();
    // Listening is switched off whatever the mode and on again only if oscInMode is set, so a
    // changed inPort is not left with a listener started under the old one.
    view->setOSCinListening(false);
    if (env.oscInMode)
        view->setOSCinListening(true);
    scheduler->loadArgsFlags();
    if (boundsChanged)
        view->resetViewToWidget();
    dialog->accept();
}

// An invalid colour returns early and leaves an earlier pick and its flag untouched. A valid one
// is only stored; the score changes when setPreferences runs.
void SvView::pickBackColor()
{
    const QColor color = m_prompts.chooseColor();
    if (!color.isValid())
        return;
    pickedBackgroundColor.color = color;
    backgroundColorPicked = true;
}

void SvView::pickScoreColor()
{
    const QColor color = m_prompts.chooseColor();
    if (!color.isValid())
        return;
    pickedScoreColor.color = color;
    scoreColorPicked = true;
}

void SvView::pickGridColor()
{
    const QColor color = m_prompts.chooseColor();
    if (!color.isValid())
        return;
    pickedGridColor.color = color;
    gridColorPicked = true;
}

// The reverse of sliderValue: a position of 45 becomes 0.45. It takes effect during the drag and
// is not part of what setPreferences applies.
void SvView::setGridOpacity(int inOp)
{
    if (SvScoreViewApi *view = currentView())
        view->setGridOpacity(float(inOp) / 100.0f);
}

void SvView::setCursorZonesOpacity(int inOp)
{
    if (SvScoreViewApi *view = currentView())
        view->setCursorZonesOpacity(float(inOp) / 100.0f);
}

void SvView::showControl()
{
    if (SvScoreViewApi *view = currentView())
        view->openControl();
}

void SvView::showObjectEditor()
{
    if (SvScoreViewApi *view = currentView())
        view->openEditor();
}

void SvView::showAdvanced()
{
    if (SvScoreViewApi *view = currentView())
        view->open3DCenter();
}
