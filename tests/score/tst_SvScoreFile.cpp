/*
 * Saves scores to XML files and loads them back, checking both the bytes written and the objects
 * read. Two builders make scores in memory whose saved text must equal stored fixture files; other
 * tests load fixtures or XML put together in the test, inspect the objects, and often save and
 * load once more to show that the text has settled. A temporary folder becomes the current
 * directory before the first test, and relative file names land there, so the tests share one set
 * of files and a test writes its file before reading it back.
 */
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvModelTestUtil.h"
#include "SvStdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>

// Qt Test runs the private slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them. A slot ending in _data fills the rows for the slot of the same name,
// which then runs once per row.
class tst_SvScoreFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void workedExample();
    void everyKind();
    void roundTrip_data();
    void roundTrip();
    void loadedFieldsSurvive();
    void textEscapes();
    void characterReferencesRead();
    void emptyScoreWritesSettingsOnly();
    void cursorListsDecideWhatIsWritten();
    void shortCurvesSaveAsRead();
    void commentsComeFromTheList();
    void displacedObjectsStayOwned();
    void countsAndNextIDs();
    void noSettingsGivesDefaults_data();
    void noSettingsGivesDefaults();
    void writeFileNaming_data();
    void writeFileNaming();
    void loadNaming_data();
    void loadNaming();
    void failedSaveUnderAFile();
    void failedSaveKeepsOldFile();
    void loadsAreIndependent();
    void cursorsOutsideTrajectoriesAreKept_data();
    void cursorsOutsideTrajectoriesAreKept();
    void negativeZeroOffsetsSaveStably_data();
    void negativeZeroOffsetsSaveStably();

private:
    QString fixture(const char *name) const;

    // Deleted with its contents when the test object is destroyed, so the process has to leave
    // this folder before that happens.
    QTemporaryDir m_dir;
    // The current directory at start, kept so that cleanupTestCase can go back to it.
    QString m_oldCurrent;
};

namespace {

SvColor rgba(int id, int r, int g, int b, int a)
{
    return SvColor{id, QColor(r, g, b, a)};
}

SvPoint pt(int id, float x, float y, float z = 0.0f)
{
    return SvPoint{id, x, y, z};
}

// A file that can't be opened yields a marker text with its name instead of an empty array, so a
// failed comparison shows which file was missing and is not mistaken for an empty file.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable: ") + fileName.toUtf8() + '>';
    return file.readAll();
}

// Replaces earlier content, since WriteOnly truncates. The QFile closes on return, so the caller
// can load the file straight away.
bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty when equal, else the first line that differs.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return {};
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Runs to the longer of the two texts; value(i) past the end of the shorter list gives an
    // empty array, so a missing line is reported against an empty one instead of reading out of
    // range.
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray x = a.value(i);
        const QByteArray y = e.value(i);
        // The line number is filled in first, then both texts in a single arg() call. That keeps a
        // literal %1 inside a compared line, as in the curve address of buildEverything, from
        // being taken for a placeholder.
        if (x != y)
            return QStringLiteral("line %1:\n  actual:   %2\n  expected: %3")
                .arg(i + 1)
                .arg(QString::fromUtf8(x), QString::fromUtf8(y));
    }
    // Reached when the texts differ only in line feeds at the end: "a\n" splits into "a" and "",
    // "a" into "a" alone, and value(1) is empty for both.
    return QStringLiteral("same lines, different bytes");
}

// A macro and not a function, because the return hidden in QVERIFY2 has to leave the test itself
// and the failure should carry the caller's line. The do/while makes it one statement, so it also
// works as an unbraced if body.
#define COMPARE_TEXT(actual, expected)                                                           \
    do {                                                                                         \
        const QString sv_diff = firstDifference((actual), (expected));                          \
        QVERIFY2(sv_diff.isEmpty(), qPrintable(sv_diff));                                        \
    } while (false)

// The score of the worked example: one curve of three points, one straight
// horizontal trajectory carrying one cursor, one trigger.
std::unique_ptr<SvScore> buildExample()
{
    // The fixture example.xml holds the saved form of this score, so a value changed here has to
    // be changed there as well.
    auto score = std::make_unique<SvScore>(QStringLiteral("example"), 0, 40, 20);
    SvCurve *curve = score->addCurve(
        pt(0, 2, 5), 0, 0, 0, 0, QStringLiteral("oscCurve"), rgba(1, 0, 200, 0, 255),
        rgba(0, 255, 255, 0, 255), {pt(0, 0, 0), pt(1, 1.5f, 5), pt(2, 3, 10)}, 3, 0.0f, 10.0f,
        1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
    curve->setDrawType(LinesDraw);

    SvTraject *line = score->addTraject(pt(0, 0, 2), 0, 1, 0, 0, QStringLiteral("line"),
                                        rgba(0, 255, 0, 0, 255), LineShape);
    line->setLine(pt(0, 0, 2), pt(0, 20, 2));
    line->setOrientation(HorizontalOrientation);
    line->updateBounds(line->position(), 1.0f);

    // The last two arguments, 0 and 20, span the whole line, which runs from (0, 2) to (20, 2) and
    // so is 20 long.
    score->addCursor(pt(0, 0, 2), 0, 1, line, 0, 0, QStringLiteral("run"),
                     rgba(0, 0, 0, 255, 255), true, RepeatMode, 1.0f, 0.0f, 20.0f);
    score->addTrigger(pt(0, 10, 2), 0, 3, 0, 0, QStringLiteral("oscTrigger"),
                      rgba(0, 255, 255, 255, 255), QStringLiteral("localhost"), 1979, 1);
    return score;
}

// Every kind of object and of trajectory shape, flags on and off, names with
// markup characters and letters outside ASCII, settings away from defaults.
std::unique_ptr<SvScore> buildEverything()
{
    auto score = std::make_unique<SvScore>(QStringLiteral("everything"), 7, 120, 80);

    // Works on a copy of the settings; nothing below reaches the score until setEnv hands the copy
    // back.
    SvEnv env = score->env();
    env.comments = QStringList{QStringLiteral("first comment"),
                               QStringLiteral("second: & < > \" \u00e9")};
    // Agrees with the two entries above. commentsComeFromTheList covers the case where number and
    // list disagree.
    env.nbComments = 2;
    env.visualMode = false;
    env.oscOutMode = false;
    env.oscInMode = true;
    env.showTrajects = false;
    env.showCurves = false;
    env.defaultScanPeriod = 35;
    env.defaultIntValue = -3;
    // Fractions such as -1.5 and 12.25 are exact in binary floating point, so their decimal text
    // in the fixture doesn't hang on rounding.
    env.mappingDefaultMin = -1.5f;
    env.mappingDefaultMax = 12.25f;
    env.displayStep = 40;
    env.schedulerStep = 2;
    env.backgroundColor = rgba(1, 5, 6, 7, 255);
    env.scoreColor = rgba(2, 20, 30, 40, 200);
    env.gridColor = rgba(3, 90, 90, 90, 128);
    env.zoom = 1.5f;
    env.showGrid = false;
    env.crossesDraw = true;
    env.scoreDraw = false;
    env.displayOn = true;
    env.circlesDraw = true;
    env.rectDraw = false;
    env.snapGrid = true;
    env.autoGridStep = true;
    env.gridStep = 12.5f;
    env.showCursorsArea = true;
    env.circlesAlgo = true;
    env.globalTempo = -0.75f;
    env.startTime = 1.25f;
    env.stopTime = 30.0f;
    env.broadcastMode = true;
    env.sendIFmessages = true;
    env.host = QStringLiteral("192.168.1.20");
    env.outPort = 5000;
    env.inPort = 5001;
    // The literal %1 would be swallowed if saving ran the text through a further arg() call; the
    // letter outside ASCII checks the encoding at the same time.
    env.curvesOSC = QStringLiteral("/c%1\u00fcrves");
    env.triggersOSC = QStringLiteral("/trig & <ger>");
    env.curvesArgs.cursorCustomID = false;
    env.curvesArgs.angle = false;
    env.triggersArgs.cursorGroupID = false;
    env.triggersArgs.objectCustomID = false;
    score->setEnv(env);

    SvCurve *lines = score->addCurve(
        pt(0, 10, 20), 0, 5, 4, 2, QStringLiteral("Kurve \u00ab\u00e4\u00bb & <b>"),
        rgba(9, 10, 20, 30, 40), rgba(8, 200, 100, 50, 255),
        {pt(0, 0, 1), pt(1, 2.5f, -1), pt(2, 6, 8.5f)}, 3, -2.0f, 8.5f, 0.5f, 30.0f, 15,
        QStringLiteral("10.0.0.1"), 7000);
    lines->setDrawType(LinesDraw);
    lines->setActive(false);

    // The IDs leave gaps on purpose of lookup: curves 0 and 3, trajectories 0, 2, 5 and 6, cursors
    // 0, 1 and 4, triggers 0 and 9. Code that confused an ID with a position in a list would find
    // the wrong object or none.
    SvCurve *spline = score->addCurve(
        pt(0, 40, 30, 0.5f), 3, 0, 0, 0, QStringLiteral("spline"), rgba(0, 0, 255, 255, 255),
        rgba(1, 255, 0, 255, 255),
        {pt(0, 0, 2), pt(1, 3, 7), pt(2, 6, 4), pt(3, 9, 9.25f), pt(4, 12, 0.125f)}, 5, 0.0f,
        10.0f, 2.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
    spline->setDrawType(SplinesDraw);

    // Centre (30, 40) and radius 5, so the cursor placed at (35, 40) further down lies on the
    // circle.
    SvTraject *circle = score->addTraject(pt(0, 30, 40), 0, 11, 1, 0, QStringLiteral("circle"),
                                          rgba(0, 255, 128, 0, 255), CircleShape);
    circle->setCircle(SvCircle{5.0f, pt(0, 30, 40)});
    circle->updateBounds(circle->position(), 1.0f);

    // From (0, 0) to (30, 40) the line is 50 long, as 30² + 40² = 50². The offsets of the two
    // cursors riding on it, up to 45 and 50, are chosen to fit that length.
    SvTraject *free = score->addTraject(pt(0, 0, 0), 2, 12, 1, 1, QStringLiteral("free line"),
                                        rgba(0, 0, 128, 255, 255), LineShape);
    free->setLine(pt(0, 0, 0), pt(0, 30, 40));
    free->setOrientation(FreeOrientation);
    free->updateBounds(free->position(), 1.0f);

    SvTraject *vertical = score->addTraject(pt(0, 50, 10), 5, 13, 0, 0, QStringLiteral("vertical"),
                                            rgba(0, 128, 128, 128, 255), LineShape);
    vertical->setLine(pt(0, 50, 10), pt(0, 50, 70));
    vertical->setOrientation(VerticalOrientation);
    vertical->updateBounds(vertical->position(), 1.0f);
    vertical->setActive(false);

    // The shape type is a bare 3 and no circle or line is set for it. loadedFieldsSurvive checks
    // that the 3 comes back from the file as it was.
    score->addTraject(pt(0, 0, 0), 6, 14, 0, 0, QStringLiteral("odd shape"),
                      rgba(0, 1, 2, 3, 4), 3);

    SvCursor *round = score->addCursor(pt(0, 35, 40), 0, 21, circle, 3, 0, QStringLiteral("round"),
                                       rgba(0, 255, 255, 0, 255), true, RepeatMode, 2.0f, 2.0f,
                                       20.0f);
    round->setOffset(7.5f);

    // The point (3, 4) lies 5 along the line from the origin, which matches the lower of the two
    // limits, 5 and 45.
    SvCursor *back = score->addCursor(pt(0, 3, 4), 1, 22, free, 3, 1,
                                      QStringLiteral("zur\u00fcck"), rgba(0, 10, 10, 10, 255),
                                      false, FwdBckwdMode, 3.0f, 5.0f, 45.0f);
    back->setOffset(30.0f);
    back->setPlayFinished(true);
    back->setSpeedFactor(2.5f);
    back->setActive(false);

    // Shares its trajectory with cursor 1, so that trajectory must list 1 and 4, in the order they
    // were added.
    score->addCursor(pt(0, 0, 0), 4, 23, free, 0, 1, QStringLiteral("single"),
                     rgba(0, 200, 200, 200, 255), true, SingleMode, 1.0f, 0.0f, 50.0f);

    SvTrigger *quoted = score->addTrigger(pt(0, 60, 15), 0, 31, 2, 1,
                                          QStringLiteral("Ausl\u00f6ser \"quoted\""),
                                          rgba(0, 255, 0, 255, 255), QStringLiteral("h&st"), 9000,
                                          42);
    quoted->setActive(false);
    // Negative coordinate and negative last argument, with a name that is mostly outside ASCII, to
    // exercise signs and multi-byte text in one element.
    score->addTrigger(pt(0, 70.5f, -3.25f), 9, 0, 0, 0,
                      QStringLiteral("\u65e5\u672c\u8a9e trigger"), rgba(0, 1, 1, 1, 255),
                      QStringLiteral("localhost"), 1979, -7);
    return score;
}

// Sets the soft file-size limit for the lifetime of the object; a write past
// it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, including a test log redirected to a file, so an
    // object of this class should live only around the one write under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the
        // process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard limit stays, because an unprivileged process may
        // raise its soft limit again only as far as the hard one.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the steps in reverse: the limit goes back up first, so the signal's former handling
    // is never in force while the small limit still is.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // To be checked before relying on the limit; without it a save would simply succeed and say
    // nothing about failures.
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

void tst_SvScoreFile::initTestCase()
{
    // A failure in this slot makes Qt Test skip the test functions, so no file is written into
    // whatever directory happened to be current.
    QVERIFY(m_dir.isValid());
    m_oldCurrent = QDir::currentPath();
    // Relative save names land here; with no "/" in them the path is empty.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // Folder into which loadedFieldsSurvive saves its comparison score.
    QVERIFY(QDir().mkpath(QStringLiteral("fields")));
}

void tst_SvScoreFile::cleanupTestCase()
{
    // Has to happen while m_dir still exists as a member, so that the folder removed later is no
    // longer the current one.
    QDir::setCurrent(m_oldCurrent);
}

// Returns an absolute path, which stays valid whichever directory is current. A missing fixture
// aborts the whole run with its name, instead of passing an empty file name on to a later
// comparison or load.
QString tst_SvScoreFile::fixture(const char *name) const
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name));
    if (path.isEmpty())
        qFatal("fixture %s not found", name);
    return QFileInfo(path).absoluteFilePath();
}

void tst_SvScoreFile::workedExample()
{
    auto score = buildExample();
    QVERIFY(score->writeFile(QStringLiteral("example")));
    // writeFile leaves the settings untouched, so the name is stored by this separate call. With
    // no slash in it the path becomes empty, where a new score has "./".
    score->setFileName(QStringLiteral("example"));
    COMPARE_TEXT(bytesOf(QStringLiteral("example.xml")), bytesOf(fixture("example.xml")));
    QCOMPARE(score->env().name, QStringLiteral("example"));
    QCOMPARE(score->env().path, QString());
}

void tst_SvScoreFile::everyKind()
{
    // The same fixture is the input of roundTrip and loadedFieldsSurvive, so a change to
    // buildEverything or to the file format touches those tests too.
    auto score = buildEverything();
    QVERIFY(score->writeFile(QStringLiteral("everything")));
    COMPARE_TEXT(bytesOf(QStringLiteral("everything.xml")), bytesOf(fixture("everything.xml")));
}

void tst_SvScoreFile::roundTrip_data()
{
    // The one name selects the fixture, the folder for its copy and the file that is saved.
    QTest::addColumn<QString>("name");
    QTest::newRow("worked example") << QStringLiteral("example");
    QTest::newRow("every kind") << QStringLiteral("everything");
}

void tst_SvScoreFile::roundTrip()
{
    QFETCH(QString, name);
    const QByteArray original = bytesOf(fixture(qPrintable(name + QStringLiteral(".xml"))));

    const QString dir = QStringLiteral("roundtrip-") + name;
    QVERIFY(QDir().mkpath(dir));
    // Placed in its own folder, so the first save, which goes to the current directory, writes a
    // different file from the one just loaded.
    const QString copy = dir + QLatin1Char('/') + name + QStringLiteral(".xml");
    QVERIFY(writeBytes(copy, original));

    // Loaded, written under a name without "/", loaded and written again.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 loads the copy, pass 1 loads what pass 0 saved. Both results must equal the
        // fixture, so a loss that needs a second trip to show is caught as well.
        SvStdoutCapture out;
        SvScore score(pass == 0 ? copy : name + QStringLiteral(".xml"));
        // The version text 0.639b in the file is reported as the number 0.639000, and a successful
        // load may print no other line.
        QCOMPARE(out.lines(), QStringList{QStringLiteral("XML Version Number Parsed: 0.639000")});
        QVERIFY(score.writeFile(name));
        COMPARE_TEXT(bytesOf(name + QStringLiteral(".xml")), original);
    }
}

void tst_SvScoreFile::loadedFieldsSurvive()
{
    SvStdoutCapture out;
    SvScore score(fixture("everything.xml"));
    out.lines();

    // Every setting comes back as it was saved.
    auto built = buildEverything();
    // Builds the expected settings from the in-memory score, independently of the loaded one.
    QVERIFY(built->writeFile(QStringLiteral("fields/everything")));
    built->setFileName(QStringLiteral("fields/everything"));
    SvEnv saved = built->env();
    // setFileName stored "fields/" here, while a loaded score has an empty path; with that evened
    // out, the two settings objects can be compared as a whole.
    saved.path.clear();
    QCOMPARE(score.env(), saved);

    // The comparison above would pass if the builder's value were lost on both sides, so single
    // fields are also checked against literal values.
    const SvEnv env = score.env();
    QCOMPARE(env.version, QStringLiteral("0.639b"));
    QCOMPARE(env.name, QStringLiteral("everything"));
    QCOMPARE(env.path, QString());
    QCOMPARE(env.ID, 7);
    QCOMPARE(env.comments, buildEverything()->env().comments);
    QCOMPARE(env.curvesOSC, QStringLiteral("/c%1\u00fcrves"));
    QCOMPARE(env.triggersOSC, QStringLiteral("/trig & <ger>"));
    QCOMPARE(env.curvesArgs.angle, false);
    QCOMPARE(env.curvesArgs.cursorCustomID, false);
    // Flags left on are checked beside those switched off, so mixing up two of them or clearing
    // the whole group would fail.
    QCOMPARE(env.curvesArgs.cursorGroupID, true);
    QCOMPARE(env.curvesArgs.value, true);
    QCOMPARE(env.triggersArgs.cursorGroupID, false);
    QCOMPARE(env.triggersArgs.objectCustomID, false);
    QCOMPARE(env.triggersArgs.objectGroupID, true);
    QCOMPARE(env.visualMode, false);
    QCOMPARE(env.oscInMode, true);
    QCOMPARE(env.globalTempo, -0.75f);
    QCOMPARE(env.gridColor, rgba(3, 90, 90, 90, 128));

    QCOMPARE(score.curve(0)->name(), QStringLiteral("Kurve \u00ab\u00e4\u00bb & <b>"));
    QCOMPARE(score.curve(0)->isActive(), false);
    QCOMPARE(score.curve(0)->color2(), rgba(8, 200, 100, 50, 255));
    QCOMPARE(score.curve(3)->isActive(), true);
    QVERIFY(score.curve(3)->spline());
    QCOMPARE(score.trigger(0)->name(), QStringLiteral("Ausl\u00f6ser \"quoted\""));
    QCOMPARE(score.trigger(0)->host(), QStringLiteral("h&st"));
    QCOMPARE(score.trigger(0)->isActive(), false);
    QCOMPARE(score.trigger(9)->isActive(), true);
    QCOMPARE(score.cursor(1)->isPlayFinished(), true);
    QCOMPARE(score.cursor(1)->isForward(), false);
    QCOMPARE(score.cursor(1)->isActive(), false);
    // Compared by address: the cursor has to point at the loaded score's own trajectory object,
    // not just at one with equal content.
    QCOMPARE(score.cursor(1)->parentTraject(), score.traject(2));
    QCOMPARE(score.cursor(0)->isPlayFinished(), false);
    QCOMPARE(score.cursor(0)->isForward(), true);
    QCOMPARE(score.traject(2)->cursorIDs(), (QList<int32_t>{1, 4}));
    QCOMPARE(score.traject(6)->shapeType(), 3);
    QCOMPARE(score.traject(5)->position(), pt(0, 50, 10));
}

void tst_SvScoreFile::textEscapes()
{
    // The last character lies beyond U+FFFF and takes two surrogates in a QString. As a valid pair
    // it must survive, unlike the lone surrogates in the next string.
    const QString markup = QStringLiteral("& < > \" %1 \u00e9 \u6f22 ") + QString::fromUcs4(U"\U0001F600");
    // TAB, line feed and carriage return are allowed in XML and can be written as references. The
    // others, 0x01, 0x1f, 0xfffe, 0xffff and the single surrogates, are not XML characters at all,
    // so each is replaced when saved.
    QString controls = QStringLiteral("\t\n\r");
    controls += QChar(0x01);
    controls += QChar(0x1f);
    controls += QChar(0xfffe);
    controls += QChar(0xffff);
    controls += QChar(0xd800); // a lone surrogate
    // Keeps 0xd800 and the 0xdc00 that follows apart; side by side they would form a valid pair
    // and not be replaced.
    controls += QStringLiteral("x");
    controls += QChar(0xdc00);

    SvScore score(QStringLiteral("escapes"), 0, 10, 10);
    SvEnv env = score.env();
    env.host = controls;
    score.setEnv(env);
    score.addTrigger(pt(0, 1, 1), 0, 0, 0, 0, markup + controls, rgba(0, 1, 1, 1, 1),
                     QStringLiteral("h"), 1, 1);
    QVERIFY(score.writeFile(QStringLiteral("escapes")));

    const QByteArray bytes = bytesOf(QStringLiteral("escapes.xml"));
    const QByteArray fffd("\xef\xbf\xbd");
    // Three references, five U+FFFD for 0x01, 0x1f, 0xfffe, 0xffff and 0xd800, then the x, then
    // one more for 0xdc00.
    const QByteArray expectedControls = "&#9;&#10;&#13;" + fffd + fffd + fffd + fffd + fffd + 'x' + fffd;
    QVERIFY(bytes.startsWith("<SvScore>\n"));
    // An XML reader turns a raw carriage return into a line feed, so one left in the file would
    // not come back.
    QVERIFY(!bytes.contains('\r'));
    // Only used to cut the trigger's line out of the file for the failure message.
    const qsizetype trigger = bytes.indexOf("\t<SvTrigger ");
    QVERIFY2(bytes.contains("name=\"&amp; &lt; &gt; &quot; %1 \xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80"
                            + expectedControls + "\" active"),
             bytes.mid(trigger, bytes.indexOf('\n', trigger) - trigger).constData());
    QVERIFY(bytes.contains("host=\"" + expectedControls + "\" inPort"));

    SvStdoutCapture out;
    SvScore loaded(QStringLiteral("escapes.xml"));
    out.lines();
    // The three references come back as the characters they stand for; the replaced ones stay
    // U+FFFD, as their former values are not in the file.
    const QString readControls = QStringLiteral("\t\n\r\ufffd\ufffd\ufffd\ufffd\ufffdx\ufffd");
    QCOMPARE(loaded.trigger(0)->name(), markup + readControls);
    QCOMPARE(loaded.env().host, readControls);

    // Written again, the file is the same: the replaced characters are gone.
    QVERIFY(loaded.writeFile(QStringLiteral("escapes")));
    COMPARE_TEXT(bytesOf(QStringLiteral("escapes.xml")), bytes);
}

void tst_SvScoreFile::characterReferencesRead()
{
    SvStdoutCapture out;
    SvScore score(fixture("control-chars.xml"));
    out.lines();
    // Stops here if the trigger was not read, before the pointer is used.
    QVERIFY(score.trigger(0));
    QCOMPARE(score.trigger(0)->name(), QStringLiteral("a\tb\nc\rd"));
    // A raw TAB is normalised to a blank by the XML reader, hence the
    // references the writer uses.
    QCOMPARE(score.trigger(0)->host(), QStringLiteral("raw tab"));
}

void tst_SvScoreFile::emptyScoreWritesSettingsOnly()
{
    SvScore score(QStringLiteral("empty"), 0, 10, 10);
    QVERIFY(score.writeFile(QStringLiteral("empty")));
    const QList<QByteArray> lines = bytesOf(QStringLiteral("empty.xml")).split('\n');
    QCOMPARE(lines.size(), 21); // 20 lines, each ended by a line feed
    QCOMPARE(lines.at(0), QByteArray("<SvScore>"));
    QCOMPARE(lines.at(1), QByteArray("\t<SvEnv>"));
    QCOMPARE(lines.at(18), QByteArray("\t</SvEnv>"));
    QCOMPARE(lines.at(19), QByteArray("</SvScore>"));
    QCOMPARE(lines.at(20), QByteArray());
}

// The fixture nests cursor 1 in trajectory 0 although it names trajectory 1, and puts cursor 2
// outside both. The saved text and a reload have to agree on where each ends up.
void tst_SvScoreFile::cursorListsDecideWhatIsWritten()
{
    SvStdoutCapture out;
    SvScore score(fixture("nesting.xml"));
    out.lines();
    QVERIFY(score.cursor(2)); // read from outside every trajectory
    QVERIFY(score.writeFile(QStringLiteral("nesting")));

    // Cursor 1 stays where it is nested, naming the other trajectory; 2 goes
    // into the one it names, after the cursors nested there.
    const QByteArray bytes = bytesOf(QStringLiteral("nesting.xml"));
    // One leading tab marks a child of the score and two a child of a trajectory. Together with
    // the byte order, trajectory 0, cursor 1, cursor 2, trajectory 1, this shows both cursors
    // inside trajectory 0.
    const qsizetype a = bytes.indexOf("\t<SvTraject ID=\"0\"");
    const qsizetype cursor = bytes.indexOf("\t\t<SvCursor ID=\"1\" customID=\"0\" groupID=\"0\" layer=\"0\" parentID=\"1\"");
    const qsizetype outside = bytes.indexOf("\t\t<SvCursor ID=\"2\" customID=\"0\" groupID=\"0\" layer=\"0\" parentID=\"0\" name=\"outside\"");
    const qsizetype b = bytes.indexOf("\t<SvTraject ID=\"1\"");
    QVERIFY(a >= 0 && a < cursor && cursor < outside && outside < b);
    // Exactly two, so cursor 1 was not written again under the trajectory it names.
    QCOMPARE(bytes.count("<SvCursor "), 2);
    // The curve found inside the settings is written with the others.
    QVERIFY(bytes.contains("\t</SvEnv>\n\t<SvCurve ID=\"7\""));

    SvStdoutCapture again;
    SvScore reloaded(QStringLiteral("nesting.xml"));
    again.lines();
    QCOMPARE(reloaded.cursorIDs(), (QList<int32_t>{1, 2}));
    QCOMPARE(reloaded.cursor(1)->parentTraject(), reloaded.traject(1));
    QCOMPARE(reloaded.cursor(2)->parentTraject(), reloaded.traject(0));
    // The list follows the nesting while parentTraject follows the parentID: trajectory 1 has an
    // empty list although cursor 1 runs on it.
    QCOMPARE(reloaded.traject(0)->cursorIDs(), (QList<int32_t>{1, 2}));
    QCOMPARE(reloaded.traject(1)->cursorIDs(), QList<int32_t>{});
}

void tst_SvScoreFile::shortCurvesSaveAsRead()
{
    SvStdoutCapture out;
    // The save and the second load happen under the same capture, which swallows the lines printed
    // by both loads.
    SvScore score(fixture("short-curves.xml"));
    QVERIFY(score.writeFile(QStringLiteral("short-curves")));
    SvScore reloaded(QStringLiteral("short-curves.xml"));
    out.lines();

    const QByteArray bytes = bytesOf(QStringLiteral("short-curves.xml"));
    QVERIFY(bytes.contains("name=\"no point\" active=\"1\" nbPoints=\"0\""));
    QVERIFY(bytes.contains("name=\"one point\" active=\"1\" nbPoints=\"1\""));
    QCOMPARE(bytes.count("drawType=\"7\""), 3);
    // In this fixture a curve's ID equals its number of points, 0, 1 and 2. The spline exists only
    // from two points on, yet the draw type has to stay SplinesDraw for the shorter ones, or a
    // save would change the file.
    for (int id = 0; id < 3; ++id) {
        QCOMPARE(reloaded.curve(id)->drawType(), int(SplinesDraw));
        QCOMPARE(reloaded.curve(id)->points().size(), id);
        QCOMPARE(reloaded.curve(id)->spline() != nullptr, id >= 2);
    }
}

void tst_SvScoreFile::commentsComeFromTheList()
{
    SvScore score(QStringLiteral("comments"), 0, 10, 10);
    SvEnv env = score.env();
    env.comments = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    // Deliberately wrong: the list holds two comments, and two is what must be written. The second
    // half repeats this with a count of 3 and an empty list, which must write none.
    env.nbComments = 5;
    score.setEnv(env);
    QVERIFY(score.writeFile(QStringLiteral("comments")));
    QByteArray bytes = bytesOf(QStringLiteral("comments.xml"));
    QCOMPARE(bytes.count("<comment "), 2);
    // Also fixes the place and order of the comments: after the Triggers element, in list order,
    // right before the settings close.
    QVERIFY(bytes.contains("\t\t<Triggers show=\"1\" defaultIntValue=\"1\"/>\n"
                           "\t\t<comment str=\"one\"/>\n"
                           "\t\t<comment str=\"two\"/>\n"
                           "\t</SvEnv>\n"));

    env.comments.clear();
    env.nbComments = 3;
    score.setEnv(env);
    QVERIFY(score.writeFile(QStringLiteral("comments")));
    bytes = bytesOf(QStringLiteral("comments.xml"));
    QCOMPARE(bytes.count("<comment "), 0);
}

void tst_SvScoreFile::displacedObjectsStayOwned()
{
    // The earlier elements' objects leave the tables; the score still owns
    // them (the sanitizer build checks that nothing leaks).
    SvStdoutCapture out;
    SvScore score(fixture("duplicate-ids.xml"));
    out.lines();
    // Of two elements with the same ID the later one stays in the table, and the ID appears once.
    QCOMPARE(score.curveIDs(), QList<int32_t>{0});
    QCOMPARE(score.curve(0)->name(), QStringLiteral("second"));
    QCOMPARE(score.traject(0)->name(), QStringLiteral("second"));
    QCOMPARE(score.cursor(0)->name(), QStringLiteral("second"));
    // The cursor has to run on the trajectory that was kept, not on the displaced one of the same
    // ID.
    QCOMPARE(score.cursor(0)->parentTraject(), score.traject(0));
    QCOMPARE(score.trigger(3)->name(), QStringLiteral("second"));
    const SvEnv env = score.env();
    // Counts what is left in the tables, so two elements sharing an ID count as one.
    QCOMPARE(env.nbCurves, 1);
    QCOMPARE(env.nbTrajects, 1);
    QCOMPARE(env.nbCursors, 1);
    QCOMPARE(env.nbTriggers, 1);
}

void tst_SvScoreFile::countsAndNextIDs()
{
    SvStdoutCapture out;
    SvScore score(fixture("stats-counts.xml"));
    out.lines();
    const SvEnv env = score.env();
    // The counts are the tables' sizes ...
    QCOMPARE(env.nbCurves, 1);
    QCOMPARE(env.nbTrajects, 0);
    QCOMPARE(env.nbCursors, 0);
    QCOMPARE(env.nbTriggers, 3);
    // ... while the next IDs start from the stored counts.
    QCOMPARE(score.nextCurveID(), 1);
    QCOMPARE(score.nextTrajectID(), 0);
    // No cursor is in the table, yet the next ID is 4, which shows that this number does not come
    // from the table's size.
    QCOMPARE(score.nextCursorID(), 4);
    QCOMPARE(score.nextTriggerID(), 3);
}

void tst_SvScoreFile::noSettingsGivesDefaults_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("triggers");

    QTest::newRow("no settings element") << fixture("no-settings.xml") << "no-settings" << false << 1;
    // Depends on no other test saving a file called absent.xml into the shared folder.
    QTest::newRow("missing file") << QStringLiteral("absent.xml") << "absent" << true << 0;
    QTest::newRow("not well-formed") << fixture("broken.xml") << "broken" << true << 0;
}

void tst_SvScoreFile::noSettingsGivesDefaults()
{
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QFETCH(bool, failed);
    QFETCH(int, triggers);

    SvStdoutCapture out;
    SvScore score(fileName);
    // A failed load prints this one line, trailing blank included. A file without settings has no
    // version to report, so it prints nothing.
    QCOMPARE(out.lines(), failed ? QStringList{QStringLiteral("AARGH : XML loading failed !!! ")}
                                 : QStringList());

    // Starts from default settings and changes only what a load sets even without a settings
    // element: version and path are empty, the name comes from the file name, and the trigger
    // count from the table. A failed load leaves the score in that same state.
    SvEnv expected;
    expected.version.clear();
    expected.path.clear();
    expected.name = name;
    expected.nbTriggers = triggers;
    QCOMPARE(score.env(), expected);
    QCOMPARE(score.env().outPort, 1979);
    QCOMPARE(score.env().curvesOSC, QStringLiteral("/sorvan/curves"));
    QCOMPARE(score.env().broadcastAddress, QStringLiteral("255.255.255.255"));
    QCOMPARE(score.triggerIDs().size(), triggers);
    // The single trigger moves the next ID to 5, not to its count of 1; with nothing loaded the
    // numbering starts at 0.
    QCOMPARE(score.nextTriggerID(), triggers ? 5 : 0);
    QVERIFY(score.curveIDs().isEmpty());
}

// ".xml" is appended only if the given text doesn't contain it anywhere, folders included and
// capitals not counted. The path is the text up to the last slash, the name is the rest with each
// ".xml" taken out: "x.xmlx.xml" is saved as given and named "xx", while "PIECE.XML" becomes the
// file "PIECE.XML.xml".
void tst_SvScoreFile::writeFileNaming_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain name") << "piece" << "piece.xml" << "piece" << "";
    QTest::newRow("with extension") << "named.xml" << "named.xml" << "named" << "";
    QTest::newRow(".xml inside the name")
        << "scores/piece.xml.bak" << "scores/piece.xml.bak" << "piece.bak" << "scores/";
    QTest::newRow(".xml in a folder") << "a.xml.d/piece" << "a.xml.d/piece" << "piece" << "a.xml.d/";
    QTest::newRow("upper case") << "PIECE.XML" << "PIECE.XML.xml" << "PIECE.XML" << "";
    QTest::newRow("every .xml removed") << "x.xmlx.xml" << "x.xmlx.xml" << "xx" << "";
    const QString abs = m_dir.path() + QStringLiteral("/abs/");
    QTest::newRow("absolute") << abs + "piece" << abs + "piece.xml" << "piece" << abs;
}

void tst_SvScoreFile::writeFileNaming()
{
    QFETCH(QString, given);
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, path);

    // Made for each row, whether it needs them or not; mkpath also succeeds when the folder is
    // already there.
    QVERIFY(QDir().mkpath(QStringLiteral("scores")));
    QVERIFY(QDir().mkpath(QStringLiteral("a.xml.d")));
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/abs")));
    // Removes a file left by an earlier test, so that its existence afterwards proves this save
    // made it.
    QFile::remove(file);

    auto score = buildExample();
    const SvEnv before = score->env();
    QVERIFY(score->writeFile(given));
    QVERIFY(QFile::exists(file));
    // The save leaves the settings alone; the second call stores the names.
    QCOMPARE(score->env(), before);
    score->setFileName(given);
    QCOMPARE(score->env().name, name);
    QCOMPARE(score->env().path, path);
    // The file was written before setFileName ran, so the name and path in it were worked out by
    // writeFile from its argument, while the stored settings still held the old ones.
    const QByteArray id = "\t\t<ID name=\"" + name.toUtf8() + "\" ID=\"0\" path=\"" + path.toUtf8() + "\" ";
    QVERIFY(bytesOf(file).contains(id));
}

// Loading names a score by other rules than saving: "piece.xml.bak" gives "piece.xml" here but
// "piece.bak" on a save. Backslashes are ordinary characters and stay in the name, and a folder is
// dropped from it.
void tst_SvScoreFile::loadNaming_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("in a folder") << "names/piece.xml" << "piece";
    QTest::newRow(".xml inside the name") << "piece.xml.bak" << "piece.xml";
    QTest::newRow("upper case") << "PIECE.XML" << "PIECE.XML";
    QTest::newRow("backslashes") << "back\\slash\\piece.xml" << "back\\slash\\piece";
    QTest::newRow("stored name ignored") << "second.xml" << "second";
    QTest::newRow("no extension") << "noext" << "noext";
}

void tst_SvScoreFile::loadNaming()
{
    QFETCH(QString, file);
    QFETCH(QString, name);

    QVERIFY(QDir().mkpath(QStringLiteral("names")));
    // Each row loads the same content, whose settings store the name "example", so the names
    // expected can only come from the file name.
    QVERIFY(writeBytes(file, bytesOf(fixture("example.xml"))));

    SvStdoutCapture out;
    SvScore score(file);
    out.lines();
    QCOMPARE(score.env().name, name);
    QCOMPARE(score.env().path, QString());
    QCOMPARE(score.env().version, QStringLiteral("0.639b"));
    QCOMPARE(score.curveIDs(), QList<int32_t>{0});
}

void tst_SvScoreFile::failedSaveUnderAFile()
{
    QVERIFY(writeBytes(QStringLiteral("blocker"), "keep me\n"));
    auto score = buildExample();
    const SvEnv before = score->env();

    // "blocker" is a plain file, so no folder can be created below it and the save has to report
    // failure.
    QVERIFY(!score->writeFile(QStringLiteral("blocker/sub/a.xml")));
    QCOMPARE(score->env(), before);
    // The path of a new score, which a failed save must not replace with "blocker/sub/".
    QCOMPARE(score->env().path, QStringLiteral("./"));
    QCOMPARE(bytesOf(QStringLiteral("blocker")), QByteArray("keep me\n"));
}

void tst_SvScoreFile::failedSaveKeepsOldFile()
{
    QVERIFY(QDir().mkpath(QStringLiteral("old")));
    const QByteArray old("old content\n");
    QVERIFY(writeBytes(QStringLiteral("old/target.xml"), old));
    auto score = buildEverything();
    const SvEnv before = score->env();

    // Starts as true so that only a real failure reported by writeFile lets the test pass.
    bool written = true;
    {
        // The whole document is far larger than this; the write breaks off.
        FileSizeLimit limit(512);
        // If this returns early, the limit object is still destroyed and the old limit restored.
        QVERIFY(limit.isSet());
        // The result is only stored here and checked after the block, because reporting a failure
        // may itself write to a file under the limit.
        written = score->writeFile(QStringLiteral("old/target.xml"));
    }
    QVERIFY(!written);
    QCOMPARE(bytesOf(QStringLiteral("old/target.xml")), old);
    // Hidden files are listed too, so a leftover temporary file from the broken save would show up
    // next to the target.
    QCOMPARE(QDir(QStringLiteral("old")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("target.xml")});
    QCOMPARE(score->env(), before);

    // With the limit gone the same score saves normally, so the failed attempt did no lasting harm
    // to it.
    QVERIFY(score->writeFile(QStringLiteral("old/target.xml")));
    score->setFileName(QStringLiteral("old/target.xml"));
    QCOMPARE(score->env().name, QStringLiteral("target"));
    QCOMPARE(score->env().path, QStringLiteral("old/"));
    QVERIFY(bytesOf(QStringLiteral("old/target.xml")).endsWith("</SvScore>\n"));
}

void tst_SvScoreFile::loadsAreIndependent()
{
    SvStdoutCapture out;
    SvScore a(fixture("example.xml"));
    SvScore b(fixture("example.xml"));
    out.lines();
    QVERIFY(a.curve(0) && b.curve(0));
    // Two loads of one file must give separate objects, with each cursor pointing into its own
    // score; otherwise the rename below would show up in both.
    QVERIFY(a.curve(0) != b.curve(0));
    QVERIFY(a.cursor(0)->parentTraject() == a.traject(0));
    QVERIFY(b.cursor(0)->parentTraject() == b.traject(0));
    a.curve(0)->setName(QStringLiteral("changed"));
    QCOMPARE(b.curve(0)->name(), QStringLiteral("oscCurve"));
}

namespace {

// A cursor element with every field away from its default; backward, so
// that a swapped offset or a lost flag shows.
QByteArray cursorElement(int id, int parentID, const char *name)
{
    // Offset 6.5 lies between the limits 1.5 and 7.25 but not in the middle: mirrored between them
    // it would be 1.5 + 7.25 - 6.5 = 2.25, so a mix-up of direction is visible. The limits fit the
    // length-10 line of trajectElement.
    return QByteArray("<SvCursor ID=\"") + QByteArray::number(id)
           + "\" customID=\"7\" groupID=\"2\" layer=\"1\" parentID=\"" + QByteArray::number(parentID)
           + "\" name=\"" + name
           + "\" active=\"1\" playFinished=\"1\" forward=\"0\" mode=\"2\" offset=\"6.5\" "
             "init_offset=\"1.5\" final_offset=\"7.25\" width=\"2.5\">"
             "<color ID=\"0\" r=\"1\" g=\"2\" b=\"3\" a=\"4\"/>"
             "<SvPoint ID=\"3\" x=\"4\" y=\"5\" z=\"6\"/><factor coeff=\"1.5\"/></SvCursor>\n";
}

// A line trajectory of length 10 holding the given elements.
QByteArray trajectElement(int id, const QByteArray &inside = {})
{
    // Whatever is passed as inside goes before the closing tag, which is what makes a cursor count
    // as nested in this trajectory.
    return QByteArray("<SvTraject ID=\"") + QByteArray::number(id)
           + "\" name=\"t\" active=\"1\"><color ID=\"0\" r=\"255\" g=\"0\" b=\"0\" a=\"255\"/>"
             "<shape type=\"2\"><Orientation type=\"5\"/><SvPoint ID=\"0\" x=\"0\" y=\"0\" z=\"0\"/>"
             "<SvPoint ID=\"0\" x=\"10\" y=\"0\" z=\"0\"/></shape>\n"
           + inside + "</SvTraject>\n";
}

// Puts inEnv inside the settings element and body after it, so a test chooses where in the
// document an element stands.
QByteArray scoreOf(const QByteArray &body, const QByteArray &inEnv = {})
{
    return "<SvScore>\n<SvEnv><XMLVersion v=\"0.639b\"/>" + inEnv + "</SvEnv>\n" + body
           + "</SvScore>\n";
}

// Compares cursors from two different scores, hence the parents by ID and not by address. Offsets,
// width and speed need the exact comparison, because QCOMPARE accepts floats that are merely
// close. A failure returns from this helper only, though the test is still marked as failed.
void compareCursors(const SvCursor &a, const SvCursor &b)
{
    QCOMPARE(a.id(), b.id());
    QCOMPARE(a.customID(), b.customID());
    QCOMPARE(a.groupID(), b.groupID());
    QCOMPARE(a.layer(), b.layer());
    QCOMPARE(a.name(), b.name());
    QCOMPARE(a.isActive(), b.isActive());
    QCOMPARE(a.position(), b.position());
    QCOMPARE(a.color().color, b.color().color);
    QCOMPARE(a.parentTraject()->id(), b.parentTraject()->id());
    QCOMPARE(a.isPlayFinished(), b.isPlayFinished());
    QCOMPARE(a.isForward(), b.isForward());
    QCOMPARE(a.mode(), b.mode());
    SV_COMPARE_EXACT(a.offset(), b.offset());
    SV_COMPARE_EXACT(a.initOffset(), b.initOffset());
    SV_COMPARE_EXACT(a.finalOffset(), b.finalOffset());
    QCOMPARE(a.isFinalOffsetSet(), b.isFinalOffsetSet());
    SV_COMPARE_EXACT(a.width(), b.width());
    SV_COMPARE_EXACT(a.speedFactor(), b.speedFactor());
}

using CursorLists = QList<QList<int32_t>>;

// Loaded with the version line kept off the log, and nothing else: Qt Test
// reports on standard output too.
std::unique_ptr<SvScore> loadQuietly(const QString &fileName)
{
    SvStdoutCapture out;
    auto score = std::make_unique<SvScore>(fileName);
    out.lines();
    return score;
}

} // namespace

// The rows pin down one rule: a cursor outside the kept trajectories is added to the list of the
// trajectory it names, behind those nested there, unless a list already holds its ID. Where it
// stood in the document matters only for the order among such cursors.
void tst_SvScoreFile::cursorsOutsideTrajectoriesAreKept_data()
{
    QTest::addColumn<QByteArray>("file");
    // The cursor-ID list of trajectory 0, 1, ... after the load.
    QTest::addColumn<CursorLists>("lists");
    // The cursor looked at, the name and parent of the element that made it.
    QTest::addColumn<int>("cursorID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parentID");

    {
        QFile loop(QFINDTESTDATA("data/loop-root-cursor.xml"));
        QVERIFY(loop.open(QIODevice::ReadOnly));
        QTest::newRow("loop, its first cursor moved to the root")
            << loop.readAll() << CursorLists{{1, 0}, {2}, {3}} << 0 << QStringLiteral("repeat") << 0;
    }
    const QByteArray nested = cursorElement(1, 0, "nested");
    QTest::newRow("after the trajectories")
        << scoreOf(trajectElement(0, nested) + trajectElement(1) + cursorElement(2, 0, "out"))
        << CursorLists{{1, 2}, {}} << 2 << QStringLiteral("out") << 0;
    QTest::newRow("before them")
        << scoreOf(cursorElement(2, 0, "out") + trajectElement(0, nested) + trajectElement(1))
        << CursorLists{{1, 2}, {}} << 2 << QStringLiteral("out") << 0;
    QTest::newRow("naming the second trajectory")
        << scoreOf(trajectElement(0, nested) + trajectElement(1, cursorElement(3, 1, "b"))
                   + cursorElement(2, 1, "out"))
        << CursorLists{{1}, {3, 2}} << 2 << QStringLiteral("out") << 1;
    // Cursor 4 stands before the trajectory and 2 after it, yet nested cursor 1 comes first in the
    // list, followed by 4 and 2 as they appear in the document.
    QTest::newRow("two, in document order")
        << scoreOf(cursorElement(4, 0, "first") + trajectElement(0, nested)
                   + cursorElement(2, 0, "second"))
        << CursorLists{{1, 4, 2}} << 4 << QStringLiteral("first") << 0;
    QTest::newRow("inside the settings")
        << scoreOf(trajectElement(0, nested), cursorElement(2, 0, "in settings"))
        << CursorLists{{1, 2}} << 2 << QStringLiteral("in settings") << 0;
    QTest::newRow("inside a trigger")
        << scoreOf(trajectElement(0, nested) + "<SvTrigger ID=\"0\" name=\"t\" active=\"1\">"
                   + cursorElement(2, 0, "in trigger") + "</SvTrigger>\n")
        << CursorLists{{1, 2}} << 2 << QStringLiteral("in trigger") << 0;
    // The later element makes the cursor; the list that holds its ID
    // already writes it, with the parent it names.
    QTest::newRow("its ID listed by a nested element")
        << scoreOf(trajectElement(0, cursorElement(2, 0, "nested")) + trajectElement(1)
                   + cursorElement(2, 1, "out"))
        << CursorLists{{2}, {}} << 2 << QStringLiteral("out") << 1;
    // The second element makes the cursor and names trajectory 1, so the ID is listed there alone
    // and not under trajectory 0, which the first element named.
    QTest::newRow("its ID twice outside")
        << scoreOf(trajectElement(0, nested) + trajectElement(1) + cursorElement(2, 0, "first")
                   + cursorElement(2, 1, "second"))
        << CursorLists{{1}, {2}} << 2 << QStringLiteral("second") << 1;
    // Its trajectory element displaced by a later one of the same ID: the
    // kept one, which it runs on, lists it after its own.
    QTest::newRow("nested in a displaced trajectory")
        << scoreOf(trajectElement(0, cursorElement(2, 0, "in displaced"))
                   + trajectElement(0, nested))
        << CursorLists{{1, 2}} << 2 << QStringLiteral("in displaced") << 0;
    QTest::newRow("nested in a displaced one, naming another")
        << scoreOf(trajectElement(0, cursorElement(2, 1, "in displaced")) + trajectElement(1)
                   + trajectElement(0, nested))
        << CursorLists{{1}, {2}} << 2 << QStringLiteral("in displaced") << 1;
    // As before: listed where it is nested, running on the one it names;
    // and no cursor without its trajectory.
    QTest::newRow("nested in one, naming the other")
        << scoreOf(trajectElement(0, cursorElement(2, 1, "in A")) + trajectElement(1))
        << CursorLists{{2}, {}} << 2 << QStringLiteral("in A") << 1;
    // No trajectory 9 exists, so no cursor is made. The empty name tells the test to expect that,
    // and the -1 is not looked at.
    QTest::newRow("naming no trajectory")
        << scoreOf(trajectElement(0, nested) + cursorElement(2, 9, "lost"))
        << CursorLists{{1}} << 2 << QString() << -1;
}

void tst_SvScoreFile::cursorsOutsideTrajectoriesAreKept()
{
    QFETCH(QByteArray, file);
    QFETCH(CursorLists, lists);
    QFETCH(int, cursorID);
    QFETCH(QString, name);
    QFETCH(int, parentID);

    const QString fileName = QStringLiteral("outside.xml");
    QVERIFY(writeBytes(fileName, file));
    // Used after both loads. The test macros return only from this lambda, so the caller asks
    // currentTestFailed() before going on to use the cursor.
    const auto check = [&](const SvScore &score) {
        QCOMPARE(score.trajectIDs().size(), lists.size());
        // Uses the position in the expected lists as the trajectory ID, so the rows have to number
        // their trajectories from 0 without gaps.
        for (int t = 0; t < int(lists.size()); ++t)
            QCOMPARE(score.traject(t)->cursorIDs(), lists.at(t));
        const SvCursor *cursor = score.cursor(cursorID);
        if (name.isEmpty()) {
            QVERIFY(!cursor);
            return;
        }
        QVERIFY(cursor);
        QCOMPARE(cursor->name(), name);
        QCOMPARE(cursor->parentTraject(), score.traject(parentID));
    };

    const auto first = loadQuietly(fileName);
    check(*first);
    if (QTest::currentTestFailed())
        return;
    const int cursors = int(first->cursorIDs().size());
    // Overwrites the input, so the second load reads what the first score saved.
    QVERIFY(first->writeFile(fileName));
    const QByteArray saved = bytesOf(fileName);
    // The closing quote in the pattern keeps ID 2 from also matching 20. Exactly one element is
    // expected, so a cursor held by two lists would fail here.
    QCOMPARE(saved.count(QByteArray("<SvCursor ID=\"") + QByteArray::number(cursorID) + '"'),
             name.isEmpty() ? 0 : 1);

    const auto second = loadQuietly(fileName);
    check(*second);
    if (QTest::currentTestFailed())
        return;
    // Guards the other cursors, which compareCursors does not look at: none may be lost or added
    // by the save.
    QCOMPARE(int(second->cursorIDs().size()), cursors);
    if (!name.isEmpty())
        compareCursors(*second->cursor(cursorID), *first->cursor(cursorID));
    QVERIFY(second->writeFile(fileName));
    COMPARE_TEXT(bytesOf(fileName), saved);
}

void tst_SvScoreFile::negativeZeroOffsetsSaveStably_data()
{
    QTest::addColumn<QByteArray>("init");
    QTest::addColumn<QByteArray>("final");
    QTest::addColumn<QByteArray>("offset");
    QTest::addColumn<bool>("forward");

    // Numbers are held as text because the sign of "-0" has to reach the file exactly as typed.
    struct Row {
        const char *name;
        const char *init;
        const char *final;
        const char *offset;
    };
    // On a line of length 10.
    static const Row rows[] = {
        {"final -0, init 0", "0", "-0", "0"},
        {"init -0, final 0", "-0", "0", "0"},
        {"all three -0", "-0", "-0", "-0"},
        {"init -0 of a whole run", "-0", "10", "0"},
        {"init 10 swapped with final -0", "10", "-0", "5"},
        {"offset -0", "0", "10", "-0"},
        {"offset -0 in a run from -0", "-0", "4", "-0"},
    };
    for (const Row &r : rows) {
        // Each of the seven rows runs forward and backward, giving fourteen tests.
        for (const bool forward : {true, false}) {
            QTest::addRow("%s, %s", r.name, forward ? "forward" : "backward")
                << QByteArray(r.init) << QByteArray(r.final) << QByteArray(r.offset) << forward;
        }
    }
}

void tst_SvScoreFile::negativeZeroOffsetsSaveStably()
{
    QFETCH(QByteArray, init);
    QFETCH(QByteArray, final);
    QFETCH(QByteArray, offset);
    QFETCH(bool, forward);

    const QString fileName = QStringLiteral("negative-zero.xml");
    QVERIFY(writeBytes(
        fileName,
        scoreOf(trajectElement(
            0, "<SvCursor ID=\"0\" parentID=\"0\" name=\"c\" active=\"1\" forward=\""
                   + QByteArray(forward ? "1" : "0") + "\" mode=\"1\" offset=\"" + offset
                   + "\" init_offset=\"" + init + "\" final_offset=\"" + final
                   + "\" width=\"1\"/>\n"))));

    // std::signbit is needed because -0.0 == 0.0 holds, so an ordinary comparison would not notice
    // the sign.
    const auto zeroesHaveNoSign = [](const SvScore &score) {
        const SvCursor *c = score.cursor(0);
        QVERIFY(c);
        QVERIFY2(!std::signbit(c->offset()), "offset");
        QVERIFY2(!std::signbit(c->initOffset()), "initial offset");
        QVERIFY2(!std::signbit(c->finalOffset()), "final offset");
    };
    QByteArray saved[2];
    // The first round loads the handwritten file and saves over it, the second does the same with
    // that result. Equal texts mean one save is enough to reach a stable form.
    for (QByteArray &bytes : saved) {
        const auto score = loadQuietly(fileName);
        zeroesHaveNoSign(*score);
        QVERIFY(score->writeFile(fileName));
        bytes = bytesOf(fileName);
    }
    COMPARE_TEXT(saved[1], saved[0]);
    // This one pattern covers three attributes, as init_offset="-0" and final_offset="-0" end in
    // the same characters.
    QVERIFY2(!saved[0].contains("offset=\"-0\""), saved[0].constData());
}

// Runs with a QCoreApplication, so no display is needed. The class is defined in this .cpp, which
// is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(tst_SvScoreFile)
#include "tst_SvScoreFile.moc"
