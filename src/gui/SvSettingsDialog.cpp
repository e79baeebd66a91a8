/*
 * Builds the settings dialog's widgets and lays them out on four tab pages, leaving their values
 * to the code that opens it. The constructor calls one create function per page; each fills the
 * public widget pointers and returns a page that the tab widget takes over. Widgets are made
 * without a parent and get one when their layout is attached to a widget. Apply has no handler
 * here, while Cancel closes the dialog and thereby deletes it, so the public pointers must not be
 * used after that.
 */
#include "SvSettingsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QSlider *opacitySlider(int minimum, int maximum)
{
    // The range also limits later setValue calls: on a 2 to 40 slider, 50 becomes 40. A new
    // slider's value of 0 is raised to the minimum, so it starts at 2.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QSpinBox *spinBox(int minimum, int maximum)
{
    auto *spin = new QSpinBox;
    // Values set from code are clamped as well: 75 in the 1 to 60 box becomes 60. Until it is
    // filled in, the box shows its minimum.
    spin->setRange(minimum, maximum);
    return spin;
}

void addRow(QGridLayout *grid, int row, const QString &label, QWidget *widget)
{
    // The grid may not belong to a widget yet; label and field then wait for their parent until
    // the grid is added to one that does.
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(widget, row, 1);
}

QLineEdit *formatEdit()
{
    auto *edit = new QLineEdit;
    // The fixed width leaves the rest of the row to the check boxes, which share a dialog that
    // cannot be widened.
    edit->setFixedSize(120, 22);
    return edit;
}

void addAll(QHBoxLayout *row, std::initializer_list<QWidget *> widgets)
{
    // The list order is the order on screen from left to right, so it has to follow the argument
    // order noted in the header.
    for (QWidget *w : widgets)
        row->addWidget(w);
}

} // namespace

SvSettingsDialog::SvSettingsDialog()
{
    setWindowTitle(tr("Score Settings"));
    // close() deletes the dialog, so it must be created with new and never live on the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    pages = new QTabWidget;
    pages->addTab(createScorePage(), tr("Score"));
    pages->addTab(createOSCPage(), tr("OSC"));
    pages->addTab(createTimePage(), tr("Time"));
    pages->addTab(createDefaultsPage(), tr("Default Values"));

    auto *buttons = new QGroupBox;
    buttons->setFlat(true);
    auto *buttonRow = new QHBoxLayout(buttons);
    cancelButton = new QPushButton(tr("Cancel"));
    applyButton = new QPushButton(tr("Apply"));
    // Lets the main Return key trigger Apply while a text field has the focus. The keypad's Enter
    // is a separate key code and is not covered.
    applyButton->setShortcut(Qt::Key_Return);
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(applyButton);
    // Uses close rather than reject, so the delete-on-close attribute takes effect through the
    // ordinary close path.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addWidget(pages);
    layout->addWidget(buttons);

    // The window cannot grow, so a row added to a page must still fit into this size along with
    // the tabs and buttons.
    setFixedSize(460, 330);
    setWindowModality(Qt::ApplicationModal);
}

QWidget *SvSettingsDialog::createScorePage()
{
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);

    auto *sliders = new QGridLayout;
    gridOpacitySlider = opacitySlider(2, 40);
    cursorZonesOpacitySlider = opacitySlider(2, 35);
    addRow(sliders, 0, tr("Grid Opacity"), gridOpacitySlider);
    addRow(sliders, 1, tr("Cursors Zones Opacity"), cursorZonesOpacitySlider);
    // Attaching the grid is what gives its sliders and labels the page as parent; without it they
    // would have no owner and would not appear on the page.
    stack->addLayout(sliders);

    auto *colors = new QHBoxLayout;
    backgroundColorButton = new QPushButton(tr("Background Color"));
    scoreColorButton = new QPushButton(tr("Score Color"));
    gridColorButton = new QPushButton(tr("Grid Color"));
    colors->addWidget(backgroundColorButton);
    colors->addWidget(scoreColorButton);
    colors->addWidget(gridColorButton);
    stack->addLayout(colors);

    auto *fields = new QGridLayout;
    // These fields have no validator, so numbers such as the length arrive as free text and must
    // be checked by whoever reads them.
    nameEdit = new QLineEdit;
    idEdit = new QLineEdit;
    lengthEdit = new QLineEdit;
    heightEdit = new QLineEdit;
    addRow(fields, 0, tr("Score Name"), nameEdit);
    addRow(fields, 1, tr("ID"), idEdit);
    addRow(fields, 2, tr("Current Length (in s)"), lengthEdit);
    addRow(fields, 3, tr("Current Height (in s)"), heightEdit);
    stack->addLayout(fields);
    return page;
}

QWidget *SvSettingsDialog::createOSCPage()
{
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);

    auto *addresses = new QGroupBox;
    addresses->setFlat(true);
    auto *grid = new QGridLayout(addresses);
    broadcastAddressEdit = new QLineEdit;
    inPortEdit = new QLineEdit;
    addRow(grid, 0, tr("OSC OUT Config Message IP"), broadcastAddressEdit);
    addRow(grid, 1, tr("OSC IN Port"), inPortEdit);
    stack->addWidget(addresses);

    auto *curves = new QGroupBox(tr("OSC Curves Format"));
    auto *curveRow = new QHBoxLayout(curves);
    curvesOSCEdit = formatEdit();
    // The trigger row below uses the same short captions, so tell the boxes apart by member, not
    // by text.
    curveCursorGroupIDCheck = new QCheckBox(tr("cGID"));
    curveCursorCustomIDCheck = new QCheckBox(tr("cID"));
    curveGroupIDCheck = new QCheckBox(tr("GID"));
    curveCustomIDCheck = new QCheckBox(tr("ID"));
    curveAngleCheck = new QCheckBox(tr("A"));
    curveValueCheck = new QCheckBox(tr("V"));
    addAll(curveRow, {curvesOSCEdit, curveCursorGroupIDCheck, curveCursorCustomIDCheck, curveGroupIDCheck, curveCustomIDCheck, curveAngleCheck, curveValueCheck});
    stack->addWidget(curves);

    auto *triggers = new QGroupBox(tr("OSC Triggers Format"));
    auto *triggerRow = new QHBoxLayout(triggers);
    triggersOSCEdit = formatEdit();
    triggerCursorGroupIDCheck = new QCheckBox(tr("cGID"));
    triggerCursorCustomIDCheck = new QCheckBox(tr("cID"));
    triggerGroupIDCheck = new QCheckBox(tr("GID"));
    triggerCustomIDCheck = new QCheckBox(tr("ID"));
    triggerValueCheck = new QCheckBox(tr("V"));
    addAll(triggerRow, {triggersOSCEdit, triggerCursorGroupIDCheck, triggerCursorCustomIDCheck, triggerGroupIDCheck, triggerCustomIDCheck, triggerValueCheck});
    stack->addWidget(triggers);
    return page;
}

QWidget *SvSettingsDialog::createTimePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    speedEdit = new QLineEdit;
    fpsSpin = spinBox(1, 60);
    addRow(grid, 0, tr("Speed"), speedEdit);
    addRow(grid, 1, tr("Display FPS"), fpsSpin);
    customStepCheck = new QCheckBox(tr("Custom Scheduler Step (in ms)"));
    // The user cannot click a disabled check box, but setChecked from code still works and still
    // emits toggled.
    customStepCheck->setEnabled(false);
    schedulerStepSpin = spinBox(2, 100);
    // toggled fires only when the check changes, so this link does not set the spin box's enabled
    // state at construction.
    connect(customStepCheck, &QCheckBox::toggled, schedulerStepSpin, &QWidget::setEnabled);
    grid->addWidget(customStepCheck, 2, 0);
    grid->addWidget(schedulerStepSpin, 2, 1);
    return page;
}

QWidget *SvSettingsDialog::createDefaultsPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    hostEdit = new QLineEdit;
    outPortEdit = new QLineEdit;
    intValueEdit = new QLineEdit;
    mappingMinEdit = new QLineEdit;
    mappingMaxEdit = new QLineEdit;
    // Starts at 5, the lowest period the box accepts, until a value is set.
    scanPeriodSpin = spinBox(5, 100000);
    addRow(grid, 0, tr("Host IP"), hostEdit);
    addRow(grid, 1, tr("UDP OSC Out Port"), outPortEdit);
    addRow(grid, 2, tr("OSC Triggers Int Value"), intValueEdit);
    addRow(grid, 3, tr("Curves Mapping Minimum"), mappingMinEdit);
    addRow(grid, 4, tr("Curves Mapping Maximum"), mappingMaxEdit);
    addRow(grid, 5, tr("Curves Scan Period (in ms)"), scanPeriodSpin);
    return page;
}
