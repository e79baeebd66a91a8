/*
 * Lays out the command dialogs whose target is everything of a kind or a single group, and links
 * the widgets that depend on one another. The constructors share one order: the target choice from
 * addAllOrGroup, then the fields and boxes, then the buttons. They set starting values and apply
 * nothing; the results are read through the public widget pointers.
 */
#include "SvGlobalDialogs.h"

#include "SvNumbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Call it once, on a box without a layout, because it installs one; until then the three pointers
// are null.
void SvRescaleBoxes::build(QWidget *box)
{
    auto *col = new QVBoxLayout(box);
    rescale = new QCheckBox(QStringLiteral("Rescale Curve Points to fit the Bounds"), box);
    keepAspect = new QCheckBox(QStringLiteral("Keep Graphical Aspect"), box);
    moveObject = new QCheckBox(QStringLiteral("Move Object if Needed"), box);
    // Set by hand because rescale starts unticked and toggled is not emitted for a starting state.
    keepAspect->setEnabled(false);
    moveObject->setEnabled(false);
    col->addWidget(rescale);
    col->addWidget(keepAspect);
    col->addWidget(moveObject);
    // A local copy lets the lambda hold the check box itself instead of the address of this
    // struct.
    QCheckBox *keep = keepAspect;
    QObject::connect(rescale, &QCheckBox::toggled, keep, [keep](bool on) {
        keep->setEnabled(on);
        // When this changes the tick, keepAspect emits its own toggled signal, which enables or
        // disables moveObject. The tick of moveObject is left alone, so it can be disabled and
        // still ticked.
        keep->setChecked(on);
    });
    QObject::connect(keepAspect, &QCheckBox::toggled, moveObject, &QWidget::setEnabled);
}

SvCurvesBoundsDialog::SvCurvesBoundsDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Change Curves Bounds"))
{
    addAllOrGroup(QStringLiteral("All Curves"));
    const QList<QLineEdit *> edits = addFields({QStringLiteral("Min"), QStringLiteral("Max")},
                                               {QStringLiteral("0"), QStringLiteral("1")});
    // The indices follow the order of the labels above, so a field put in front shifts both.
    minEdit = edits[0];
    maxEdit = edits[1];
    boxes.build(addBox(true));
    addButtons(false);
}

SvCurvesFlattenDialog::SvCurvesFlattenDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Flatten Curves"))
{
    addAllOrGroup(QStringLiteral("All Curves"));
    addButtons(false);
}

SvCursorFinishedDialog::SvCursorFinishedDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Set Cursors Playback if Finished"))
{
    addAllOrGroup(QStringLiteral("All Cursors"));
    QGroupBox *box = addBox(false);
    auto *col = new QVBoxLayout(box);
    play = new QRadioButton(QStringLiteral("Play When Finished"), box);
    mute = new QRadioButton(QStringLiteral("Mute When Finished"), box);
    // Radio buttons under one parent exclude each other, so picking mute clears this one.
    play->setChecked(true);
    col->addWidget(play);
    col->addWidget(mute);
    addButtons(false);
}

SvSpatialPeriodDialog::SvSpatialPeriodDialog(QWidget *parent, int32_t defaultScanPeriod)
    : SvCommandDialog(parent, QStringLiteral("Set Curves Scan Periods"))
{
    addAllOrGroup(QStringLiteral("All Curves"));
    QGroupBox *box = addBox(false);
    auto *grid = new QGridLayout(box);
    setValue = new QRadioButton(QStringLiteral("Set Value"), box);
    setValue->setChecked(true);
    value = new QSpinBox(box);
    // The range must come before the value: QSpinBox clamps to the range in force, which is 0 to
    // 99 at first, so a default of 500 would be cut to 99. With this range a default of 2 becomes
    // 5.
    value->setRange(5, 100000);
    value->setValue(defaultScanPeriod);
    shiftBy = new QRadioButton(QStringLiteral("Shift by"), box);
    shift = new QSpinBox(box);
    // Bounds the shift alone, not the period that results from it.
    shift->setRange(-100000, 100000);
    shift->setValue(0);
    grid->addWidget(setValue, 0, 0);
    grid->addWidget(value, 0, 1);
    grid->addWidget(shiftBy, 1, 0);
    grid->addWidget(shift, 1, 1);
    linkEnabled(setValue, value);
    linkEnabled(shiftBy, shift);
    addButtons(false);
}

SvIPPortDialog::SvIPPortDialog(QWidget *parent, const QString &host, int32_t port)
    : SvCommandDialog(parent, QStringLiteral("Set Triggers/Curves IP and Port"))
{
    addAllOrGroup(QStringLiteral("All Objects"));
    QGroupBox *kinds = addBox(true);
    auto *row = new QHBoxLayout(kinds);
    triggers = new QCheckBox(QStringLiteral("Triggers"), kinds);
    curves = new QCheckBox(QStringLiteral("Curves"), kinds);
    triggers->setChecked(true);
    curves->setChecked(true);
    row->addWidget(triggers);
    row->addWidget(curves);
    QGroupBox *box = addBox(false);
    auto *grid = new QGridLayout(box);
    // Check boxes, not radio buttons: host and port can be set together or one without the other.
    setIP = new QCheckBox(QStringLiteral("Set IP"), box);
    setIP->setChecked(true);
    hostEdit = new QLineEdit(host, box);
    setPort = new QCheckBox(QStringLiteral("Set Port"), box);
    setPort->setChecked(true);
    // Edited as text with no validator set here, so what is read back may be empty or not a
    // number.
    portEdit = new QLineEdit(SvNumbers::formatInt(port), box);
    grid->addWidget(setIP, 0, 0);
    grid->addWidget(hostEdit, 0, 1);
    grid->addWidget(setPort, 1, 0);
    grid->addWidget(portEdit, 1, 1);
    linkEnabled(setIP, hostEdit);
    linkEnabled(setPort, portEdit);
    addButtons(false);
}
