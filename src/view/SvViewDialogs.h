/*
 * Declares dialogs that take their starting values in the constructor and leave the edited ones in
 * public widget pointers. The constructors set these pointers.
 */
#pragma once

#include "SvCommandDialog.h"

class QCheckBox;
class QLineEdit;
class QSlider;

// The dialogs that set view-wide values.

class SvPlaybackTimeDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvPlaybackTimeDialog(QWidget *parent, float startTime, float stopTime);

    // The text is unparsed; whoever reads it converts it to a number.
    QLineEdit *start = nullptr;
    QLineEdit *stop = nullptr;
};

// Travels both ways: presets into SvDisplayDialog, choices out of flags().
struct SvDisplayFlags {
    bool scoreDraw = false;
    bool displayOn = false;
    bool showGrid = false;
    bool crossesDraw = false;
    bool circlesDraw = false;
    bool rectDraw = false;
    bool showCursorsArea = false;
};

class SvDisplayDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvDisplayDialog(QWidget *parent, const SvDisplayFlags &flags);

    SvDisplayFlags flags() const;

    QCheckBox *scoreDraw = nullptr;
    QCheckBox *displayOn = nullptr;
    QCheckBox *showGrid = nullptr;
    QCheckBox *crossesDraw = nullptr;
    QCheckBox *circlesDraw = nullptr;
    QCheckBox *rectDraw = nullptr;
    QCheckBox *showCursorsArea = nullptr;
};

class SvGridStepDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvGridStepDialog(QWidget *parent, int32_t hundredths, int32_t sliderMaximum);

    QLineEdit *step = nullptr;
    // Counts hundredths of the step, from 1 to sliderMaximum, while the edit shows the step
    // itself.
    QSlider *slider = nullptr;
};
