/*
 * Builds the program's command dialogs directly, with no handlers for their commands, and checks
 * their state through their public widgets. Two tests are driven by tables of maker functions: a
 * row stores how to build a dialog, and the test calls it with a fresh parent widget and a fresh
 * set of score objects. The other tests construct particular dialogs and toggle their boxes to see
 * which fields follow. The texts expected in the tables come from the values set on the shared
 * targets, so the two must be changed together.
 */
#include "SvGlobalDialogs.h"
#include "SvGroupDialogs.h"
#include "SvObjectDialogs.h"
#include "SvSchedulerFixture.h"
#include "SvViewDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

// The dialogs alone, without a view: what they show when built, their
// enabling links, and how Cancel and Return behave.

namespace {

// A score with one curve, a circle with a cursor, for the targets.
struct Targets {
    SvScore score{QStringLiteral("t"), 0, 20, 10};
    SvCurve *curve = nullptr;
    SvTraject *circle = nullptr;
    SvCursor *cursor = nullptr;

    // Most values set here reappear as expected texts in titlesAndTexts_data: the scale as "0.5",
    // the custom ID and name in the title "ID = 7 / Name = ramp", the layer as "4".
    Targets()
    {
        curve = SvFixture::addRamp(score, 0, SvFixture::pt(1, 2), 4.0f);
        curve->setScale(0.5f);
        curve->setAngle(12.5f);
        // Lies below the spin box minimum of 5 on purpose: spinRangesAndSize relies on it to see
        // the value clamped.
        curve->setSpatialPeriod(3);
        curve->setCustomID(7);
        curve->setName(QStringLiteral("ramp"));
        circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 1.25f);
        // The last two numbers are the pair the "offsets" row expects, "1.5" and "3"; the current
        // offset set next is a separate value with its own dialog.
        cursor = SvFixture::addCursor(score, 0, circle, true, RepeatMode, 0.5f, 1.5f, 3.0f);
        cursor->setOffset(2.0f);
        curve->setLayer(4);
    }
};

} // namespace

class tst_SvCommandDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void titlesAndTexts_data();
    void titlesAndTexts();
    void groupChoiceLink();
    void rescaleLinks();
    void translateLinks();
    void spinRangesAndSize();
    void cancelHidesWithoutDeleting();
    void returnAppliesOnce_data();
    void returnAppliesOnce();
};

using Maker = std::function<SvCommandDialog *(QWidget *, Targets &)>;
// Needed for the test tables, which carry their cells as QVariant. A row holds a function and not
// a finished dialog because the parent and targets exist only once the test itself runs.
Q_DECLARE_METATYPE(Maker)

void tst_SvCommandDialogs::titlesAndTexts_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts"); // the dialog's line edits in order

    const auto row = [](const char *name, Maker make, const char *title, QStringList texts) {
        QTest::newRow(name) << make << QString::fromLatin1(title) << texts;
    };
    row("activity", [](QWidget *p, Targets &) { return new SvGroupActivityDialog(p); },
        "Change Activity", {"0"});
    row("move group",
        [](QWidget *p, Targets &) { return new SvTranslateGroupDialog(p); },
        "Move or Rotate Group", {"0", "0", "0", "0", "0", "0", "0"});
    row("group color", [](QWidget *p, Targets &) { return new SvGroupColorDialog(p); },
        "Change Group Color", {"0"});
    row("delete group", [](QWidget *p, Targets &) { return new SvDeleteGroupDialog(p); },
        "Delete Group", {"0"});
    row("curves bounds", [](QWidget *p, Targets &) { return new SvCurvesBoundsDialog(p); },
        "Change Curves Bounds", {"0", "0", "1"});
    row("flatten", [](QWidget *p, Targets &) { return new SvCurvesFlattenDialog(p); },
        "Flatten Curves", {"0"});
    row("finished", [](QWidget *p, Targets &) { return new SvCursorFinishedDialog(p); },
        "Set Cursors Playback if Finished", {"0"});
    // The period 20 is missing from the expected texts because it sits in a spin box, whose inner
    // edit the test skips; the "0" is the group.
    row("scan periods", [](QWidget *p, Targets &) { return new SvSpatialPeriodDialog(p, 20); },
        "Set Curves Scan Periods", {"0"});
    row("host and port",
        [](QWidget *p, Targets &) {
            return new SvIPPortDialog(p, QStringLiteral("10.0.0.1"), 1979);
        },
        "Set Triggers/Curves IP and Port", {"0", "10.0.0.1", "1979"});
    // The position of the curve, x 1 and y 2 from Targets, followed by z.
    row("move to", [](QWidget *p, Targets &t) { return new SvObjectPosDialog(p, t.curve); },
        "ID = 7 / Name = ramp", {"1", "2", "0"});
    row("layer", [](QWidget *p, Targets &t) { return new SvLayerDialog(p, t.curve); },
        "Change Layer", {"4"});
    row("current offset",
        [](QWidget *p, Targets &t) { return new SvCurrentOffsetDialog(p, t.cursor); },
        "Set Current Offset", {"2"});
    row("offsets", [](QWidget *p, Targets &t) { return new SvOffsetsDialog(p, t.cursor); },
        "Change Offsets", {"1.5", "3"});
    row("curve bounds",
        [](QWidget *p, Targets &t) { return new SvCurveBoundsDialog(p, t.curve); },
        "Change Curve Bounds", {"0", "4"});
    row("curve scale", [](QWidget *p, Targets &t) { return new SvCurveScaleDialog(p, t.curve); },
        "Change Curve Scale", {"0.5"});
    row("curve angle", [](QWidget *p, Targets &t) { return new SvCurveAngleDialog(p, t.curve); },
        "Change Angle", {"12.5"});
    row("radius", [](QWidget *p, Targets &t) { return new SvRadiusDialog(p, t.circle); },
        "Change Radius", {"1.25"});
    // The circumference of the circle with radius 1.25: 2 × pi × 1.25 = 7.85398, shown with six
    // significant digits.
    row("length", [](QWidget *p, Targets &t) { return new SvLengthDialog(p, t.circle); },
        "Change Length", {"7.85398"});
    row("playback", [](QWidget *p, Targets &) { return new SvPlaybackTimeDialog(p, 1.5f, 0.0f); },
        "Set Playback", {"1.5", "0"});
    // The step is passed in hundredths and shown in units, so 28 reads "0.28".
    row("grid step", [](QWidget *p, Targets &) { return new SvGridStepDialog(p, 28, 2000); },
        "Change Grid Step", {"0.28"});
}

void tst_SvCommandDialogs::titlesAndTexts()
{
    QFETCH(Maker, make);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    // Declared before the parent and so destroyed after it: the dialogs are children of the parent
    // and go first, while the objects they were built on still exist.
    Targets targets;
    QWidget parent;
    SvCommandDialog *dialog = make(&parent, targets);
    QCOMPARE(dialog->parent(), &parent);
    QCOMPARE(dialog->windowTitle(), title);
    QStringList shown;
    for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        // A spin box contains a line edit of its own, which findChildren also returns. Its parent
        // is the spin box, and that tells it apart from the dialog's own edits.
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            shown.append(edit->text());
    }
    QCOMPARE(shown, texts);
    QCOMPARE(dialog->applyButton()->text(), QStringLiteral("Apply"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    // Return must not delete a whole group unseen.
    const bool deletes = title == QLatin1String("Delete Group");
    QCOMPARE(dialog->applyButton()->isDefault(), !deletes);
    // Cancel left of Apply, in the last box.
    QCOMPARE(dialog->applyButton()->parent(), dialog->cancelButton()->parent());
    // Direct children come in the order they were added, so the last one is the box at the end; a
    // box nested in another is not counted.
    const QList<QGroupBox *> boxes = dialog->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(dialog->applyButton()->parent(), boxes.last());
}

void tst_SvCommandDialogs::groupChoiceLink()
{
    QWidget parent;
    SvCurvesFlattenDialog all(&parent);
    QVERIFY(all.allButton()->isChecked());
    QVERIFY(!all.groupEdit()->isEnabled());
    // With "all" chosen the number in the edit, still 0, plays no part, so group 5 matches too.
    QVERIFY(all.matches(5));
    all.groupButton()->setChecked(true);
    QVERIFY(all.groupEdit()->isEnabled());
    all.groupEdit()->setText(QStringLiteral("5"));
    QVERIFY(all.matches(5));
    QVERIFY(!all.matches(0));
    // Text that is no number reads as group 0, so the dialog then matches group 0 and no longer 5.
    all.groupEdit()->setText(QStringLiteral("five"));
    QCOMPARE(all.group(), 0);
    QVERIFY(all.matches(0));

    // This dialog matches by its edit from the start, with no switch to a group needed first: 0
    // matches and 1 does not.
    SvDeleteGroupDialog one(&parent);
    QCOMPARE(one.groupEdit()->selectedText(), QStringLiteral("0"));
    QVERIFY(one.matches(0));
    QVERIFY(!one.matches(1));
    one.groupEdit()->clear();
    QVERIFY(one.matches(0));
}

void tst_SvCommandDialogs::rescaleLinks()
{
    Targets targets;
    QWidget parent;
    SvCurvesBoundsDialog global(&parent);
    SvCurveBoundsDialog single(&parent, targets.curve);
    // Both dialogs, the one for many curves and the one for a single curve, hold the same set of
    // boxes, so the same links must work in each.
    for (SvRescaleBoxes *b : {&global.boxes, &single.boxes}) {
        QVERIFY(!b->rescale->isChecked());
        QVERIFY(!b->keepAspect->isEnabled());
        QVERIFY(!b->moveObject->isEnabled());
        // Turning rescale on enables both dependent boxes but ticks only keepAspect; turning it
        // off again must also clear that tick, not just grey the box out.
        b->rescale->setChecked(true);
        QVERIFY(b->keepAspect->isEnabled());
        QVERIFY(b->keepAspect->isChecked());
        QVERIFY(b->moveObject->isEnabled());
        QVERIFY(!b->moveObject->isChecked());
        b->rescale->setChecked(false);
        QVERIFY(!b->keepAspect->isEnabled());
        QVERIFY(!b->keepAspect->isChecked());
        QVERIFY(!b->moveObject->isEnabled());
    }
    QCOMPARE(global.minEdit->selectedText(), QStringLiteral("0"));
}

void tst_SvCommandDialogs::translateLinks()
{
    QWidget parent;
    SvTranslateGroupDialog d(&parent);
    QVERIFY(d.shiftBy->isChecked());
    QVERIFY(d.shiftAngle->isChecked());
    QVERIFY(d.rotateBox->isEnabled());
    // Rotation depends on curves being among the chosen kinds of object: clearing that box
    // disables the whole rotate box, and ticking it brings it back.
    d.curves->setChecked(false);
    QVERIFY(!d.rotateBox->isEnabled());
    d.curves->setChecked(true);
    QVERIFY(d.rotateBox->isEnabled());
    // Each axis has its own check box, which starts ticked and governs just the edit of the same
    // index.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(d.axisEdit[i]->isEnabled());
        QVERIFY(d.axisEdit[i]->maximumWidth() <= 80);
        d.axis[i]->setChecked(false);
        QVERIFY(!d.axisEdit[i]->isEnabled());
    }
    QVERIFY(d.angleEdit->maximumWidth() <= 50);
    // Unlike the axes, the layer and group ID changes start switched off, so their edits open only
    // after their boxes are ticked.
    QVERIFY(!d.layerEdit->isEnabled());
    QVERIFY(!d.groupIDEdit->isEnabled());
    d.setLayer->setChecked(true);
    QVERIFY(d.layerEdit->isEnabled());
    d.changeGroup->setChecked(true);
    QVERIFY(d.groupIDEdit->isEnabled());
}

void tst_SvCommandDialogs::spinRangesAndSize()
{
    Targets targets;
    QWidget parent;
    SvScanPeriodDialog single(&parent, targets.curve);
    QCOMPARE(single.period->minimum(), 5);
    QCOMPARE(single.period->maximum(), 100000);
    // 3 ms is brought to the nearest limit.
    QCOMPARE(single.period->value(), 5);
    QCOMPARE(single.size(), QSize(300, 125));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(single.minimumSize(), single.maximumSize());

    // Clamped from above this time: 200000 becomes 100000. The shift is relative, so its range
    // also reaches as far below zero.
    SvSpatialPeriodDialog global(&parent, 200000);
    QCOMPARE(global.value->value(), 100000);
    QCOMPARE(global.shift->minimum(), -100000);
    QCOMPARE(global.shift->maximum(), 100000);
    QVERIFY(global.value->isEnabled());
    QVERIFY(!global.shift->isEnabled());
    // Value and shift exclude each other: choosing the shift disables the absolute value and
    // enables its own field.
    global.shiftBy->setChecked(true);
    QVERIFY(!global.value->isEnabled());
    QVERIFY(global.shift->isEnabled());

    SvGridStepDialog grid(&parent, 28, 2000);
    QCOMPARE(grid.slider->minimum(), 1);
    QCOMPARE(grid.slider->maximum(), 2000);
    QCOMPARE(grid.slider->value(), 28);
    QCOMPARE(grid.slider->tickPosition(), QSlider::NoTicks);
}

void tst_SvCommandDialogs::cancelHidesWithoutDeleting()
{
    QWidget parent;
    // QPointer turns null when its object is deleted, which lets the check after Cancel tell a
    // hidden dialog from a destroyed one.
    QPointer<SvGroupActivityDialog> dialog = new SvGroupActivityDialog(&parent);
    dialog->show();
    QVERIFY(dialog->isVisible());
    dialog->cancelButton()->click();
    QVERIFY(!dialog->isVisible());
    // Carries out any pending deleteLater at once. Without it a deletion scheduled by closing
    // would still be waiting, and the next check would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    QCOMPARE(dialog->parent(), &parent);
}

void tst_SvCommandDialogs::returnAppliesOnce_data()
{
    QTest::addColumn<Maker>("make");
    // Where Return can reach "Apply" both as a shortcut and through the default button, the count
    // must still be 1 and not 2.
    QTest::addColumn<int>("applies"); // clicks of "Apply" after one Return
    // Both with the Return shortcut of their "Apply" and without.
    QTest::newRow("move group, shortcut")
        << Maker([](QWidget *p, Targets &) { return new SvTranslateGroupDialog(p); }) << 1;
    QTest::newRow("group color, shortcut")
        << Maker([](QWidget *p, Targets &) { return new SvGroupColorDialog(p); }) << 1;
    QTest::newRow("activity, default button only")
        << Maker([](QWidget *p, Targets &) { return new SvGroupActivityDialog(p); }) << 1;
    QTest::newRow("layer, default button only")
        << Maker([](QWidget *p, Targets &t) { return new SvLayerDialog(p, t.curve); }) << 1;
    // Neither button is pressed: the dialog stays open with what was typed.
    QTest::newRow("delete group, no default button")
        << Maker([](QWidget *p, Targets &) { return new SvDeleteGroupDialog(p); }) << 0;
}

void tst_SvCommandDialogs::returnAppliesOnce()
{
    QFETCH(Maker, make);
    QFETCH(int, applies);
    Targets targets;
    QWidget parent;
    SvCommandDialog *dialog = make(&parent, targets);
    int applied = 0;
    int cancelled = 0;
    // Accepting hides the dialog, as the visibility check below expects for rows where "Apply" is
    // clicked once.
    QObject::connect(dialog->applyButton(), &QPushButton::clicked, dialog, [&applied, dialog] {
        ++applied;
        dialog->accept();
    });
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog,
                     [&cancelled] { ++cancelled; });
    dialog->show();
    dialog->activateWindow();
    // Focus and shortcuts work only in the active window, so no key may be sent before this
    // succeeds.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QLineEdit *edit = dialog->findChildren<QLineEdit *>().first();
    // The selected first field has the focus: typing replaces its text.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), edit->text());
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Return);
    // A shortcut's click is animated: it lands a little later.
    QTRY_COMPARE(applied, applies);
    // QTRY_COMPARE stops as soon as the count fits, which for 0 is immediately. The extra wait
    // gives a late or second click time to show up before the count is compared again.
    QTest::qWait(300);
    QCOMPARE(applied, applies);
    QCOMPARE(cancelled, 0);
    QCOMPARE(dialog->isVisible(), applies == 0);
    // Exactly "3": the typed digit replaced the selected text instead of joining it, and Return
    // left it unchanged.
    QCOMPARE(edit->text(), QStringLiteral("3"));
    if (applies == 0) {
        // Showing made no button the default either.
        QVERIFY(!dialog->applyButton()->isDefault());
        QVERIFY(!dialog->cancelButton()->isDefault());
        // QDialog can promote an autoDefault button to default when it is shown or the button
        // gains focus, so this flag has to be off as well for Return to press nothing.
        QVERIFY(!dialog->applyButton()->autoDefault());
        QVERIFY(!dialog->cancelButton()->autoDefault());
        // The group edit keeps the focus; a further Return still presses nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(applied, 0);
        QCOMPARE(cancelled, 0);
        QVERIFY(dialog->isVisible());
    }
}

// Widgets need a QApplication, which this macro creates before running the slots.
QTEST_MAIN(tst_SvCommandDialogs)
#include "tst_SvCommandDialogs.moc"
