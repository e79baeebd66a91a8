/*
 * Runs the Score Settings dialog against score views in a shown window and checks what Apply,
 * Cancel and live dragging do to the score, the view and the written file. A typical test opens a
 * window with open(), edits fields through apply(), then writes the score with saved() and reads
 * it back, so the values compared went through the file. Dialogs that would wait for a person are
 * answered by a script that has to be filled in before the call that raises them. The test slots
 * share one temporary folder but each builds its own windows. The tests that send OSC messages do
 * so only where svLoopbackOnly() holds.
 */
#include "SvClipFixture.h"
#include "SvControlCenter.h"
#include "SvGLScore.h"
#include "SvGLViews.h"
#include "SvNumbers.h"
#include "SvObjectEditor.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvSettingsDialog.h"
#include "SvLoopbackOnly.h"
#include "SvTabs.h"
#include "SvTraject.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <functional>
#include <memory>

// The Score Settings dialog on the main window over real score views.
class tst_SvViewSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownAndWritten_data();
    void shownAndWritten();
    void typedFields_data();
    void typedFields();
    void captionAndRefit();
    void unchangedApplyWritesTheSameSettings();
    void colours();
    void liveOpacity();
    void returnRunsApply();
    void argumentSwitchesByMeaning();
    void triggerMessageWithoutValue();
    void inputPortFollowsApply();
    void forwarders();
    void everyWidgetShowsAtTheDefaultFont();
    void applyWhilePlaying();

private:
    // Members are destroyed in reverse order, so the window goes before the prompts it was
    // constructed with. Keep prompts declared first. view() looks up the current tab on each call
    // and needs an open tab.
    struct Window {
        SvClipPrompts prompts;
        std::unique_ptr<SvView> window;
        SvGLScore *view() const { return static_cast<SvGLScore *>(window->views().at(window->current())); }
        SvSettingsDialog *dialog() const { return window->preferencesDialog(); }
    };
    // An empty file name means a new score made through the dialog; otherwise the file is loaded.
    std::unique_ptr<Window> open(const QString &file = {});
    // Opens the dialog, lets edit change it, presses Apply, waits until it is gone.
    void apply(Window &w, const std::function<void(SvSettingsDialog *)> &edit = {});
    // Returns the settings as read back from a freshly written file, not the ones in memory.
    SvEnv saved(Window &w, const QString &name);
    QString scoreFile(const std::function<void(SvEnv &)> &change);

    // Shared by the test slots, so file names must differ where an earlier file still matters;
    // scoreFile() gets its names from the counter m_files.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_SvViewSettings::initTestCase()
{
    // Registers the compiled-in resources before the first window is built.
    Q_INIT_RESOURCE(pixmaps);
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<tst_SvViewSettings::Window> tst_SvViewSettings::open(const QString &file)
{
    auto w = std::make_unique<Window>();
    w->window = std::make_unique<SvView>(newGLView, w->prompts);
    w->window->resize(900, 700);
    w->window->show();
    if (file.isEmpty()) {
        // The answer is queued before newScore() is called. The lambda fills the dialog's fields,
        // found by object name, and gives the score "s" with ID 1 and size 100 x 50 that later
        // captions and comparisons count on.
        w->prompts.press(QStringLiteral("Create Score"), [](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("s"));
            d->findChild<QLineEdit *>(QStringLiteral("ID"))->setText(QStringLiteral("1"));
            d->findChild<QLineEdit *>(QStringLiteral("length"))->setText(QStringLiteral("100"));
            d->findChild<QLineEdit *>(QStringLiteral("height"))->setText(QStringLiteral("50"));
        });
        w->window->newScore();
    } else {
        // The second argument is false for a file on disk; true would name a new score.
        w->window->addScore(file, false);
    }
    return w;
}

// The checks in here and in edit return only from the function or lambda they stand in. A failed
// check inside edit marks the test as failed, but Apply is still pressed and the caller goes on.
void tst_SvViewSettings::apply(Window &w, const std::function<void(SvSettingsDialog *)> &edit)
{
    w.window->showPreferences();
    SvSettingsDialog *dialog = w.dialog();
    QVERIFY(dialog);
    if (edit)
        edit(dialog);
    dialog->applyButton->click();
    // The dialog may go away only once the event loop runs, so this polls instead of checking
    // once. Pointers to the dialog or its fields must not be used after this line.
    QTRY_VERIFY(!w.dialog());
}

SvEnv tst_SvViewSettings::saved(Window &w, const QString &name)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".xml"));
    // A failed write yields default settings, which then show up as a mismatch in the caller's
    // comparisons.
    if (!w.view()->score()->writeFile(path))
        return {};
    return SvScore(path).env();
}

// Writes a 100 x 50 score with changed settings and returns its path, or an empty string if
// writing fails. open() takes an empty string as the request for a new score.
QString tst_SvViewSettings::scoreFile(const std::function<void(SvEnv &)> &change)
{
    SvScore score(QStringLiteral("f"), 0, 100, 50);
    SvEnv env = score.env();
    // Output is switched off before change runs, so a caller can still turn it on.
    env.oscOutMode = false;
    change(env);
    score.setEnv(env);
    // The counter goes up before use, giving in1.xml, in2.xml and so on, so no call overwrites an
    // earlier file.
    const QString path = m_dir.filePath(QStringLiteral("in%1.xml").arg(++m_files));
    return score.writeFile(path) ? path : QString();
}

// The file holds a step in milliseconds while the dialog shows frames per second, so the first
// columns are what is loaded, fps and scan what is shown, and the last two what an unedited Apply
// writes.
void tst_SvViewSettings::shownAndWritten_data()
{
    QTest::addColumn<int>("displayStep");
    QTest::addColumn<int>("scanPeriod");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("writtenStep");
    QTest::addColumn<int>("writtenScan");
    // Both conversions drop the fraction: 1000 / 33 shows 30, and 1000 / 30 gives 33 again.
    QTest::newRow("step 33") << 33 << 150 << 30 << 150 << 33 << 150;
    QTest::newRow("step 20") << 20 << 20 << 50 << 20 << 20 << 20;
    // 1000 / 15 is 66, held to 60; 1000 / 60 then writes 16, not 15. The scan period of 3 is
    // raised to 5.
    QTest::newRow("step 15, above 60 fps") << 15 << 3 << 60 << 5 << 16 << 5;
    // 1000 / 2000 is below 1, so 1 is shown and 1000 written.
    QTest::newRow("step 2000, below 1 fps") << 2000 << 100000 << 1 << 100000 << 1000 << 100000;
    // A step of 0 or below has no rate; 30 is shown and 33 written. The scan period is held to
    // 100000 at the top and, in the next row, to 5 at the bottom.
    QTest::newRow("step 0") << 0 << 200000 << 30 << 100000 << 33 << 100000;
    QTest::newRow("step -5") << -5 << -1 << 30 << 5 << 33 << 5;
}

void tst_SvViewSettings::shownAndWritten()
{
    QFETCH(int, displayStep);
    QFETCH(int, scanPeriod);
    QFETCH(int, fps);
    QFETCH(int, scan);
    QFETCH(int, writtenStep);
    QFETCH(int, writtenScan);
    auto w = open(scoreFile([&](SvEnv &env) {
        env.displayStep = displayStep;
        env.defaultScanPeriod = scanPeriod;
    }));
    // The lambda only looks. Any difference between loaded and written values therefore comes from
    // the dialog's own conversion and limits.
    apply(*w, [&](SvSettingsDialog *d) {
        QCOMPARE(d->fpsSpin->value(), fps);
        QCOMPARE(d->scanPeriodSpin->value(), scan);
        // The automatic step is on for a new view: the box cannot be checked.
        QVERIFY(!d->customStepCheck->isChecked());
        QVERIFY(!d->customStepCheck->isEnabled());
        QVERIFY(!d->schedulerStepSpin->isEnabled());
    });
    const SvEnv env = saved(*w, QStringLiteral("shown"));
    QCOMPARE(env.displayStep, writtenStep);
    QCOMPARE(env.defaultScanPeriod, writtenScan);
    // With the step box disabled, Apply must write 4 and leave the automatic step on.
    QCOMPARE(env.schedulerStep, 4);
    QVERIFY(w->view()->scheduler()->autoStep());
}

// Text that is no number is stored as 0. The slider column is the speed in percent, so rows that
// leave the speed alone expect 100, for speed 1.
void tst_SvViewSettings::typedFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("slider");
    QTest::newRow("abc as ID") << "ID" << "abc" << "0" << 100;
    QTest::newRow("abc as out port") << "outPort" << "abc" << "0" << 100;
    QTest::newRow("abc as int value") << "intValue" << "abc" << "0" << 100;
    // 70000 does not fit a 16-bit port number, yet the setting keeps it as typed.
    QTest::newRow("in port 70000, kept") << "inPort" << "70000" << "70000" << 100;
    QTest::newRow("speed 2") << "speed" << "2" << "2" << 200;
    QTest::newRow("speed nan") << "speed" << "nan" << "0" << 0;
    QTest::newRow("speed inf") << "speed" << "inf" << "0" << 0;
    // The score keeps the huge speed while the slider stops at its end, 1000 here and -1000 in the
    // next row.
    QTest::newRow("speed 1e30") << "speed" << "1e30" << "1e+30" << 1000;
    QTest::newRow("speed -1e30") << "speed" << "-1e30" << "-1e+30" << -1000;
    // 0.29 has no exact binary form and is held slightly too small, so 100 times it falls just
    // short of 29 and is cut to 28.
    QTest::newRow("speed 0.29") << "speed" << "0.29" << "0.29" << 28;
    QTest::newRow("mapping min abc") << "min" << "abc" << "0" << 100;
    QTest::newRow("mapping max 1.5") << "max" << "1.5" << "1.5" << 100;
    // Sides of 0 and below are stored unchanged; typedFields() also checks that the view copes
    // with them.
    QTest::newRow("length 0") << "length" << "0" << "0" << 100;
    QTest::newRow("height -3") << "height" << "-3" << "-3" << 100;
}

void tst_SvViewSettings::typedFields()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(int, slider);
    auto w = open();
    apply(*w, [&](SvSettingsDialog *d) {
        // Built inside the lambda because the line edits exist only while the dialog is open. A
        // row's field must be a key of this map, since value() returns a null pointer for an
        // unknown one, and of the map of stored values below.
        const QMap<QString, QLineEdit *> edits{
            {QStringLiteral("ID"), d->idEdit},          {QStringLiteral("outPort"), d->outPortEdit},
            {QStringLiteral("intValue"), d->intValueEdit}, {QStringLiteral("inPort"), d->inPortEdit},
            {QStringLiteral("speed"), d->speedEdit},    {QStringLiteral("min"), d->mappingMinEdit},
            {QStringLiteral("max"), d->mappingMaxEdit}, {QStringLiteral("length"), d->lengthEdit},
            {QStringLiteral("height"), d->heightEdit}};
        edits.value(field)->setText(text);
    });
    const SvEnv env = saved(*w, QStringLiteral("typed"));
    // Numbers are turned into text so that one column can hold integers and floats; 1e30 typed as
    // a speed compares as "1e+30".
    const QMap<QString, QString> values{
        {QStringLiteral("ID"), QString::number(env.ID)},
        {QStringLiteral("outPort"), QString::number(env.outPort)},
        {QStringLiteral("intValue"), QString::number(env.defaultIntValue)},
        {QStringLiteral("inPort"), QString::number(env.inPort)},
        {QStringLiteral("speed"), SvNumbers::formatFloat(env.globalTempo)},
        {QStringLiteral("min"), SvNumbers::formatFloat(env.mappingDefaultMin)},
        {QStringLiteral("max"), SvNumbers::formatFloat(env.mappingDefaultMax)},
        {QStringLiteral("length"), QString::number(env.length)},
        {QStringLiteral("height"), QString::number(env.height)}};
    QCOMPARE(values.value(field), stored);
    // This slider belongs to the main window, so it must follow a speed applied in the dialog.
    QCOMPARE(w->window->findChild<QSlider *>(QStringLiteral("speedSlider"))->value(), slider);
    // The running score and the file must agree on the speed.
    QCOMPARE(w->view()->score()->globalTempo(), env.globalTempo);
    // The refit of a side of 0 or below stays finite.
    QVERIFY(std::isfinite(w->view()->glyphSize()));
}

void tst_SvViewSettings::captionAndRefit()
{
    auto w = open();
    SvTabs *tabs = w->window->tabWidget();
    // Zooming away from the fitted size first makes a later refit visible as a changed percentage.
    w->view()->zoomKeepCenter(3.0f);
    const int zoomed = w->view()->zoomPercent();
    apply(*w, [](SvSettingsDialog *d) { d->nameEdit->setText(QStringLiteral("Etude")); });
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("[100x50] Etude"));
    // Renaming alone must not refit; the new length below must, and the caption follows in both
    // cases.
    QCOMPARE(w->view()->zoomPercent(), zoomed);
    apply(*w, [](SvSettingsDialog *d) { d->lengthEdit->setText(QStringLiteral("200")); });
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("[200x50] Etude"));
    QVERIFY(w->view()->zoomPercent() != zoomed);
    QCOMPARE(w->view()->workspaceLength(), 200);
    QCOMPARE(w->view()->score()->env().name, QStringLiteral("Etude"));
}

void tst_SvViewSettings::unchangedApplyWritesTheSameSettings()
{
    auto w = open();
    const QString before = m_dir.filePath(QStringLiteral("before.xml"));
    const QString after = m_dir.filePath(QStringLiteral("after.xml"));
    QVERIFY(w->view()->score()->writeFile(before));
    // No edit is passed, so the only thing that could alter the second file is the trip of the
    // settings through the dialog's fields and back.
    apply(*w);
    QVERIFY(w->view()->score()->writeFile(after));
    QFile a(before);
    QFile b(after);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QByteArray x = a.readAll();
    QByteArray y = b.readAll();
    // Only the file's own name differs.
    x.replace("before", "");
    y.replace("after", "");
    QCOMPARE(y, x);
}

void tst_SvViewSettings::colours()
{
    auto w = open();
    const SvEnv start = w->view()->score()->env();
    // Picked, then Cancel: nothing reaches the score, not even on the next Apply.
    w->window->showPreferences();
    // The scripted chooser results are taken in order, one for each colour button pressed.
    w->prompts.colors = {QColor(Qt::red)};
    w->window->preferencesDialog()->backgroundColorButton->click();
    w->window->preferencesDialog()->cancelButton->click();
    QTRY_VERIFY(!w->dialog());
    // This second Apply would reveal a colour kept from the cancelled dialog.
    apply(*w);
    QCOMPARE(saved(*w, QStringLiteral("c1")).backgroundColor, start.backgroundColor);
    // A cancelled chooser changes nothing; black is a choice.
    apply(*w, [&](SvSettingsDialog *d) {
        // An invalid QColor stands for a cancelled chooser. In the order of the clicks below, the
        // grid gets nothing, the score black and the background 10, 200, 30.
        w->prompts.colors = {QColor(), QColor(Qt::black), QColor(10, 200, 30)};
        d->gridColorButton->click();
        d->scoreColorButton->click();
        d->backgroundColorButton->click();
    });
    const SvEnv env = saved(*w, QStringLiteral("c2"));
    QCOMPARE(env.gridColor, start.gridColor);
    QCOMPARE(env.scoreColor.color, QColor(Qt::black));
    QCOMPARE(env.backgroundColor.color, QColor(10, 200, 30));
    // The view's own background must change too, not just the saved setting.
    QCOMPARE(w->view()->backgroundColor().color, QColor(10, 200, 30));
    // The log still holds the first chooser of this test, the background one from the cancelled
    // dialog.
    QCOMPARE(w->prompts.log.filter(QStringLiteral("color:")).first(), QStringLiteral("color:#ffffff:0"));
}

void tst_SvViewSettings::liveOpacity()
{
    auto w = open();
    SvGLScore *view = w->view();
    w->window->showPreferences();
    SvSettingsDialog *d = w->dialog();
    QCOMPARE(d->gridOpacitySlider->value(), 30);
    QCOMPARE(d->cursorZonesOpacitySlider->value(), 20);
    // Neither a value set by code nor a page step counts as a drag, so the view must stay at 0.3.
    d->gridOpacitySlider->setValue(10);
    d->gridOpacitySlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(view->gridOpacity(), 0.3f);
    // A drag moves the handle with the slider down.
    d->gridOpacitySlider->setSliderDown(true);
    d->gridOpacitySlider->setSliderPosition(40);
    d->gridOpacitySlider->setSliderDown(false);
    d->cursorZonesOpacitySlider->setSliderDown(true);
    d->cursorZonesOpacitySlider->setSliderPosition(35);
    d->cursorZonesOpacitySlider->setSliderDown(false);
    QCOMPARE(view->gridOpacity(), 0.4f);
    QCOMPARE(view->cursorZonesOpacity(), 0.35f);
    const QString before = m_dir.filePath(QStringLiteral("op1.xml"));
    d->cancelButton->click();
    QTRY_VERIFY(!w->dialog());
    // Cancel does not take back an opacity that was changed live.
    QCOMPARE(view->gridOpacity(), 0.4f);
    // 29 percent becomes 0.29 in single precision, slightly below 0.29, and the reopened dialog
    // cuts it to 28. 30 and 40 lie slightly above their decimal values and come back whole.
    w->window->setGridOpacity(29);
    w->window->showPreferences();
    QCOMPARE(w->dialog()->gridOpacitySlider->value(), 28);
    // 0.35 in single precision lies below 0.35 too.
    QCOMPARE(w->dialog()->cursorZonesOpacitySlider->value(), 34);
    w->dialog()->cancelButton->click();
    QTRY_VERIFY(!w->dialog());
    // Opacity belongs to the view: neither value set above may turn up in the written score.
    QVERIFY(view->score()->writeFile(before));
    QFile file(before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(!xml.contains("0.29"));
    QVERIFY(!xml.contains("0.35"));
}

void tst_SvViewSettings::returnRunsApply()
{
    auto w = open();
    w->window->showPreferences();
    SvSettingsDialog *d = w->dialog();
    // A key press reaches the field only in an active window, so the dialog must be exposed, then
    // activated, before the field takes the focus.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->nameEdit->setFocus();
    d->nameEdit->setText(QStringLiteral("Typed"));
    QTest::keyClick(d->nameEdit, Qt::Key_Return);
    QTRY_VERIFY(!w->dialog());
    QCOMPARE(w->view()->score()->env().name, QStringLiteral("Typed"));
}

void tst_SvViewSettings::argumentSwitchesByMeaning()
{
    auto w = open();
    apply(*w, [](SvSettingsDialog *d) {
        d->curveCursorCustomIDCheck->setChecked(false);
        d->curveAngleCheck->setChecked(false);
        d->triggerGroupIDCheck->setChecked(false);
        d->triggerValueCheck->setChecked(false);
    });
    const SvEnv env = saved(*w, QStringLiteral("args"));
    // One digit per switch: the two boxes unchecked in each group give exactly two zeros, and the
    // others stay 1.
    QCOMPARE(env.curvesArgs.toDigits(), QStringLiteral("101101"));
    QCOMPARE(env.triggersArgs.toDigits(), QStringLiteral("11010"));
    // Reopening checks the way back, from stored digits to the right boxes.
    w->window->showPreferences();
    SvSettingsDialog *d = w->dialog();
    QVERIFY(!d->curveAngleCheck->isChecked());
    QVERIFY(d->curveValueCheck->isChecked());
    QVERIFY(!d->triggerValueCheck->isChecked());
    QVERIFY(d->triggerCustomIDCheck->isChecked());
    d->cancelButton->click();
}

// liblo's tools run without the sanitizer runtime the gl tier preloads into
// this binary.
static void withoutPreload(QProcess &process)
{
    // The change applies to a copy for the child process. Call this before start(), which is when
    // the environment is handed over.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    process.setProcessEnvironment(env);
}

void tst_SvViewSettings::triggerMessageWithoutValue()
{
    if (!svLoopbackOnly())
        QSKIP("sends OSC: runs only inside the private network namespace");
    const int port = 47320;
    // A cursor runs along a line across a trigger that sends to oscdump.
    SvScore score(QStringLiteral("t"), 0, 20, 10);
    SvEnv env = score.env();
    // This score is built by hand rather than with scoreFile(), because output has to be on for
    // the trigger to send.
    env.oscOutMode = true;
    score.setEnv(env);
    SvTraject *line = score.addTraject({0, 0, 1, 0}, 0, 0, 0, 0, QStringLiteral("l"),
                                       {0, Qt::white}, LineShape);
    // The line runs from 0 to 10 in the second number, and the trigger sits at 1, so the cursor
    // meets it early. The line must be complete before addCursor() receives its pointer.
    line->setLine({0, 0, 1, 0}, {0, 10, 1, 0});
    line->setOrientation(FreeOrientation);
    line->updateBounds({0, 0, 1, 0}, 1.0f);
    score.addCursor({0, 0, 1, 0}, 0, 7, line, 3, 0, QStringLiteral("c"), {0, Qt::white}, true, 0,
                    2.0f, 0.0f, 10.0f);
    score.addTrigger({0, 1, 1, 0}, 0, 9, 4, 0, QStringLiteral("g"), {0, Qt::white},
                     QStringLiteral("127.0.0.1"), port, 5);
    score.updateNextIDs();
    const QString path = m_dir.filePath(QStringLiteral("trigger.xml"));
    QVERIFY(score.writeFile(path));

    QProcess dump;
    withoutPreload(dump);
    // With -L each line is written out at once; a pipe would otherwise hold the output back in a
    // buffer.
    dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(port)});
    QVERIFY(dump.waitForStarted());
    // Having started does not mean the port is bound yet, and a UDP message sent before that would
    // be lost.
    QTest::qWait(300);
    auto w = open(path);
    apply(*w, [](SvSettingsDialog *d) {
        d->speedEdit->setText(QStringLiteral("4"));
        d->triggerValueCheck->setChecked(false);
    });
    w->view()->togglePlayback();
    QVERIFY(w->view()->isPlaying());
    QByteArray out;
    // Reading empties the pipe, so the pieces are added up across polls until the address appears.
    QTRY_VERIFY_WITH_TIMEOUT((out += dump.readAllStandardOutput()).contains("/sorvan/triggers"),
                             5000);
    w->view()->stopPlayback();
    // Playback has ended for good before the receiver is killed.
    w->view()->scheduler()->stopAndWait();
    dump.kill();
    dump.waitForFinished();
    // Later messages may follow, so only the line of the first one is compared.
    const QByteArray line0 = out.mid(out.indexOf("/sorvan/triggers")).split('\n').first();
    // 3 and 7 were given to addCursor(), 4 and 9 to addTrigger(). The four type letters show that
    // the switched-off value left no fifth argument behind.
    QCOMPARE(line0.simplified(), QByteArray("/sorvan/triggers iiii 3 7 4 9"));
}

// Whether a socket of our own could take the port: false while the view holds it.
static bool portFree(int port)
{
    // The probe closes on return, so a successful test gives the port back immediately.
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, quint16(port));
}

// "/sorvan/ctrl/tempo" with a float, sent by liblo's oscsend to loopback.
static bool oscsend(int port, const QString &tempo)
{
    QProcess send;
    withoutPreload(send);
    send.start(QStringLiteral("oscsend"), {QStringLiteral("127.0.0.1"), QString::number(port),
                                           QStringLiteral("/sorvan/ctrl/tempo"),
                                           QStringLiteral("f"), tempo});
    // Exit code 0 means the message was sent, not that it arrived, so callers poll for the effect.
    return send.waitForFinished(5000) && send.exitCode() == 0;
}

void tst_SvViewSettings::inputPortFollowsApply()
{
    const int first = 47311;
    const int second = 47312;
    {
        // The inner block ends this window's life and releases its port before the second half,
        // which expects both ports to be free.
        auto w = open(scoreFile([&](SvEnv &env) {
            env.oscInMode = true;
            env.inPort = first;
        }));
        QVERIFY(!portFree(first));
        // Unchanged port: the input is closed and bound again at once.
        apply(*w);
        QVERIFY(!portFree(first));
        if (svLoopbackOnly()) {
            QVERIFY(oscsend(first, QStringLiteral("2")));
            QTRY_COMPARE(w->view()->score()->globalTempo(), 2.0f);
        }
        apply(*w, [&](SvSettingsDialog *d) { d->inPortEdit->setText(QString::number(second)); });
        QVERIFY(!portFree(second));
        QVERIFY(portFree(first));
        if (svLoopbackOnly()) {
            // The old port first: had it acted, the tempo would end at 5.
            QVERIFY(oscsend(first, QStringLiteral("5")));
            QVERIFY(oscsend(second, QStringLiteral("3")));
            QTRY_COMPARE(w->view()->score()->globalTempo(), 3.0f);
            // Reaching 3 could come before a late 5, so the tempo is checked again after a pause.
            QTest::qWait(200);
            QCOMPARE(w->view()->score()->globalTempo(), 3.0f);
        }
    }
    // Input is not switched on in this score. Changing the port number alone must not open a
    // socket.
    auto w = open(scoreFile([&](SvEnv &env) { env.inPort = first; }));
    apply(*w, [&](SvSettingsDialog *d) { d->inPortEdit->setText(QString::number(second)); });
    QVERIFY(portFree(second));
    QVERIFY(portFree(first));
}

void tst_SvViewSettings::forwarders()
{
    // A window without any score: the four calls must return quietly, with no settings dialog.
    SvClipPrompts prompts;
    SvView window(newGLView, prompts);
    window.showPreferences();
    window.showControl();
    window.showObjectEditor();
    window.showAdvanced();
    QVERIFY(!window.preferencesDialog());
    auto w = open();
    w->window->showControl();
    QVERIFY(w->view()->controlCenter()->isVisible());
    w->window->showObjectEditor();
    QVERIFY(w->view()->objectEditor()->isVisible());
    w->window->showAdvanced();
    w->window->showPreferences();
    SvSettingsDialog *d = w->dialog();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Score Settings"));
    QCOMPARE(d->size(), QSize(460, 330));
    QCOMPARE(d->windowModality(), Qt::ApplicationModal);
    // The dialog has no parent and is modal to the whole application instead.
    QVERIFY(!d->parent());
    QVERIFY(d->isVisible());
    // Closing the dialog by its frame must get rid of it as Cancel does.
    d->close();
    QTRY_VERIFY(!w->dialog());
}

// At the platform's default font every widget of each page lies inside the
// fixed 460 x 330, as wide as its text asks and at least one text line high. The pages are
// grabbed beside the test binary for a person to look at.
void tst_SvViewSettings::everyWidgetShowsAtTheDefaultFont()
{
    auto w = open();
    w->window->showPreferences();
    SvSettingsDialog *d = w->dialog();
    // Sizes are final only once the dialog is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const QRect inside = d->rect();
    QStringList squeezed;
    for (int page = 0; page < d->pages->count(); ++page) {
        // Widgets on other pages are not visible and would be skipped, so each page is brought to
        // the front and its layout events are handled before measuring.
        d->pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString name = d->pages->tabText(page);
        d->grab().save(QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("settings-%1.png").arg(page)));
        const QList<QWidget *> widgets = d->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (!widget->isVisible() || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                                          || qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
                                          || qobject_cast<QSlider *>(widget)))
                continue;
            // A widget's position is relative to its parent, so it is converted to the dialog's
            // coordinates first. One starting at 400 and 70 wide would end beyond the 460 of the
            // dialog.
            const QRect r(widget->mapTo(d, QPoint(0, 0)), widget->size());
            const QSize want = widget->minimumSizeHint();
            // Line edits may lose a few pixels of frame height, never a text line.
            if (!inside.contains(r) || r.width() < want.width()
                || r.height() < widget->fontMetrics().height())
                squeezed << QStringLiteral("%1: %2 %3x%4 wants %5x%6")
                                .arg(name, widget->metaObject()->className())
                                .arg(r.width()).arg(r.height()).arg(want.width()).arg(want.height());
        }
    }
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QStringLiteral("; "))));
    d->close();
}

void tst_SvViewSettings::applyWhilePlaying()
{
    auto w = open(QFINDTESTDATA("data/playing.xml"));
    SvGLScore *view = w->view();
    SvEnv env = view->score()->env();
    // Switched off in memory before playback starts, so this test sends no messages.
    env.oscOutMode = false;
    view->score()->setEnv(env);
    view->togglePlayback();
    QVERIFY(view->isPlaying());
    // Speeds 1 to 5 and a value switch that flips each round, off when i is even, make the rounds
    // differ while the cursor runs. The last round leaves the speed at 5.
    for (int i = 0; i < 5; ++i) {
        apply(*w, [&](SvSettingsDialog *d) {
            d->speedEdit->setText(QString::number(i + 1));
            d->triggerValueCheck->setChecked(i % 2);
        });
        // Gives playback time to run with the new settings before the next dialog.
        QTest::qWait(20);
    }
    QVERIFY(view->isPlaying());
    QCOMPARE(view->score()->globalTempo(), 5.0f);
    view->stopPlayback();
    // Waits for the scheduler to finish before the window and its score are destroyed.
    view->scheduler()->stopAndWait();
}

// Supplies main() with an application object for the widgets. The moc file included next is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_SvViewSettings)
#include "tst_SvViewSettings.moc"
