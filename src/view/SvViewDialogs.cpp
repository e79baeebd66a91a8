/*
 * Builds three command dialogs whose widgets start out with the values passed in. Each constructor
 * adds its rows through the addFields or addBox helpers and calls addButtons last. The entered
 * values stay in the public widgets, and flags() gathers the check boxes into a struct.
 */
#include "SvViewDialogs.h"

#include "SvNumbers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

SvPlaybackTimeDialog::SvPlaybackTimeDialog(QWidget *parent, float startTime, float stopTime)
    : SvCommandDialog(parent, QStringLiteral("Set Playback"))
{
    const QList<QLineEdit *> edits = addFields(
        {QStringLiteral("Initial Time (in s)"), QStringLiteral("Final Time (in s)")},
        {SvNumbers::formatDouble(startTime), SvNumbers::formatDouble(stopTime)});
    // The indexes follow the label order above, 0 for the initial and 1 for the final time;
    // reorder both together.
    start = edits[0];
    stop = edits[1];
    addButtons(false);
}

SvDisplayDialog::SvDisplayDialog(QWidget *parent, const SvDisplayFlags &flags)
    : SvCommandDialog(parent, QStringLiteral("Change Display"))
{
    QGroupBox *box = addBox(true);
    auto *col = new QVBoxLayout(box);
    // Appends one preset check box to the column, so the order of the calls below is the order on
    // screen.
    const auto check = [box, col](const char *text, bool on) {
        auto *c = new QCheckBox(QString::fromLatin1(text), box);
        c->setChecked(on);
        col->addWidget(c);
        return c;
    };
    scoreDraw = check("Show Workspace", flags.scoreDraw);
    displayOn = check("Show On Screen Infos", flags.displayOn);
    showGrid = check("Show Grid", flags.showGrid);
    crossesDraw = check("Show Center Crosses", flags.crossesDraw);
    circlesDraw = check("Show Curves Circles", flags.circlesDraw);
    rectDraw = check("Show Curves Rectangles", flags.rectDraw);
    showCursorsArea = check("Show Cursors Impact Zones", flags.showCursorsArea);
    addButtons(false);
}

// Reads the boxes' present state. A new display flag needs a line here as well as in the
// constructor, or it comes back as false.
SvDisplayFlags SvDisplayDialog::flags() const
{
    SvDisplayFlags f;
    f.scoreDraw = scoreDraw->isChecked();
    f.displayOn = displayOn->isChecked();
    f.showGrid = showGrid->isChecked();
    f.crossesDraw = crossesDraw->isChecked();
    f.circlesDraw = circlesDraw->isChecked();
    f.rectDraw = rectDraw->isChecked();
    f.showCursorsArea = showCursorsArea->isChecked();
    return f;
}

SvGridStepDialog::SvGridStepDialog(QWidget *parent, int32_t hundredths, int32_t sliderMaximum)
    : SvCommandDialog(parent, QStringLiteral("Change Grid Step"))
{
    QGroupBox *box = addBox(true);
    auto *row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("Grid Step"), box));
    // The step is kept in hundredths: 150 shows as 1.5.
    step = new QLineEdit(SvNumbers::formatDouble(double(hundredths) / 100.0), box);
    step->selectAll();
    step->setFocus();
    row->addWidget(step);
    QGroupBox *sliderBox = addBox(true);
    auto *sliderRow = new QHBoxLayout(sliderBox);
    slider = new QSlider(Qt::Horizontal, sliderBox);
    slider->setTickPosition(QSlider::NoTicks);
    // The range comes before the value because QSlider clamps to its current range, 0 to 99 by
    // default, which would cut 150 to 99.
    slider->setRange(1, sliderMaximum);
    slider->setValue(hundredths);
    sliderRow->addWidget(slider);
    addButtons(false);
}
