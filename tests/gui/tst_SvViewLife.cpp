/*
 * Drives the viewer window through scripted dialogs and fake score views, and checks what opening,
 * saving, closing and quitting leave behind. Tests that need a window build a SvShellFixture on
 * the stack, queue button presses and file answers in it, then trigger window slots or menu
 * actions. Answers must be queued before the call that opens the dialog, and they are used up in
 * the order queued. Results are read back from tabs, titles, view logs and the exit codes recorded
 * by the prompts. Many tests finish a step with checkInvariants, which compares the window with
 * its tabs, its controls and the views still alive.
 */
#include "SvNumbers.h"
#include "SvShellFixture.h"
#include "SvStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Start-up, the score life cycle, saving, quitting and stopping.
class tst_SvViewLife : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs first, and a slot ending in _data
    // supplies the rows for the slot whose name it extends. A test has to be a private slot to be
    // run at all.
    void initTestCase();
    void hasXmlSuffix_data();
    void hasXmlSuffix();
    void commandLine_data();
    void commandLine();
    void opener();
    void openerStart_data();
    void openerStart();
    void openFromFile();
    void noViewMade();
    void newScoreDialog();
    void newScoreFields_data();
    void newScoreFields();
    void newScoreNames();
    void lifeCycle();
    void saveDialogLayout();
    void quitWithoutScore();
    void quitSaveAllWithACancel();
    void quitDontSave();
    void closeThenQuitWiring();
    void failedSave_data();
    void failedSave();
    void saveAllOrder();
    void saveWritesBack();
    void titleBarClose();
    void closeStopsPlayback();
    void quitStopsEveryThread();

private:
    // A copy of the fixture score in the temporary directory.
    QString scoreFile(const QString &name);
    // Compares window, tabs, views and controls between two steps. A failed check marks the test
    // as failed but by default returns only from this helper, so the calling test runs on.
    void checkInvariants(const SvShellFixture &f);

    // Shared by the tests and deleted with its contents when the test object goes. Names such as
    // a.xml are used by several tests, so a file may be left over from an earlier one.
    QTemporaryDir m_dir;
};

void tst_SvViewLife::initTestCase()
{
    // Registers the pixmaps by hand, which Qt requires when a resource is linked in from a static
    // library. checkInvariants loads :/pixmaps/play.png from it.
    Q_INIT_RESOURCE(pixmaps);
    // A failure here makes Qt Test skip the remaining tests, which could not create their score
    // files.
    QVERIFY(m_dir.isValid());
}

// Gives a fresh copy on each call, so a test may change or delete the file. The score in it
// measures 20 x 12, which the expected tab texts rely on.
QString tst_SvViewLife::scoreFile(const QString &name)
{
    const QString path = m_dir.filePath(name);
    // QFile::copy refuses to overwrite, so without this a test would get the file as an earlier
    // test had left it.
    QFile::remove(path);
    QFile::copy(QFINDTESTDATA("data/playing.xml"), path);
    // QFile::copy takes over the permissions of the source, which may be read-only; the tests that
    // save need to write to the copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Checks the counts first, then each tab against its view, then the controls against the current
// view. Call it only while nothing plays, because it expects the play button to show its play
// icon.
void tst_SvViewLife::checkInvariants(const SvShellFixture &f)
{
    SvTabs *tabs = f.window->tabWidget();
    const QList<SvScoreViewApi *> views = f.window->views();
    // These comparisons return on a mismatch, so the loops below cannot run past the end of either
    // list.
    QCOMPARE(tabs->count(), f.window->openCount());
    QCOMPARE(views.size(), f.window->openCount());
    QCOMPARE(f.window->noScore(), f.window->openCount() == 0);
    // Tab i and view i must be the same widget, since one index is used for both lists throughout.
    for (int i = 0; i < views.size(); ++i)
        QCOMPARE(tabs->widget(i), views.at(i)->widget());
    // A closed view is gone: every view still alive has its tab.
    for (SvFakeView *view : std::as_const(SvFakeView::built))
        QVERIFY(views.contains(view));
    // Each destroyed view leaves one log here. Its last entry has to say that the run was finished
    // when the view went.
    for (const QStringList &log : std::as_const(SvFakeView::endLogs))
        QCOMPARE(log.last(), QStringLiteral("destroyed:finished"));
    // Without a score there is no current view to compare the title and the controls with.
    if (f.window->noScore())
        return;
    QCOMPARE(f.window->current(), tabs->currentIndex());
    // Only the current view may have its timer running. It listens for OSC only if its score also
    // asks for that, so a background view must do neither.
    for (int i = 0; i < views.size(); ++i) {
        // The cast is valid only for a window whose views come from a factory that makes
        // SvFakeView objects.
        auto *view = static_cast<SvFakeView *>(views.at(i));
        const bool current = i == f.window->current();
        QCOMPARE(view->timerRunning(), current);
        QCOMPARE(view->oscListening, current && view->score()->env().oscInMode);
    }
    SvFakeView *view = f.currentView();
    // A current view with zoom 102 gives the title "Sorvan Viewer - 102 %".
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sorvan Viewer - %1 %").arg(view->zoom));
    const float tempo = view->score()->globalTempo();
    QCOMPARE(f.speedEdit()->text(), SvNumbers::formatFloat(tempo));
    // The slider holds whole hundredths with the rest cut off, not rounded, so a tempo of 0.5 is
    // expected as 50.
    QCOMPARE(f.slider()->value(), SvNumbers::hundredths(tempo, SvNumbers::Rounding::Trunc));
    QCOMPARE(f.action(QStringLiteral("&Snap To Grid"))->isChecked(), view->flags[SvCheck::SnapGrid]);
    QCOMPARE(f.child<QCheckBox>("showCurvesCheck")->isChecked(), view->flags[SvCheck::ShowCurves]);
    QVERIFY(sameImage(f.playButton()->icon(), QStringLiteral(":/pixmaps/play.png")));
    QVERIFY(view->hasMouseTracking());
}

// The rows fix the rule: the name has to end in ".xml" in lower case. A bare ".xml" qualifies,
// while "a.xml.bak" and "my.xml.score" hold the same letters in the wrong place and do not.
void tst_SvViewLife::hasXmlSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("a.xml") << "a.xml" << true;
    QTest::newRow(".xml alone") << ".xml" << true;
    QTest::newRow("upper case") << "a.XML" << false;
    QTest::newRow("backup") << "a.xml.bak" << false;
    QTest::newRow("text") << "notes.txt" << false;
    QTest::newRow("inside") << "my.xml.score" << false;
    QTest::newRow("non-ASCII") << QStringLiteral("partition-\u00e9t\u00e9.xml") << true;
    QTest::newRow("empty") << "" << false;
}

void tst_SvViewLife::hasXmlSuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(SvStartup::hasXmlSuffix(name), expected);
}

// The first argument is the program name. The opener column is false in each row because any
// further argument, even one that is not a score, keeps the opener dialog away.
void tst_SvViewLife::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("opener");

    // The suffix check is case-sensitive, so this name opens nothing.
    QTest::newRow("upper-case XML") << QStringList{"sorvan", "A.XML"} << QStringList{} << false;
    QTest::newRow("a, notes, c") << QStringList{"sorvan", "a.xml", "notes.txt", "c.xml"}
                                 << QStringList{"a.xml", "c.xml"} << false;
    // Repeated files are not merged: two mentions give two tabs.
    QTest::newRow("same file twice") << QStringList{"sorvan", "a.xml", "a.xml"}
                                     << QStringList{"a.xml", "a.xml"} << false;
    QTest::newRow("notes only") << QStringList{"sorvan", "notes.txt"} << QStringList{} << false;
    QTest::newRow("non-ASCII path") << QStringList{"sorvan", QStringLiteral("\u00e9t\u00e9.xml")}
                                    << QStringList{QStringLiteral("\u00e9t\u00e9.xml")} << false;
}

void tst_SvViewLife::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, opened);
    QFETCH(bool, opener);

    // Only names ending in ".xml" become real files; the others stay bare names, since they are
    // never meant to be read.
    for (QString &argument : arguments) {
        if (argument.endsWith(QLatin1String(".xml")))
            argument = scoreFile(argument);
    }
    SvShellFixture f;
    SvStartup startup(*f.window, f.prompts);
    // No value means that the program goes on to run; a number would be the exit code to leave
    // with, as the cancelled opener shows.
    QCOMPARE(startup.run(arguments), std::nullopt);
    QCOMPARE(f.prompts.log.contains(QStringLiteral("dialog:Sorvan Opener")), opener);
    QVERIFY(f.window->isVisible());
    // The list is kept whole, with the program name and the names that were not opened.
    QCOMPARE(startup.startupFiles, arguments);
    QStringList names;
    // Compares bare file names, because the opened paths lie in the temporary directory.
    for (int i = 0; i < f.window->openCount(); ++i)
        names << QFileInfo(f.view(i)->fileName).fileName();
    QCOMPARE(names, opened);
    // The score opened last is the current one: "a, notes, c" opens two tabs and ends on index 1.
    if (!opened.isEmpty())
        QCOMPARE(f.window->current(), opened.size() - 1);
    checkInvariants(f);
}

// Checks the look of the dialog on one built directly, then its Cancel path through a full
// start-up.
void tst_SvViewLife::opener()
{
    const std::unique_ptr<QDialog> dialog = SvStartup::buildOpener();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sorvan Opener"));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), QSize(220, 170));
    QCOMPARE(dialog->maximumSize(), QSize(220, 170));
    QCOMPARE(dialog->parentWidget(), nullptr);
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("newScore"))->isChecked());
    QCOMPARE(dialog->findChild<QRadioButton *>(QStringLiteral("newScore"))->text(),
             QStringLiteral("New Score"));
    QCOMPARE(dialog->findChild<QRadioButton *>(QStringLiteral("files"))->text(),
             QStringLiteral("Score(s) from XML file(s)"));
    QVERIFY(dialog->findChild<QGroupBox *>()->title().isEmpty());
    for (const char *text : {"Start", "Cancel"}) {
        QAbstractButton *b = SvScriptedPrompts::button(dialog.get(), QLatin1String(text));
        QVERIFY(b);
        QCOMPARE(b->maximumSize(), QSize(70, 30));
    }

    // Cancel: exit code 0, the window never shown.
    SvShellFixture f;
    f.prompts.press(QStringLiteral("Cancel"));
    SvStartup startup(*f.window, f.prompts);
    QCOMPARE(startup.run({QStringLiteral("sorvan")}), std::optional<int>(0));
    QVERIFY(startup.openerCancelled);
    QVERIFY(!f.window->isVisible());
    // A window shown and hidden again would also pass the check above; a null handle proves that
    // no native window was created.
    QCOMPARE(f.window->windowHandle(), nullptr);
    QCOMPARE(f.window->openCount(), 0);
}

// settingsButton answers the New Score Settings dialog that follows the opener, and is empty where
// none follows. Cancelling that dialog or the file choice still starts the program, with no tab
// open.
void tst_SvViewLife::openerStart_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("settingsButton");
    QTest::addColumn<int>("tabs");

    QTest::newRow("new score") << false << QStringList{} << "Create Score" << 1;
    QTest::newRow("new score cancelled") << false << QStringList{} << "Cancel" << 0;
    // The files are deliberately not in alphabetical order, to show that the tabs keep the order
    // of the choice.
    QTest::newRow("two files") << true << QStringList{"b.xml", "a.xml"} << "" << 2;
    QTest::newRow("files cancelled") << true << QStringList{} << "" << 0;
}

void tst_SvViewLife::openerStart()
{
    QFETCH(bool, files);
    QFETCH(QStringList, chosen);
    QFETCH(QString, settingsButton);
    QFETCH(int, tabs);

    for (QString &name : chosen)
        name = scoreFile(name);
    SvShellFixture f;
    // The callback sets up the dialog before Start is pressed. New Score is checked from the
    // beginning, so only the file rows need to change the choice.
    f.prompts.press(QStringLiteral("Start"), [files](QDialog *d) {
        if (files)
            d->findChild<QRadioButton *>(QStringLiteral("files"))->setChecked(true);
    });
    if (!settingsButton.isEmpty())
        f.prompts.press(settingsButton);
    // One entry answers one file dialog, and an empty list stands for a cancelled one. The
    // new-score rows do not need the entry.
    f.prompts.fileAnswers << chosen;
    SvStartup startup(*f.window, f.prompts);
    QCOMPARE(startup.run({QStringLiteral("sorvan")}), std::nullopt);
    QVERIFY(!startup.openerCancelled);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->openCount(), tabs);
    if (files) {
        // The chosen files take the place of the arguments here, so the program name is no longer
        // in the list.
        QCOMPARE(startup.startupFiles, chosen);
        QCOMPARE(f.prompts.log.last(),
                 QStringLiteral("files:Select one or more files to open|.|XML Files (*.xml)"));
        for (int i = 0; i < tabs; ++i)
            QCOMPARE(f.view(i)->fileName, chosen.at(i));
    }
    if (tabs > 0)
        QCOMPARE(f.window->current(), tabs - 1);
    checkInvariants(f);
}

void tst_SvViewLife::openFromFile()
{
    SvShellFixture f;
    // Also with no score open; a cancelled dialog opens nothing.
    f.action(QStringLiteral("&Open Score"))->trigger();
    QCOMPARE(f.window->openCount(), 0);
    // A single answer holding two paths opens both scores from one dialog.
    f.prompts.fileAnswers << QStringList{scoreFile("a.xml"), scoreFile("b.xml")};
    f.action(QStringLiteral("&Open Score"))->trigger();
    QCOMPARE(f.window->openCount(), 2);
    QCOMPARE(f.window->current(), 1);
    // The tab text is length x height in brackets, then the file name without its suffix.
    QCOMPARE(f.window->tabWidget()->tabText(1), QStringLiteral("[20x12] b"));
    QCOMPARE(f.prompts.log.last(),
             QStringLiteral("files:Select one or more files to open|.|XML Files (*.xml)"));
    checkInvariants(f);
}

// Where views cannot be shown the factory makes none: every way of opening a
// score then opens nothing and leaves the window consistent.
void tst_SvViewLife::noViewMade()
{
    SvShellFixture f;
    int asked = 0;
    // Replaces the fixture's window by one whose factory counts the requests and returns null. The
    // prompts stay the same, so queued answers still reach the new window.
    f.window = std::make_unique<SvView>(
        [&asked](SvViewHost *, const QString &, int, int, bool) -> SvScoreViewApi * {
            ++asked;
            return nullptr;
        },
        f.prompts);
    QVERIFY(!f.window->addScore(scoreFile("a.xml"), false));
    SvStartup startup(*f.window, f.prompts);
    QCOMPARE(startup.run({QStringLiteral("sorvan"), scoreFile("b.xml"), scoreFile("c.xml")}), std::nullopt);
    f.newScore(QStringLiteral("fresh"));
    f.prompts.fileAnswers << QStringList{scoreFile("d.xml")};
    f.action(QStringLiteral("&Open Score"))->trigger();
    // One request from addScore, two from the command line, one from the new score and one from
    // the menu. A view that was not made therefore does not keep the next file from being tried.
    QCOMPARE(asked, 5);
    QCOMPARE(f.window->openCount(), 0);
    QVERIFY(f.window->noScore());
    checkInvariants(f);
}

// Builds the dialog on its own, without a window, and checks its layout and its default button.
void tst_SvViewLife::newScoreDialog()
{
    const std::unique_ptr<QDialog> dialog = SvView::buildNewScoreDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("New Score Settings"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->parentWidget(), nullptr);
    auto *create = qobject_cast<QPushButton *>(
        SvScriptedPrompts::button(dialog.get(), QStringLiteral("Create Score")));
    auto *cancel = qobject_cast<QPushButton *>(
        SvScriptedPrompts::button(dialog.get(), QStringLiteral("Cancel")));
    QVERIFY(create && cancel);
    QVERIFY(create->isDefault());
    QVERIFY(!cancel->isDefault());
    QStringList labels;
    QList<QSize> sizes;
    // Both lists follow the order in which findChildren meets the labels, so the comparisons fix
    // the order of the fields as well as their texts and sizes.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        labels << label->text();
        sizes << label->maximumSize();
    }
    QCOMPARE(labels, QStringList({"Name", "ID", "Length (in s)", "Height (in s)"}));
    QCOMPARE(sizes, QList<QSize>({{70, 30}, {70, 30}, {100, 30}, {100, 30}}));
    for (const char *name : {"name", "ID", "length", "height"})
        QVERIFY(dialog->findChild<QLineEdit *>(QLatin1String(name))->text().isEmpty());

    // Return presses the default button.
    dialog->show();
    // The dialog has to be active before the key is sent, as it would be for a real user.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// Shows what each unusable entry turns into. An empty name becomes a numbered one and an
// unreadable ID becomes 0. A length or height that is empty, zero or not a whole number becomes
// 10.
void tst_SvViewLife::newScoreFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("envID");
    QTest::addColumn<int>("envLength");
    QTest::addColumn<int>("envHeight");

    QTest::newRow("all empty") << "" << "" << "" << "" << "[10x10] NewScore1" << 0 << 10 << 10;
    QTest::newRow("named") << "Piece" << "7" << "30" << "20" << "[30x20] Piece" << 7 << 30 << 20;
    QTest::newRow("ID not a number") << "Piece" << "x1" << "" << "" << "[10x10] Piece" << 0 << 10
                                     << 10;
    // Only zero is replaced, not a value below it: "-5" is kept as the length while "0" becomes a
    // height of 10.
    QTest::newRow("negative length") << "Piece" << "" << "-5" << "0" << "[-5x10] Piece" << 0 << -5
                                     << 10;
    // "2.5" is not cut down to 2; it does not read as a whole number and so gives 10.
    QTest::newRow("length not whole") << "Piece" << "" << "2.5" << "3" << "[10x3] Piece" << 0
                                      << 10 << 3;
}

void tst_SvViewLife::newScoreFields()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, length);
    QFETCH(QString, height);
    QFETCH(QString, tab);
    QFETCH(int, envID);
    QFETCH(int, envLength);
    QFETCH(int, envHeight);

    SvShellFixture f;
    f.newScore(name, id, length, height);
    QCOMPARE(f.window->openCount(), 1);
    QCOMPARE(f.window->tabWidget()->tabText(0), tab);
    const SvEnv env = f.view(0)->score()->env();
    QCOMPARE(env.ID, envID);
    QCOMPARE(env.length, envLength);
    QCOMPARE(env.height, envHeight);
    // A score made without a file must still go through the step that loads statistics and bounds.
    QVERIFY(f.view(0)->log.contains(QStringLiteral("loadStatsAndBounds")));
    QVERIFY(f.view(0)->neverSaved);
    checkInvariants(f);
}

// Covers the numbering of unnamed scores and the case where the entered name is a file.
void tst_SvViewLife::newScoreNames()
{
    SvShellFixture f;
    // Start values: a file opened before any dialog gets a size of 10 x 10.
    QCOMPARE(f.window->newName(), QString());
    QCOMPARE(f.window->newID(), 0);
    QCOMPARE(f.window->newLength(), 10);
    QCOMPARE(f.window->newHeight(), 10);
    QVERIFY(f.window->lastNewScoreAccepted());

    // Four dialogs, three scores. The empty name gives NewScore1, and "X" is too short to count as
    // a name and gives NewScore2. The cancelled dialog uses up no number, so the last one is
    // NewScore3.
    f.newScore();
    f.newScore(QStringLiteral("X"));
    f.prompts.press(QStringLiteral("Cancel"));
    f.window->newScore();
    QVERIFY(!f.window->lastNewScoreAccepted());
    f.newScore();
    QStringList names;
    for (int i = 0; i < f.window->openCount(); ++i)
        names << f.view(i)->score()->env().name;
    QCOMPARE(names, QStringList({"NewScore1", "NewScore2", "NewScore3"}));

    // A name holding ".xml" reads that file; the tab shows the file, the
    // entered values then replace its settings.
    const QString file = scoreFile("named.xml");
    f.newScore(file, "4", "", "");
    QCOMPARE(f.currentView()->fileName, file);
    // The text still says 20x12 although env.length is 10 below: it comes from the file, and the
    // empty length field then put the default of 10 into the settings.
    QCOMPARE(f.window->tabWidget()->tabText(3), QStringLiteral("[20x12] named"));
    const SvEnv env = f.currentView()->score()->env();
    QCOMPARE(env.name, file);
    QCOMPARE(env.ID, 4);
    QCOMPARE(env.length, 10);
    QCOMPARE(env.nbCursors, 1);
    checkInvariants(f);
}

// One window goes through a chain of steps, each relying on the tabs the last one left: a b c, a b
// c n1, a c n1, c, c d n2, d n2, none. A step inserted in between shifts the indexes used after
// it.
void tst_SvViewLife::lifeCycle()
{
    SvShellFixture f;
    for (const char *name : {"a.xml", "b.xml", "c.xml"})
        f.window->addScore(scoreFile(QLatin1String(name)), false);
    checkInvariants(f);
    QCOMPARE(f.window->current(), 2);
    // Gives each view its own values, zoom 101 to 103 and tempo 0.5 to 1.5, so that controls
    // showing the wrong view are noticed. The values bypass the window, so its controls are not
    // checked again until newScore has made another tab current.
    for (int i = 0; i < 3; ++i) {
        f.view(i)->zoom = 101 + i;
        f.view(i)->setTempo(0.5f * float(i + 1));
        f.view(i)->flags[SvCheck::SnapGrid] = i == 1;
    }
    SvFakeView *a = f.view(0);
    SvFakeView *b = f.view(1);
    SvFakeView *c = f.view(2);

    f.newScore();
    SvFakeView *n1 = f.view(3);
    QCOMPARE(f.window->current(), 3);
    QCOMPARE(f.window->tabWidget()->tabText(3), QStringLiteral("[10x10] NewScore1"));
    checkInvariants(f);
    // Empties the logs so that the search for "save" below sees only what happens from here on.
    for (SvFakeView *view : {a, b, c, n1})
        view->log.clear();

    // Close the middle: the next tab becomes current.
    f.window->tabWidget()->setCurrentIndex(1);
    checkInvariants(f);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sorvan Viewer - 102 %"));
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeScore();
    // With b gone from index 1, c moves into its place and is the current tab.
    QCOMPARE(f.window->views(), QList<SvScoreViewApi *>({a, c, n1}));
    QCOMPARE(f.window->current(), 1);
    // The view behind b has been destroyed; the pointer may only be compared as an address from
    // here on.
    QVERIFY(!SvFakeView::built.contains(b));
    QCOMPARE(SvFakeView::endLogs.size(), 1);
    QVERIFY(!SvFakeView::endLogs.last().contains(QStringLiteral("save")));
    QCOMPARE(f.prompts.log.last(),
             QStringLiteral("dialog:[20x12] b\nDo you want to save changes before closing ?"));
    checkInvariants(f);

    // Close all, cancelling the middle one: the last tab goes first.
    f.prompts.log.clear();
    // Used up from the last tab to the first: NewScore1 closes, c is kept and a closes. One Cancel
    // spares its own tab and does not end the round.
    f.prompts.press(QStringLiteral("Don't Save"));
    f.prompts.press(QStringLiteral("Cancel"));
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeAll();
    QCOMPARE(f.prompts.log,
             QStringList({"dialog:[10x10] NewScore1\nDo you want to save changes before closing ?",
                          "dialog:[20x12] c\nDo you want to save changes before closing ?",
                          "dialog:[20x12] a\nDo you want to save changes before closing ?"}));
    QCOMPARE(f.window->views(), QList<SvScoreViewApi *>({c}));
    QCOMPARE(f.window->current(), 0);
    checkInvariants(f);

    // Close all but the active one, cancelling the one after it: the active
    // tab is current again.
    f.window->addScore(scoreFile("d.xml"), false);
    SvFakeView *d = f.currentView();
    d->zoom = 140;
    f.newScore();
    SvFakeView *n2 = f.currentView();
    // Numbers are not reused: NewScore1 has been closed, yet the next unnamed score is NewScore2.
    QCOMPARE(n2->score()->env().name, QStringLiteral("NewScore2"));
    f.window->tabWidget()->setCurrentIndex(1);
    f.prompts.log.clear();
    // Answers for c d n2 with d active: n2 at index 2 is asked first and stays, d is passed over,
    // and c at index 0 closes. That moves d from index 1 to 0.
    f.prompts.press(QStringLiteral("Cancel"));
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeAllButActive();
    QCOMPARE(f.prompts.log.size(), 2);
    QVERIFY(f.prompts.log.first().startsWith(QLatin1String("dialog:[10x10] NewScore2")));
    QCOMPARE(f.window->views(), QList<SvScoreViewApi *>({d, n2}));
    QCOMPARE(f.window->current(), 0);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sorvan Viewer - 140 %"));
    checkInvariants(f);

    // The last close leaves the title naming the last zoom.
    f.prompts.press(QStringLiteral("Don't Save"));
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeAll();
    QVERIFY(f.window->noScore());
    // n2 is closed first and d last, so the zoom of d stays in the title.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sorvan Viewer - 140 %"));
    checkInvariants(f);
    QVERIFY(SvFakeView::built.isEmpty());
    // The six views are a, b, c, n1, d and n2.
    QCOMPARE(SvFakeView::endLogs.size(), 6);
    // Every slot that addresses a view now does nothing.
    const int asked = f.prompts.log.size();
    f.window->closeScore();
    f.window->closeAll();
    f.window->closeAllButActive();
    f.window->save();
    f.window->saveAs();
    f.window->showHideGrid();
    f.window->changeTempo(120);
    // The closed views are gone: a page of no tab.
    QWidget page;
    f.window->giveKeyboard(&page);
    // An unchanged log shows that none of the calls asked the user anything.
    QCOMPARE(f.prompts.log.size(), asked);
    QVERIFY(!page.hasMouseTracking());
}

// Looks at the dialog before any close or quit has used it. Its label still speaks of closing
// while its button speaks of quitting; closeScore and quitDialog each set both to match.
void tst_SvViewLife::saveDialogLayout()
{
    SvShellFixture f;
    QDialog *dialog = f.window->saveChangesDialog();
    QCOMPARE(dialog->parentWidget(), nullptr);
    QVERIFY(dialog->windowTitle().isEmpty());
    QCOMPARE(dialog->minimumSize(), QSize(430, 120));
    QCOMPARE(dialog->maximumSize(), QSize(430, 120));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->findChild<QLabel *>()->text(),
             QStringLiteral("Do you want to save changes before closing ?"));
    auto *box = dialog->findChild<QGroupBox *>();
    QVERIFY(box->isFlat());
    QVERIFY(box->title().isEmpty());
    auto *row = qobject_cast<QHBoxLayout *>(box->layout());
    QVERIFY(row);
    // Three buttons and a spacer; the spacer at index 1 keeps Cancel apart from the two buttons
    // that go ahead.
    QCOMPARE(row->count(), 4);
    QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(0)->widget())->text(), QStringLiteral("Cancel"));
    QCOMPARE(row->itemAt(1)->spacerItem()->sizeHint().width(), 65);
    QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(2)->widget())->text(),
             QStringLiteral("Don't Save"));
    QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(3)->widget())->text(),
             QStringLiteral("Save All and Quit"));
}

void tst_SvViewLife::quitWithoutScore()
{
    SvShellFixture f;
    f.action(QStringLiteral("&Quit"))->trigger();
    // The prompts record the exit code instead of ending the program, unless reallyExit is set.
    // With nothing open, quitting needs no question.
    QCOMPARE(f.prompts.exits, QList<int>({0}));
    QVERIFY(!f.window->saveChangesDialog()->isVisible());
}

// Two unsaved scores, of which the first one asked about is cancelled and the second is written.
void tst_SvViewLife::quitSaveAllWithACancel()
{
    SvShellFixture f;
    f.newScore();
    f.newScore();
    QStringList asked;
    const QString written = m_dir.filePath(QStringLiteral("second.xml"));
    // Removes any leftover, so that the file's existence later proves a write in this test.
    QFile::remove(written);
    // Stands in for the save-as dialog. An empty string means cancelled, which is the answer to
    // the first request only.
    SvFakeView::saveAsAnswer = [&](SvFakeView *view) {
        asked << view->score()->env().name;
        return asked.size() == 1 ? QString() : written;
    };
    f.action(QStringLiteral("&Quit"))->trigger();
    // The quit dialog does not block: the action has returned and the dialog is still open. The
    // test therefore clicks its buttons directly instead of queuing a press.
    QDialog *dialog = f.window->saveChangesDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>()->text(),
             QStringLiteral("Do you want to save changes before exit ?"));
    SvScriptedPrompts::button(dialog, QStringLiteral("Save All and Quit"))->click();
    // Saving runs from the last tab to the first, and the cancelled NewScore2 does not keep
    // NewScore1 from being saved.
    QCOMPARE(asked, QStringList({"NewScore2", "NewScore1"}));
    QVERIFY(QFile::exists(written));
    // One score left unsaved is enough to call off the exit, even though the other was written.
    QVERIFY(f.prompts.exits.isEmpty());
    QVERIFY(!f.window->lastSaveAllSucceeded());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.window->openCount(), 2);
    // The round ends on the first tab, which stays current.
    QCOMPARE(f.window->current(), 0);
    checkInvariants(f);
}

void tst_SvViewLife::quitDontSave()
{
    SvShellFixture f;
    f.window->addScore(scoreFile("kept.xml"), false);
    // Reading inside a lambda closes the file again before the window carries on. The bytes are
    // compared with the file after quitting.
    const QByteArray before = [&] {
        QFile file(f.currentView()->fileName);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    f.newScore();
    f.window->quitDialog();
    SvScriptedPrompts::button(f.window->saveChangesDialog(), QStringLiteral("Don't Save"))->click();
    QCOMPARE(f.prompts.exits, QList<int>({0}));
    QFile file(f.view(0)->fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The exit is only recorded, so both views still exist and their logs can be read.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!f.view(i)->log.contains(QStringLiteral("save")));
}

// One dialog object serves both closing and quitting, with its buttons connected anew for each
// use. The counts below would rise twice, or in the wrong mode, if a connection from the earlier
// use remained.
void tst_SvViewLife::closeThenQuitWiring()
{
    SvShellFixture f;
    f.newScore();
    QDialog *dialog = f.window->saveChangesDialog();
    // Counts over the whole test, so each later check includes what came before it.
    QSignalSpy accepted(dialog, &QDialog::accepted);

    f.prompts.press(QStringLiteral("Cancel"));
    f.window->closeScore();
    QCOMPARE(f.prompts.log.last(),
             QStringLiteral("dialog:[10x10] NewScore1\nDo you want to save changes before closing ?"));
    QVERIFY(SvScriptedPrompts::button(dialog, QStringLiteral("Save and Close")));
    QCOMPARE(f.window->openCount(), 1);

    f.window->quitDialog();
    QCOMPARE(dialog->findChild<QLabel *>()->text(),
             QStringLiteral("Do you want to save changes before exit ?"));
    QVERIFY(SvScriptedPrompts::button(dialog, QStringLiteral("Save All and Quit")));
    // Don't Save only ends the application: the close-mode accept is gone.
    SvScriptedPrompts::button(dialog, QStringLiteral("Don't Save"))->click();
    QCOMPARE(f.prompts.exits, QList<int>({0}));
    QCOMPARE(accepted.count(), 0);

    // Save All and Quit saves once and quits once.
    const QString path = m_dir.filePath(QStringLiteral("wired.xml"));
    int saves = 0;
    SvFakeView::saveAsAnswer = [&](SvFakeView *) {
        ++saves;
        return path;
    };
    f.window->quitDialog();
    SvScriptedPrompts::button(dialog, QStringLiteral("Save All and Quit"))->click();
    QCOMPARE(saves, 1);
    QCOMPARE(accepted.count(), 1);
    // The first 0 comes from Don't Save above, the second from this click.
    QCOMPARE(f.prompts.exits, QList<int>({0, 0}));
    QVERIFY(f.window->lastSaveAllSucceeded());
    QCOMPARE(f.window->openCount(), 1);

    // Back in close mode, Save and Close saves once and closes.
    f.prompts.press(QStringLiteral("Save and Close"));
    f.window->closeScore();
    // The count stays at 1 because the score got its path from Save All and Quit, so saving it
    // again asks for no name.
    QCOMPARE(saves, 1);
    QCOMPARE(f.window->openCount(), 0);
    // Closing the last score does not end the program.
    QCOMPARE(f.prompts.exits, QList<int>({0, 0}));
}

// Ways for a save to fail. In the last row the score has a file name but its directory no longer
// exists, so the answer is not what decides.
void tst_SvViewLife::failedSave_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("answer");

    QTest::newRow("save-as cancelled") << false << "";
    // A single character is refused as a file name, just as it is for the name of a new score.
    QTest::newRow("one-character name") << false << "x";
    QTest::newRow("unwritable name") << false << "/nonexistent-dir/score.xml";
    QTest::newRow("file's directory gone") << true << "";
}

void tst_SvViewLife::failedSave()
{
    QFETCH(bool, fromFile);
    QFETCH(QString, answer);

    SvShellFixture f;
    QTemporaryDir gone;
    if (fromFile) {
        const QString path = gone.filePath(QStringLiteral("score.xml"));
        QFile::copy(QFINDTESTDATA("data/playing.xml"), path);
        f.window->addScore(path, false);
        // Deleted only after loading: the score is open, but its path can no longer be written.
        QVERIFY(gone.remove());
    } else {
        f.newScore();
    }
    SvFakeView::saveAsAnswer = [answer](SvFakeView *) { return answer; };

    // Save and Close keeps the tab.
    f.prompts.press(QStringLiteral("Save and Close"));
    f.window->closeScore();
    QCOMPARE(f.window->openCount(), 1);
    // Proves that a save was tried, so the tab was kept because of its failure and not because
    // nothing happened.
    QVERIFY(f.currentView()->log.contains(QStringLiteral("save")));
    checkInvariants(f);

    // Save All and Quit does not quit.
    f.window->quitDialog();
    SvScriptedPrompts::button(f.window->saveChangesDialog(), QStringLiteral("Save All and Quit"))
        ->click();
    QVERIFY(!f.window->lastSaveAllSucceeded());
    QVERIFY(f.prompts.exits.isEmpty());
    QCOMPARE(f.window->openCount(), 1);

    // So does the menu's Save All.
    f.window->saveAll();
    QVERIFY(!f.window->lastSaveAllSucceeded());
}

void tst_SvViewLife::saveAllOrder()
{
    SvShellFixture f;
    f.window->saveAll();
    // With no score open, a save-all does not count as a success.
    QVERIFY(!f.window->lastSaveAllSucceeded());

    for (const char *name : {"s1.xml", "s2.xml", "s3.xml"})
        f.window->addScore(scoreFile(QLatin1String(name)), false);
    QList<SvScoreViewApi *> order;
    QList<int> currentAtSave;
    for (int i = 0; i < 3; ++i) {
        // The files are deleted and the logs emptied, so each file found and each single "save"
        // below must come from the coming saveAll.
        QFile::remove(f.view(i)->fileName);
        f.view(i)->log.clear();
    }
    f.window->saveAll();
    QVERIFY(f.window->lastSaveAllSucceeded());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(QFile::exists(f.view(i)->fileName));
        QCOMPARE(f.view(i)->log.count(QStringLiteral("save")), 1);
        // A score opened from a file already has its path, so no name is asked for.
        QVERIFY(!f.view(i)->log.contains(QStringLiteral("saveAs")));
    }
    // The third tab was current before; saving went through the tabs down to the first.
    QCOMPARE(f.window->current(), 0);
    checkInvariants(f);
}

void tst_SvViewLife::saveWritesBack()
{
    SvShellFixture f;
    const QString path = scoreFile("back.xml");
    f.window->addScore(path, false);
    // The file is removed so that its return proves that Save wrote to the path it was opened
    // from.
    QFile::remove(path);
    f.action(QStringLiteral("&Save"))->trigger();
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.currentView()->log.count(QStringLiteral("saveAs")), 0);
    QVERIFY(f.prompts.log.isEmpty());

    SvFakeView::saveAsAnswer = [this](SvFakeView *) {
        return m_dir.filePath(QStringLiteral("other.xml"));
    };
    f.action(QStringLiteral("&Save As"))->trigger();
    // After Save As the view carries the new path in place of back.xml.
    QCOMPARE(f.currentView()->fileName, m_dir.filePath(QStringLiteral("other.xml")));
}

void tst_SvViewLife::titleBarClose()
{
    SvShellFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.newScore();
    // close() returns false because the window refuses the close event while a score is open, and
    // shows the quit question instead.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QVERIFY(f.window->saveChangesDialog()->isVisible());
    QCOMPARE(f.window->saveChangesDialog()->findChild<QLabel *>()->text(),
             QStringLiteral("Do you want to save changes before exit ?"));
    QVERIFY(f.prompts.exits.isEmpty());
    SvScriptedPrompts::button(f.window->saveChangesDialog(), QStringLiteral("Cancel"))->click();
    QVERIFY(!f.window->saveChangesDialog()->isVisible());

    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeScore();
    // With no score left the close is accepted and the exit code is recorded without a question.
    QVERIFY(f.window->close());
    QCOMPARE(f.prompts.exits, QList<int>({0}));
}

void tst_SvViewLife::closeStopsPlayback()
{
    SvShellFixture f;
    f.window->addScore(scoreFile("play.xml"), false);
    SvFakeView *view = f.currentView();
    f.window->playScore();
    QVERIFY(view->scheduler()->isRunning());
    // Lets the run get under way, so that closing meets a scheduler at work and not one just
    // starting.
    QTest::qWait(20);
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeScore();
    // The run ended before the window destroyed the view.
    QVERIFY(!SvFakeView::built.contains(view));
    QCOMPARE(SvFakeView::endLogs.size(), 1);
    QCOMPARE(SvFakeView::endLogs.last().last(), QStringLiteral("destroyed:finished"));
    checkInvariants(f);
}

// Quits from inside a real event loop while two scores play, and checks that both runs have ended.
void tst_SvViewLife::quitStopsEveryThread()
{
    SvShellFixture f;
    // Makes the prompts really end the event loop; otherwise exec() below would not return.
    f.prompts.reallyExit = true;
    f.window->addScore(scoreFile("q1.xml"), false);
    f.window->addScore(scoreFile("q2.xml"), false);
    f.window->addScore(scoreFile("q3.xml"), false);
    f.prompts.press(QStringLiteral("Don't Save"));
    // Closes q3, which is current as the last one opened, and leaves q1 and q2.
    f.window->closeScore();
    // Keeps the schedulers for the checks after exec(). The pointers stay valid because the views
    // live as long as the fixture.
    QList<SvScheduler *> schedulers;
    for (SvScoreViewApi *view : f.window->views())
        schedulers << view->scheduler();
    // The closed view went with its thread.
    QCOMPARE(SvFakeView::built.size(), 2);
    for (SvScheduler *scheduler : schedulers)
        QVERIFY(scheduler->startPlaying());

    f.window->show();
    // Has to be set up before exec(), which blocks. The delay of 50 ms lets both runs play for a
    // while before the quit.
    QTimer::singleShot(50, f.window.get(), [&f] {
        f.window->quitDialog();
        SvScriptedPrompts::button(f.window->saveChangesDialog(), QStringLiteral("Don't Save"))
            ->click();
    });
    const int code = QApplication::exec();
    QCOMPARE(code, 0);
    // Checked while the fixture still exists, so it is the quit that ended the runs and not the
    // clean-up at the end of the test.
    for (SvScheduler *scheduler : schedulers) {
        QVERIFY(scheduler->isFinished());
        QVERIFY(!scheduler->isPlaying());
    }
}

// Creates the QApplication that the dialogs need and runs the slots. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_SvViewLife)
#include "tst_SvViewLife.moc"
