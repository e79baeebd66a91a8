#pragma once

#include "SvCommandDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The dialogs of the commands on all objects of a kind or one group.

// The three rescaling boxes of both bounds dialogs, with their links:
// rescaling enables and checks "Keep Graphical Aspect" alike, which
// enables "Move Object if Needed".
struct SvRescaleBoxes {
    QCheckBox *rescale = nullptr;
    QCheckBox *keepAspect = nullptr;
    QCheckBox *moveObject = nullptr;

    void build(QWidget *box);
};

class SvCurvesBoundsDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvCurvesBoundsDialog(QWidget *parent);

    QLineEdit *minEdit = nullptr;
    QLineEdit *maxEdit = nullptr;
    SvRescaleBoxes boxes;
};

class SvCurvesFlattenDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvCurvesFlattenDialog(QWidget *parent);
};

class SvCursorFinishedDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvCursorFinishedDialog(QWidget *parent);

    QRadioButton *play = nullptr;
    QRadioButton *mute = nullptr;
};

class SvSpatialPeriodDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvSpatialPeriodDialog(QWidget *parent, int32_t defaultScanPeriod);

    QRadioButton *setValue = nullptr;
    QSpinBox *value = nullptr;
    QRadioButton *shiftBy = nullptr;
    QSpinBox *shift = nullptr;
};

class SvIPPortDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvIPPortDialog(QWidget *parent, const QString &host, int32_t port);

    QCheckBox *triggers = nullptr;
    QCheckBox *curves = nullptr;
    QCheckBox *setIP = nullptr;
    QLineEdit *hostEdit = nullptr;
    QCheckBox *setPort = nullptr;
    QLineEdit *portEdit = nullptr;
};
