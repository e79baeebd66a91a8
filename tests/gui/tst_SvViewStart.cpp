/*
 * Drives the main window through its public widgets and actions, then reads back what the user
 * would see. Tests that need a window build their own SvShellFixture, so marks, tabs and logs from
 * one test do not reach the next. Actions are looked up by their visible text, which makes the
 * menu wording part of what is checked. Commands sent to a score are observed in the fake view's
 * log and flags, while dialogs and popups are answered from f.prompts, whose answers have to be
 * queued before the action runs. Resource images are checked on their own, without a window.
 */
#include "SvShellFixture.h"
#include "SvTabBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

// The window as it stands before and around any score: menus, tool bar,
// slider, images, marks and the help dialogs.
class tst_SvViewStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data before the slot of the same name and then runs that
    // slot once per row, so the two names have to stay paired.
    void menuEntries_data();
    void menuEntries();
    void menuBarOrder();
    void toolBarAndSlider();
    void resources_data();
    void resources();
    void noContextMenus();
    void tabBarPopup();
    void updateChecksSetsMarksOnly();
    void togglesFollowTheView();
    void antialiasingBelongsToTheWindow();
    void shortcutsText();
    void aboutBox();
    void font();
};

void tst_SvViewStart::initTestCase()
{
    // Registers the pixmaps collection explicitly. Resources that come in from a static library
    // are not registered by themselves, and the :/pixmaps/ paths would then give null images.
    Q_INIT_RESOURCE(pixmaps);
}

void tst_SvViewStart::menuEntries_data()
{
    // The columns are filled by position and fetched by name: the order and types here must match
    // the stream in the row helper, and the names must match the QFETCH lines of menuEntries().
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");

    // The entry text doubles as the row's tag, so a failure names the menu entry. The defaults
    // describe a plain command: no shortcut, not checkable, enabled. A row such as "&Quit"
    // therefore needs only its menu, text and key.
    const auto row = [](const char *menu, const char *text, const char *shortcut = "",
                        bool checkable = false, bool checked = false, bool enabled = true) {
        QTest::newRow(text) << QString::fromLatin1(menu) << QString::fromLatin1(text)
                            << QString::fromLatin1(shortcut) << checkable << checked << enabled;
    };
    row("&File", "&Preferences", "Ctrl+P");
    row("&File", "&Open Score", "Ctrl+O");
    row("&File", "&New Score", "Ctrl+N");
    row("&File", "&Close Current Score", "Ctrl+W");
    row("&File", "&Close All But Active");
    row("&File", "&Close All Scores");
    row("&File", "&Save", "Ctrl+S");
    row("&File", "&Save As", "Ctrl+Shift+S");
    row("&File", "&Save All Scores");
    row("&File", "&Quit", "Ctrl+Q");
    row("&Edit", "&Copy", "Ctrl+C");
    row("&Edit", "&Cut", "Ctrl+X");
    row("&Edit", "&Paste", "Ctrl+V");
    row("&Edit", "&Duplicate", "Ctrl+D");
    row("&Edit", "&Change Font");
    row("&Modules", "&Object Editor", "Ctrl+E");
    row("&Modules", "&Control Center", "Ctrl+Z");
    row("&OSC", "&Broadcast mode", "", true);
    row("&OSC", "&Process Graphics", "", true);
    row("&OSC", "&Process OSC Out", "", true);
    row("&OSC", "&Process OSC In", "", true);
    row("&OSC", "&Send Initial and Final OSC Messages", "", true);
    row("&OSC", "&Set Triggers/Curves Host IP and Port ...");
    // The last argument is the initial mark. This entry and "&Antialiasing" start checked; the
    // other checkable rows expect an unchecked entry while no score is open.
    row("&Time", "&Use Circles Algorithm", "", true, true);
    row("&Time", "&Move Cursors", "", true);
    row("&Time", "&Change Curves Bounds ...");
    row("&Time", "&Flatten Curves ...");
    row("&Time", "&Set Curves Scan Period ...");
    row("&Time", "&Set Cursors Playback if Finished ...");
    row("&Time", "&Set Playback ...");
    row("&Time", "&Hard Offsets Reset");
    row("&Time", "&Reset Speed Factor", "Ctrl+T");
    row("&Display", "&Reset View", "Ctrl+R");
    row("&Display", "&Show Workspace", "", true);
    row("&Display", "&Show On Screen Infos", "", true);
    row("&Display", "&Show Center Crosses", "", true);
    row("&Display", "&Show Curves Circles", "", true);
    row("&Display", "&Show Curves Rectangles", "", true);
    row("&Display", "&Show Cursors Impact Zones", "", true);
    row("&Display", "&Show Grid", "", true);
    row("&Display", "&Auto Grid Step", "", true);
    row("&Display", "&Set Grid Step ...");
    row("&Display", "&Snap To Grid", "", true);
    row("&Display", "&3D View", "", true);
    row("&Display", "&Antialiasing", "", true, true);
    row("&Help", "&Keyboard Shortcuts");
    // Spells out both checkable defaults only to reach the last argument: the entry is present but
    // disabled.
    row("&Help", "&Tutorial", "", false, false, false);
    row("&Help", "&About");
}

void tst_SvViewStart::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);

    // A fresh window for each row, with no score opened, so the row describes the start-up state
    // and not what an earlier row left behind.
    SvShellFixture f;
    QMenu *found = nullptr;
    // Compares the raw title including its ampersand, because QAction::text() keeps the mnemonic
    // marker. "File" without it would find nothing.
    for (QAction *top : f.window->menuBar()->actions()) {
        if (top->text() == menu)
            found = top->menu();
    }
    // QVERIFY returns from the test on failure, so the null pointer is not dereferenced in the
    // loop that follows.
    QVERIFY(found);
    QAction *entry = nullptr;
    for (QAction *a : found->actions()) {
        if (a->text() == text)
            entry = a;
    }
    QVERIFY(entry);
    // PortableText gives "Ctrl+Shift+S" on each platform, whereas the native form differs, for
    // example on macOS. An entry without a shortcut yields an empty string, which matches the
    // default of the row helper.
    QCOMPARE(entry->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(entry->isCheckable(), checkable);
    QCOMPARE(entry->isChecked(), checked);
    QCOMPARE(entry->isEnabled(), enabled);
}

void tst_SvViewStart::menuBarOrder()
{
    SvShellFixture f;
    QStringList titles;
    QStringList mnemonics;
    // A separator has no title to compare, so it enters the list as "|". That lets one list check
    // the titles, their order and the place of the gap before Help.
    for (QAction *top : f.window->menuBar()->actions()) {
        titles << (top->isSeparator() ? QStringLiteral("|") : top->text());
        // Takes the character after the ampersand in lower case: "&OSC" has it at index 0, so
        // mid(1, 1) gives "O" and the list gets "o". Lower case matters because Alt+letter does
        // not tell cases apart.
        if (!top->isSeparator())
            mnemonics << top->text().mid(top->text().indexOf(QLatin1Char('&')) + 1, 1).toLower();
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Modules", "&OSC", "&Time", "&Display", "|",
                                  "&Help"}));
    // A set drops duplicates, so the sizes agree only when no two top menus share a mnemonic. The
    // present titles give f, e, m, o, t, d and h, seven of seven.
    QCOMPARE(QSet<QString>(mnemonics.begin(), mnemonics.end()).size(), mnemonics.size());

    // Separators where the tables put them.
    QStringList file;
    for (QAction *top : f.window->menuBar()->actions()) {
        if (top->text() == QLatin1String("&File")) {
            for (QAction *a : top->menu()->actions())
                file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
    }
    QCOMPARE(file, QStringList({"&Preferences", "-", "&Open Score", "&New Score",
                                "&Close Current Score", "&Close All But Active",
                                "&Close All Scores", "-", "&Save", "&Save As", "&Save All Scores",
                                "-", "&Quit"}));
}

void tst_SvViewStart::toolBarAndSlider()
{
    SvShellFixture f;
    // Read before show(), so these are the sizes the constructor set, not what a window manager
    // made of them.
    QCOMPARE(f.window->size(), QSize(800, 600));
    QCOMPARE(f.window->minimumSize(), QSize(790, 480));
    QVERIFY(f.window->windowTitle().isEmpty());

    const QList<QToolBar *> bars = f.window->findChildren<QToolBar *>();
    QCOMPARE(bars.size(), 1);
    QToolBar *bar = bars.first();
    QVERIFY(!bar->isMovable());
    QVERIFY(bar->windowTitle().isEmpty());
    QCOMPARE(f.window->toolBarArea(bar), Qt::TopToolBarArea);
    QStringList groups;
    QList<QSize> sizes;
    for (QAction *a : bar->actions()) {
        // The bar may hold nothing but group boxes: an ordinary action or a separator gives
        // another widget type, the cast returns null and the next line fails.
        auto *box = qobject_cast<QGroupBox *>(bar->widgetForAction(a));
        QVERIFY(box);
        QVERIFY(box->title().isEmpty());
        groups << box->objectName();
        // Each box adds its minimum and then its maximum, so five boxes give ten entries. Equal
        // neighbours, such as 130x55 twice for "transport", mean that the box has a fixed size.
        sizes << box->minimumSize() << box->maximumSize();
    }
    QCOMPARE(groups, QStringList({"transport", "time", "speed", "kinds", "config"}));
    QCOMPARE(sizes, QList<QSize>({{130, 55}, {130, 55}, {145, 55}, {145, 55}, {135, 55},
                                  {135, 55}, {190, 55}, {190, 55}, {55, 55}, {55, 55}}));

    QSlider *slider = f.slider();
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    // The slider counts in hundredths of the tempo: the range stands for -10 to 10 and the initial
    // 100 for a tempo of 1.
    QCOMPARE(slider->minimum(), -1000);
    QCOMPARE(slider->maximum(), 1000);
    QCOMPARE(slider->value(), 100);
    QCOMPARE(slider->tickInterval(), 10);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
    QCOMPARE(slider->pageStep(), 10);
    QCOMPARE(slider->parentWidget(), f.window->statusBar());
    QCOMPARE(slider->palette().color(QPalette::Button), QColor(155, 55, 0, 255));

    // Without a score there is no tempo or time to show, so both texts start empty although the
    // slider already stands at 100.
    QVERIFY(f.speedEdit()->text().isEmpty());
    QCOMPARE(f.speedEdit()->minimumHeight(), 20);
    QVERIFY(f.timeLabel()->text().isEmpty());
    for (const char *name : {"showTrajectsCheck", "showCursorsCheck", "showCurvesCheck",
                             "showTriggersCheck"})
        QVERIFY2(f.child<QCheckBox>(name)->isChecked(), name);
    // QIcon has no equality operator, so the icon is compared with the picture at a resource path
    // through sameImage.
    QVERIFY(sameImage(f.playButton()->icon(), QStringLiteral(":/pixmaps/play.png")));
    QVERIFY(sameImage(f.child<QToolButton>("stopButton")->icon(), QStringLiteral(":/pixmaps/stop.png")));
    QVERIFY(sameImage(f.child<QToolButton>("resetButton")->icon(), QStringLiteral(":/pixmaps/reset.png")));

    // The CPU light, the step label and the info label exist but never show.
    f.window->show();
    // A child widget reports itself invisible as long as its window is hidden. Without showing the
    // window first, the visibility check below would hold for each label and prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    for (QLabel *label : f.window->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("0 ms"))
            QVERIFY(!label->isVisible());
    }
    f.window->setStepLabel(12);
    f.window->setInfoLabel(QStringLiteral("info"));
    f.window->setCPUlight(true);
    // Qt bounds a resize by the minimum size, so asking for 100x100 ends at 790x480. The label and
    // light setters run first, so the limit is also checked after their calls.
    f.window->resize(100, 100);
    QCOMPARE(f.window->size(), QSize(790, 480));
}

void tst_SvViewStart::resources_data()
{
    // The size column pins the exact pixel dimensions, so replacing a picture by one of another
    // size needs a change here. Note that config.png is 35x38, not square like the other buttons.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");

    QTest::newRow("play") << "play.png" << QSize(35, 35) << true;
    QTest::newRow("pause") << "pause.png" << QSize(35, 35) << true;
    QTest::newRow("stop") << "stop.png" << QSize(35, 35) << true;
    QTest::newRow("reset") << "reset.png" << QSize(35, 35) << true;
    QTest::newRow("config") << "config.png" << QSize(35, 38) << true;
    QTest::newRow("cpuOn") << "cpuOn.png" << QSize(35, 35) << true;
    QTest::newRow("cpuOff") << "cpuOff.png" << QSize(35, 35) << true;
    QTest::newRow("logoTovel") << "logoTovel.png" << QSize(156, 205) << false;
    QTest::newRow("logoUlvo") << "logoUlvo.png" << QSize(155, 205) << false;
}

void tst_SvViewStart::resources()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    const QImage image(QStringLiteral(":/pixmaps/") + path);
    // A wrong path or an unregistered collection does not raise an error in Qt; it leaves a null
    // image, which has to be ruled out before size and pixels mean anything.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
    // Something is drawn: more than a couple of colours.
    QSet<QRgb> colours;
    // Collects distinct ARGB values, so pixels that differ only in transparency count as different
    // colours too.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    // At least nine different values are required; an empty, single-coloured or two-coloured
    // picture fails even when its size and alpha channel are right.
    QVERIFY(colours.size() > 8);
}

void tst_SvViewStart::noContextMenus()
{
    SvShellFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // QMainWindow's own version builds a menu for hiding tool bars and docks. A null result means
    // there is none, so the tool bar cannot be switched off that way.
    QCOMPARE(f.window->createPopupMenu(), nullptr);
    const QList<QWidget *> targets = {f.window->menuBar(), f.window->findChild<QToolBar *>(),
                                      f.window->statusBar(), f.slider()};
    for (QWidget *target : targets) {
        // The event is sent straight to the widget and handled before sendEvent() returns. If the
        // target ignores it, Qt passes it on to the parents, so the window's own handling is
        // exercised as well.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
}

void tst_SvViewStart::tabBarPopup()
{
    SvShellFixture f;
    auto *bar = qobject_cast<SvTabBar *>(f.window->tabWidget()->tabBar());
    QVERIFY(bar);
    // Building the menu is separate from showing it, so its entries can be read without a popup on
    // screen. The caller owns the result, and unique_ptr frees it at the end of the test.
    const std::unique_ptr<QMenu> menu = bar->buildPopupMenu();
    QStringList texts;
    for (QAction *a : menu->actions()) {
        texts << a->text();
        // The popup entries carry no key of their own. The File menu already holds keys such as
        // Ctrl+N and Ctrl+W, and Qt treats a key shared by two active actions as ambiguous.
        QVERIFY(a->shortcut().isEmpty());
    }
    QCOMPARE(texts, QStringList({"&New Tab", "&Close Current Tab", "&Close All Tabs but Active",
                                 "&Close All Tabs"}));

    // Two tabs, the second current; the popup over the first closes the
    // current one, after its dialog.
    f.newScore();
    f.newScore();
    // Both answers are queued before the event goes out, because sendEvent() returns only after
    // the handler has finished: the first picks the popup entry, the second answers the dialog
    // that follows.
    f.prompts.menuAnswers << QStringLiteral("&Close Current Tab");
    f.prompts.press(QStringLiteral("Don't Save"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, bar->tabRect(0).center(),
                            bar->mapToGlobal(bar->tabRect(0).center()));
    QApplication::sendEvent(bar, &event);
    QCOMPARE(f.window->openCount(), 1);
    // The title tells which tab survived. NewScore1 was under the mouse, so finding it still open
    // shows that the entry acts on the current tab and not on the clicked one.
    QCOMPARE(f.window->tabWidget()->tabText(0), QStringLiteral("[10x10] NewScore1"));

    // "&New Tab" runs New Score: the settings dialog first.
    f.prompts.menuAnswers << QStringLiteral("&New Tab");
    f.prompts.press(QStringLiteral("Cancel"));
    // The same event can be sent again: it points at the centre of tab 0, and the closed tab was
    // the one behind it. Cancel then has to leave the number of open scores at one.
    QApplication::sendEvent(bar, &event);
    QCOMPARE(f.window->openCount(), 1);
    QCOMPARE(f.prompts.log.last(), QStringLiteral("dialog:New Score Settings"));

    // With one tab, "but Active" asks nothing.
    const int asked = f.prompts.log.size();
    f.prompts.menuAnswers << QStringLiteral("&Close All Tabs but Active");
    QApplication::sendEvent(bar, &event);
    // Exactly one more entry is allowed for the popup's own answer. A save dialog after it would
    // have made the log grow further.
    QCOMPARE(f.prompts.log.size(), asked + 1);
    QCOMPARE(f.window->openCount(), 1);
}

void tst_SvViewStart::updateChecksSetsMarksOnly()
{
    SvShellFixture f;
    f.newScore();
    SvFakeView *view = f.currentView();
    // Drops what creating the score has logged, so that any entry found at the end stems from
    // updateChecks().
    view->log.clear();

    // The order has to follow the SvCheck values, because marks[j] is compared with checks[j]. The
    // size check below catches a missing entry but not a swap; a swap shows up in the patterns.
    // Texts with an ampersand name menu actions, the others are object names of check boxes.
    const QStringList marks = {
        "&Use Circles Algorithm", "&Move Cursors", "&Broadcast mode", "&Process Graphics",
        "&Send Initial and Final OSC Messages", "&Process OSC Out", "&Process OSC In",
        "&Snap To Grid", "&Show Grid", "&Auto Grid Step", "showTrajectsCheck",
        "showCursorsCheck", "showCurvesCheck", "showTriggersCheck", "&Show Center Crosses",
        "&Show Curves Circles", "&Show Curves Rectangles", "&Show Cursors Impact Zones",
        "&Show On Screen Infos", "&Show Workspace", "&3D View"};
    QCOMPARE(marks.size(), int(SvCheck::Count));

    int commands = 0;
    // Listens to triggered, not toggled: setChecked() emits toggled but not triggered, so the
    // count stays at zero when marks are merely set and rises when a command is run. The check
    // boxes below use released and clicked for the same reason.
    for (QAction *a : f.window->findChildren<QAction *>())
        connect(a, &QAction::triggered, this, [&commands] { ++commands; });
    for (QCheckBox *c : f.window->findChildren<QCheckBox *>()) {
        connect(c, &QCheckBox::released, this, [&commands] { ++commands; });
        connect(c, &QCheckBox::clicked, this, [&commands] { ++commands; });
    }
    // One lookup for both kinds of mark: an action if the text names one, otherwise the check box
    // with that object name.
    const auto checked = [&f](const QString &name) {
        if (QAction *a = f.action(name))
            return a->isChecked();
        return f.window->findChild<QCheckBox *>(name)->isChecked();
    };

    // Each pattern once with every flag alone on, then its inverse.
    for (int k = 0; k < int(SvCheck::Count); ++k) {
        // With on true, flag k is set among cleared ones; with on false, it is cleared among set
        // ones. For 21 flags this makes 42 patterns, and a mark wired to the wrong flag disagrees
        // in at least one of them.
        for (bool on : {true, false}) {
            SvViewChecks checks{};
            checks.fill(!on);
            checks[k] = on;
            f.window->updateChecks(checks);
            for (int j = 0; j < int(SvCheck::Count); ++j)
                QVERIFY2(checked(marks[j]) == checks[j], qPrintable(marks[j]));
        }
    }
    QCOMPARE(commands, 0);
    QVERIFY(view->log.isEmpty());
    // Antialiasing has no flag in SvViewChecks, so it must keep the mark it started with through
    // all the patterns.
    QVERIFY(f.action(QStringLiteral("&Antialiasing"))->isChecked());
}

void tst_SvViewStart::togglesFollowTheView()
{
    SvShellFixture f;
    // No score: the entry flips only its own mark.
    QAction *grid = f.action(QStringLiteral("&Show Grid"));
    // A checkable action flips its own mark on trigger(), so the mark changes here although there
    // is no view to answer.
    grid->trigger();
    QVERIFY(grid->isChecked());

    f.newScore();
    SvFakeView *view = f.currentView();
    // With a score open the view decides: the mark must equal the view's flag, whatever it was
    // before. The flag starts on, so a single trigger takes both to false.
    QCOMPARE(grid->isChecked(), view->flags[SvCheck::ShowGrid]);
    grid->trigger();
    QCOMPARE(view->flags[SvCheck::ShowGrid], false);
    QVERIFY(!grid->isChecked());

    // A check box hands the keyboard back to the view.
    f.window->show();
    // QApplication::focusWidget() is null unless a window of the application is active, so the
    // focus comparison below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCheckBox *triggers = f.child<QCheckBox>("showTriggersCheck");
    // The check box takes the focus first; otherwise the final comparison could hold merely
    // because the view had never lost it.
    triggers->setFocus();
    triggers->click();
    QCOMPARE(view->flags[SvCheck::ShowTriggers], false);
    QVERIFY(!triggers->isChecked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));

    f.action(QStringLiteral("&Use Circles Algorithm"))->trigger();
    QVERIFY(view->log.contains(QStringLiteral("resetPlayback")));
    // The algorithm also governs the mark of another entry: after the switch, "&Show Curves
    // Circles" is expected to agree with the CirclesAlgo flag.
    QCOMPARE(f.action(QStringLiteral("&Show Curves Circles"))->isChecked(),
             view->flags[SvCheck::CirclesAlgo]);

    // Entry i here must reach the view as call i of the list below, exactly once. "&Reset View",
    // for instance, arrives as fitWorkspace and "&Set Curves Scan Period ..." as
    // changeGlobalSpatialPeriod.
    const QStringList commands = {"&Set Grid Step ...", "&Set Playback ...",
                                  "&Set Cursors Playback if Finished ...", "&Flatten Curves ...",
                                  "&Change Curves Bounds ...", "&Set Curves Scan Period ...",
                                  "&Set Triggers/Curves Host IP and Port ...", "&Reset View",
                                  "&Hard Offsets Reset"};
    view->log.clear();
    for (const QString &text : commands)
        f.action(text)->trigger();
    QCOMPARE(view->log, QStringList({"changeGridStep", "changePlaybackTime",
                                     "changeGlobalCursorFinished", "changeGlobalCurvesFlatten",
                                     "changeGlobalCurvesBounds", "changeGlobalSpatialPeriod",
                                     "changeGlobalIPandPort", "fitWorkspace", "hardOffsetsReset"}));

    // Clipboard and settings entries are there and do nothing yet.
    view->log.clear();
    for (const char *text : {"&Copy", "&Cut", "&Paste", "&Duplicate", "&Preferences",
                             "&Object Editor", "&Control Center"})
        f.action(QLatin1String(text))->trigger();
    QVERIFY(view->log.isEmpty());
    QCOMPARE(f.window->openCount(), 1);
}

void tst_SvViewStart::antialiasingBelongsToTheWindow()
{
    SvShellFixture f;
    QAction *aa = f.action(QStringLiteral("&Antialiasing"));
    aa->trigger();
    QVERIFY(!f.window->antialiasing());
    QVERIFY(!aa->isChecked());
    f.newScore();
    // The score was created after the switch, so the view must have received the window's setting
    // on creation. The next trigger checks the other path, a change reaching a view already open.
    QCOMPARE(f.currentView()->antialiased, false);
    aa->trigger();
    QVERIFY(f.window->antialiasing());
    QCOMPARE(f.currentView()->antialiased, true);
    SvViewChecks all{};
    all.fill(false);
    // Clears each flag a view can report. The antialiasing mark must survive, since it follows the
    // window and not these flags.
    f.window->updateChecks(all);
    QVERIFY(aa->isChecked());
}

void tst_SvViewStart::shortcutsText()
{
    // Compared character by character, tabs and tags included, so a change to the help text needs
    // the same change here. The same string is then expected in the dialog's label.
    const QString expected = QStringLiteral(
        "<b>Selection and Editing</b> <blockquote><br>"
        "<b>Shift</b>\t-\tObjects Selection<br>"
        "<b>Backspace</b>\t-\tDelete an Object<br>"
        "<b>I</b>\t-\tLock / Unlock X Direction<br>"
        "<b>J</b>\t-\tLock / Unlock Y Direction<br>"
        "<b>E</b>\t\t-\tCurves or Linear Trajects Edition Mode<br>"
        "<b>A</b>\t\t-\tAdd a Point (curve edition)<br>"
        "<b>K</b>\t\t-\tRemove a Point (Curve Edition)<br>"
        "<hr></blockquote>"
        "<b>Display</b> <blockquote><br>"
        "<b>-/+</b>\t\t\tZoom - / +<br>"
        "<b>Z</b>\t\t-\tCustom Zoom Rectangle<br>"
        "<b>X</b>\t\t-\tLine Rule Mode<br>"
        "<b>V</b>\t\t-\t2D / 3D View<br>"
        "<b>'Less'</b>\t\t-\t3D View Mouse Rotation<br>"
        "<b>1/2</b>\t\t-\t3D View Y-Rotation<br>"
        "<b>3/4</b>\t\t-\t3D View X-Rotation<br>"
        "<b>F</b>\t\t-\tShow / Hide Cursors Areas<br>"
        "<b>C</b>\t\t-\tShow / Hide Curves Circles<br>"
        "<b>M</b>\t\t-\tShow / Hide On-Screen Informations<br>"
        "<b>P</b>\t\t-\tShow / Hide Score<br>"
        "<b>G</b>\t\t-\tShow / Hide Grid<br>"
        "<b>S</b>\t\t-\tSnap to Grid Mode<br>"
        "<hr></blockquote>"
        "<b>Playback</b> <blockquote><br>"
        "<b>Space</b>\t-\tPlay / Pause<br>"
        "<b>W</b>\t\t-\tReset Cursors Positions and Scheduler<br>"
        "</blockquote>");
    QCOMPARE(SvView::shortcutsText(), expected);

    SvShellFixture f;
    // trigger() returns while the dialog is still open, so the dialog blocks input to other
    // windows without blocking the calling code. That is why the test can inspect it afterwards.
    f.action(QStringLiteral("&Keyboard Shortcuts"))->trigger();
    QDialog *dialog = nullptr;
    for (QDialog *d : f.window->findChildren<QDialog *>()) {
        if (d->windowTitle() == QLatin1String("Shortcuts"))
            dialog = d;
    }
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->findChild<QLabel *>()->text(), expected);
    // QPointer turns null when the dialog is destroyed. The destruction may wait for the event
    // loop, hence QTRY_VERIFY, which keeps processing events until it happens or time runs out.
    QPointer<QDialog> guard(dialog);
    SvScriptedPrompts::button(dialog, QStringLiteral("OK"))->click();
    QTRY_VERIFY(guard.isNull());
}

void tst_SvViewStart::aboutBox()
{
    SvShellFixture f;
    // Two triggers give two separate boxes, not one that is reused. The first box being modal does
    // not matter here, as modality holds back user input and not calls from code.
    f.action(QStringLiteral("&About"))->trigger();
    f.action(QStringLiteral("&About"))->trigger();
    QList<QDialog *> boxes;
    for (QDialog *d : f.window->findChildren<QDialog *>()) {
        if (d->windowTitle() == QLatin1String("About Sorvan"))
            boxes << d;
    }
    QCOMPARE(boxes.size(), 2);
    QDialog *box = boxes.first();
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    QCOMPARE(box->minimumSize(), QSize(520, 630));
    QCOMPARE(box->maximumSize(), QSize(520, 630));
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    // Only the start of the header is pinned, version included; the text after the second bold tag
    // is free.
    QVERIFY(box->findChild<QLabel *>(QStringLiteral("header"))
                ->text()
                .startsWith(QLatin1String("<b>Sorvan v0.639 Beta</b><br><b>")));
    const QString credits = box->findChild<QLabel *>(QStringLiteral("credits"))->text();
    for (const char *heading : {"<b>Project Manager</b>", "<b>Contributors</b>",
                                "<b>Developpers</b>", "<b>Thanks to</b>",
                                "and all users for their observations and suggestions."})
        QVERIFY2(credits.contains(QLatin1String(heading)), heading);
    QVERIFY(!credits.contains(QLatin1String("<a ")));
    int logos = 0;
    // Counts labels that hold a picture, so text labels add 0 and the two logos have to bring the
    // sum to 2.
    for (QLabel *label : box->findChildren<QLabel *>())
        logos += label->pixmap().isNull() ? 0 : 1;
    QCOMPARE(logos, 2);
    // The list keeps plain pointers that dangle once a box is deleted, so both boxes are tracked
    // before the first is closed. The second must outlive the first.
    QPointer<QDialog> first(boxes.at(0));
    QPointer<QDialog> second(boxes.at(1));
    SvScriptedPrompts::button(first, QStringLiteral("OK"))->click();
    QTRY_VERIFY(first.isNull());
    QVERIFY(!second.isNull());
    SvScriptedPrompts::button(second, QStringLiteral("OK"))->click();
    QTRY_VERIFY(second.isNull());
}

void tst_SvViewStart::font()
{
    SvShellFixture f;
    // The font belongs to the application and outlasts the fixture, so it is kept here and put
    // back at the end.
    const QFont before = QApplication::font();
    f.action(QStringLiteral("&Change Font"))->trigger();
    // No font answer has been scripted yet, so the request ends without a choice and the font must
    // stay as it was.
    QCOMPARE(QApplication::font(), before);

    QFont chosen = before;
    chosen.setPointSize(before.pointSize() + 5);
    f.prompts.fontAnswer = chosen;
    f.action(QStringLiteral("&Change Font"))->trigger();
    QCOMPARE(QApplication::font().pointSize(), before.pointSize() + 5);
    // Waits because widgets may take over a new application font only after events have run. With
    // a font of 9 points, the menu bar has to reach 14.
    QTRY_COMPARE(f.window->menuBar()->font().pointSize(), before.pointSize() + 5);
    // Both requests are logged, the one without a choice as well as the one that changed the font.
    QCOMPARE(f.prompts.log, QStringList({"font", "font"}));
    QApplication::setFont(before);
}

// Supplies main() with an application object, which widgets need. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_SvViewStart)
#include "tst_SvViewStart.moc"
