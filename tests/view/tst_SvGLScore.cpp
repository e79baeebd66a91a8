/*
 * Opens score views against a recording host and checks how settings travel between the score
 * file, the view, the scheduler and the host. A typical test writes an SvEnv to XML in the
 * temporary folder, opens a view on it, acts on the view, and then compares its getters, the
 * scheduler's own copies and the prompts, titles and check marks that the host recorded. The
 * folder is shared by the whole run, while host and view are made anew for each test row. The host
 * is declared before the view, so it is destroyed after it, and the console capture starts before
 * the view opens, because the load messages are printed during construction.
 */
#include "SvViewFixture.h"

#include "SvControlCenter.h"
#include "SvListener.h"
#include "SvObjectEditor.h"
#include "SvTime.h"
#include "SvViewToolHost.h"

#include <QTest>
#include <QTimer>

#include <functional>

using namespace SvViewFixture;

namespace {

// Compared as a whole with the box text, so the line breaks and the final newline count too.
const QString versionWarning = QStringLiteral(
    "The XML score seems to be from an older\nversion of Sorvan (before 0.631b).\n"
    "Please check the XML and re-open the score.\n");

// Settings whose flags differ pairwise from their defaults where they can, so
// each one is seen on its own.
SvEnv patternEnv()
{
    // Length 30 and height 12, the sizes that fileSettingsAndTwins expects back from the view.
    SvEnv env(QStringLiteral("pattern"), 0, 30, 12);
    env.visualMode = false;
    env.oscOutMode = false;
    env.oscInMode = false;
    env.showTrajects = false;
    env.showCursors = true;
    env.showCurves = false;
    env.showTriggers = true;
    env.showGrid = false;
    env.crossesDraw = true;
    env.scoreDraw = false;
    env.displayOn = true;
    env.circlesDraw = true;
    env.rectDraw = false;
    env.snapGrid = true;
    env.autoGridStep = true;
    env.showCursorsArea = true;
    env.circlesAlgo = true;
    env.sendIFmessages = true;
    env.broadcastMode = true;
    env.gridStep = 0.5f;
    env.startTime = 1.5f;
    env.stopTime = 9.0f;
    return env;
}

} // namespace

// Tests with a _data partner run once per row; the others run once.
class tst_SvGLScore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction_data();
    void construction();
    void versionGate_data();
    void versionGate();
    void refusedFileSaysWhy_data();
    void refusedFileSaysWhy();
    void fileSettingsAndTwins();
    void gridStepHundredths_data();
    void gridStepHundredths();
    void updateChecksInOrder();
    void titleFollowsZoom();
    void toolWindows();
    void toggles_data();
    void toggles();
    void autoGridStep_data();
    void autoGridStep();
    void loadStatsAndBoundsKeepsViewHeight();
    void assignTimeline_data();
    void assignTimeline();
    void fitsAgainAtFirstResize();
    void wantedGlState();
    void degenerateWorkspaceStillOpens_data();
    void degenerateWorkspaceStillOpens();
    void toolHostReachesTheView();

private:
    // Removed together with its content when the test object goes. Files stay between tests, so no
    // test may create missing.xml, which two tables expect to be absent.
    QTemporaryDir m_dir;
};

// Qt Test calls this before the other tests and runs none of them if it fails, so they can rely on
// the folder.
void tst_SvGLScore::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// A name that contains ".xml" opens a file, and another name starts a new score. The content
// "score" is not written as such: it asks construction() for a real score file. The path column is
// the folder part of the name, with its final slash.
void tst_SvGLScore::construction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written first unless null
    // False for a file that does not exist yet, since saving under its name loses nothing. True
    // for a file that exists but could not be read.
    QTest::addColumn<bool>("neverSaved");
    QTest::addColumn<int>("nbCursors");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("path"); // relative to the test folder unless absolute

    QTest::newRow("new score") << "fresh" << QByteArray() << true << 0 << false << "";
    QTest::newRow("new score named with folders")
        << "a/b/fresh" << QByteArray() << true << 0 << false << "a/b/";
    // The search for ".xml" minds upper and lower case, so this name is not taken for a file and
    // no warning appears.
    QTest::newRow("upper-case .XML is a new score")
        << "x.XML" << QByteArray() << true << 0 << false << "";
    QTest::newRow("score file") << "$dir/a/b/score.xml" << QByteArray("score") << false << 1
                                << false << "$dir/a/b/";
    QTest::newRow(".xml anywhere opens a file")
        << "$dir/x.xml.bak" << QByteArray("score") << false << 1 << false << "$dir/";
    // A save creates it.
    QTest::newRow("file not there yet")
        << "$dir/missing.xml" << QByteArray() << false << 0 << true << "$dir/";
    // Never overwritten by the empty score that stands in for it.
    QTest::newRow("file that does not parse")
        << "$dir/broken.xml" << QByteArray("<SvScore><SvEnv") << true << 0 << true << "$dir/";
}

void tst_SvGLScore::construction()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, neverSaved);
    QFETCH(int, nbCursors);
    QFETCH(bool, warned);
    QFETCH(QString, path);
    const QString dir = m_dir.path();
    // The rows write $dir for the temporary folder, whose path differs from run to run.
    name.replace(QLatin1String("$dir"), dir);
    path.replace(QLatin1String("$dir"), dir);
    // The fixture's score holds one cursor, which is how a row can tell a file that was read from
    // an empty score.
    if (content == "score") {
        SvEnv env(QStringLiteral("s"), 0, 20, 10);
        const QString written = writeScore(m_dir, QStringLiteral("written.xml"), env);
        QDir().mkpath(QFileInfo(name).path());
        // QFile::copy does not overwrite, so a file left there under this name has to go first.
        QFile::remove(name);
        QVERIFY(QFile::copy(written, name));
    } else if (!content.isNull()) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    SvRecordingHost host;
    SvStdoutCapture out;
    // The last argument is true for the three rows that start a new score. The name is tested as
    // well as the content, because the row with the absent file has null content too.
    auto view = std::make_unique<SvTestView>(nullptr, &host, name, 20, 10, content.isNull()
                                                                             && !name.contains(".xml"));
    const QStringList lines = out.lines();

    QCOMPARE(view->neverSaved(), neverSaved);
    QCOMPARE(view->nbCursors(), nbCursors);
    QCOMPARE(view->score()->env().path, path);
    QCOMPARE(!host.recordingPrompts.boxes.isEmpty(), warned);
    // A new score prints this line as well; it is missing just when a warning was shown.
    QCOMPARE(lines.contains(QStringLiteral("Opening Score - XML Version(v0.639b) OK")), !warned);
    QVERIFY(!view->isVisible());
    QVERIFY(view->scheduler()->isReady());
    QVERIFY(!view->isPlaying());
    QVERIFY(view->controlCenter() != nullptr);
    QCOMPARE(view->listener()->datagramsReceived(), 0);
    // The cast gives the view's address as an SvOscTarget, which may differ from its address as a
    // widget, and gives both sides of the comparison the same type.
    QCOMPARE(&view->listener()->target(), static_cast<SvOscTarget *>(view.get()));
    QCOMPARE(view->mousePosition(), SvPoint());
    QCOMPARE(view->selectedObject(), nullptr);
    QCOMPARE(view->contextCursor(), nullptr);
    QCOMPARE(view->newCurveDrawType(), int(LinesDraw));
    QCOMPARE(view->gridOpacity(), 0.3f);
    QCOMPARE(view->cursorZonesOpacity(), 0.2f);
    QVERIFY(!view->oscInOpen());
    // Opening a view starts neither playback nor OSC input nor the refresh timer, and leaves the
    // window hidden.
    QVERIFY(!view->refreshTimer()->isActive());
}

// The gate is a list of exact names and not a range: 0.632b and 0.634b lie between accepted
// versions and are refused. So are the later 0.640b, the capital B and the name without its
// letter.
void tst_SvGLScore::versionGate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    for (const char *v : {"0.631b", "0.635b", "0.636b", "0.637b", "0.638b", "0.639b"})
        QTest::newRow(v) << QString::fromLatin1(v) << true;
    for (const char *v : {"0.632b", "0.634b", "0.640b", "0.639B", "0.639"})
        QTest::newRow(v) << QString::fromLatin1(v) << false;
}

void tst_SvGLScore::versionGate()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    // The row's tag becomes part of the file name, so a file can be matched to its row.
    const QString fileName =
        writeScoreWithVersion(m_dir, QStringLiteral("v%1.xml").arg(QTest::currentDataTag()), version);
    QVERIFY(!fileName.isEmpty());

    SvRecordingHost host;
    SvStdoutCapture out;
    auto view = openView(host, fileName);
    const QStringList lines = out.lines();

    QCOMPARE(lines.contains(QStringLiteral("Opening Score - XML Version(v%1) OK").arg(version)),
             accepted);
    if (accepted) {
        QVERIFY(host.recordingPrompts.boxes.isEmpty());
    } else {
        // A refused version gives a single box, of the "about" kind; a file that cannot be read
        // gives a "warning" box instead, as refusedFileSaysWhy checks.
        QCOMPARE(host.recordingPrompts.boxes.size(), 1);
        QCOMPARE(host.recordingPrompts.boxes[0].kind, QStringLiteral("about"));
        QCOMPARE(host.recordingPrompts.boxes[0].title, QStringLiteral("Warning !"));
        QCOMPARE(host.recordingPrompts.boxes[0].text, versionWarning);
    }
    // Shown as read either way.
    QCOMPARE(view->nbCursors(), 1);
    QCOMPARE(view->nbTriggers(), 1);
    QVERIFY(!view->neverSaved());
}

// Each row breaks a file in one way and names the expected cause, down to line and column. Columns
// count from 1 and, for tags and entities, often point at the last character read, so a changed
// file text moves the expected numbers.
void tst_SvGLScore::refusedFileSaysWhy_data()
{
    QTest::addColumn<QString>("name"); // in the test folder
    QTest::addColumn<QByteArray>("content"); // null: none written
    QTest::addColumn<QString>("cause"); // after the file's name
    QTest::addColumn<bool>("neverSaved");

    // The loop runs from 0 to 256 inclusive and makes 257 attributes, one more than the limit.
    // Their names differ, so the count is the single thing wrong with the tag.
    QByteArray attributes;
    for (int i = 0; i <= 256; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    // A save creates a file that is not there yet.
    QTest::newRow("missing") << "missing.xml" << QByteArray() << ": file not found" << false;
    // The content "folder" makes the test create a directory under this name instead of a file.
    QTest::newRow("a folder") << "folder.xml" << QByteArray("folder")
                              << ": cannot be read: file to open is a directory" << true;
    QTest::newRow("not well-formed")
        << "broken.xml" << QByteArray("<SvScore>\n<SvEnv>\n</SvScore>\n")
        << ", line 3, column 10: Opening and ending tag mismatch." << true;
    QTest::newRow("bad encoding")
        << "latin.xml" << QByteArray("<SvScore>\n<a name=\"caf\xe9\"/>\n</SvScore>\n")
        << ", line 2, column 13: Encountered incorrectly encoded content." << true;
    // XML itself defines five entities and nbsp is not among them. The column is that of the
    // semicolon, 9 + 6 = 15.
    QTest::newRow("undeclared entity")
        << "entity.xml" << QByteArray("<SvScore>&nbsp;</SvScore>")
        << ", line 1, column 15: Entity 'nbsp' not declared." << true;
    // The root and 64 nested elements make 65 levels. The last opening tag ends at column 9 + 64 *
    // 3 = 201.
    QTest::newRow("nested 65 deep")
        << "deep.xml" << "<SvScore>" + QByteArray("<a>").repeated(64)
        << ", line 1, column 201: nesting deeper than 64 elements" << true;
    // Here the column is the start of the tag, just after the tab, and not its end.
    QTest::newRow("257 attributes")
        << "wide.xml" << "<SvScore>\n\t<SvCurve" + attributes + "/>\n</SvScore>\n"
        << ", line 2, column 2: start tag with more than 256 attributes" << true;
    QTest::newRow("document type with declarations")
        << "doctype.xml" << QByteArray("<!DOCTYPE SvScore [\n<!ENTITY e 'e'>\n]>\n<SvScore>&e;</SvScore>\n")
        << ", line 2, column 1: document type declarations are not read" << true;
    // Of a bad byte and a tag mismatch, the first in the file is named.
    QTest::newRow("bad byte before a mismatch")
        << "before.xml" << QByteArray("<SvScore>\n<c v='\xff'/>\n<a></b>\n</SvScore>\n")
        << ", line 2, column 7: Encountered incorrectly encoded content." << true;
    // A reader that decodes its input in blocks can meet the bad byte long before it parses the
    // mismatch. The mismatch must be named at each of these distances, because it comes first in
    // the file.
    for (const int distance : {100, 10000, 20000}) {
        const QByteArray content = "<SvScore>\n<a></b>\n<c v='" + QByteArray(distance - 1, 'v')
                                   + "\xff'/>\n</SvScore>\n";
        QTest::addRow("bad byte %d characters after a mismatch", distance)
            << QStringLiteral("after%1.xml").arg(distance) << content
            << ", line 2, column 7: Opening and ending tag mismatch." << true;
    }
}

// A file that could not be read says why, on the console after the load
// failure and in a warning, instead of the version warning; the view still
// opens around an empty score.
void tst_SvGLScore::refusedFileSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // Begins with the separator that the console line needs after the file name. The box shows the
    // part after the first space, so ": file not found" becomes "file not found".
    QFETCH(QString, cause);
    QFETCH(bool, neverSaved);
    const QString fileName = m_dir.filePath(name);
    if (content == "folder") {
        QVERIFY(QDir().mkpath(fileName));
    } else if (!content.isNull()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    SvRecordingHost host;
    SvStdoutCapture out;
    auto view = openView(host, fileName);
    const QStringList lines = out.lines();

    // From the load on: Qt Test's own log of the platform may come first.
    const QString failed = QStringLiteral("AARGH : XML loading failed !!! ");
    // Compares the whole rest of the output, so a version message or another line after the cause
    // would fail too.
    QCOMPARE(lines.mid(lines.indexOf(failed)), (QStringList{failed,
                                 QStringLiteral("Score file ") + fileName + cause}));
    QCOMPARE(host.recordingPrompts.boxes.size(), 1);
    const SvRecordingPrompts::Box &box = host.recordingPrompts.boxes[0];
    QCOMPARE(box.kind, QStringLiteral("warning"));
    QCOMPARE(box.title, QStringLiteral("Warning !"));
    // The same cause, without the separator that follows the name.
    QCOMPARE(box.text, QStringLiteral("The score file ") + fileName
                           + QStringLiteral(" could not be read:\n")
                           + cause.mid(cause.indexOf(QLatin1Char(' ')) + 1));
    // The box belongs to the view although the view is still being constructed when the box
    // appears.
    QCOMPARE(box.parent, static_cast<QWidget *>(view.get()));
    // The score that takes the file's place has no size and no objects, so later code has to cope
    // with a 0 by 0 workspace.
    QCOMPARE(view->workspaceLength(), 0);
    QCOMPARE(view->workspaceHeight(), 0);
    QCOMPARE(view->nbCurves() + view->nbTriggers() + view->nbCursors(), 0);
    QCOMPARE(view->neverSaved(), neverSaved);
}

// Twins are the copies of view settings that the scheduler keeps for itself. Loading has to set
// both sides, or playback and OSC output would follow other settings than the view shows.
void tst_SvGLScore::fileSettingsAndTwins()
{
    SvEnv env = patternEnv();
    // This flag is not kept in the file, so the view and the scheduler are both expected to have
    // it on after loading.
    env.moveCursors = false;
    const QString fileName = writeScore(m_dir, QStringLiteral("pattern.xml"), env);
    SvRecordingHost host;
    auto view = openView(host, fileName);
    SvScheduler &s = *view->scheduler();

    QCOMPARE(view->workspaceLength(), 30);
    QCOMPARE(view->workspaceHeight(), 12);
    // Before the first resize the view counts as 795 by 504 pixels with the length filling the
    // width: 30 * 504 / 795 is about 19.02.
    QCOMPARE(view->camera().viewHeight(), float(30.0 * 504 / 795));
    QVERIFY(view->moveCursors());
    QVERIFY(SvSchedulerProbe::moveCursors(s));
    QCOMPARE(SvSchedulerProbe::circlesAlgo(s), view->circlesAlgo());
    QCOMPARE(SvSchedulerProbe::sendIFmessages(s), true);
    QCOMPARE(SvSchedulerProbe::broadcastMode(s), true);
    QCOMPARE(SvSchedulerProbe::oscOutMode(s), false);
    QVERIFY(s.autoStep());
    QCOMPARE(s.startTime(), 1.5f);
    QCOMPARE(s.stopTime(), 9.0f);
    // The clock begins at the start time of the playback window, not at 0.
    QCOMPARE(s.time(), 1.5f);
    QVERIFY(s.isReady());

    // The playback window is stored from the scheduler, nothing else moves.
    s.setStartTime(2.0f);
    s.setStopTime(4.0f);
    // A copy taken before storing, to compare with afterwards.
    const SvEnv before = view->score()->env();
    view->storeViewState();
    SvEnv after = view->score()->env();
    QCOMPARE(after.startTime, 2.0f);
    QCOMPARE(after.stopTime, 4.0f);
    // Putting the two stored times back lets one comparison of the whole settings show that no
    // other field changed.
    after.startTime = before.startTime;
    after.stopTime = before.stopTime;
    QCOMPARE(after, before);
}

// The step times 100 is cut to a whole number and kept between 1 and the int32_t maximum. So
// 0.0101 gives 1.01 and then 1, while 1e20 would give 1e22 and stops at the maximum.
void tst_SvGLScore::gridStepHundredths_data()
{
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("hundredths");
    QTest::newRow("0.5") << 0.5f << 50;
    QTest::newRow("0.01 or less gives 1") << 0.01f << 1;
    QTest::newRow("0") << 0.0f << 1;
    QTest::newRow("negative") << -3.0f << 1;
    QTest::newRow("0.0101") << 0.0101f << 1;
    QTest::newRow("2.5") << 2.5f << 250;
    QTest::newRow("huge stays in int32") << 1e20f << std::numeric_limits<int32_t>::max();
}

void tst_SvGLScore::gridStepHundredths()
{
    QFETCH(float, step);
    QFETCH(int, hundredths);
    // Checks the conversion by itself first; the same step then goes through a file, which also
    // shows that loading accepts 0, negative and huge steps.
    QCOMPARE(SvGLScore::hundredthsOf(step), hundredths);
    SvEnv env(QStringLiteral("g"), 0, 20, 10);
    env.gridStep = step;
    const QString fileName = writeScore(m_dir, QStringLiteral("grid.xml"), env);
    SvRecordingHost host;
    auto view = openView(host, fileName);
    QCOMPARE(view->gridStepHundredths(), hundredths);
}

void tst_SvGLScore::updateChecksInOrder()
{
    const QString fileName = writeScore(m_dir, QStringLiteral("checks.xml"), patternEnv());
    SvRecordingHost host;
    auto view = openView(host, fileName);
    // Opening a file reports the check marks once, as one complete set, and not once per setting.
    QCOMPARE(host.checks.size(), 1);
    // circlesAlgo, moveCursors, broadcastMode, visualMode, sendIFmessages,
    // oscOutMode, oscInMode, snapGrid, showGrid, autoGridStep, showTrajects,
    // showCursors, showCurves, showTriggers, crossesDraw, circlesDraw,
    // rectDraw, showCursorsArea, displayOn, scoreDraw, is3D.
    const SvViewChecks expected{true, true, true,  false, true,  false, false,
                                true, false, true, false, true,  false, true,
                                true, true,  false, true, true,  false, false};
    // Compared by position, so a changed order of the SvCheck entries fails here even if each flag
    // is right.
    QCOMPARE(host.checks[0], expected);
    view->toggle2D3D();
    QVERIFY(host.checks.last()[SvCheck::Is3D]);
}

void tst_SvGLScore::titleFollowsZoom()
{
    SvRecordingHost host;
    auto view = newView(host);
    QCOMPARE(host.titles.last(), QStringLiteral("Sorvan Viewer - 85 %"));
    // A factor below 1 raises the percentage, here from 85 to 89, and the title is updated at
    // once.
    view->zoomKeepCenter(0.95f);
    QCOMPARE(host.titles.last(), QStringLiteral("Sorvan Viewer - 89 %"));
    QCOMPARE(view->zoomPercent(), 89);

    // Turns and moves the camera first, so that the zeros expected after the switch to 3D come
    // from a reset and not from an untouched camera.
    view->rotateViewX(20.0f);
    view->panBy(0.5f, 0.5f, true);
    view->toggle2D3D();
    QVERIFY(view->is3D());
    QCOMPARE(view->selectedObject(), nullptr);
    QCOMPARE(view->camera().rotationX(), 0.0f);
    QCOMPARE(view->camera().panX(), 0.0f);
    // The zoom also returns to its starting value, which brings the title back to 85 %.
    QCOMPARE(view->camera().zoomX(), 0.17f);
    QCOMPARE(host.titles.last(), QStringLiteral("Sorvan Viewer - 85 %"));
    QVERIFY(view->projectionDirty());
}

void tst_SvGLScore::toolWindows()
{
    SvRecordingHost host;
    auto view = newView(host);
    const QList<QDialog *> dialogs = view->findChildren<QDialog *>();
    // Searches the whole tree of children, so a further dialog created under the view changes this
    // count.
    QCOMPARE(dialogs.size(), 4);
    // As a child of the view the editor is deleted together with it.
    QCOMPARE(view->objectEditor()->parent(), view.get());
    QCOMPARE(view->objectEditor()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(view->controlCenter()->windowModality(), Qt::NonModal);
    QCOMPARE(view->speedEditor()->windowTitle(), QStringLiteral("Speed editor"));
    // The speed and width editors are told apart by this number, 1 for speed and 0 for width.
    QCOMPARE(view->speedEditor()->kind(), 1);
    QCOMPARE(view->speedEditor()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(view->widthEditor()->windowTitle(), QStringLiteral("Width editor"));
    QCOMPARE(view->widthEditor()->kind(), 0);
    for (QDialog *dialog : dialogs)
        QVERIFY(!dialog->isVisible());
}

namespace {

// One action on a view and the places where its effect must show. An empty stored or twin function
// means that there is nothing to check in that place.
struct ToggleRow {
    const char *name;
    // Takes a method pointer or a lambda alike; the view is passed as the object or as the
    // argument.
    std::function<void(SvGLScore &)> act;
    std::function<bool(const SvGLScore &)> flag;
    std::function<bool(const SvEnv &)> stored; // null: not in the file
    // Position of the flag in the array of check marks sent to the host.
    int check;
    std::function<bool(const SvScheduler &)> twin; // null: none
    bool expected; // the flag afterwards, from the starting score
};

// Built at the first call and kept until the program ends, so the test can hold a reference to a
// row. Qt Test receives the row's index, which spares ToggleRow a meta-type.
const QList<ToggleRow> &toggleRows()
{
    using G = SvGLScore;
    using P = SvSchedulerProbe;
    // The expected values rest on the defaults of a new score: changing a default turns the result
    // of its switch row round. The osc rows set a state instead of flipping it, so oscShow(0, 1)
    // leaves the curves on. Just 1 means on, and 2 counts as off. An unknown object number such as
    // 4 changes nothing.
    static const QList<ToggleRow> rows = {
        {"switchVisualMode", &G::switchVisualMode, &G::visualMode,
         [](const SvEnv &e) { return e.visualMode; }, SvCheck::VisualMode, {}, false},
        {"switchOSCoutMode", &G::switchOSCoutMode, &G::oscOutMode,
         [](const SvEnv &e) { return e.oscOutMode; }, SvCheck::OscOutMode, &P::oscOutMode, false},
        {"switchSendIFmessages", &G::switchSendIFmessages, &G::sendIFmessages,
         [](const SvEnv &e) { return e.sendIFmessages; }, SvCheck::SendIFmessages,
         &P::sendIFmessages, true},
        {"switchMoveCursors", &G::switchMoveCursors, &G::moveCursors, {}, SvCheck::MoveCursors,
         &P::moveCursors, false},
        {"switchBroadcastMode", &G::switchBroadcastMode, &G::broadcastMode,
         [](const SvEnv &e) { return e.broadcastMode; }, SvCheck::BroadcastMode,
         &P::broadcastMode, true},
        {"switchOSCinMode", &G::switchOSCinMode, &G::oscInMode,
         [](const SvEnv &e) { return e.oscInMode; }, SvCheck::OscInMode, {}, true},
        {"showHideTrajects", &G::showHideTrajects, &G::showTrajects,
         [](const SvEnv &e) { return e.showTrajects; }, SvCheck::ShowTrajects, {}, false},
        {"showHideCursors", &G::showHideCursors, &G::showCursors,
         [](const SvEnv &e) { return e.showCursors; }, SvCheck::ShowCursors, {}, false},
        {"showHideCurves", &G::showHideCurves, &G::showCurves,
         [](const SvEnv &e) { return e.showCurves; }, SvCheck::ShowCurves, {}, false},
        {"showHideTriggers", &G::showHideTriggers, &G::showTriggers,
         [](const SvEnv &e) { return e.showTriggers; }, SvCheck::ShowTriggers, {}, false},
        {"showHideGrid", &G::showHideGrid, &G::showGrid,
         [](const SvEnv &e) { return e.showGrid; }, SvCheck::ShowGrid, {}, false},
        {"showHideCrosses", &G::showHideCrosses, &G::crossesDraw,
         [](const SvEnv &e) { return e.crossesDraw; }, SvCheck::CrossesDraw, {}, true},
        {"showHideScore", &G::showHideScore, &G::scoreDraw,
         [](const SvEnv &e) { return e.scoreDraw; }, SvCheck::ScoreDraw, {}, false},
        {"showHideScreenInfos", &G::showHideScreenInfos, &G::displayOn,
         [](const SvEnv &e) { return e.displayOn; }, SvCheck::DisplayOn, {}, true},
        {"showHideCurvesCircles", &G::showHideCurvesCircles, &G::circlesDraw,
         [](const SvEnv &e) { return e.circlesDraw; }, SvCheck::CirclesDraw, {}, true},
        {"showHideCurvesRect", &G::showHideCurvesRect, &G::rectDraw,
         [](const SvEnv &e) { return e.rectDraw; }, SvCheck::RectDraw, {}, false},
        {"showHideCursorsArea", &G::showHideCursorsArea, &G::showCursorsArea,
         [](const SvEnv &e) { return e.showCursorsArea; }, SvCheck::ShowCursorsArea, {}, true},
        {"switchSnapToGrid", &G::switchSnapToGrid, &G::snapGrid,
         [](const SvEnv &e) { return e.snapGrid; }, SvCheck::SnapGrid, {}, true},
        {"switchAutoGridStep", &G::switchAutoGridStep, &G::autoGridStep,
         [](const SvEnv &e) { return e.autoGridStep; }, SvCheck::AutoGridStep, {}, true},
        {"switchCirclesAlgo", &G::switchCirclesAlgo, &G::circlesAlgo,
         [](const SvEnv &e) { return e.circlesAlgo; }, SvCheck::CirclesAlgo, &P::circlesAlgo,
         true},
        {"oscShow 0 on", [](G &v) { v.oscShow(0, 1); }, &G::showCurves,
         [](const SvEnv &e) { return e.showCurves; }, SvCheck::ShowCurves, {}, true},
        {"oscShow 1 off", [](G &v) { v.oscShow(1, 0); }, &G::showTrajects,
         [](const SvEnv &e) { return e.showTrajects; }, SvCheck::ShowTrajects, {}, false},
        {"oscShow 2 with 2 is off", [](G &v) { v.oscShow(2, 2); }, &G::showCursors,
         [](const SvEnv &e) { return e.showCursors; }, SvCheck::ShowCursors, {}, false},
        {"oscShow 3 off", [](G &v) { v.oscShow(3, 0); }, &G::showTriggers,
         [](const SvEnv &e) { return e.showTriggers; }, SvCheck::ShowTriggers, {}, false},
        {"oscShow 4 changes nothing", [](G &v) { v.oscShow(4, 0); }, &G::showCurves,
         [](const SvEnv &e) { return e.showCurves; }, SvCheck::ShowCurves, {}, true},
        {"oscOSCout 2 is off", [](G &v) { v.oscOSCout(2); }, &G::oscOutMode,
         [](const SvEnv &e) { return e.oscOutMode; }, SvCheck::OscOutMode, &P::oscOutMode, false},
        {"oscOSCout 1", [](G &v) { v.oscOSCout(1); }, &G::oscOutMode,
         [](const SvEnv &e) { return e.oscOutMode; }, SvCheck::OscOutMode, &P::oscOutMode, true},
        {"oscBroadcast 1", [](G &v) { v.oscBroadcast(1); }, &G::broadcastMode,
         [](const SvEnv &e) { return e.broadcastMode; }, SvCheck::BroadcastMode,
         &P::broadcastMode, true},
    };
    return rows;
}

} // namespace

void tst_SvGLScore::toggles_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < toggleRows().size(); ++i)
        QTest::newRow(toggleRows()[i].name) << i;
}

// One toggle on a new score: the flag, its twin, the check mark, the
// settings and the saved file all follow.
void tst_SvGLScore::toggles()
{
    QFETCH(int, row);
    const ToggleRow &r = toggleRows()[row];
    SvRecordingHost host;
    auto view = newView(host);
    SvEnv env = view->score()->env();
    env.inPort = 0; // OSC input, when switched on, takes any free port
    view->score()->setEnv(env);
    // Forgets the marks sent while the view was built, so the count below belongs to the action
    // alone.
    host.checks.clear();

    SvStdoutCapture out;
    r.act(*view);
    out.lines();

    QCOMPARE(r.flag(*view), r.expected);
    // One report per action, even for a row that leaves its flag as it was.
    QCOMPARE(host.checks.size(), 1);
    QCOMPARE(host.checks[0][std::size_t(r.check)], r.expected);
    if (r.twin)
        QCOMPARE(r.twin(*view->scheduler()), r.expected);
    if (r.stored) {
        QCOMPARE(r.stored(view->score()->env()), r.expected);
        // Reading the file back shows that the flag reaches the XML and is not just held in
        // memory.
        const QString fileName = m_dir.filePath(QStringLiteral("toggle%1.xml").arg(row));
        QVERIFY(view->score()->writeFile(fileName));
        SvScore reread(fileName);
        QCOMPARE(r.stored(reread.env()), r.expected);
    }
    // Closes the input port that the OSC input row opened, so it does not stay open into the next
    // row.
    view->setOSCinListening(false);
}

// The automatic step is a tenth of the length: 25 gives 2.5. Length 0 gives step 0, while its
// hundredths still stop at 1.
void tst_SvGLScore::autoGridStep_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("hundredths");
    QTest::newRow("length 25") << 25 << 2.5f << 250;
    QTest::newRow("length 0") << 0 << 0.0f << 1;
}

void tst_SvGLScore::autoGridStep()
{
    QFETCH(int, length);
    QFETCH(float, step);
    QFETCH(int, hundredths);
    SvRecordingHost host;
    auto view = newView(host, length, 10);
    // A new score has the automatic step off, so the first call switches it on.
    view->switchAutoGridStep();
    QCOMPARE(view->gridStep(), step);
    QCOMPARE(view->gridStepHundredths(), hundredths);
    QCOMPARE(view->score()->env().gridStep, step);
    // Off leaves the step; while on, zooming rescales it.
    view->switchAutoGridStep();
    QCOMPARE(view->gridStep(), step);
    view->switchAutoGridStep();
    view->zoomBy(2.0f);
    QCOMPARE(view->gridStep(), step * 2.0f);
}

// A length of 795 makes the view height 795 * 504 / 795 = 504. After the change to 100 by 40 a new
// fit would give about 63.4; the height stays at 504, so reloading the bounds does not disturb
// what the user sees.
void tst_SvGLScore::loadStatsAndBoundsKeepsViewHeight()
{
    SvRecordingHost host;
    auto view = newView(host, 795, 10);
    SvEnv env = view->score()->env();
    env.length = 100;
    env.height = 40;
    view->score()->setEnv(env);
    view->loadStatsAndBounds();
    QCOMPARE(view->workspaceLength(), 100);
    QCOMPARE(view->workspaceHeight(), 40);
    QCOMPARE(view->camera().viewHeight(), 504.0f);
}

// The states go to the context cursor, and just while it is still in the score; the last two rows
// expect nothing to be stored.
void tst_SvGLScore::assignTimeline_data()
{
    QTest::addColumn<bool>("speed");
    QTest::addColumn<QString>("cursor"); // none, in score, removed
    QTest::addColumn<int>("expectedStates");
    QTest::newRow("speed") << true << "in score" << 3;
    QTest::newRow("width") << false << "in score" << 3;
    QTest::newRow("no context cursor") << true << "none" << 0;
    QTest::newRow("cursor removed from the score") << true << "removed" << 0;
}

void tst_SvGLScore::assignTimeline()
{
    QFETCH(bool, speed);
    QFETCH(QString, cursor);
    QFETCH(int, expectedStates);
    SvRecordingHost host;
    auto view = newView(host);
    SvScore &score = *view->score();
    SvTraject *circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 1.0f);
    SvCursor *c = SvFixture::addCursor(score, 0, circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    // Set before the removal below, so that in the "removed" row the view has been given a cursor
    // that then leaves the score.
    if (cursor != QLatin1String("none"))
        view->setContextCursor(c);
    if (cursor == QLatin1String("removed"))
        score.removeObject(0, CursorObject);

    std::vector<SvTimeState> states(3);
    // Marks the middle state, so the test can tell the copied states from default ones.
    states[1].duration = 250;
    view->assignTimeline(states.data(), int(states.size()), speed);
    // The cursor keeps a copy: the editor may reallocate its array.
    states.assign(1, SvTimeState{});

    const auto &held = speed ? c->speedStates() : c->widthStates();
    // The list that was not asked for must stay empty, which shows that the speed argument picks
    // the right one.
    const auto &other = speed ? c->widthStates() : c->speedStates();
    QCOMPARE(int(held.size()), expectedStates);
    QVERIFY(other.empty());
    // Without this guard the rows that store nothing would index into an empty list.
    if (expectedStates > 0)
        QCOMPARE(held[1].duration, 250);
}

// A fit asked for before the widget has its size cannot know the real viewport, so the first
// resize repeats it. The result must equal that of a plain camera which was given its size first
// and fitted afterwards.
void tst_SvGLScore::fitsAgainAtFirstResize()
{
    SvRecordingHost host;
    auto view = newView(host, 17, 10);
    view->fitWorkspace();
    view->resizeGL(795, 504);
    SvCamera fitted(17, 10);
    fitted.resizeViewport(795, 504);
    fitted.fitWorkspace();
    QCOMPARE(view->camera().zoomX(), fitted.zoomX());
    QCOMPARE(view->glyphSize(), fitted.glyphSize());

    // Later resizes keep the pixel scale.
    view->resizeGL(1200, 700);
    QCOMPARE(view->camera().zoomX(), fitted.zoomX());
    // The extra width shows more of the score instead of enlarging it: the ratio becomes 795 /
    // 1200 = 0.6625 while the zoom stays.
    QCOMPARE(view->camera().ratioX(), float(795.0 / 1200.0));
}

// These calls record what the drawing has to use later, and the test reads that record back.
void tst_SvGLScore::wantedGlState()
{
    SvRecordingHost host;
    auto view = newView(host);
    QVERIFY(view->antialiasingWanted());
    view->setAntialiasing(false);
    QVERIFY(!view->antialiasingWanted());
    // applyAntialiasing takes the host's setting, which here replaces the off set just before.
    host.antialiasingOn = true;
    view->applyAntialiasing();
    QVERIFY(view->antialiasingWanted());
    // Cleared first, so a mark left from construction cannot make the check below pass.
    view->clearProjectionDirty();
    view->setupProjection();
    QVERIFY(view->projectionDirty());
    // The drawing uses the fixed-function pipeline.
    QCOMPARE(view->format().profile(), QSurfaceFormat::CompatibilityProfile);
}

// Workspaces without a usable size, with and without the version warning, since a warning must not
// keep the view from opening.
void tst_SvGLScore::degenerateWorkspaceStillOpens_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("version");
    QTest::newRow("0 x 0") << 0 << 0 << "0.639b";
    QTest::newRow("negative") << -4 << -2 << "0.639b";
    QTest::newRow("0 x 0, old version") << 0 << 0 << "0.634b";
}

void tst_SvGLScore::degenerateWorkspaceStillOpens()
{
    QFETCH(int, length);
    QFETCH(int, height);
    QFETCH(QString, version);
    SvEnv env(QStringLiteral("zero"), 0, length, height);
    const QString fileName = writeScore(m_dir, QStringLiteral("zero.xml"), env);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray content = file.readAll();
    content.replace("0.639b", version.toLatin1());
    // Emptied before writing, so that the new text replaces the old instead of following it.
    // Closing the file then makes sure that the view reads the complete text.
    file.resize(0);
    file.write(content);
    file.close();

    SvRecordingHost host;
    auto view = openView(host, fileName);
    QCOMPARE(host.recordingPrompts.boxes.size(), version == QLatin1String("0.639b") ? 0 : 1);
    // A negative length is kept as read, so the calls below really work with it.
    QCOMPARE(view->workspaceLength(), length);
    view->fitWorkspace();
    // A widget of no size at all; widths and heights may not be divided by without care from here
    // on.
    view->resizeGL(0, 0);
    // Both corners are the same point, so the rectangle to zoom to has neither width nor height.
    view->zoomToRect(SvPoint{0, 1.0f, 1.0f, 0.0f}, SvPoint{0, 1.0f, 1.0f, 0.0f});
    view->zoomKeepCenter(0.95f);
    view->resetViewToWidget();
    view->placeCursors();
    // An infinity or NaN would spread through later camera sums and could not be undone by
    // zooming, so finite numbers are demanded after the whole series of calls.
    QVERIFY(std::isfinite(view->glyphSize()));
    QVERIFY(std::isfinite(view->screenToScoreX(0.0f)));
    QVERIFY(std::isfinite(view->camera().zoomX()));
    QVERIFY(host.titles.last().startsWith(QStringLiteral("Sorvan Viewer - ")));
}

// The tool windows reach the view through this host object. Reads and settings end at the view,
// while prompts go on to the view's own host, where the recording picks them up.
void tst_SvGLScore::toolHostReachesTheView()
{
    SvRecordingHost host;
    auto view = newView(host);
    SvViewToolHost toolHost(*view);
    QCOMPARE(toolHost.score(), view->score());
    QCOMPARE(toolHost.scheduler(), view->scheduler());
    toolHost.setNewCurveDrawType(SplinesDraw);
    QCOMPARE(view->newCurveDrawType(), int(SplinesDraw));
    // The answer that the recording host gives when a colour is asked for, so no dialog opens.
    host.recordingPrompts.chosenColor = QColor(1, 2, 3);
    QCOMPARE(toolHost.chooseColor(), QColor(1, 2, 3));
    toolHost.warning(QStringLiteral("Warning"), QStringLiteral("Nothing"));
    QCOMPARE(host.recordingPrompts.boxes.size(), 1);
    // The tool windows' warning is an information box, as the about box is built.
    QCOMPARE(host.recordingPrompts.boxes[0].kind, QStringLiteral("about"));
    QCOMPARE(host.recordingPrompts.boxes[0].text, QStringLiteral("Nothing"));
}

QTEST_MAIN(tst_SvGLScore)
#include "tst_SvGLScore.moc"
