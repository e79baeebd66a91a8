/*
 * Exercises the object editor dialog through its named widgets, with a fake tool host standing in
 * for the application. A test prepares the editor, picks a tab, clicks "->" to get the proposed ID
 * and name, changes some fields and clicks the same button again, now labelled "Apply". What the
 * editor asked for is then read back from the host's recorded calls, warnings and colour prompts,
 * and from the score the host owns. The order matters: preparation resets the button to its first
 * step, and the tabs are locked once that step is done.
 */
#include "SvObjectEditor.h"

#include "SvFakeToolHost.h"
#include "SvSchedulerFixture.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace SvFixture;

namespace {

// The values are tab indexes handed to setCurrentIndex, so they must follow the order of the
// pages. construction() pins that order by comparing the tab texts.
enum Tab { CurveTab = 0, TrajectTab = 1, CursorTab = 2, TriggerTab = 3 };

// Bundles a fake host with the editor under test. The host is declared first because the editor is
// built on a reference to it: members are destroyed in reverse order, so the editor goes before
// the host it refers to.
struct Editor {
    SvFakeToolHost host;
    std::unique_ptr<SvObjectEditor> editor;

    // The environment has to be in the score before the editor exists, since the constructor
    // already fills fields from it; wholeNumberDefaults() reads such fields with no preparation in
    // between. With a null env the score keeps its own defaults.
    explicit Editor(const SvEnv *env = nullptr)
    {
        if (env)
            host.score()->setEnv(*env);
        editor = std::make_unique<SvObjectEditor>(host, nullptr);
    }

    // Looks a widget up by object name and type. A miss ends the whole run through qFatal instead
    // of returning null, so a renamed widget is reported by name and callers can use the result
    // without checking it.
    template <typename T>
    T *w(const char *name) const
    {
        T *widget = editor->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit *edit(const char *name) const { return w<QLineEdit>(name); }
    QRadioButton *radio(const char *name) const { return w<QRadioButton>(name); }
    QPushButton *next() const { return w<QPushButton>("nextButton"); }
    QTabWidget *tabs() const { return editor->findChild<QTabWidget *>(); }

    // prepareNewObject, choose the tab, "->".
    void firstStep(int tab, float x = 1.5f, float y = -2.0f, SvObject *selected = nullptr)
    {
        // The tab is chosen between preparation and click because the click locks the tab widget
        // and acts on the current page. Fields that preparation rewrites, such as the name or the
        // mapping limits, must therefore be typed after this helper returns.
        editor->prepareNewObject(x, y, selected);
        tabs()->setCurrentIndex(tab);
        next()->click();
    }
    // Returns the single recorded call of that name and aborts on none or several. A test that
    // applies the same kind of object twice has to clear host.calls in between, or the second
    // lookup would find two.
    SvFakeToolHost::Call only(const QString &name) const
    {
        const auto calls = host.callsNamed(name);
        if (calls.size() != 1)
            qFatal("%s called %d times", qPrintable(name), int(calls.size()));
        return calls.first();
    }
};

// Compared as a whole string, so the space before the line break and the one before the
// exclamation mark count.
const QString cursorWarning = QStringLiteral("You have to select a Trajectory \nto make a Cursor !");

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. Each test builds its own Editor, so no score, field text or recorded call carries over from
// one to the next.
class tst_SvObjectEditor : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void everyWidgetShowsAtTheDefaultFont();
    void wholeNumberDefaults();
    void enabling();
    void preparation();
    void titles();
    void controlStates_data();
    void controlStates();
    void proposals();
    void trigger();
    void idAndNameDefaults();
    void curves_data();
    void curves();
    void trajectories_data();
    void trajectories();
    void cursor();
    void colours();
    void freshIdAtApply();
    void hidingClearsTheMark_data();
    void hidingClearsTheMark();
    void cursorWithoutTrajectory();
    void failedCursorWarns_data();
    void failedCursorWarns();
};

// Pins the state straight after construction, before any prepareNewObject. Equal minimum and
// maximum sizes are what make the window fixed.
void tst_SvObjectEditor::construction()
{
    Editor e;
    SvObjectEditor &ed = *e.editor;
    QCOMPARE(ed.windowTitle(), QStringLiteral("Sorvan Object Editor"));
    QCOMPARE(ed.windowModality(), Qt::ApplicationModal);
    QCOMPARE(ed.minimumSize(), QSize(670, 580));
    QCOMPARE(ed.maximumSize(), QSize(670, 580));
    QCOMPARE(ed.pos(), QPoint(250, 80));
    QVERIFY(!ed.isVisible());
    QVERIFY(!e.w<QGroupBox>("generalBox")->isEnabled());
    QVERIFY(!e.w<QGroupBox>("specialBox")->isEnabled());
    QCOMPARE(e.next()->text(), QStringLiteral("->"));
    // Return reaches the next button through its shortcut. The two autoDefault checks go with it:
    // in a dialog, a focused autoDefault button takes Return for itself, so Cancel could be
    // pressed in place of the next step.
    QCOMPARE(e.next()->shortcut(), QKeySequence(Qt::Key_Return));
    QVERIFY(!e.next()->autoDefault());
    QVERIFY(!e.w<QPushButton>("cancelButton")->autoDefault());
    QStringList tabs;
    for (int i = 0; i < e.tabs()->count(); ++i)
        tabs.append(e.tabs()->tabText(i));
    QCOMPARE(tabs, QStringList({"Curve", "Trajectory", "Cursor", "Trigger"}));
    QCOMPARE(e.edit("xEdit")->text(), QStringLiteral("0.0"));
    QCOMPARE(e.edit("curveHostEdit")->text(), QStringLiteral("localhost"));
    QCOMPARE(e.edit("curvePortEdit")->text(), QStringLiteral("1979"));
    QCOMPARE(e.edit("triggerValueEdit")->text(), QStringLiteral("1"));
    QCOMPARE(e.edit("finalPctEdit")->text(), QStringLiteral("100"));
    QVERIFY(!ed.color1Chosen());
    QVERIFY(!ed.trajectSelected());
}

// At the platform's default font every field, label and button of each page
// lies inside the fixed 670 x 580, as wide as its text asks and at least one
// text line high. The pages are grabbed beside the test binary for a person
// to look at.
void tst_SvObjectEditor::everyWidgetShowsAtTheDefaultFont()
{
    Editor e;
    SvObjectEditor &ed = *e.editor;
    ed.prepareNewObject(0, 0, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    const QRect inside = ed.rect();
    // Misfits are collected and reported together at the end, so one run lists the faults of all
    // pages instead of stopping at the first.
    QStringList squeezed;
    for (int tab = 0; tab < e.tabs()->count(); ++tab) {
        e.tabs()->setCurrentIndex(tab);
        // Switching the tab only schedules some of the layout and paint work. Processing events
        // first lets the new page settle before it is grabbed and measured.
        QCoreApplication::processEvents();
        const QString name = e.tabs()->tabText(tab);
        ed.grab().save(QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("object-editor-%1.png").arg(tab)));
        for (QWidget *widget : ed.findChildren<QWidget *>()) {
            // Widgets on the pages not currently shown are invisible and get skipped here; they
            // are measured when the loop reaches their tab.
            if (!widget->isVisible()
                || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                     || qobject_cast<QLineEdit *>(widget)
                     || qobject_cast<QAbstractSpinBox *>(widget)))
                continue;
            // Positions are relative to the parent widget, so they are mapped to the editor before
            // the containment test. A label mapped to x = 600 with a width of 80 would end at 680,
            // beyond the 670 available, and be listed.
            const QRect r(widget->mapTo(&ed, QPoint(0, 0)), widget->size());
            const QSize want = widget->minimumSizeHint();
            // Line edits may lose a few pixels of frame height, never a text line.
            if (!inside.contains(r) || r.width() < want.width()
                || r.height() < widget->fontMetrics().height())
                squeezed << QStringLiteral("%1: %2 %3 %4x%5 wants %6x%7")
                                .arg(name, widget->metaObject()->className(),
                                     widget->objectName())
                                .arg(r.width())
                                .arg(r.height())
                                .arg(want.width())
                                .arg(want.height());
        }
    }
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QStringLiteral("; "))));
    ed.close();
}

// The constructor writes the mapping defaults as whole numbers, cut toward zero rather than
// rounded: 0.5 gives 0 and 9.9 gives 9.
void tst_SvObjectEditor::wholeNumberDefaults()
{
    SvEnv env(QStringLiteral("test"), 0, 100, 50);
    env.mappingDefaultMin = 0.5f;
    env.mappingDefaultMax = 9.9f;
    Editor e(&env);
    QCOMPARE(e.edit("valueMinEdit")->text(), QStringLiteral("0"));
    QCOMPARE(e.edit("valueMaxEdit")->text(), QStringLiteral("9"));
    QCOMPARE(e.edit("affectedMaxEdit")->text(), QStringLiteral("9"));

    // Out of 32 bits: 0, never undefined.
    env.mappingDefaultMax = 3e38f;
    // 3e38 and -1e10 both lie outside the range of a 32-bit int, about plus or minus 2.1e9.
    // Converting such a float directly is undefined in C++, so the range has to be tested before
    // the cast.
    env.mappingDefaultMin = -1e10f;
    Editor huge(&env);
    QCOMPARE(huge.edit("valueMaxEdit")->text(), QStringLiteral("0"));
    QCOMPARE(huge.edit("valueMinEdit")->text(), QStringLiteral("0"));

    // The preparation writes the mapping fields in the general form.
    e.editor->prepareNewObject(0, 0, nullptr);
    // The first editor's score still holds 0.5 and 9.9, although env was changed for the second
    // one. Preparation rewrites the affected limits but leaves valueMaxEdit at the constructor's
    // 9, so the two pairs differ from here on.
    QCOMPARE(e.edit("affectedMinEdit")->text(), QStringLiteral("0.5"));
    QCOMPARE(e.edit("affectedMaxEdit")->text(), QStringLiteral("9.9"));
    QCOMPARE(e.edit("valueMaxEdit")->text(), QStringLiteral("9"));
}

// Checks which fields follow which radio button, without preparing the editor. isEnabled() is
// false as soon as an enclosing widget is disabled, so a field that passes as enabled also shows
// that none of its parents blocks it.
void tst_SvObjectEditor::enabling()
{
    Editor e;
    const QList<QLineEdit *> params{e.edit("nbPointsEdit"), e.edit("durationEdit"),
                                    e.edit("valueMinEdit"), e.edit("valueMaxEdit")};
    for (QLineEdit *p : params)
        QVERIFY(!p->isEnabled());
    e.radio("randomRadio")->setChecked(true);
    for (QLineEdit *p : params)
        QVERIFY(p->isEnabled());
    e.radio("graphicalRadio")->setChecked(true);
    for (QLineEdit *p : params)
        QVERIFY(!p->isEnabled());

    auto *circleBox = e.w<QGroupBox>("circleBox");
    auto *lineBox = e.w<QGroupBox>("lineBox");
    QVERIFY(!circleBox->isEnabled());
    QVERIFY(lineBox->isEnabled());
    e.radio("circleRadio")->setChecked(true);
    QVERIFY(circleBox->isEnabled());
    QVERIFY(!lineBox->isEnabled());
    // circleBox is enabled by now, so this field is off on its own account: the size is given by
    // radius until circumferenceRadio is checked.
    QVERIFY(!e.edit("circumferenceEdit")->isEnabled());
    e.radio("circumferenceRadio")->setChecked(true);
    QVERIFY(e.edit("circumferenceEdit")->isEnabled());
    QVERIFY(!e.edit("radiusEdit")->isEnabled());
    e.radio("lineRadio")->setChecked(true);
    QVERIFY(!circleBox->isEnabled());
    QVERIFY(lineBox->isEnabled());

    for (const char *box : {"init", "final"}) {
        // Widget names are put together from the prefix, for example "init" + "SecEdit" gives
        // initSecEdit. The temporary byte array lives until the end of the full expression, so
        // constData() stays valid during the lookup.
        const QByteArray b(box);
        QVERIFY(e.edit((b + "SecEdit").constData())->isEnabled());
        QVERIFY(!e.edit((b + "PctEdit").constData())->isEnabled());
        e.radio((b + "PctRadio").constData())->setChecked(true);
        QVERIFY(!e.edit((b + "SecEdit").constData())->isEnabled());
        QVERIFY(e.edit((b + "PctEdit").constData())->isEnabled());
    }
}

// Separates what preparation refreshes from what it keeps. The score gets a changed environment
// after construction, so host, ports and trigger value must be read anew at each preparation; z
// and layer keep what was typed, while name and ID are emptied. Coordinates are written with four
// decimals, 1.5 becoming 1.5000.
void tst_SvObjectEditor::preparation()
{
    SvEnv env(QStringLiteral("test"), 0, 100, 50);
    Editor e(&env);
    e.edit("zEdit")->setText(QStringLiteral("3"));
    e.edit("layerEdit")->setText(QStringLiteral("2"));
    e.edit("nameEdit")->setText(QStringLiteral("old"));
    env.host = QStringLiteral("10.0.0.2");
    env.outPort = 4000;
    env.defaultIntValue = 12;
    e.host.score()->setEnv(env);

    e.editor->prepareNewObject(1.5f, -0.25f, nullptr);
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.edit("xEdit")->text(), QStringLiteral("1.5000"));
    QCOMPARE(e.edit("yEdit")->text(), QStringLiteral("-0.2500"));
    QCOMPARE(e.edit("zEdit")->text(), QStringLiteral("3"));
    QCOMPARE(e.edit("layerEdit")->text(), QStringLiteral("2"));
    QCOMPARE(e.edit("nameEdit")->text(), QString());
    QCOMPARE(e.edit("idEdit")->text(), QString());
    QCOMPARE(e.edit("curveHostEdit")->text(), QStringLiteral("10.0.0.2"));
    QCOMPARE(e.edit("triggerHostEdit")->text(), QStringLiteral("10.0.0.2"));
    QCOMPARE(e.edit("triggerPortEdit")->text(), QStringLiteral("4000"));
    QCOMPARE(e.edit("curvePortEdit")->text(), QStringLiteral("4000"));
    QCOMPARE(e.edit("triggerValueEdit")->text(), QStringLiteral("12"));
}

// The title follows the object passed to prepareNewObject. The line is made with ID 0 but custom
// ID 3, and both the title and idEdit show 3, so it is the custom ID that is displayed. Its length
// from (0, 0) to (8, 0) is 8, which also lands in finalSecEdit.
void tst_SvObjectEditor::titles()
{
    Editor e;
    SvScore &score = *e.host.score();
    SvTraject *t = addLine(score, 0, pt(0, 0), pt(8, 0));
    t->setCustomID(3);
    t->setName(QStringLiteral("t"));
    SvCurve *curve = addRamp(score, 0, pt(0, 0), 2.0f);

    e.editor->prepareNewObject(0, 0, nullptr);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Sorvan Object Editor"));
    e.editor->prepareNewObject(0, 0, t);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Trajectory / ID = 3 / Name = t"));
    QCOMPARE(e.edit("idEdit")->text(), QStringLiteral("3"));
    QCOMPARE(e.edit("finalSecEdit")->text(), QStringLiteral("8"));
    QVERIFY(e.editor->trajectSelected());
    QCOMPARE(e.editor->trajectLength(), 8.0f);
    // Nothing selected keeps the title and the trajectory.
    e.editor->prepareNewObject(0, 0, nullptr);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Trajectory / ID = 3 / Name = t"));
    QVERIFY(e.editor->trajectSelected());
    e.editor->prepareNewObject(0, 0, curve);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Sorvan"));
}

void tst_SvObjectEditor::controlStates_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("xyzEnabled");
    QTest::addColumn<bool>("color2Enabled");
    // The curve page is the one that offers a second colour, and the cursor page is the one that
    // locks the coordinates.
    QTest::newRow("curve") << int(CurveTab) << true << true;
    QTest::newRow("trajectory") << int(TrajectTab) << true << false;
    QTest::newRow("trigger") << int(TriggerTab) << true << false;
    QTest::newRow("cursor") << int(CursorTab) << false << false;
}

void tst_SvObjectEditor::controlStates()
{
    QFETCH(int, tab);
    QFETCH(bool, xyzEnabled);
    QFETCH(bool, color2Enabled);

    Editor e;
    SvTraject *t = addLine(*e.host.score(), 0, pt(0, 0), pt(8, 0));
    e.host.cursorParent = t;
    // The trajectory is passed for the sake of the cursor row: with nothing selected, that first
    // step warns and hides the editor, and the visibility check below would fail.
    e.firstStep(tab, 0, 0, t);
    QVERIFY(e.editor->isVisible());
    QVERIFY(!e.tabs()->isEnabled());
    QVERIFY(e.w<QGroupBox>("generalBox")->isEnabled());
    QCOMPARE(e.edit("xEdit")->isEnabled(), xyzEnabled);
    QCOMPARE(e.edit("zEdit")->isEnabled(), xyzEnabled);
    QCOMPARE(e.w<QPushButton>("color2Button")->isEnabled(), color2Enabled);
    QCOMPARE(e.next()->text(), QStringLiteral("Apply"));
    // The first step only changes the dialog. Requests to the host start with Apply.
    QVERIFY(e.host.calls.isEmpty());

    // The next preparation rewires the button to the first step.
    e.editor->prepareNewObject(0, 0, nullptr);
    QCOMPARE(e.next()->text(), QStringLiteral("->"));
    QVERIFY(e.tabs()->isEnabled());
    QVERIFY(!e.w<QGroupBox>("generalBox")->isEnabled());
    // generalBox is disabled again at this point, so isEnabled() would be false whatever the
    // field's own state. isEnabledTo() leaves the box out and shows that preparation undid the
    // lock the cursor page had put on xEdit.
    QVERIFY(e.edit("xEdit")->isEnabledTo(e.w<QGroupBox>("generalBox")));
    e.next()->click();
    QCOMPARE(e.next()->text(), QStringLiteral("Apply"));
    QVERIFY(e.host.calls.isEmpty());
}

// IDs are counted per kind, and the proposed name carries the ID plus one. Curves 0 to 4 lead to 5
// and "Curv6"; with no trajectory it is 0 and "Traj1". A lone trigger 6 leads to 7 and "Trigg8",
// so the unused IDs below it are not filled.
void tst_SvObjectEditor::proposals()
{
    Editor e;
    SvScore &score = *e.host.score();
    for (int id = 0; id < 5; ++id)
        addRamp(score, id, pt(0, 0), 1.0f);
    addTrigger(score, 6, 0, 0);
    score.updateNextIDs();
    const QList<std::tuple<int, QString, QString>> rows{
        {CurveTab, "5", "Curv6"}, {TrajectTab, "0", "Traj1"}, {TriggerTab, "7", "Trigg8"}};
    for (const auto &[tab, id, name] : rows) {
        e.firstStep(tab);
        QCOMPARE(e.edit("idEdit")->text(), id);
        QCOMPARE(e.edit("nameEdit")->text(), name);
    }
}

void tst_SvObjectEditor::trigger()
{
    SvEnv env(QStringLiteral("test"), 0, 100, 50);
    env.host = QStringLiteral("127.0.0.1");
    env.outPort = 5000;
    env.defaultIntValue = 4;
    Editor e(&env);
    addTrigger(*e.host.score(), 0, 0, 0);
    e.host.score()->updateNextIDs();
    e.firstStep(TriggerTab, 2.5f, 3.25f);
    e.next()->click();

    QVERIFY(!e.editor->isVisible());
    // The list runs x, y, z, ID, custom ID, then group and layer, name, colour, host, port and
    // value. The untouched ID field still holds the proposed 1, so ID and custom ID agree;
    // emptying it gives a different custom ID, as idAndNameDefaults() shows.
    QCOMPARE(e.only(QStringLiteral("addTrigger")).args,
             QVariantList({2.5f, 3.25f, 0.0f, 1, 1, 0, 0, QStringLiteral("Trigg2"),
                           QColor(0, 0, 200, 255), QStringLiteral("127.0.0.1"), 5000, 4}));
    // The fake host really adds the trigger to the score, so the next free ID has moved from 1 to
    // 2.
    QCOMPARE(e.host.score()->nextTriggerID(), 2);
    QVERIFY(e.host.parentClears > 0);
}

void tst_SvObjectEditor::idAndNameDefaults()
{
    Editor e;
    // Emptied ID: custom ID n + 1; emptied name: the generated one.
    e.firstStep(TriggerTab);
    e.edit("idEdit")->clear();
    e.edit("nameEdit")->clear();
    e.next()->click();
    auto args = e.only(QStringLiteral("addTrigger")).args;
    // With the first free ID n = 0, the emptied field yields custom ID 1 and the name "Trigg1",
    // while the object's real ID stays 0.
    QCOMPARE(args[3].toInt(), 0);
    QCOMPARE(args[4].toInt(), 1);
    QCOMPARE(args[7].toString(), QStringLiteral("Trigg1"));

    // Typed values, numbers that are not numbers.
    e.host.calls.clear();
    // The trigger applied above now holds ID 0, so the real ID here is 1. The typed 42 changes the
    // custom ID alone.
    e.firstStep(TriggerTab);
    e.edit("idEdit")->setText(QStringLiteral("42"));
    e.edit("nameEdit")->setText(QStringLiteral("mine"));
    e.edit("groupEdit")->setText(QStringLiteral("x"));
    // This value is a number but exceeds 32 bits, and it falls back to 0 just like the "x" in the
    // group field.
    e.edit("layerEdit")->setText(QStringLiteral("99999999999"));
    e.edit("zEdit")->setText(QStringLiteral("nan"));
    // A fraction in a whole-number field counts as unreadable: the port becomes 0, not 1980.
    e.edit("triggerPortEdit")->setText(QStringLiteral("1980.9"));
    e.next()->click();
    args = e.only(QStringLiteral("addTrigger")).args;
    QCOMPARE(args[2].toFloat(), 0.0f);
    QCOMPARE(args[3].toInt(), 1);
    QCOMPARE(args[4].toInt(), 42);
    QCOMPARE(args[5].toInt(), 0);
    QCOMPARE(args[6].toInt(), 0);
    QCOMPARE(args[7].toString(), QStringLiteral("mine"));
    QCOMPARE(args[10].toInt(), 0);
}

void tst_SvObjectEditor::curves_data()
{
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("splines");
    QTest::newRow("drawn, lines") << false << false;
    QTest::newRow("drawn, splines") << false << true;
    QTest::newRow("random, lines") << true << false;
    QTest::newRow("random, splines") << true << true;
}

// The radio buttons are set before the first step and survive preparation, while the text fields
// are filled after it. Scan period 35 comes from the environment.
void tst_SvObjectEditor::curves()
{
    QFETCH(bool, random);
    QFETCH(bool, splines);

    SvEnv env(QStringLiteral("test"), 0, 100, 50);
    env.defaultScanPeriod = 35;
    Editor e(&env);
    e.radio(random ? "randomRadio" : "graphicalRadio")->setChecked(true);
    e.radio(splines ? "splinesRadio" : "linesRadio")->setChecked(true);
    e.firstStep(CurveTab, 1, 2);
    e.edit("graphicScaleEdit")->setText(QStringLiteral("2.5"));
    e.edit("affectedMinEdit")->setText(QStringLiteral("-1"));
    // The four fields for random curves are disabled in the drawn rows, but setText works on a
    // disabled line edit. Their values must then be left out of the request.
    e.edit("nbPointsEdit")->setText(QStringLiteral("12"));
    e.edit("durationEdit")->setText(QStringLiteral("3000"));
    e.edit("valueMaxEdit")->setText(QStringLiteral("4.5"));
    e.next()->click();

    // The draw type has to reach the host before the request for the curve itself, hence the check
    // on the very first call.
    QCOMPARE(e.host.calls.first().name, QStringLiteral("setNewCurveDrawType"));
    QCOMPARE(e.host.calls.first().args,
             QVariantList({int(splines ? SplinesDraw : LinesDraw)}));
    const QVariantList common{1.0f, 2.0f, 0.0f, 0, 0, 0, 0, QStringLiteral("Curv1"),
                              QColor(255, 0, 0, 255), QColor(0, 180, 50, 255)};
    // Both kinds of curve share the start and end of their argument lists. The random one puts
    // point count, value range and duration in between: 12, 0 to 4.5, and 3000.
    const QVariantList tail{-1.0f, 10.0f, 2.5f, 35, QStringLiteral("localhost"), 1979};
    if (random) {
        QCOMPARE(e.only(QStringLiteral("addRandomCurve")).args,
                 common + QVariantList({12, 0.0f, 4.5f, 3000}) + tail);
    } else {
        QCOMPARE(e.only(QStringLiteral("beginDrawnCurve")).args, common + tail);
    }
}

void tst_SvObjectEditor::trajectories_data()
{
    QTest::addColumn<QString>("shapeRadio");
    QTest::addColumn<QString>("sizeRadio");
    QTest::addColumn<QString>("orientationRadio");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<float>("radius");

    QTest::newRow("circle by radius")
        << "circleRadio" << "radiusRadio" << "horizontalRadio" << int(CircleShape)
        << int(HorizontalOrientation) << 1.0f;
    QTest::newRow("circle by circumference")
        << "circleRadio" << "circumferenceRadio" << "freeRadio" << int(CircleShape)
        << int(FreeOrientation) << 1.0f;
    // A line is sent with radius 0, whatever the size fields hold.
    QTest::newRow("vertical line") << "lineRadio" << "radiusRadio" << "verticalRadio"
                                   << int(LineShape) << int(VerticalOrientation) << 0.0f;
    QTest::newRow("free line") << "lineRadio" << "radiusRadio" << "freeRadio" << int(LineShape)
                               << int(FreeOrientation) << 0.0f;
}

void tst_SvObjectEditor::trajectories()
{
    QFETCH(QString, shapeRadio);
    QFETCH(QString, sizeRadio);
    QFETCH(QString, orientationRadio);
    QFETCH(int, shape);
    QFETCH(int, orientation);
    QFETCH(float, radius);

    Editor e;
    e.radio(qPrintable(shapeRadio))->setChecked(true);
    e.radio(qPrintable(sizeRadio))->setChecked(true);
    e.radio(qPrintable(orientationRadio))->setChecked(true);
    // The radius is the circumference divided by two pi: 6.283185307179586 / 6.283185307179586 =
    // 1, the value the circumference row expects.
    e.edit("circumferenceEdit")->setText(QStringLiteral("6.283185307179586"));
    e.firstStep(TrajectTab, 4, 5);
    e.next()->click();
    QCOMPARE(e.only(QStringLiteral("addTraject")).args,
             QVariantList({4.0f, 5.0f, 0.0f, 0, 0, 0, 0, QStringLiteral("Traj1"),
                           QColor(200, 200, 0, 255), shape, orientation, radius}));
}

// Percentages are turned into positions along the trajectory. On a length of 8, the initial 50
// gives 4 and the final 100, the field's default, gives 8; these are the last two arguments.
// backwardRadio arrives as false.
void tst_SvObjectEditor::cursor()
{
    Editor e;
    SvScore &score = *e.host.score();
    SvTraject *t = addLine(score, 0, pt(0, 0), pt(8, 0));
    addCursor(score, 0, t, true, SingleMode, 1.0f, 0.0f, 8.0f);
    score.updateNextIDs();
    e.radio("initPctRadio")->setChecked(true);
    e.edit("initPctEdit")->setText(QStringLiteral("50"));
    e.radio("finalPctRadio")->setChecked(true);
    e.radio("backwardRadio")->setChecked(true);
    e.radio("repeatRadio")->setChecked(true);
    e.edit("speedEdit")->setText(QStringLiteral("1.5"));

    // The two references to the trajectory serve different steps: the one passed as selected lets
    // "->" go through, and cursorParent is what the host needs at Apply to create the cursor.
    e.host.cursorParent = t;
    e.firstStep(CursorTab, 9, 9, t);
    QVERIFY(!e.editor->trajectSelected());
    // The typed name is not used for a cursor. The request below carries the generated "Curs2",
    // from the free ID 1 left by cursor 0.
    e.edit("nameEdit")->setText(QStringLiteral("typed"));
    e.next()->click();

    QCOMPARE(e.only(QStringLiteral("addCursorFromEditor")).args,
             QVariantList({9.0f, 9.0f, 0.0f, 1, 1, 0, 0, QStringLiteral("Curs2"),
                           QColor(200, 0, 0, 255), false, int(RepeatMode), 1.5f, 2.0f, 4.0f,
                           8.0f}));
    QVERIFY(score.containsCursor(1));
    QVERIFY(e.host.warnings.isEmpty());
    QVERIFY(!e.editor->isVisible());
}

void tst_SvObjectEditor::colours()
{
    // The capture has to start before the picks, because the editor reports a fallback to the
    // default colour on standard output.
    SvStdoutCapture out;
    Editor e;
    auto *pick1 = e.w<QPushButton>("color1Button");
    auto *pick2 = e.w<QPushButton>("color2Button");
    // The host hands these out one per prompt. The curve takes the first two, the trigger opens no
    // prompt, and the third is left for the trajectory below.
    e.host.scriptedColors = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(1, 2, 3)};

    // Picked colours are used once; the next object gets the defaults.
    e.firstStep(CurveTab);
    pick1->click();
    pick2->click();
    QVERIFY(e.editor->color1Chosen());
    e.next()->click();
    auto args = e.only(QStringLiteral("beginDrawnCurve")).args;
    QCOMPARE(args[8].value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(args[9].value<QColor>(), QColor(0, 0, 255));
    QVERIFY(!e.editor->color1Chosen());

    e.firstStep(TriggerTab);
    e.next()->click();
    QCOMPARE(e.only(QStringLiteral("addTrigger")).args[8].value<QColor>(),
             QColor(0, 0, 200, 255));

    // Picked, then a cancelled dialog, then black: the default each time.
    e.host.calls.clear();
    e.firstStep(TrajectTab);
    pick1->click();
    QVERIFY(e.editor->color1Chosen());
    // An invalid colour stands for a cancelled dialog. Both it and black drop the colour picked
    // before, so the choice made by the first click does not linger.
    e.host.scriptedColors = {QColor(), QColor(0, 0, 0)};
    pick1->click();
    QVERIFY(!e.editor->color1Chosen());
    pick1->click();
    QVERIFY(!e.editor->color1Chosen());
    e.next()->click();
    QCOMPARE(e.only(QStringLiteral("addTraject")).args[8].value<QColor>(),
             QColor(200, 200, 0, 255));
    // Qt Test logs to standard output too: count our lines only.
    QCOMPARE(out.lines().filter(QStringLiteral("Color")),
             QStringList({"Default Color Choosed", "Default Color Choosed"}));
    // Two prompts for the curve and three for the trajectory.
    QCOMPARE(e.host.colorPrompts, 5);
}

// OSC input makes a trigger under the proposed ID between "->" and Apply:
// the new trigger takes a fresh ID and both remain.
void tst_SvObjectEditor::freshIdAtApply()
{
    Editor e;
    SvScore &score = *e.host.score();
    e.firstStep(TriggerTab);
    QCOMPARE(e.edit("idEdit")->text(), QStringLiteral("0"));
    score.addTrigger(pt(0, 0), 0, 0, 0, 0, QStringLiteral("oscTrigger"), white,
                     QStringLiteral("localhost"), 1979, 1);
    score.updateNextIDs();
    e.next()->click();
    auto args = e.only(QStringLiteral("addTrigger")).args;
    // The real ID moves on to 1, but the custom ID and the name are still read from the fields
    // filled at the first step, hence 0 and "Trigg1".
    QCOMPARE(args[3].toInt(), 1);
    QCOMPARE(args[4].toInt(), 0);
    QCOMPARE(args[7].toString(), QStringLiteral("Trigg1"));
    QCOMPARE(score.trigger(0)->name(), QStringLiteral("oscTrigger"));
    QVERIFY(score.containsTrigger(1));

    // The emptied defaults use the fresh n too, even without updateNextIDs.
    e.host.calls.clear();
    e.firstStep(TriggerTab);
    // Triggers 0 and 1 exist, so 2 was proposed. This one takes 2 without refreshing the stored
    // next IDs, so Apply has to check the score itself and arrive at 3. The emptied fields then
    // give 3 + 1 = 4 and "Trigg4".
    score.addTrigger(pt(0, 0), 2, 0, 0, 0, QStringLiteral("oscTrigger"), white,
                     QStringLiteral("localhost"), 1979, 1);
    e.edit("idEdit")->clear();
    e.edit("nameEdit")->clear();
    e.next()->click();
    args = e.only(QStringLiteral("addTrigger")).args;
    QCOMPARE(args[3].toInt(), 3);
    QCOMPARE(args[4].toInt(), 4);
    QCOMPARE(args[7].toString(), QStringLiteral("Trigg4"));
    QCOMPARE(score.trigger(2)->name(), QStringLiteral("oscTrigger"));
}

void tst_SvObjectEditor::hidingClearsTheMark_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("hideEditor") << "hide";
    // This value matches none of the comparisons in the test and selects its final else branch.
    QTest::newRow("after Apply") << "apply";
}

// After any hide, a cursor edit started from empty space fails: the mark of
// the abandoned trajectory edit is gone in the view and in the editor.
void tst_SvObjectEditor::hidingClearsTheMark()
{
    QFETCH(QString, how);

    Editor e;
    SvTraject *t = addLine(*e.host.score(), 0, pt(0, 0), pt(8, 0));
    e.host.cursorParent = t;
    e.editor->prepareNewObject(0, 0, t);
    // The window must be up before the Escape row sends its key event.
    QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
    QVERIFY(e.editor->trajectSelected());

    if (how == QLatin1String("cancel")) {
        e.w<QPushButton>("cancelButton")->click();
    } else if (how == QLatin1String("close")) {
        e.editor->close();
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(e.editor.get(), Qt::Key_Escape);
    } else if (how == QLatin1String("hide")) {
        // The slot is called by name through the meta-object system. A wrong name would not fail
        // to compile; it would leave the editor visible and trip the check after the branches.
        QMetaObject::invokeMethod(e.editor.get(), "hideEditor");
    } else {
        // A trigger needs no trajectory, so it can be applied whatever is marked. The first click
        // is "->", the second Apply.
        e.tabs()->setCurrentIndex(TriggerTab);
        e.next()->click();
        e.next()->click();
    }
    QVERIFY(!e.editor->isVisible());
    QVERIFY(e.host.cursorParent == nullptr);
    QVERIFY(!e.editor->trajectSelected());

    e.host.calls.clear();
    e.firstStep(CursorTab);
    QVERIFY(!e.editor->isVisible());
    // The count covers the whole test, so hiding the editor must not have warned by itself.
    QCOMPARE(e.host.warnings.size(), 1);
    // click() works on a hidden button too. The button is at its Apply stage by now, and even so
    // no cursor may appear.
    e.next()->click();
    QVERIFY(!e.host.score()->containsCursor(0));
}

// Here the refusal comes at the first step, before the host is asked for anything.
// failedCursorWarns() covers the refusal at Apply.
void tst_SvObjectEditor::cursorWithoutTrajectory()
{
    Editor e;
    e.firstStep(CursorTab);
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(e.host.warnings.size(), 1);
    QCOMPARE(e.host.warnings[0].first, QStringLiteral("Warning"));
    QCOMPARE(e.host.warnings[0].second, cursorWarning);
    QVERIFY(e.host.calls.isEmpty());
    // The button stays wired to Apply until the next preparation.
    QCOMPARE(e.next()->text(), QStringLiteral("Apply"));
}

void tst_SvObjectEditor::failedCursorWarns_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("opened by the menu: no mark") << "menu";
    QTest::newRow("trajectory deleted meanwhile") << "deleted";
}

void tst_SvObjectEditor::failedCursorWarns()
{
    QFETCH(QString, how);

    Editor e;
    SvScore &score = *e.host.score();
    SvTraject *t = addLine(score, 0, pt(0, 0), pt(8, 0));
    if (how == QLatin1String("deleted"))
        e.host.cursorParent = t;
    // Passing the trajectory is enough for the first step in both rows. In the menu row the host
    // has no cursorParent, and that shows up only at Apply.
    e.firstStep(CursorTab, 0, 0, t);
    QVERIFY(e.editor->isVisible());
    QVERIFY(e.host.warnings.isEmpty());
    if (how == QLatin1String("deleted"))
        score.removeObject(0, TrajectObject);
    e.next()->click();

    // The request is made and recorded even though it yields no cursor, so it is the empty ID list
    // that proves the failure. The editor still hides and shows the same warning as at the first
    // step.
    QCOMPARE(e.host.callsNamed(QStringLiteral("addCursorFromEditor")).size(), 1);
    QVERIFY(score.cursorIDs().isEmpty());
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(e.host.warnings.size(), 1);
    QCOMPARE(e.host.warnings[0].second, cursorWarning);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_SvObjectEditor)
#include "tst_SvObjectEditor.moc"
