/*
 * Builds score files, loads them with SvParser and checks either the objects and settings read
 * from them or the reason, line and column of a refusal. Most tests are table-driven: a data slot
 * makes rows of file content and expected results, and the slot of the same name writes the
 * content into one temporary directory and loads it. Printed output is captured meanwhile, because
 * a failed load must print exactly one line. Where cursors are read the trajectories are read
 * first, since a cursor points at its trajectory and the two are compared by address.
 */
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvParser.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvModelTestUtil.h"
#include "SvStdoutCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// runs once before the slot it is named after and fills its table; that slot then runs once for
// each row. A new test therefore needs its declaration here as well as its body.
class tst_SvParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingChildrenReadAsZero();
    void shortCurvesBuildNoSpline();
    void whatTheFileDoesNotCarry();
    void orphanCursorsAreLeftOut();
    void unparsableNumbersReadAsZero();
    void objectFlags_data();
    void objectFlags();
    void objectColourOutOfRangeIsInvalid();
    void settingsFlagsAndColours();
    void versionGates_data();
    void versionGates();
    void elementsCountWhereverTheyStand();
    void failedLoads_data();
    void failedLoads();
    void nestingLimit_data();
    void nestingLimit();
    void refusedFilesSayWhy_data();
    void refusedFilesSayWhy();
    void attributeLimit_data();
    void attributeLimit();
    void documentTypes_data();
    void documentTypes();
    void readFailureMidway();
    void objectInsideItsOwnKind();
    void firstFaultNearReadBoundaries_data();
    void firstFaultNearReadBoundaries();
    void byteOrderMarkIsNoCharacter_data();
    void byteOrderMarkIsNoCharacter();
    void misplacedDocumentTypes_data();
    void misplacedDocumentTypes();
    void undeclaredEntities_data();
    void undeclaredEntities();
    void otherEncodings_data();
    void otherEncodings();
    void declaredEncodings_data();
    void declaredEncodings();
    void undefinedBytes_data();
    void undefinedBytes();
    void namespaceDeclarations_data();
    void namespaceDeclarations();
    void namespaceUriBytes_data();
    void namespaceUriBytes();

private:
    QString fixture(const char *name) const;
    // Takes no row data as arguments: it fetches the columns content, line and column of the
    // running test itself, so a test that calls it must declare those three with these types.
    void expectNamespacesRefused(const QString &reason);

    // Shared by the tests that write their own input. File names in it are reused from row to row,
    // each write replacing the earlier text, and the directory goes away with the test object.
    QTemporaryDir m_dir;
};

namespace {

// Compared with the captured line as a whole, so the blank at the end counts.
const QString loadingFailed = QStringLiteral("AARGH : XML loading failed !!! ");

// The first argument is the ID of the colour element, not a channel; the other four are red,
// green, blue and alpha.
SvColor rgba(int id, int r, int g, int b, int a)
{
    return SvColor{id, QColor(r, g, b, a)};
}

// The file is closed when the function returns, so a parser made after the call finds the whole
// text on disk. A failed QVERIFY leaves only this function, and the caller goes on.
void writeText(const QString &fileName, const QByteArray &text)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// " a0=\"0\" a1=\"1\"" ... with n attributes.
QByteArray attributes(int n, const QByteArray &value = QByteArray())
{
    QByteArray text;
    // Without a value each attribute holds its own number; a given value is repeated in all of
    // them. The number in the name keeps the names apart, because XML allows no attribute twice in
    // one tag and a duplicate would be a fault of its own.
    for (int i = 0; i < n; ++i)
        text += " a" + QByteArray::number(i) + "=\"" + (value.isNull() ? QByteArray::number(i) : value)
                + '"';
    return text;
}

// Loads the file and checks that it is refused, why and where.
// A null content: no file at all.
void expectRefused(const QString &fileName, const QByteArray &content, const QString &reason,
                   int line, int column)
{
    // Rows share one file name. Without the removal, a row with null content would load the file
    // left by the row before it.
    QFile::remove(fileName);
    // Null and empty differ here: QByteArray() leaves no file, while QByteArray("") writes a file
    // of no bytes, and the two are refused for different reasons.
    if (!content.isNull())
        writeText(fileName, content);
    // Capturing starts before the parser is made, so the message is caught whether it comes from
    // loading in the constructor or from the read after it.
    SvStdoutCapture out;
    SvParser parser(fileName);
    // Reading after a failed load must be harmless: it gives no objects and prints no second line.
    const auto triggers = parser.readTriggers();
    QCOMPARE(out.lines(), QStringList{loadingFailed});
    QVERIFY(!parser.isLoaded());
    QVERIFY(triggers.isEmpty());
    QCOMPARE(parser.loadError().reason, reason);
    // The casts give both sides of QCOMPARE the same type. Line and column count from 1; 0 and 0
    // stand for a refusal without a place, as for a file that is not there.
    QCOMPARE(parser.loadError().line, qint64(line));
    QCOMPARE(parser.loadError().column, qint64(column));
}

} // namespace

void tst_SvParser::initTestCase()
{
    // When a check in initTestCase fails, Qt Test runs none of the tests, so the others need not
    // test the directory again.
    QVERIFY(m_dir.isValid());
}

QString tst_SvParser::fixture(const char *name) const
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name));
    // Ends the whole program. QVERIFY cannot be used here, since it returns without a value and
    // this function must return a string.
    if (path.isEmpty())
        qFatal("fixture %s not found", name);
    return path;
}

void tst_SvParser::missingChildrenReadAsZero()
{
    SvParser parser(fixture("missing-children.xml"));
    const auto curves = parser.readCurves();
    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    const auto triggers = parser.readTriggers();

    // Black with alpha 0 is still a valid QColor, which sets it apart from the invalid colour that
    // a default QColor holds. A missing colour element must give the former.
    const SvColor none = rgba(0, 0, 0, 0, 0);
    const SvCurve *bare = curves.value(1);
    // value() gives a null pointer for an ID that was not read, so the check has to come before
    // the first use of the pointer.
    QVERIFY(bare);
    QCOMPARE(bare->color(), none);
    QCOMPARE(bare->color2(), none);
    QCOMPARE(bare->position(), SvPoint{});
    QCOMPARE(bare->points().size(), 0);

    // The first colour is the second colour of the curve; the object colour
    // is missing.
    const SvCurve *oneColour = curves.value(2);
    QVERIFY(oneColour);
    QCOMPARE(oneColour->color2(), rgba(4, 1, 2, 3, 4));
    QCOMPARE(oneColour->color(), none);

    const SvTraject *circle = trajects.value(1);
    QVERIFY(circle);
    QCOMPARE(circle->shapeType(), int(CircleShape));
    QCOMPARE(circle->circle(), SvCircle{});
    QCOMPARE(circle->position(), SvPoint{});
    QCOMPARE(circle->color(), none);

    const SvTraject *line = trajects.value(2);
    QVERIFY(line);
    // The fields of SvPoint are the ID, then x, y and a further coordinate: this is point 3 at x
    // 1, y 2. The missing end point beside it is all zeros, ID included.
    QCOMPARE(line->start(), (SvPoint{3, 1, 2, 0}));
    QCOMPARE(line->end(), SvPoint{});
    QCOMPARE(line->orientation(), int(FreeOrientation));

    const SvTraject *noShape = trajects.value(3);
    QVERIFY(noShape);
    QCOMPARE(noShape->shapeType(), 0);
    QCOMPARE(noShape->position(), SvPoint{});

    const SvCursor *cursor = cursors.value(1);
    QVERIFY(cursor);
    QCOMPARE(cursor->color(), none);
    QCOMPARE(cursor->position(), SvPoint{});
    QCOMPARE(cursor->speedFactor(), 0.0f);
    // The cursor needs a trajectory that exists, because a cursor naming none is left out
    // altogether and there would be nothing left to check.
    QCOMPARE(cursor->parentTraject(), trajects.value(4));

    const SvTrigger *trigger = triggers.value(1);
    QVERIFY(trigger);
    QCOMPARE(trigger->color(), none);
    QCOMPARE(trigger->position(), SvPoint{});
    // What the element does carry is still read when its colour and position are missing.
    QCOMPARE(trigger->host(), QStringLiteral("h"));
    QCOMPARE(trigger->value(), 2);
}

void tst_SvParser::shortCurvesBuildNoSpline()
{
    SvParser parser(fixture("short-curves.xml"));
    const auto curves = parser.readCurves();
    QCOMPARE(curves.size(), 3);
    // The ID of each curve in the fixture is also its number of points. Curves 0 and 1 therefore
    // must have no spline and curve 2 must have one, as a spline needs two points, although all
    // three ask to be drawn with splines.
    for (int id = 0; id < 3; ++id) {
        const SvCurve *curve = curves.value(id);
        QVERIFY(curve);
        QCOMPARE(curve->drawType(), int(SplinesDraw));
        QCOMPARE(curve->points().size(), id);
        QCOMPARE(curve->spline() != nullptr, id >= 2);
    }
    QCOMPARE(curves.value(1)->points().first(), (SvPoint{0, 0, 4, 0}));
}

void tst_SvParser::whatTheFileDoesNotCarry()
{
    SvParser parser(fixture("point-ids.xml"));
    const auto curves = parser.readCurves();
    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    const auto triggers = parser.readTriggers();

    // Points are counted, and every curve read is transparent.
    const SvCurve *curve = curves.value(0);
    QCOMPARE(curve->nbPoints(), 2);
    QCOMPARE(curve->isTransparent(), true);
    QCOMPARE(curve->position(), (SvPoint{3, 2, 5, 0}));
    // Points keep the IDs written in the file, here 7 and 8; they are not renumbered from 0. The
    // count comes from the elements found.
    QCOMPARE(curve->points(), (QVector<SvPoint>{SvPoint{7, 0, 1, 0}, SvPoint{8, 2, 3, 0}}));

    // A line's position is its start; no Orientation element reads as 0.
    const SvTraject *line = trajects.value(0);
    // Point 4 is the start of the line, and the position must be the same point, its ID included.
    // Compare the trigger further down, whose position has ID 0.
    QCOMPARE(line->position(), (SvPoint{4, 0, 2, 0}));
    QCOMPARE(line->end(), (SvPoint{5, 20, 2, 0}));
    QCOMPARE(line->orientation(), 0);
    QCOMPARE(line->cursorIDs(), QList<int32_t>{0});

    // The stored offset replaces the one derived from the initial offset.
    const SvCursor *cursor = cursors.value(0);
    QCOMPARE(cursor->position(), (SvPoint{6, 3, 2, 0}));
    QCOMPARE(cursor->offset(), 3.0f);
    QCOMPARE(cursor->nbSpeedStates(), 0);
    QCOMPARE(cursor->nbWidthStates(), 0);

    // A trigger's position loses its ID.
    QCOMPARE(triggers.value(0)->position(), (SvPoint{0, 1, 2, 3}));
}

void tst_SvParser::orphanCursorsAreLeftOut()
{
    SvParser parser(fixture("orphan-cursors.xml"));
    const auto trajects = parser.readTrajects();
    // Made only after the trajectories are read, so the lines compared at the end are those of
    // readCursors alone.
    SvStdoutCapture out;
    const auto cursors = parser.readCursors();
    const QStringList lines = out.lines();

    // Cursors 2 and 3 are missing because none of their elements names a trajectory in the file.
    // Cursor 5 has one element that does and one that does not, and one that does is enough to
    // keep it.
    QCOMPARE(cursors.keys(), (QList<int>{1, 4, 5}));
    for (const SvCursor *cursor : cursors)
        QCOMPARE(cursor->parentTraject(), trajects.value(0));
    // 2 and 3 name no trajectory and leave every list; 5 stays listed twice,
    // since the first element of that ID made a cursor.
    QCOMPARE(trajects.value(0)->cursorIDs(), (QList<int32_t>{1, 5}));
    QCOMPARE(trajects.value(1)->cursorIDs(), (QList<int32_t>{4, 5}));
    QCOMPARE(trajects.value(1)->nbCursors(), 2);
    QCOMPARE(cursors.value(5)->name(), QStringLiteral("c5"));

    // One line is printed for each element that fails, not for each ID: cursor 2 shows up twice.
    // Cursor 5 is reported although it is kept, because of its other element, which names
    // trajectory 8.
    QCOMPARE(lines,
             (QStringList{QStringLiteral("Cursor 2 not loaded: no trajectory 9 in the file"),
                          QStringLiteral("Cursor 2 not loaded: no trajectory 9 in the file"),
                          QStringLiteral("Cursor 3 not loaded: no trajectory 7 in the file"),
                          QStringLiteral("Cursor 5 not loaded: no trajectory 8 in the file")}));
}

void tst_SvParser::unparsableNumbersReadAsZero()
{
    SvParser parser(fixture("bad-numbers.xml"));
    SvEnv env;
    {
        SvStdoutCapture out;
        env = parser.readEnv();
    }
    QCOMPARE(env.ID, 0);
    QCOMPARE(env.length, 0);
    // A good number among bad ones keeps its value, so one unreadable field does not spoil the
    // others. The two mapping defaults below do the same for a negative fraction and for a large
    // value.
    QCOMPARE(env.height, 20);
    QCOMPARE(env.globalTempo, 0.0f);
    QCOMPARE(env.startTime, 0.0f);
    QCOMPARE(env.stopTime, 0.0f);
    QCOMPARE(env.zoom, 0.0f);
    QCOMPARE(env.gridStep, 0.0f);
    QCOMPARE(env.mappingDefaultMin, -0.0025f);
    QCOMPARE(env.mappingDefaultMax, 1e6f);
    QCOMPARE(env.defaultScanPeriod, 0);

    const auto curves = parser.readCurves();
    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    const auto triggers = parser.readTriggers();

    const SvCurve *curve = curves.value(0);
    QVERIFY(curve);
    QCOMPARE(curve->angle(), 0.0f);
    QCOMPARE(curve->realMin(), 0.0f);
    QCOMPARE(curve->realMax(), 0.0f);
    QCOMPARE(curve->scale(), 0.0f);
    QCOMPARE(curve->spatialPeriod(), 0);
    QCOMPARE(curve->port(), 0);
    QCOMPARE(curve->position(), SvPoint{});
    // Only the unreadable coordinate becomes 0: the second point keeps its ID 1 and its y of 4,
    // and neither point is dropped.
    QCOMPARE(curve->points(), (QVector<SvPoint>{SvPoint{0, 0, 0, 0}, SvPoint{1, 0, 4, 0}}));

    const SvTraject *traject = trajects.value(0);
    QVERIFY(traject);
    QCOMPARE(traject->circle(), (SvCircle{0.0f, SvPoint{0, 0, 1, 0}}));

    const SvCursor *cursor = cursors.value(0);
    QVERIFY(cursor);
    QCOMPARE(cursor->offset(), 0.0f);
    QCOMPARE(cursor->initOffset(), 0.0f);
    QCOMPARE(cursor->finalOffset(), 0.0f);
    QCOMPARE(cursor->width(), 0.0f);
    QCOMPARE(cursor->speedFactor(), 0.0f);

    const SvTrigger *trigger = triggers.value(0);
    QVERIFY(trigger);
    QCOMPARE(trigger->position(), SvPoint{});
    QCOMPARE(trigger->port(), 0);
    QCOMPARE(trigger->value(), 0);
}

// Each row names the text of the flag and gives the ID of the trigger that carries it in the
// fixture. The results agree with a look at the first character alone: "10" and "1x" are on
// because they begin with 1, while a leading blank hides the digit. Settings flags follow a
// stricter rule, tested further down.
void tst_SvParser::objectFlags_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("active");

    QTest::newRow("1") << 0 << true;
    QTest::newRow("true") << 1 << false;
    QTest::newRow("10") << 2 << true;
    QTest::newRow("1x") << 3 << true;
    QTest::newRow("leading blank") << 4 << false;
    QTest::newRow("0") << 5 << false;
    QTest::newRow("missing") << 6 << false;
}

void tst_SvParser::objectFlags()
{
    QFETCH(int, id);
    QFETCH(bool, active);

    SvParser parser(fixture("flags-and-colors.xml"));
    // readTriggers reads all triggers of the fixture, also numbers 7 and 8 with their colours out
    // of range, so every row meets two warnings. One call accounts for one message, and Qt Test
    // fails a test whose announced message does not arrive, so the number of calls must match the
    // number of such colours.
    QTest::ignoreMessage(QtWarningMsg, "QColor::setRgb: RGB parameters out of range");
    QTest::ignoreMessage(QtWarningMsg, "QColor::setRgb: RGB parameters out of range");
    const auto triggers = parser.readTriggers();
    QVERIFY(triggers.value(id));
    QCOMPARE(triggers.value(id)->isActive(), active);
}

void tst_SvParser::objectColourOutOfRangeIsInvalid()
{
    SvParser parser(fixture("flags-and-colors.xml"));
    // Here the two warnings belong to the very colours under test. An object colour with a channel
    // out of range becomes invalid as a whole instead of being limited, and it must not touch the
    // valid colour of trigger 0.
    QTest::ignoreMessage(QtWarningMsg, "QColor::setRgb: RGB parameters out of range");
    QTest::ignoreMessage(QtWarningMsg, "QColor::setRgb: RGB parameters out of range");
    const auto triggers = parser.readTriggers();
    QVERIFY(triggers.value(0)->color().color.isValid());
    QVERIFY(!triggers.value(7)->color().color.isValid());
    QVERIFY(!triggers.value(8)->color().color.isValid());
}

void tst_SvParser::settingsFlagsAndColours()
{
    SvParser parser(fixture("flags-and-colors.xml"));
    SvStdoutCapture out;
    const SvEnv env = parser.readEnv();
    // The number is printed with six decimals, without the letter that follows it in the file. The
    // parser is already loaded when the capture starts, so this line comes from readEnv.
    QCOMPARE(out.lines(), QStringList{QStringLiteral("XML Version Number Parsed: 0.639000")});

    // Settings flags are on only for exactly "1".
    QCOMPARE(env.visualMode, false);
    QCOMPARE(env.oscOutMode, false);
    // Compare with the flags of objects: the settings of this fixture turn on only for the exact
    // text, so a text that merely begins with 1 counts as off here and as on there.
    QCOMPARE(env.oscInMode, true);
    QCOMPARE(env.scoreDraw, false);
    QCOMPARE(env.displayOn, true);
    QCOMPARE(env.crossesDraw, false);
    // Settings colours are limited channel by channel.
    QCOMPARE(env.backgroundColor, rgba(2, 255, 0, 128, 255));
    QCOMPARE(env.gridColor, rgba(1, 255, 0, 0, 7));
    // A missing colour element is transparent black.
    QCOMPARE(env.scoreColor, rgba(0, 0, 0, 0, 0));
    QCOMPARE(env.name, QStringLiteral("flags"));
    QCOMPARE(env.path, QString());
    QCOMPARE(env.broadcastAddress, QStringLiteral("255.255.255.255"));
    QCOMPARE(env.moveCursors, true);
    // Elements that are missing altogether read as empty text.
    QCOMPARE(env.host, QString());
    QCOMPARE(env.curvesOSC, QString());
    QCOMPARE(env.outPort, 0);
    // Missing digits must give the same arguments as an empty string of digits, whatever that
    // stands for in SvCurveArgs.
    QCOMPARE(env.curvesArgs, SvCurveArgs::fromDigits(QString()));
}

// The rows pin three gates. The scan period is taken from 0.6355 on, the grid colour is not yet
// taken at 0.6375 but is at 0.638, and the newest group is not yet taken at 0.6385 but is at
// 0.639. The edge rows record on which side the exact value falls; it is the newer side for the
// first gate and the older side for the other two.
void tst_SvParser::versionGates_data()
{
    QTest::addColumn<QByteArray>("versionLines");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("newestGroup");
    QTest::addColumn<bool>("gridColour");
    QTest::addColumn<int>("scanPeriod");

    // Two spellings of the version element are tested, this one and the older one below. Each
    // helper gives a whole line, which takes the place of the marker in the template.
    const auto xml = [](const char *v) {
        return QByteArray("\t\t<XMLVersion v=\"") + v + "\"/>\n";
    };
    const auto old = [](const char *v) { return QByteArray("\t\t<Version v=\"") + v + "\"/>\n"; };

    QTest::newRow("0.639b") << xml("0.639b") << "0.639b" << "0.639000" << true << true << 30;
    QTest::newRow("0.638b") << xml("0.638b") << "0.638b" << "0.638000" << false << true << 30;
    QTest::newRow("0.6385b edge") << xml("0.6385b") << "0.6385b" << "0.638500" << false << true << 30;
    QTest::newRow("0.6375b edge") << xml("0.6375b") << "0.6375b" << "0.637500" << false << false << 30;
    QTest::newRow("0.637b") << xml("0.637b") << "0.637b" << "0.637000" << false << false << 30;
    QTest::newRow("0.6355b edge") << xml("0.6355b") << "0.6355b" << "0.635500" << false << false << 30;
    QTest::newRow("0.635b") << xml("0.635b") << "0.635b" << "0.635000" << false << false << 40;
    QTest::newRow("0.631b") << xml("0.631b") << "0.631b" << "0.631000" << false << false << 40;
    // An older Version element that holds 0.6 decides, even with a higher XMLVersion after it: the
    // file counts as 0.635 and all three gates stay shut.
    QTest::newRow("Version before XMLVersion")
        << old("0.635b") + xml("0.639b") << "0.635b" << "0.635000" << false << false << 40;
    // A Version element without 0.6 in it is passed over, and the XMLVersion after it decides.
    QTest::newRow("Version without 0.6")
        << old("1.0") + xml("0.639b") << "0.639b" << "0.639000" << true << true << 30;
    // No version counts as 0, which is below every gate, so the file is read like the oldest ones.
    // A version that is no number does the same, but its text is kept as it stands.
    QTest::newRow("no version") << QByteArray() << "" << "0.000000" << false << false << 40;
    QTest::newRow("not a number") << xml("abc") << "abc" << "0.000000" << false << false << 40;
}

void tst_SvParser::versionGates()
{
    QFETCH(QByteArray, versionLines);
    QFETCH(QString, version);
    QFETCH(QString, printed);
    QFETCH(bool, newestGroup);
    QFETCH(bool, gridColour);
    QFETCH(int, scanPeriod);

    QFile templ(fixture("version-template.xml"));
    QVERIFY(templ.open(QIODevice::ReadOnly));
    const QString fileName = m_dir.filePath(QStringLiteral("gates.xml"));
    // The rows differ in nothing but these lines, so any difference in the settings checked below
    // comes from the version alone.
    writeText(fileName, templ.readAll().replace("@VERSION@", versionLines));

    SvParser parser(fileName);
    SvStdoutCapture out;
    const SvEnv env = parser.readEnv();
    QCOMPARE(out.lines(), QStringList{QStringLiteral("XML Version Number Parsed: ") + printed});

    QCOMPARE(env.version, version);
    QCOMPARE(env.sendIFmessages, newestGroup);
    // Below the gate the digits stored in the file are passed over and all arguments are on; from
    // 0.639 on the stored ones count.
    QCOMPARE(env.curvesArgs.toDigits(), newestGroup ? QStringLiteral("101010") : QStringLiteral("111111"));
    QCOMPARE(env.triggersArgs.toDigits(), newestGroup ? QStringLiteral("01010") : QStringLiteral("11111"));
    // An older file gets opaque white with ID 0 in place of the colour it carries.
    QCOMPARE(env.gridColor, gridColour ? rgba(3, 1, 2, 3, 4) : rgba(0, 255, 255, 255, 255));
    QCOMPARE(env.defaultScanPeriod, scanPeriod);
    // Not tied to a version: this text must be read in every row, also in the one without a
    // version.
    QCOMPARE(env.curvesOSC, QStringLiteral("/c"));
}

void tst_SvParser::elementsCountWhereverTheyStand()
{
    SvParser parser(fixture("nesting.xml"));
    SvEnv env;
    {
        SvStdoutCapture out;
        env = parser.readEnv();
    }
    // The first Grid wins; a comment nested deeper still counts, in
    // document order.
    QCOMPARE(env.gridStep, 2.0f);
    QCOMPARE(env.showGrid, true);
    QCOMPARE(env.snapGrid, false);
    QCOMPARE(env.comments, (QStringList{QStringLiteral("deep"), QStringLiteral("last")}));
    QCOMPARE(env.nbComments, 2);

    const auto curves = parser.readCurves();
    // The curve stands inside the settings element and must be found all the same, as objects are
    // recognised by their element and not by their parent.
    QCOMPARE(curves.keys(), QList<int>{7});
    QCOMPARE(curves.value(7)->name(), QStringLiteral("inside settings"));

    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    QCOMPARE(cursors.keys(), (QList<int>{1, 2}));
    // Listed by the trajectory it is nested in, running on the one it names.
    QCOMPARE(trajects.value(1)->cursorIDs(), QList<int32_t>{});
    QCOMPARE(cursors.value(1)->parentTraject(), trajects.value(1));
    // Outside every trajectory: listed by the one it names, after the
    // cursors nested there.
    QCOMPARE(trajects.value(0)->cursorIDs(), (QList<int32_t>{1, 2}));
    QCOMPARE(cursors.value(2)->parentTraject(), trajects.value(0));
}

// The four rows fail in different ways, but the result must be the same each time: one printed
// line, no objects and default settings.
void tst_SvParser::failedLoads_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("missing file") << QStringLiteral("no-such-file.xml");
    QTest::newRow("not well-formed") << QStringLiteral("broken.xml");
    QTest::newRow("empty file") << QStringLiteral("empty.xml");
    // The dot makes the path the temporary directory itself, which exists but cannot be read as a
    // file.
    QTest::newRow("directory") << QStringLiteral(".");
}

void tst_SvParser::failedLoads()
{
    QFETCH(QString, fileName);
    writeText(m_dir.filePath(QStringLiteral("empty.xml")), QByteArray());
    QString path = m_dir.filePath(fileName);
    // This is the one input that lies among the fixtures; the others are looked up in the
    // temporary directory, where empty.xml has just been written.
    if (fileName == QLatin1String("broken.xml"))
        path = fixture("broken.xml");

    SvStdoutCapture out;
    SvParser parser(path);
    const SvEnv env = parser.readEnv();
    const auto curves = parser.readCurves();
    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    const auto triggers = parser.readTriggers();
    // Five reads follow the failed load, but the message must appear once only. The failure
    // belongs to the load and is not told again by each read.
    QCOMPARE(out.lines(), QStringList{loadingFailed});

    QVERIFY(curves.isEmpty());
    QVERIFY(trajects.isEmpty());
    QVERIFY(cursors.isEmpty());
    QVERIFY(triggers.isEmpty());

    // No settings element: the defaults, with no version and no path.
    SvEnv expected;
    expected.version.clear();
    expected.path.clear();
    QCOMPARE(env, expected);
}

void tst_SvParser::nestingLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("loads");

    QTest::newRow("as deep as the writer nests") << 5 << true;
    QTest::newRow("64, the limit") << 64 << true;
    QTest::newRow("65") << 65 << false;
    QTest::newRow("300,000") << 300000 << false;
}

// Elements nested depth deep, the root counted; a trigger before them. Too
// deep a file fails as a whole, also what came before the deep part.
void tst_SvParser::nestingLimit()
{
    QFETCH(int, depth);
    QFETCH(bool, loads);
    // The root is one level and the cursor is the deepest, which leaves depth - 2 elements in
    // between. For depth 64 that is 1 root, 62 wrappers and 1 cursor.
    const int wrappers = depth - 1;
    const QString fileName = m_dir.filePath(QStringLiteral("deep.xml"));
    writeText(fileName, "<SvScore><SvTrigger ID=\"5\"/>" + QByteArray("<a>").repeated(wrappers - 1)
                            + "<SvCursor ID=\"1\"/>" + QByteArray("</a>").repeated(wrappers - 1)
                            + "</SvScore>");

    SvStdoutCapture out;
    SvParser parser(fileName);
    const auto triggers = parser.readTriggers();
    const QStringList lines = out.lines();
    QCOMPARE(parser.isLoaded(), loads);
    // The trigger stands before the deep part and within the limit, yet it must be gone when the
    // file is refused: nothing read so far may be kept.
    QCOMPARE(triggers.contains(5), loads);
    QCOMPARE(lines, loads ? QStringList() : QStringList{loadingFailed});
}

// Columns are 1-based and count characters. A fault found by the XML reader is placed at the last
// character it needed, an oversized tag at its "<" and a bad byte at the byte. In the row split
// between reads, 13 bytes of markup, 65521 letters and 2 bytes of the broken sequence make 65536,
// the end of a read; the sequence starts in column 3 + 65521 + 1 = 65525.
void tst_SvParser::refusedFilesSayWhy_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // One attribute more than allowed, the smallest tag that must be refused.
    const QByteArray tooMany = attributes(SvParser::maxAttributes + 1);
    QTest::newRow("missing file") << QByteArray() << "file not found" << 0 << 0;
    QTest::newRow("not well-formed") << QByteArray("<SvScore>\n\t<a x=\"1\">\n</SvScore>\n")
                                     << "Opening and ending tag mismatch." << 3 << 10;
    QTest::newRow("empty file") << QByteArray("") << "Premature end of document." << 1 << 1;
    // The decoder fails a whole block; the byte itself is named.
    QTest::newRow("bad encoding deep in the file")
        << "<SvScore>\n" + QByteArray("\t<a x=\"1\"/>\n").repeated(20000)
               + "\t<a name=\"\xff\"/>\n</SvScore>\n"
        << "Encountered incorrectly encoded content." << 20002 << 11;
    // The first bytes of a three-byte character are followed by a quote, so the sequence never
    // ends. Its start is named: nine characters up to the opening quote, "ok", a blank, one
    // accented letter and a blank bring it to column 15. The letter takes two bytes but counts as
    // one column.
    QTest::newRow("bad encoding: a sequence broken off")
        << QByteArray("<SvScore>\n<a name=\"ok \xc3\xa9 \xe2\x82\"/>\n</SvScore>\n")
        << "Encountered incorrectly encoded content." << 2 << 15;
    // Its first bytes end one read of the file, the byte that breaks it
    // starts the next.
    QTest::newRow("bad encoding: a sequence broken off between reads")
        << "<SvScore>\n<a>" + QByteArray(65536 - 13 - 2, 'n') + "\xe2\x82</a>\n</SvScore>\n"
        << "Encountered incorrectly encoded content." << 2 << 65525;
    // The byte is a letter in the declared encoding, so it is no fault and takes one column. What
    // remains is the wrong end tag, whose last character is the sixteenth of the line.
    QTest::newRow("Latin-1 by its declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SvScore>\n<a name=\"\xe9\"></b>\n")
        << "Opening and ending tag mismatch." << 3 << 16;
    // The place is the semicolon: only there is the name complete and known to be undeclared. The
    // tab in front counts as one column.
    QTest::newRow("undeclared entity") << QByteArray("<SvScore>\n\t<a name=\"&foo;\"/>\n</SvScore>\n")
                                       << "Entity 'foo' not declared." << 2 << 15;
    // The 65th element, the root counted, ends at its ">".
    QTest::newRow("nested 65 deep") << "<SvScore>\n" + QByteArray("<a>\n").repeated(64)
                                           + QByteArray("</a>\n").repeated(64) + "</SvScore>\n"
                                    << "nesting deeper than 64 elements" << 65 << 3;
    // The oversized tag comes a line later. Finding it early while scanning ahead must not hide
    // the mismatch that the reader meets first.
    QTest::newRow("an error before the long tag comes first")
        << "<SvScore>\n<a></b>\n<x" + tooMany + "/>\n</SvScore>\n"
        << "Opening and ending tag mismatch." << 2 << 7;
    // Of a bad byte and another error, the one that stands first is named,
    // however far the bytes were read ahead.
    QTest::newRow("bad byte before a tag mismatch")
        << QByteArray("<SvScore>\n<c v='\xff'/>\n<a></b>\n</SvScore>\n")
        << "Encountered incorrectly encoded content." << 2 << 7;
    // The mismatch ends in column 7 and the byte stands in column 8. Even directly side by side
    // the earlier of the two is the one named.
    QTest::newRow("bad byte right after a tag mismatch")
        << QByteArray("<SvScore>\n<a></b>\xff\n</SvScore>\n") << "Opening and ending tag mismatch." << 2
        << 7;
    QTest::newRow("bad byte 10 KB after a tag mismatch")
        << "<SvScore>\n<a></b>\n<c v='" + QByteArray(10000, 'v') + "\xff'/>\n</SvScore>\n"
        << "Opening and ending tag mismatch." << 2 << 7;
    QTest::newRow("bad byte before the long tag")
        << "<SvScore>\n<a v='\xc3'/>\n<x" + tooMany + "/>\n</SvScore>\n"
        << "Encountered incorrectly encoded content." << 2 << 7;
    // The tag is placed at its "<" in column 1, the byte in column 7, so the attribute limit comes
    // first although the surplus attribute stands after the byte.
    QTest::newRow("bad byte inside the long tag")
        << "<SvScore>\n<x v='\xc3'" + tooMany + "/>\n</SvScore>\n"
        << "start tag with more than 256 attributes" << 2 << 1;
    // The whole file is checked, also what follows the end of the root element.
    QTest::newRow("bad byte after the root")
        << QByteArray("<SvScore/>\n<!-- \xfe -->\n") << "Encountered incorrectly encoded content."
        << 2 << 6;
}

// A refused file says why and where, and is read as no file at all.
void tst_SvParser::refusedFilesSayWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    expectRefused(m_dir.filePath(QStringLiteral("refused.xml")), content, reason, line, column);
}

void tst_SvParser::attributeLimit_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // of the refused tag's "<"; 0: the file is read
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name"); // of trigger 3 in a file that is read

    const QByteArray tooMany = attributes(SvParser::maxAttributes + 1);
    // The place is the "<" of the tag after one tab, not the attribute that passes the limit.
    QTest::newRow("257 attributes") << "<SvScore>\n\t<SvCurve" + tooMany + ">\n\t</SvCurve>\n</SvScore>\n"
                                    << 2 << 2 << "";
    QTest::newRow("100,000 attributes")
        << "<SvScore>\n\t<SvCurve ID=\"0\"" + attributes(100000) + ">\n\t</SvCurve>\n</SvScore>\n"
        << 2 << 2 << "";
    QTest::newRow("257 attributes after many blocks")
        << "<SvScore>\n" + QByteArray("\t<a x=\"\xc3\xa9\"/>\r\n").repeated(20000) + "\t\t<x"
               + tooMany + "/>\n</SvScore>\n"
        << 20002 << 3 << "";
    QTest::newRow("257 attributes after the root")
        << "<SvScore/>\n<x" + tooMany + "/>\n" << 2 << 1 << "";
    // Thirteen characters stand before the tag, two of them two bytes long. Counting bytes would
    // give column 16 instead of 14.
    QTest::newRow("columns count characters")
        << "<SvScore>\n<a name=\"\xc3\xa9\xc3\xa9\"><x" + tooMany + "/></a></SvScore>\n"
        << 2 << 14 << "";
    // What a scan that ends a tag at any ">" or takes any quote for a
    // value would miss.
    QTest::newRow("'>' in the values") << "<SvScore>\n<x" + attributes(300, ">'") + "/>\n</SvScore>\n"
                                       << 2 << 1 << "";
    QTest::newRow("after a comment with quotes and '>'")
        << "<SvScore>\n<!-- it's \"> - -->\n<x" + tooMany + "/>\n</SvScore>\n"
        << 3 << 1 << "";
    // CDATA ends only at two closing brackets followed by ">", so "]>" inside it changes nothing,
    // and a third bracket in front of the real end belongs to the text.
    QTest::newRow("after CDATA with ']>' and quotes")
        << "<SvScore><![CDATA[ ]> \" ' > ]]]>\r\n<x" + tooMany + "/>\n</SvScore>\n"
        << 2 << 1 << "";
    QTest::newRow("after an instruction with '>' and a quote")
        << "<?pi x='>' \" ?><SvScore>\r<x" + tooMany + "/>\n</SvScore>\n"
        << 2 << 1 << "";
    QTest::newRow("after a document type with ']>' in its literals")
        << "<!DOCTYPE SvScore PUBLIC \"-//x//'\" \"]>'[\"\n[\n]>\n<SvScore>\n<x" + tooMany
               + "/>\n</SvScore>\n"
        << 5 << 1 << "";

    const QByteArray many = "<x" + attributes(300) + "/>";
    const QByteArray trigger = "<SvTrigger ID=\"3\" name=\"t\"/>";
    // Exactly at the limit: ID, name and 254 more. The trigger must also come out with its own
    // name, so allowing the tag is not enough.
    QTest::newRow("256 attributes")
        << "<SvScore>\n<SvTrigger ID=\"3\" name=\"t\"" + attributes(254) + "/>\n</SvScore>\n"
        << 0 << 0 << "t";
    // Counting "=" signs would take this tag of two attributes for one of a thousand.
    QTest::newRow("'=' in a value") << "<SvScore><SvTrigger ID=\"3\" name=\"" + QByteArray(1000, '=')
                                           + "\"/></SvScore>"
                                    << 0 << 0 << QString(1000, u'=');
    // The same oversized text stands in a comment here and in CDATA and an instruction in the next
    // two rows. It is no tag in these places, and the trigger after it must still be read.
    QTest::newRow("a long tag in a comment")
        << "<SvScore><!--" + many + "-->" + trigger + "</SvScore>" << 0 << 0 << "t";
    QTest::newRow("in CDATA") << "<SvScore><![CDATA[" + many + "]]>" + trigger + "</SvScore>" << 0
                              << 0 << "t";
    QTest::newRow("in an instruction")
        << "<?pi" + attributes(300) + "?><SvScore>" + trigger + "</SvScore>" << 0 << 0 << "t";
    // Qt takes no "<" in an external id.
    QTest::newRow("in the document type")
        << "<!DOCTYPE SvScore SYSTEM '" + many.mid(1) + "'><SvScore>" + trigger + "</SvScore>" << 0
        << 0 << "t";
    // The reader takes a first read of under four bytes for the end.
    QTest::newRow("a long tag three bytes in")
        << "<a><SvTrigger ID=\"3\" name=\"" + QByteArray(70000, 'n') + "\"/></a>" << 0 << 0
        << QString(70000, u'n');
    // Held back whole while it is scanned, over many blocks of the file.
    QTest::newRow("a long tag with few attributes")
        << "<SvScore>" + QByteArray("<a/>").repeated(20000) + "<SvTrigger ID=\"3\" name=\""
               + QByteArray(300000, 'n') + "\"" + attributes(200, "x>y") + "/></SvScore>"
        << 0 << 0 << QString(300000, u'n');
}

// A start tag of more than the limit is refused wherever it stands, and
// nothing else is: markup inside values, comments, CDATA, instructions and
// the document type is not taken for tags.
void tst_SvParser::attributeLimit()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    const QString fileName = m_dir.filePath(QStringLiteral("scanned.xml"));
    writeText(fileName, content);

    SvStdoutCapture out;
    SvParser parser(fileName);
    const auto triggers = parser.readTriggers();
    const QStringList lines = out.lines();
    QCOMPARE(parser.isLoaded(), line == 0);
    QCOMPARE(lines, line == 0 ? QStringList() : QStringList{loadingFailed});
    if (line == 0) {
        // A load that succeeds must leave no error behind; a printed line alone would not show
        // one.
        QVERIFY(!parser.loadError().isError());
        QVERIFY(triggers.contains(3));
        QCOMPARE(triggers.value(3)->name(), name);
    } else {
        // The number is part of the text here and in the rows of other tests, while the tags are
        // built from SvParser::maxAttributes. Changing the bound means changing these texts and
        // the rows that count up to 256 by hand.
        QCOMPARE(parser.loadError().reason,
                 QStringLiteral("start tag with more than 256 attributes"));
        QCOMPARE(parser.loadError().line, qint64(line));
        QCOMPARE(parser.loadError().column, qint64(column));
    }
}

void tst_SvParser::documentTypes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // of what the subset holds first; 0: the file is read
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name"); // of trigger 0 in a file that is read

    // Each costs seconds or hundreds of megabytes once its subset is read.
    const auto doctype = [](const QByteArray &subset, const QByteArray &body) {
        return "<!DOCTYPE SvScore [\n" + subset + "\n]>\n<SvScore>\n" + body + "\n</SvScore>\n";
    };
    QByteArray tag = "<SvCurve ID='0'";
    for (int i = 0; i < 100000; ++i)
        tag += " a" + QByteArray::number(i) + "='1'";
    QTest::newRow("entity holding a tag of 100,000 attributes")
        << doctype("<!ENTITY t \"" + tag + "/>\">", "&t;") << 2 << 1 << "";
    QByteArray names = "<!ATTLIST SvTrigger";
    for (int i = 0; i < 50000; ++i)
        names += "\n a" + QByteArray::number(i) + " CDATA #IMPLIED";
    QTest::newRow("ATTLIST of 50,000 names")
        << doctype(names + ">", "<SvTrigger ID=\"0\"/>") << 2 << 1 << "";
    QByteArray defaults = "<!ATTLIST SvTrigger";
    // 2000 defaults on each of 10,000 triggers would come to twenty million attributes out of a
    // file that writes none of them.
    for (int i = 0; i < 2000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA '1'";
    QTest::newRow("2,000 defaulted attributes on 10,000 triggers")
        << doctype(defaults + ">", QByteArray("<SvTrigger/>\n").repeated(10000)) << 2 << 1 << "";
    // Expanded, the name would be 4000 x 50,000 characters, that is 200 million, from a file of a
    // few hundred kilobytes.
    QTest::newRow("4,000 characters referenced 50,000 times")
        << doctype("<!ENTITY e '" + QByteArray(4000, 'n') + "'>",
                   "<SvTrigger ID=\"0\" name=\"" + QByteArray("&e;").repeated(50000) + "\"/>")
        << 2 << 1 << "";
    QByteArray laughs = "<!ENTITY l0 'lol'>";
    // Each entity refers ten times to the one before it. The last, l9, would expand to a thousand
    // million copies of the three letters of l0.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " '"
                  + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    QTest::newRow("billion laughs")
        << doctype(laughs, "<SvTrigger ID=\"0\" name=\"&l9;\"/>") << 2 << 1 << "";

    // A file that would change the score, or fail it, if it were read.
    const QString outside = m_dir.filePath(QStringLiteral("outside.dtd"));
    // Written for real, so that opening it would show: the trigger would get the name "outside"
    // from the default, or the entity x would be declared.
    writeText(outside, "<!ATTLIST SvTrigger name CDATA 'outside'>\n<!ENTITY x 'outside'>\n");
    const QByteArray url = QUrl::fromLocalFile(outside).toEncoded();
    QTest::newRow("external entity")
        << doctype("<!ENTITY x SYSTEM '" + url + "'>", "<SvTrigger ID=\"0\" name=\"&x;\"/>") << 2
        << 1 << "";
    QTest::newRow("parameter entity reference")
        << doctype("\t%p;", "<SvTrigger ID=\"0\"/>") << 2 << 2 << "";
    // Even a comment, which declares nothing, is refused: the subset may hold only blanks. The
    // "]>" inside it must not be taken for the end of the subset.
    QTest::newRow("comment") << doctype("<!-- ]> -->", "<SvTrigger ID=\"0\"/>") << 2 << 1 << "";
    QTest::newRow("instruction") << doctype("<?pi ?>", "<SvTrigger ID=\"0\"/>") << 2 << 1 << "";
    QTest::newRow("after blank lines and a quoted '['")
        << QByteArray("<!DOCTYPE SvScore SYSTEM \"[\" [\r\n\r\n \t<!ELEMENT a ANY>]><SvScore/>") << 3 << 3
        << "";
    // The document type up to its bracket has 19 characters; with 100,000 blanks after it the
    // declaration starts in column 100020. The count has to carry over from read to read.
    QTest::newRow("after 100,000 blanks, over many reads")
        << "<!DOCTYPE SvScore [" + QByteArray(100000, ' ') + "<!ENTITY e 'e'>]><SvScore/>" << 1
        << 100020 << "";

    const QByteArray trigger = "<SvScore>\n<SvTrigger ID=\"0\" name=\"t\"/>\n</SvScore>\n";
    QTest::newRow("bare") << "<!DOCTYPE SvScore>\n" + trigger << 0 << 0 << "t";
    // Blanks and line ends between the brackets declare nothing, so this file is read.
    QTest::newRow("empty subset") << "<!DOCTYPE SvScore [ \r\n\t]>\n" + trigger << 0 << 0 << "t";
    // The trigger is read with an empty name. If the named file were opened, its default would
    // make the name "outside".
    QTest::newRow("external subset, not read")
        << "<!DOCTYPE SvScore SYSTEM \"" + url + "\">\n<SvScore>\n<SvTrigger ID=\"0\"/>\n</SvScore>\n"
        << 0 << 0 << "";
    QTest::newRow("public id, not read")
        << "<!DOCTYPE SvScore PUBLIC '-//x//y' '" + url + "'>\n<SvScore>\n<SvTrigger ID=\"0\"/>\n</SvScore>\n"
        << 0 << 0 << "";
}

// Whatever a document type declares inside the file is refused before the
// reader sees it, at once; nothing outside the file is ever opened.
void tst_SvParser::documentTypes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    const QString fileName = m_dir.filePath(QStringLiteral("doctype.xml"));
    writeText(fileName, content);

    SvStdoutCapture out;
    QElapsedTimer clock;
    // Only the constructor is timed, as the file is loaded there; the read after it just hands out
    // what was found.
    clock.start();
    SvParser parser(fileName);
    const qint64 elapsed = clock.elapsed();
    const auto triggers = parser.readTriggers();
    QCOMPARE(out.lines(), line == 0 ? QStringList() : QStringList{loadingFailed});
    // Any of them takes seconds when the reader expands it.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    if (line == 0) {
        QVERIFY(parser.isLoaded());
        QCOMPARE(triggers.keys(), QList<int>{0});
        QCOMPARE(triggers.value(0)->name(), name);
    } else {
        QVERIFY(!parser.isLoaded());
        QVERIFY(triggers.isEmpty());
        QCOMPARE(parser.loadError().reason, QStringLiteral("document type declarations are not read"));
        QCOMPARE(parser.loadError().line, qint64(line));
        QCOMPARE(parser.loadError().column, qint64(column));
    }
}

namespace {

// A file that gives the start of a score, then fails as a disk would.
class FailingDevice : public QIODevice
{
public:
    // Claims more than the 37 bytes it gives, so the stop after them cannot pass for the regular
    // end of the file.
    qint64 size() const override { return 1000; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The first read gives the start of the score; each later one fails. The error text is set
        // before returning -1, because the parser repeats it in its reason.
        if (m_given) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const QByteArray start = "<SvScore>\n<SvTrigger ID=\"3\"/>\n<SvTrig";
        m_given = true;
        // A buffer smaller than the text would get only the front part, and the rest would never
        // be given, since m_given is already set.
        const qint64 n = std::min<qint64>(maxSize, start.size());
        std::memcpy(data, start.constData(), size_t(n));
        return n;
    }
    // QIODevice leaves this function pure virtual, so it has to be defined although the device is
    // only read.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool m_given = false;
};

} // namespace

// A read that fails midway is not a premature end of the document.
void tst_SvParser::readFailureMidway()
{
    // The parser can only be made from a file name, so it first loads a tiny valid score.
    const QString fileName = m_dir.filePath(QStringLiteral("root.xml"));
    writeText(fileName, "<SvScore/>");
    FailingDevice device;
    QVERIFY(device.open(QIODevice::ReadOnly));
    SvParser parser(fileName);
    // Makes sure that the failed state seen later comes from the device and not from the first
    // file. Loading a second document has to replace the state of the first.
    QVERIFY(parser.isLoaded());
    SvStdoutCapture out;
    parser.loadDocument(&device);
    const auto triggers = parser.readTriggers();
    QCOMPARE(out.lines(), QStringList{loadingFailed});
    QVERIFY(!parser.isLoaded());
    // The device did give a complete trigger 3 before it failed; a half-read score must not keep
    // it.
    QVERIFY(triggers.isEmpty());
    QCOMPARE(parser.loadError().reason, QStringLiteral("cannot be read: Input/output error"));
    // The fault lies with the device and not with the text, so there is no place to name.
    QVERIFY(!parser.loadError().hasPosition());
}

// What lies inside the inner object feeds it alone; the outer one goes on
// with its own descendants after the inner one ends. Other kinds in between
// change nothing.
void tst_SvParser::objectInsideItsOwnKind()
{
    const QString fileName = m_dir.filePath(QStringLiteral("own-kind.xml"));
    writeText(fileName,
              "<SvScore>"
              "<SvCurve ID=\"1\"><SvPoint ID=\"0\" x=\"1\"/>"
              "<SvTrigger ID=\"4\"><SvCurve ID=\"2\"><SvPoint ID=\"5\" x=\"2\"/></SvCurve></SvTrigger>"
              "<SvPoint ID=\"1\" x=\"3\"/></SvCurve>"
              "<SvTraject ID=\"0\"><SvCursor ID=\"0\" parentID=\"0\"/>"
              "<SvTraject ID=\"1\"><SvCursor ID=\"1\" parentID=\"0\"/></SvTraject>"
              "<SvCursor ID=\"2\" parentID=\"0\"/></SvTraject>"
              "</SvScore>");

    SvParser parser(fileName);
    const auto curves = parser.readCurves();
    const auto trajects = parser.readTrajects();
    const auto cursors = parser.readCursors();
    const auto triggers = parser.readTriggers();
    // Curve 1 gets the point before the inner curve and the one after it, but not point 5 from
    // within. svPt gives a point with ID 0, the other form names the ID.
    QCOMPARE(curves.value(1)->points(), (QVector<SvPoint>{svPt(1, 0), SvPoint{1, 3, 0, 0}}));
    QCOMPARE(curves.value(2)->points(), (QVector<SvPoint>{SvPoint{5, 2, 0, 0}}));
    // The trigger takes the point of the curve inside it.
    QCOMPARE(triggers.value(4)->position(), svPt(2, 0));
    // All three cursors name trajectory 0 as their parent. The lists follow nesting instead, so
    // cursor 1 is listed by trajectory 1, and trajectory 0 picks up again with cursor 2 after the
    // inner one ends.
    QCOMPARE(trajects.value(0)->cursorIDs(), (QList<int32_t>{0, 2}));
    QCOMPARE(trajects.value(1)->cursorIDs(), QList<int32_t>{1});
    QCOMPARE(cursors.keys(), (QList<int>{0, 1, 2}));
}

// Makes 448 rows: 4 faults, 4 read boundaries, each with a control, 7 shifts and 2 gaps. Every
// file holds a fault that the reader finds itself and, right behind it or five letters later, a
// bad byte that must not be named in its place.
void tst_SvParser::firstFaultNearReadBoundaries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // Each fault the reader finds itself, at the start of its line, and the
    // column it names there.
    struct Fault {
        const char *name;
        QByteArray text;
        QString reason;
        int column;
    };
    // The column is where the reader gives up. For the mismatch, the entity and the nesting that
    // is the last character of the text, 64 x 3 = 192 in the last case; for the stray "<" it is
    // the blank after it, one short of the end. With the root counted, 64 nested elements reach
    // level 65.
    const Fault faults[] = {
        {"tag mismatch", "<a></b>", QStringLiteral("Opening and ending tag mismatch."), 7},
        {"undeclared entity", "<a>&foo;", QStringLiteral("Entity 'foo' not declared."), 8},
        {"stray '<'", "<a>1 < 2", QStringLiteral("Unexpected ' '."), 7},
        {"65th level", QByteArray("<a>").repeated(64),
         QStringLiteral("nesting deeper than 64 elements"), 192},
    };
    // The fault's line starts at the offset; a bad byte follows it after a
    // gap, in the same stretch of the file.
    const auto file = [](qint64 offset, const QByteArray &fault, int gap) {
        QByteArray text = "<SvScore>\n";
        const QByteArray filler = "\t<c v=\"1\"/>\n";
        const QByteArray comment = "<!---->\n";
        // Fills up with whole lines of 12 bytes, leaving room for the 10 bytes of the root line
        // and at least the 8 of an empty comment. For offset 8185: (8185 - 18) / 12 gives 680
        // lines, which brings the text to 8170 bytes.
        const qint64 lines = (offset - text.size() - comment.size()) / filler.size();
        text += filler.repeated(lines);
        // The comment takes up the rest of the division, so the fault starts exactly at the offset
        // and at the start of a line. In the example above it holds 8185 - 8170 - 8 = 7 letters.
        text += "<!--" + QByteArray(offset - text.size() - comment.size(), 'p') + "-->\n";
        Q_ASSERT(text.size() == offset);
        // The line is counted before the fault is added, so it is the one on which the fault
        // begins.
        return std::pair{text + fault + QByteArray(gap, 'g') + "\xff\n</SvScore>\n",
                         int(text.count('\n')) + 1};
    };
    for (const Fault &fault : faults) {
        for (const qint64 boundary : {8 << 10, 16 << 10, 64 << 10, 128 << 10}) {
            // The controls stand 4 KiB earlier.
            for (const qint64 at : {boundary, boundary - 4096}) {
                // Moves the bad byte from 200 bytes before the boundary to 7 behind it. With 0 it
                // is the first byte of the next read, so the reader's fault and the byte arrive in
                // different reads.
                for (const int shift : {-200, -31, -9, -3, 0, 2, 7}) {
                    for (const int gap : {0, 5}) {
                        // Works back from the bad byte: it stands the length of the fault and the
                        // gap after the offset, so it ends up exactly at the boundary plus the
                        // shift.
                        const qint64 offset = at + shift - fault.text.size() - gap;
                        const auto [content, line] = file(offset, fault.text, gap);
                        QTest::addRow("%s, bad byte at %lld%+d%s, gap %d", fault.name, at, shift,
                                      at == boundary ? "" : " (control)", gap)
                            << content << fault.reason << line << fault.column;
                    }
                }
            }
        }
    }
}

// The reader's own fault is named, not the bad byte after it, wherever the
// pair falls among the reads of the file.
void tst_SvParser::firstFaultNearReadBoundaries()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    expectRefused(m_dir.filePath(QStringLiteral("boundary.xml")), content, reason, line, column);
}

void tst_SvParser::byteOrderMarkIsNoCharacter_data()
{
    QTest::addColumn<QByteArray>("content"); // without the mark
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    const QString badEncoding = QStringLiteral("Encountered incorrectly encoded content.");
    // Nine characters of the root tag and nine more up to the opening quote put the byte in column
    // 19. With the three bytes of a mark in front it must still be 19.
    QTest::newRow("bad byte") << QByteArray("<SvScore><a name=\"\xff\"/></SvScore>\n") << badEncoding
                              << 1 << 19;
    QTest::newRow("a sequence broken off after a character of two bytes")
        << QByteArray("<SvScore><a name=\"\xc3\xa9\xe2\x82\"/></SvScore>\n") << badEncoding << 1 << 20;
    QTest::newRow("attribute limit")
        << "<SvScore><x" + attributes(SvParser::maxAttributes + 1) + "/></SvScore>\n"
        << "start tag with more than 256 attributes" << 1 << 10;
    QTest::newRow("document type with a subset")
        << QByteArray("<!DOCTYPE SvScore [<!ENTITY e 'e'>]><SvScore/>\n")
        << "document type declarations are not read" << 1 << 20;
    QTest::newRow("document type inside the root")
        << QByteArray("<SvScore><!DOCTYPE SvScore></SvScore>\n")
        << "document type declaration out of place" << 1 << 10;
    QTest::newRow("undeclared entity, a document type named")
        << QByteArray("<!DOCTYPE SvScore SYSTEM \"x.dtd\"><SvScore a=\"&foo;\"/>\n")
        << "Entity 'foo' not declared." << 1 << 50;
    // Faults the reader finds, and faults on later lines: never shifted.
    QTest::newRow("tag mismatch") << QByteArray("<SvScore><a></b></SvScore>\n")
                                  << "Opening and ending tag mismatch." << 1 << 16;
    // On later lines the mark could not move a column anyway; the row checks that nothing is
    // subtracted there.
    QTest::newRow("bad byte on line 2") << QByteArray("<SvScore>\n<a name=\"\xff\"/></SvScore>\n")
                                        << badEncoding << 2 << 10;
}

// A file that begins with a byte-order mark names the same place as one
// without: the mark is no character of line 1.
void tst_SvParser::byteOrderMarkIsNoCharacter()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("bom.xml"));
    expectRefused(fileName, content, reason, line, column);
    // A failed check in expectRefused returns only from that function. Without this test the
    // second load would run too and report a further failure for the same row.
    if (QTest::currentTestFailed())
        return;
    // The three bytes are the UTF-8 form of the byte-order mark; the expected line and column stay
    // as they are.
    expectRefused(fileName, "\xef\xbb\xbf" + content, reason, line, column);
}

void tst_SvParser::misplacedDocumentTypes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // of the misplaced declaration's "<"; 0: the file is read
    QTest::addColumn<int>("column");

    const QByteArray trigger = "<SvTrigger ID=\"0\" name=\"t\"/>\n";
    const QByteArray score = "<SvScore>\n" + trigger + "</SvScore>\n";
    QTest::newRow("after the root") << score + "<!DOCTYPE SvScore>\n" << 4 << 1;
    // Its subset would be a reason to refuse it as well, but the place comes first: the reason
    // named must be the one about the place, at the "<" and not at the entity.
    QTest::newRow("after the root, with a subset")
        << QByteArray("<SvScore/>\n<!DOCTYPE SvScore [<!ENTITY e 'e'>]>\n") << 2 << 1;
    QTest::newRow("inside the root") << "<SvScore>\n" + trigger + "\t<!DOCTYPE SvScore>\n</SvScore>\n"
                                     << 3 << 2;
    QTest::newRow("inside the root, with an external id")
        << "<SvScore>" + trigger + "<!DOCTYPE SvScore SYSTEM \"x.dtd\"></SvScore>\n" << 2 << 1;
    QTest::newRow("twice") << "<!DOCTYPE SvScore>\n<!DOCTYPE SvScore>\n" + score << 2 << 1;
    // The first declaration has 29 characters and the comment 10, so the second declaration starts
    // in column 40. A comment in between does not make a second one legal.
    QTest::newRow("twice, between comments, the second with a subset")
        << "<!DOCTYPE SvScore SYSTEM 'a'><!-- x --><!DOCTYPE SvScore [<!ENTITY e 'e'>]>" + score << 1
        << 40;
    // Its "<!DOC" ends one read of the file, the rest starts the next.
    QTest::newRow("inside the root, split between reads")
        << "<SvScore>" + QByteArray(65536 - 9 - 5, ' ') + "<!DOCTYPE SvScore>" + trigger
               + "</SvScore>\n"
        << 1 << 65532;

    QTest::newRow("one, before the root") << "<!DOCTYPE SvScore>\n" + score << 0 << 0;
    // All that XML allows before a document type stands here once: a declaration, a comment, an
    // instruction, blanks and both kinds of line end. None of them counts as the root.
    QTest::newRow("one, after a declaration, comments, instructions and blanks")
        << "<?xml version=\"1.0\"?>\n<!-- c -->\n<?pi x?>\n \t\r\n<!DOCTYPE SvScore SYSTEM \"x.dtd\">"
               "\n<!-- d --><?pi y?>\n"
               + score
        << 0 << 0;
    // Only text that looks like a document type, in a comment, CDATA and an instruction within the
    // root and in a comment behind it. The trigger must be read as if it were not there.
    QTest::newRow("its text in a comment, CDATA and an instruction")
        << QByteArray("<SvScore><!-- <!DOCTYPE a> --><![CDATA[<!DOCTYPE b>]]><?pi <!DOCTYPE c>?>"
                      "<SvTrigger ID=\"0\" name=\"t\"/></SvScore><!-- <!DOCTYPE d> -->")
        << 0 << 0;
}

// A document type stands once, before the root; anywhere else it is
// refused where it stands.
void tst_SvParser::misplacedDocumentTypes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("misplaced.xml"));
    if (line > 0) {
        expectRefused(fileName, content, QStringLiteral("document type declaration out of place"),
                      line, column);
        return;
    }
    writeText(fileName, content);
    SvStdoutCapture out;
    SvParser parser(fileName);
    const auto triggers = parser.readTriggers();
    // A document type in its right place must not print anything either.
    QCOMPARE(out.lines(), QStringList());
    QVERIFY(parser.isLoaded());
    QCOMPARE(triggers.keys(), QList<int>{0});
    QCOMPARE(triggers.value(0)->name(), QStringLiteral("t"));
}

void tst_SvParser::undeclaredEntities_data()
{
    QTest::addColumn<QByteArray>("doctype"); // a line of its own, or empty
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason"); // empty: the file is read
    QTest::addColumn<int>("line"); // in the body
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name"); // of trigger 0 in a file that is read

    const QByteArray system = "<!DOCTYPE SvScore SYSTEM \"x.dtd\">\n";
    const QByteArray publicId = "<!DOCTYPE SvScore PUBLIC '-//x//y' 'x.dtd'>\n";
    const QByteArray subset = "<!DOCTYPE SvScore SYSTEM \"x.dtd\" [ ]>\n";
    // The semicolon is the 31st character of its line here and the 34th in the text variant below.
    // Both rows name it as the place, so the two strings and the numbers must change together.
    const QByteArray inAttribute = "<SvScore>\n\t<SvTrigger ID=\"0\" name=\"a&foo;b\"/>\n</SvScore>\n";
    const QByteArray inText = "<SvScore>\n\t<SvTrigger ID=\"0\" name=\"t\">a&foo;b</SvTrigger>\n</SvScore>\n";
    const QString foo = QStringLiteral("Entity 'foo' not declared.");
    const struct {
        const char *name;
        QByteArray doctype;
    } doctypes[] = {{"no document type", ""}, {"SYSTEM", system}, {"PUBLIC", publicId},
                    {"SYSTEM and an empty subset", subset}};
    // Every kind of document type, and none at all, meets the same reference once in an attribute
    // and once in text, and the expected reason and place do not vary.
    for (const auto &d : doctypes) {
        QTest::addRow("%s: in an attribute", d.name) << d.doctype << inAttribute << foo << 2 << 31
                                                     << "";
        QTest::addRow("%s: in text", d.name) << d.doctype << inText << foo << 2 << 34 << "";
    }
    // Names of three characters, as "foo", that the reader takes whole.
    for (const char *name : {"a$b", "a@b", "a\\b", "a{b", "a}b", "a~b", "a`b", "^ab", "_0.", "a-b"}) {
        // Several of these are no legal names in XML. The reader takes them all the same, so the
        // error must quote them exactly. All have three characters, and the "x" put in front
        // replaces the "a", which keeps the columns at 31 and 34.
        const QByteArray ref = QByteArray("&") + name + ";";
        const QString reason = QStringLiteral("Entity '%1' not declared.").arg(QLatin1String(name));
        QTest::addRow("SYSTEM: %s in an attribute", name)
            << system << QByteArray(inAttribute).replace("a&foo;b", "x" + ref + "y") << reason << 2
            << 31 << "";
        QTest::addRow("SYSTEM: %s in text", name)
            << system << QByteArray(inText).replace("a&foo;b", "x" + ref + "y") << reason << 2 << 34
            << "";
    }
    // The name has three characters but five bytes. The semicolon is in column 38; counting bytes
    // would give 40.
    QTest::newRow("SYSTEM: a name of two-byte characters")
        << system << QByteArray("<SvScore><SvTrigger ID=\"0\" name=\"&\xc3\xa9t\xc3\xa9;\"/></SvScore>")
        << QStringLiteral("Entity '\u00e9t\u00e9' not declared.") << 1 << 38 << "";
    // Up to the ID the line has 26 characters. The 200 attributes take 10 x 7 + 90 x 9 + 100 x 11
    // = 1980, the name with its quote 7 and the reference 5, together 2018. The attributes behind
    // it repeat a0 to a49, which is a fault as well but a later one.
    QTest::newRow("SYSTEM: in a later attribute of a long tag")
        << system
        << "<SvScore><SvTrigger ID=\"0\"" + attributes(200) + " name=\"&foo;\"" + attributes(50)
               + "/></SvScore>"
        << foo << 1 << 2018 << "";
    // 34 bytes of document type, 33 of tags and 65466 letters leave room for three more bytes in
    // the first read, so it ends in the middle of the name, after "&fo". The semicolon is
    // character 33 + 65466 + 5 = 65504 of its line.
    QTest::newRow("SYSTEM: the name split between reads")
        << system
        << "<SvScore><SvTrigger ID=\"0\" name=\"" + QByteArray(65536 - 34 - 33 - 3, 'n')
               + "&foo;\"/></SvScore>"
        << foo << 1 << 65504 << "";
    QTest::newRow("SYSTEM: a bad byte after it") << system
        << QByteArray("<SvScore><SvTrigger ID=\"0\" name=\"&foo;\xff\"/></SvScore>") << foo << 1 << 38
        << "";
    // The byte takes column 34 and the reference follows it, so the encoding error is the first of
    // the two.
    QTest::newRow("SYSTEM: a bad byte before it") << system
        << QByteArray("<SvScore><SvTrigger ID=\"0\" name=\"\xff&foo;\"/></SvScore>")
        << "Encountered incorrectly encoded content." << 1 << 34 << "";
    // The reference comes early in the tag, but the tag as a whole is placed at its "<" in column
    // 10, which is before it.
    QTest::newRow("SYSTEM: before the attribute limit")
        << system << "<SvScore><SvTrigger name=\"&foo;\"" + attributes(300) + "/></SvScore>"
        << "start tag with more than 256 attributes" << 1 << 10 << "";

    // What still loads with a document type named.
    const QByteArray declared = "&lt;&gt;&amp;&apos;&quot;&#65;&#x42;";
    QTest::newRow("SYSTEM: predefined and character references in an attribute")
        << system << "<SvScore><SvTrigger ID=\"0\" name=\"" + declared + "\"/></SvScore>" << ""
        << 0 << 0 << "<>&'\"AB";
    QTest::newRow("PUBLIC: predefined and character references in text")
        << publicId << "<SvScore><SvTrigger ID=\"0\" name=\"t\">" + declared + "</SvTrigger></SvScore>"
        << "" << 0 << 0 << "t";
    // In these three places an ampersand is plain text, so the undeclared name is no fault.
    QTest::newRow("SYSTEM: references in a comment, CDATA, an instruction")
        << system
        << QByteArray("<SvScore><!-- &foo; --><![CDATA[&foo;]]><?pi &foo;?>"
                      "<SvTrigger ID=\"0\" name=\"t\"/></SvScore>")
        << "" << 0 << 0 << "t";
}

// The document type is never read, so no entity but the predefined ones is
// declared, whether it names one outside the file or not. The cause and the
// place are those the reader names without it.
void tst_SvParser::undeclaredEntities()
{
    QFETCH(QByteArray, doctype);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    const QString fileName = m_dir.filePath(QStringLiteral("entity.xml"));
    // The number of lines the document type takes, 1 or 0. It shifts the expected line, while the
    // column stays the same.
    const int above = int(doctype.count('\n'));
    if (!reason.isEmpty()) {
        expectRefused(fileName, body, reason, line, column);
        if (QTest::currentTestFailed())
            return;
        // The same body again with the document type in front. Naming an outside file must not
        // turn an undeclared entity into one that is skipped.
        expectRefused(fileName, doctype + body, reason, line + above, column);
        return;
    }
    for (const QByteArray &content : {body, doctype + body}) {
        writeText(fileName, content);
        SvStdoutCapture out;
        SvParser parser(fileName);
        const auto triggers = parser.readTriggers();
        QCOMPARE(out.lines(), QStringList());
        QVERIFY(parser.isLoaded());
        QCOMPARE(triggers.keys(), QList<int>{0});
        QCOMPARE(triggers.value(0)->name(), name);
    }
}

namespace {

// UTF-7 that writes every character of markup in base 64, as "+ADw-" for
// "<": none of it shows as ASCII.
QByteArray utf7(const QString &text)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Letters, digits and four harmless characters are written as they are. Everything else is
    // encoded, also "+", which would otherwise open an encoded run.
    const auto direct = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
               || c == u' ' || c == u'\n' || c == u'.' || c == u'-';
    };
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        if (direct(text[i].unicode())) {
            out += char(text[i++].unicode());
            continue;
        }
        QByteArray units;
        // Collects a whole run of encoded characters as UTF-16, high byte first, so that one "+"
        // and one "-" enclose them all.
        for (; i < text.size() && !direct(text[i].unicode()); ++i)
            units += char(text[i].unicode() >> 8) + QByteArray(1, char(text[i].unicode() & 0xff));
        out += '+';
        quint32 bits = 0;
        int count = 0;
        for (const char b : units) {
            // Bits move through in groups of six. For "<", the bytes 00 3C give 000000, 000011 and
            // a rest of 1100, which is filled up to 110000: A, D and w. At most 13 bits are
            // pending, so what is shifted out at the top is no longer needed.
            bits = (bits << 8) | uchar(b);
            count += 8;
            while (count >= 6)
                out += digits[(bits >> (count -= 6)) & 63];
        }
        // One to five bits may remain, and zeros on the right complete the last digit. Without
        // this step the end of the run would be lost.
        if (count > 0)
            out += digits[(bits << (6 - count)) & 63];
        // Written even when a plain character follows. A decoder swallows the first "-" after a
        // run, so a "-" of the text itself would disappear without it.
        out += '-';
    }
    return out;
}

// The text in that encoding: a byte-order mark and UTF-16 or UTF-32, UTF-7
// under its declaration, or UTF-8.
QByteArray encoded(const QString &text, const QString &encoding)
{
    if (encoding == u"UTF-7")
        return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n" + utf7(text);
    if (encoding == u"UTF-8")
        return text.toUtf8();
    if (encoding == u"UTF-8 BOM")
        return "\xef\xbb\xbf" + text.toUtf8();
    // The names used by the rows are an encoding and sometimes a suffix that leaves out the mark.
    // The first word alone is the name that the converter knows.
    const bool bom = !encoding.endsWith(u" no BOM");
    const auto converter = QStringConverter::encodingForName(encoding.section(u' ', 0, 0).toLatin1());
    QStringEncoder encoder(*converter, bom ? QStringConverter::Flag::WriteBom
                                           : QStringConverter::Flag::Default);
    return encoder(text);
}

} // namespace

void tst_SvParser::otherEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: the file is read
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // The hostile kinds of file, small, and a valid score; as text.
    const auto doctype = [](const QString &subset, const QString &body) {
        return "<!DOCTYPE SvScore [\n" + subset + "\n]>\n<SvScore>\n" + body + "\n</SvScore>\n";
    };
    QString wide = QStringLiteral("<SvCurve ID=\"0\" name=\"c\"");
    // In UTF-16 this character consists of the bytes 22 and 00, and 22 is the quote in ASCII. A
    // scan by bytes would see quotes that are not there.
    for (int i = 0; i < 1000; ++i)
        wide += QStringLiteral(" a%1=\"\u2200\"").arg(i);
    QString defaults = QStringLiteral("<!ATTLIST SvPoint");
    for (int i = 0; i < 2000; ++i)
        defaults += QStringLiteral(" a%1 CDATA '1'").arg(i);
    // U+3D3D is "==" in UTF-16.
    QString valid = QStringLiteral("<SvScore>\n<SvCurve ID=\"0\" name=\"c\"");
    // A hundred names, well within the attribute limit. Seen as ASCII bytes each would add two "="
    // signs.
    for (int i = 0; i < 100; ++i)
        valid += QStringLiteral(" \u3d3d%1=\"1\"").arg(i);
    valid += QStringLiteral(">\n</SvCurve>\n</SvScore>\n");
    const struct {
        const char *name;
        QString text;
        const char *reasonInUtf8; // null: read
        int line;
    } kinds[] = {
        {"entity renaming a curve",
         doctype(QStringLiteral("<!ENTITY n \"injected\">"),
                 QStringLiteral("<SvCurve ID=\"0\" name=\"&n;\">\n</SvCurve>")),
         "document type declarations are not read", 2},
        {"entity referenced 1,000 times",
         doctype("<!ENTITY e '" + QString(400, u'n') + "'>",
                 "<SvCurve ID=\"0\" name=\"" + QStringLiteral("&e;").repeated(1000) + "\"/>"),
         "document type declarations are not read", 2},
        {"ATTLIST of 2,000 defaults",
         doctype(defaults + u'>',
                 "<SvCurve ID=\"0\" name=\"c\">" + QStringLiteral("<SvPoint ID=\"0\"/>").repeated(50)
                     + "</SvCurve>"),
         "document type declarations are not read", 2},
        {"1,000 attributes", "<SvScore>\n" + wide + "/>\n</SvScore>\n",
         "start tag with more than 256 attributes", 2},
        {"valid score", valid, nullptr, 0},
    };
    const char *encodings[] = {"UTF-16LE", "UTF-16BE", "UTF-16LE no BOM", "UTF-16BE no BOM",
                               "UTF-32LE", "UTF-32BE", "UTF-32LE no BOM", "UTF-32BE no BOM",
                               "UTF-7", "UTF-8", "UTF-8 BOM"};
    // Eleven encodings with five kinds of content each give 55 rows. Even the valid score must be
    // refused outside UTF-8, as it is the encoding that counts and not what it hides.
    for (const char *encoding : encodings) {
        const QString name = QLatin1String(encoding);
        for (const auto &kind : kinds) {
            const QByteArray row = name.toLatin1() + ": " + kind.name;
            const QByteArray content = encoded(kind.text, name);
            if (name.startsWith(u"UTF-8")) {
                // A null reason becomes an empty string, which the test takes as a file that is
                // read. All faults start their line, hence column 1.
                QTest::newRow(row.constData())
                    << content << QString::fromLatin1(kind.reasonInUtf8) << kind.line << 1;
            } else {
                // The mark, or the name in the declaration; without a mark
                // the first "<" shows the encoding.
                const QString shown = name.section(u' ', 0, 0);
                // The suffix about the mark is cut off, because the reason names the encoding
                // alone. UTF-7 is the one that has a declaration here; the name in it follows 30
                // characters, so it stands in column 31.
                QTest::newRow(row.constData())
                    << content << "encoding " + shown + " is not read: score files are UTF-8" << 1
                    << (name == u"UTF-7" ? 31 : 1);
            }
        }
    }
}

// A file in an encoding whose markup the guard cannot see is refused before
// the reader decodes any of it, whatever it holds; in UTF-8 each is read or
// refused by its content.
void tst_SvParser::otherEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("encoded.xml"));
    writeText(fileName, content);

    SvStdoutCapture out;
    QElapsedTimer clock;
    clock.start();
    SvParser parser(fileName);
    const qint64 elapsed = clock.elapsed();
    const auto curves = parser.readCurves();
    QCOMPARE(out.lines(), reason.isEmpty() ? QStringList() : QStringList{loadingFailed});
    // Holds for files that are read as well as for refused ones.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    if (reason.isEmpty()) {
        QVERIFY(parser.isLoaded());
        QCOMPARE(curves.keys(), QList<int>{0});
        QCOMPARE(curves.value(0)->name(), QStringLiteral("c"));
    } else {
        QVERIFY(!parser.isLoaded());
        QVERIFY(curves.isEmpty());
        QCOMPARE(parser.loadError().reason, reason);
        QCOMPARE(parser.loadError().line, qint64(line));
        QCOMPARE(parser.loadError().column, qint64(column));
    }
}

void tst_SvParser::declaredEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name"); // of trigger 0 in a file that is read
    QTest::addColumn<QString>("reason"); // empty: the file is read
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // Puts the declaration on the first line and the trigger on the third, so rows that fail in
    // the declaration can give its own line and column.
    const auto declared = [](const QByteArray &declaration, const QByteArray &name) {
        return declaration + "\n<SvScore>\n<SvTrigger ID=\"0\" name=\"" + name + "\"/>\n</SvScore>\n";
    };
    const auto named = [&](const QByteArray &encoding, const QByteArray &name) {
        return declared("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>", name);
    };
    // The name is repeated as the file writes it, without turning it into a standard spelling.
    const auto notRead = [](const QString &encoding) {
        return "encoding " + encoding + " is not read: score files are UTF-8";
    };
    // What the guard can check loads as before.
    QTest::newRow("UTF-8") << named("UTF-8", "caf\xc3\xa9") << QStringLiteral("caf\u00e9") << ""
                           << 0 << 0;
    QTest::newRow("utf8") << named("utf8", "caf\xc3\xa9") << QStringLiteral("caf\u00e9") << "" << 0
                          << 0;
    QTest::newRow("UTF-8 after a mark")
        << "\xef\xbb\xbf" + named("UTF-8", "caf\xc3\xa9") << QStringLiteral("caf\u00e9") << "" << 0
        << 0;
    QTest::newRow("US-ASCII") << named("US-ASCII", "cafe") << "cafe" << "" << 0 << 0;
    // The byte is no valid UTF-8 by itself. It is read as a letter because the declaration is
    // followed.
    QTest::newRow("ISO-8859-1") << named("ISO-8859-1", "caf\xe9") << QStringLiteral("caf\u00e9")
                                << "" << 0 << 0;
    QTest::newRow("latin1, single quotes")
        << declared("<?xml version='1.0' encoding='latin1'?>", "caf\xe9")
        << QStringLiteral("caf\u00e9") << "" << 0 << 0;
    QTest::newRow("ISO-8859-15") << named("ISO-8859-15", "\xa4") << QStringLiteral("\u20ac") << ""
                                 << 0 << 0;
    QTest::newRow("windows-1252") << named("windows-1252", "\x80") << QStringLiteral("\u20ac")
                                  << "" << 0 << 0;
    QTest::newRow("KOI8-R") << named("KOI8-R", "\xc1") << QStringLiteral("\u0430") << "" << 0
                            << 0;

    // Every other name, also one the reader would decode; at the name.
    QTest::newRow("UTF-7") << named("UTF-7", "t") << "" << notRead("UTF-7") << 1 << 31;
    // The declaration is readable as ASCII, so the file cannot be in the encoding it names. It is
    // refused for the name alone.
    QTest::newRow("UTF-16 declared in ASCII") << named("UTF-16", "t") << "" << notRead("UTF-16")
                                              << 1 << 31;
    QTest::newRow("ISO-2022-JP") << named("ISO-2022-JP", "t") << "" << notRead("ISO-2022-JP") << 1
                                 << 31;
    QTest::newRow("EBCDIC") << named("IBM037", "t") << "" << notRead("IBM037") << 1 << 31;
    // Many bytes to a character, some of them ASCII bytes ("[" and "]").
    QTest::newRow("Shift_JIS") << named("Shift_JIS", "t") << "" << notRead("Shift_JIS") << 1
                               << 31;
    QTest::newRow("unknown") << named("bogus", "t") << "" << notRead("bogus") << 1 << 31;
    // The reader expands the reference and takes UTF-7.
    QTest::newRow("a reference in the name")
        << named("UTF&#45;7", "t") << "" << notRead("UTF&#45;7") << 1 << 31;
    // It takes the last one named.
    QTest::newRow("UTF-8, then UTF-7")
        << declared("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding='UTF-7'?>", "t") << ""
        << notRead("UTF-7") << 1 << 48;
    // Line ends and blanks within the declaration are allowed, also around the "=". On its third
    // line, two blanks, the word, " = " and the quote make 14 characters before the name.
    QTest::newRow("on the third line of the declaration")
        << declared("<?xml\r\nversion=\"1.0\"\r\n  encoding = \"UTF-7\"?>", "t") << ""
        << notRead("UTF-7") << 3 << 15;
    // The 19 characters of the declaration's start, 100,000 blanks and the ten characters up to
    // the quote put the name in column 100030. The guard has to hold on to its place over many
    // reads.
    QTest::newRow("after 100,000 blanks, over many reads")
        << declared("<?xml version=\"1.0\"" + QByteArray(100000, ' ') + "encoding=\"UTF-7\"?>", "t")
        << "" << notRead("UTF-7") << 1 << 100030;
    // A mark says UTF-8; the reader fails on what follows.
    QTest::newRow("ISO-8859-1 after a UTF-8 mark")
        << "\xef\xbb\xbf" + declared("<?xml version=\"1.0\"\nencoding=\"ISO-8859-1\"?>", "t") << ""
        << notRead("ISO-8859-1") << 2 << 11;
    // Without the "=" there is no name to quote, so the reason speaks of "this encoding" and the
    // place is the word encoding itself, in column 21.
    QTest::newRow("a declaration the guard cannot parse")
        << declared("<?xml version=\"1.0\" encoding \"UTF-7\"?>", "t") << ""
        << "this encoding is not read: score files are UTF-8" << 1 << 21;

    // In a single-byte encoding every byte is a character.
    QByteArray tooMany = "<x";
    for (int i = 0; i <= SvParser::maxAttributes; ++i)
        tooMany += " a" + QByteArray::number(i) + "=\"\"";
    // Both bytes would be continuation bytes in UTF-8. A count that skips such bytes would give
    // column 12; in this encoding each is a character, and the tag stands in column 14.
    QTest::newRow("columns count bytes in ISO-8859-1")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SvScore>\n<a name=\"\xa9\xb0\">"
               + tooMany + "/></a>\n</SvScore>\n"
        << "" << "start tag with more than 256 attributes" << 3 << 14;
}

// Only encodings in which markup is ASCII are read; any other name the
// declaration gives, also one the reader would decode, is refused.
void tst_SvParser::declaredEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("declared.xml"));
    writeText(fileName, content);

    SvStdoutCapture out;
    SvParser parser(fileName);
    const auto triggers = parser.readTriggers();
    QCOMPARE(out.lines(), reason.isEmpty() ? QStringList() : QStringList{loadingFailed});
    if (reason.isEmpty()) {
        QVERIFY(parser.isLoaded());
        QCOMPARE(triggers.keys(), QList<int>{0});
        QCOMPARE(triggers.value(0)->name(), name);
    } else {
        QVERIFY(!parser.isLoaded());
        QCOMPARE(parser.loadError().reason, reason);
        QCOMPARE(parser.loadError().line, qint64(line));
        QCOMPARE(parser.loadError().column, qint64(column));
    }
}

// The row split between reads builds on 39 bytes of declaration, 10 of root line, 3 of tag and 2
// of the broken sequence: 54 in all, and 65482 letters fill the first read up to 65536. The
// sequence then starts in column 3 + 65482 + 1 = 65486.
void tst_SvParser::undefinedBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name"); // of trigger 0 in a file that is read
    QTest::addColumn<QString>("reason"); // empty: the file is read
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    const auto score = [](const QByteArray &encoding, const QByteArray &body) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<SvScore>\n" + body
               + "</SvScore>\n";
    };
    // The name starts in column 25.
    const auto named = [&](const QByteArray &encoding, const QByteArray &name) {
        return score(encoding, "<SvTrigger ID=\"0\" name=\"" + name + "\"/>\n");
    };
    // The byte is given as two capital hexadecimal digits and the encoding as the file spells it,
    // so a row in small letters expects small letters back.
    const auto undefined = [](const char *byte, const char *encoding) {
        return QStringLiteral("byte 0x%1 is not defined in encoding %2")
            .arg(QLatin1String(byte), QLatin1String(encoding));
    };
    const QString badUtf8 = QStringLiteral("Encountered incorrectly encoded content.");

    // Bytes the encoding defines, and the bytes of the name in UTF-8.
    QTest::newRow("ISO-8859-1: 0xE9") << named("ISO-8859-1", "caf\xe9")
                                      << QStringLiteral("caf\u00e9") << "" << 0 << 0;
    QTest::newRow("l1: 0xE9") << named("l1", "caf\xe9") << QStringLiteral("caf\u00e9") << "" << 0
                              << 0;
    QTest::newRow("windows-1252: 0x81") << named("windows-1252", "\x81") << QStringLiteral("\u0081")
                                        << "" << 0 << 0;
    QTest::newRow("ISO-8859-3: 0xA1") << named("ISO-8859-3", "\xa1") << QStringLiteral("\u0126")
                                      << "" << 0 << 0;
    QTest::newRow("ISO-8859-8: 0xE0") << named("ISO-8859-8", "\xe0") << QStringLiteral("\u05d0")
                                      << "" << 0 << 0;
    // The toolkit gives the same converter as for ISO-8859-8.
    QTest::newRow("ISO-8859-8-I: 0xE0") << named("ISO-8859-8-I", "\xe0")
                                        << QStringLiteral("\u05d0") << "" << 0 << 0;
    QTest::newRow("utf.8: valid") << named("utf.8", "caf\xc3\xa9") << QStringLiteral("caf\u00e9")
                                  << "" << 0 << 0;

    // Each would read as U+FFFD, without an error.
    QTest::newRow("US-ASCII: 0xE9") << named("US-ASCII", "caf\xe9") << ""
                                    << undefined("E9", "US-ASCII") << 3 << 28;
    QTest::newRow("ISO-8859-3: 0xA5") << named("ISO-8859-3", "\xa5") << ""
                                      << undefined("A5", "ISO-8859-3") << 3 << 25;
    QTest::newRow("ISO-8859-8: 0xFF") << named("ISO-8859-8", "\xff") << ""
                                      << undefined("FF", "ISO-8859-8") << 3 << 25;
    QTest::newRow("ISO-8859-8-I: 0xFF") << named("ISO-8859-8-I", "\xff") << ""
                                        << undefined("FF", "ISO-8859-8-I") << 3 << 25;
    // The first two bytes are defined and pass, the third is not. The name begins in column 25, so
    // the place is column 27.
    QTest::newRow("iso-8859-3 after defined bytes")
        << named("iso-8859-3", "\xa1\xe9\xc3") << "" << undefined("C3", "iso-8859-3") << 3 << 27;
    QTest::newRow("ISO-8859-3: in a comment after the root")
        << named("ISO-8859-3", "t") + "<!-- \xa5 -->\n" << "" << undefined("A5", "ISO-8859-3") << 5
        << 6;
    QTest::newRow("US-ASCII: 20,000 lines in")
        << score("US-ASCII", QByteArray("<a x=\"1\"/>\n").repeated(20000)
                                 + "<SvTrigger ID=\"0\" name=\"\xe9\"/>\n")
        << "" << undefined("E9", "US-ASCII") << 20003 << 25;
    // The toolkit takes "utf.8" to ICU's UTF-8 decoder, which replaces what
    // its own fails.
    QTest::newRow("utf.8: 0xFF") << named("utf.8", "\xff") << "" << badUtf8 << 3 << 25;
    QTest::newRow("utf.8: a sequence broken off") << named("utf.8", "ok \xc3\xa9 \xe2\x82") << ""
                                                  << badUtf8 << 3 << 30;
    // The three bytes have the shape of a UTF-8 sequence but stand for a surrogate, which UTF-8
    // does not allow.
    QTest::newRow("utf.8: a surrogate") << named("utf.8", "\xed\xa0\x80") << "" << badUtf8 << 3
                                        << 25;
    // Its first bytes end the first read of the file, the byte that breaks
    // it starts the next.
    QTest::newRow("utf.8: a sequence broken off between reads")
        << score("utf.8", "<a>" + QByteArray(65536 - 54, 'n') + "\xe2\x82</a>\n") << "" << badUtf8
        << 3 << 65486;
    // Of the byte and another fault, the one that stands first is named.
    QByteArray tooMany;
    // One attribute past the limit, as in the other tests; the loop runs up to and including the
    // bound.
    for (int i = 0; i <= SvParser::maxAttributes; ++i)
        tooMany += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("US-ASCII: a tag mismatch before the byte")
        << score("US-ASCII", "<a></b>\n<c v='\xe9'/>\n") << "" << "Opening and ending tag mismatch."
        << 3 << 7;
    QTest::newRow("US-ASCII: the byte before a tag mismatch")
        << score("US-ASCII", "<c v='\xe9'/>\n<a></b>\n") << "" << undefined("E9", "US-ASCII") << 3
        << 7;
    // As in UTF-8, the tag begins before the byte inside it and is therefore named first.
    QTest::newRow("US-ASCII: the byte inside a long tag")
        << score("US-ASCII", "<x v='\xe9'" + tooMany + "/>\n") << ""
        << "start tag with more than 256 attributes" << 3 << 1;
    QTest::newRow("US-ASCII: the byte before a document type out of place")
        << score("US-ASCII", "<c v='\xe9'/>\n<!DOCTYPE SvScore>\n") << ""
        << undefined("E9", "US-ASCII") << 3 << 7;
    // Both faults lie in one tag. The semicolon of the reference is in column 11, the byte in
    // column 17, and the tag is not yet closed when the reference is met.
    QTest::newRow("US-ASCII: an undeclared entity before it in an open tag")
        << QByteArray("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n"
                      "<!DOCTYPE SvScore SYSTEM \"s.dtd\">\n<SvScore>\n<c v='&foo;' w='\xe9'/>\n"
                      "</SvScore>\n")
        << "" << "Entity 'foo' not declared." << 4 << 11;
}

// A byte that the declared encoding does not define is refused where it
// stands, as a bad sequence in UTF-8 is: the reader would put U+FFFD in its
// place, and a save would keep that. What is read comes back from a save
// as it was.
void tst_SvParser::undefinedBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("undefined.xml"));
    if (!reason.isEmpty()) {
        expectRefused(fileName, content, reason, line, column);
        return;
    }
    writeText(fileName, content);
    // Loads a whole SvScore and not just a parser, because only the score can be written back. The
    // capture keeps what loading prints out of the test output.
    const auto load = [](const QString &path) {
        SvStdoutCapture out;
        auto score = std::make_unique<SvScore>(path);
        out.lines();
        return score;
    };
    const auto score = load(fileName);
    QVERIFY(score->isFileRead());
    QVERIFY(score->trigger(0));
    QCOMPARE(score->trigger(0)->name(), name);

    const QString saved = m_dir.filePath(QStringLiteral("undefined-saved.xml"));
    QVERIFY(score->writeFile(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved file must hold the name in UTF-8 whatever the source used: the letter read from
    // the single byte E9 is written as C3 A9. The blank after the quote is part of what the writer
    // puts out.
    QVERIFY2(bytes.contains(" name=\"" + name.toUtf8() + "\" "), bytes.constData());
    // Closes the circle: the saved file is read again, and the name must be the same as after the
    // first load.
    const auto reloaded = load(saved);
    QVERIFY(reloaded->isFileRead());
    QVERIFY(reloaded->trigger(0));
    QCOMPARE(reloaded->trigger(0)->name(), name);
}

void tst_SvParser::namespaceDeclarations_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // of the refused tag's "<"; 0: the file is read
    QTest::addColumn<int>("column");

    // " xmlns:p0=\"urn:0\"" ... from first on.
    const auto prefixes = [](int n, int first = 0) {
        QByteArray text;
        // The numbers run on from first, so that nested elements can bind prefixes of their own
        // instead of repeating those of the root.
        for (int i = first; i < first + n; ++i)
            text += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + '"';
        return text;
    };
    const int bound = SvParser::maxNamespaces;
    // Uses the prefix p0, which has to be bound where the trigger stands, or the reader would fail
    // the file for an unknown prefix. Scores meant to load therefore bind p0 on the root.
    const QByteArray trigger = "<SvTrigger ID=\"3\" p0:x=\"1\"/>";
    const auto score = [&](const QByteArray &rootAttributes, const QByteArray &body) {
        return "<SvScore" + rootAttributes + ">\n" + body + "\n</SvScore>\n";
    };
    QTest::newRow("at the bound on the root") << score(prefixes(bound), trigger) << 0 << 0;
    QTest::newRow("one past it on the root") << score(prefixes(bound + 1), trigger) << 1 << 1;
    // A declaration without a prefix takes up a place like any other: bound + 1 in all.
    QTest::newRow("the default namespace counts")
        << score(prefixes(bound) + " xmlns=\"urn:d\"", trigger) << 1 << 1;
    QTest::newRow("blanks around '='")
        << score(prefixes(bound - 1), "<a xmlns  =\n'urn:d'><b xmlns\t= 'urn:e'/>" + trigger + "</a>")
        << 3 << 9;
    QTest::newRow("past it three levels down")
        << score(prefixes(bound - 10),
                 "<a" + prefixes(5, 100) + ">\n\t<b" + prefixes(5, 200) + ">\n\t\t<c xmlns:q=\"u\">"
                     + trigger + "</c></b></a>")
        << 4 << 3;
    QTest::newRow("a prefixed tag name")
        << score(prefixes(bound - 1), "<p0:a" + prefixes(2, 100) + "/>" + trigger) << 2 << 1;
    // The issue's file, small: 62 levels of 256 prefixes each.
    QByteArray deep;
    for (int i = 0; i < 62; ++i)
        deep += "<a" + prefixes(256, 256 * i) + ">\n";
    // Each level alone keeps to the attribute limit, so the number of namespaces is what stops the
    // file, at the first of the 62 levels.
    QTest::newRow("62 levels of 256") << score("", deep + trigger + QByteArray("</a>").repeated(62))
                                      << 2 << 1;
    // Out of scope after their end tags, or at once in an empty element.
    QByteArray siblings;
    // Every sibling binds bound - 1 prefixes from p1 on, which together with p0 from the root is
    // exactly the bound. If an ended element or an empty one left its declarations behind, the
    // second sibling would be refused.
    for (int i = 0; i < 100; ++i)
        siblings += "<a" + prefixes(bound - 1, 1) + "><b/></a>\n<c" + prefixes(bound - 1, 1) + "/>\n";
    QTest::newRow("100 siblings of the bound each")
        << score(" xmlns:p0=\"urn:0\"", "<x>" + siblings + "</x>" + trigger) << 0 << 0;
    // Half of the bound on the root and half on each of two neighbours. It fits only because the
    // first neighbour is closed before the second opens.
    QTest::newRow("nested, each ending before the next")
        << score(prefixes(bound / 2), "<a" + prefixes(bound / 2, 100) + "><b/></a><a"
                                          + prefixes(bound / 2, 200) + ">" + trigger + "</a>")
        << 0 << 0;
    // What only looks like one.
    QByteArray lookalikes;
    // Three kinds of name that contain the word: with a letter after it, with one before it, and
    // behind another prefix. The 150 of them stay below the attribute limit, and the root is
    // already at the namespace bound, so a single one counted by mistake would refuse the file.
    for (int i = 0; i < 50; ++i)
        lookalikes += " xmlnsx" + QByteArray::number(i) + "=\"\" axmlns" + QByteArray::number(i)
                      + "=\"\" p0:xmlns" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("names that only look like declarations")
        << score(prefixes(bound),
                 "<a" + lookalikes + " v=' xmlns:a=\"u\"'><!-- <b xmlns:c='u'> -->" + trigger + "</a>")
        << 0 << 0;
}

// More namespace declarations in scope than the bound are refused at the
// start tag that passes it; those of ended elements do not count.
void tst_SvParser::namespaceDeclarations()
{
    expectNamespacesRefused(QStringLiteral("more than %1 namespace declarations in scope")
                                .arg(SvParser::maxNamespaces));
}

void tst_SvParser::namespaceUriBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // of the refused tag's "<"; 0: the file is read
    QTest::addColumn<int>("column");

    const int bound = SvParser::maxNamespaceBytes;
    // n declarations of prefixes p<first>... whose URIs take bytes in all,
    // alike but for their ends, as the reader compares them slowest.
    const auto prefixes = [](int n, int bytes, int first = 0) {
        QByteArray text;
        for (int i = 0; i < n; ++i) {
            const QByteArray end = QByteArray::number(first + i);
            // Shares the bytes out so that the sum is exact: the first ones get one byte more
            // where the division leaves a rest. For 10 bytes in 3 declarations the sizes are 4, 3
            // and 3. The number at the end is part of the size and makes each URI different.
            const int size = bytes / n + (i < bytes % n ? 1 : 0);
            text += " xmlns:p" + end + "=\"" + QByteArray(size - end.size(), 'u') + end + '"';
        }
        return text;
    };
    const QByteArray trigger = "<SvTrigger ID=\"3\" p0:x=\"1\"/>";
    const auto score = [&](const QByteArray &rootAttributes, const QByteArray &body) {
        return "<SvScore" + rootAttributes + ">\n" + body + "\n</SvScore>\n";
    };
    QTest::newRow("at the bound on the root") << score(prefixes(64, bound), trigger) << 0 << 0;
    QTest::newRow("one byte past it") << score(prefixes(64, bound + 1), trigger) << 1 << 1;
    QTest::newRow("one URI past it") << score(prefixes(1, bound + 1), trigger) << 1 << 1;
    // bound - 3 and the four bytes of the default URI make one byte too many.
    QTest::newRow("the default namespace counts")
        << score(prefixes(8, bound - 3) + " xmlns='urn:'", trigger) << 1 << 1;
    // The reference is six bytes as written, which passes the bound by one. Counted as the single
    // letter it stands for, the file would be within it.
    QTest::newRow("character references count as written")
        << score(prefixes(8, bound - 5) + " xmlns='&#x61;'", trigger) << 1 << 1;
    // Half the bound, a quarter, and a quarter plus one add up to one byte too many on the third
    // tag. The start numbers 10 and 20 keep the prefixes apart.
    QTest::newRow("past it two levels down")
        << score(prefixes(2, bound / 2), "<a" + prefixes(2, bound / 4, 10) + ">\n\t<b"
                                            + prefixes(1, bound / 4 + 1, 20) + "/>" + trigger + "</a>")
        << 3 << 2;
    QTest::newRow("past it with an outside document type named")
        << "<!DOCTYPE SvScore SYSTEM 'x.dtd'>\n" + score(prefixes(2, bound + 1), trigger) << 2 << 1;
    // The URI alone is a mebibyte long. The tag is refused while the value is still being read, so
    // it does not have to be held in full.
    QTest::newRow("a URI longer than a read, refused before its end")
        << score(" xmlns:p0='" + QByteArray(1 << 20, 'u') + "'", trigger) << 1 << 1;
    // Out of scope after their end tags, or at once in an empty element.
    QByteArray siblings;
    // The five bytes on the root and bound - 8 on the sibling stay within the bound, but two
    // siblings at a time would not. Ended elements must give their bytes back.
    for (int i = 0; i < 20; ++i)
        siblings += "<a" + prefixes(4, bound - 8, 1) + "><b/></a>\n<c" + prefixes(4, bound - 8, 1) + "/>\n";
    QTest::newRow("20 siblings near the bound each")
        << score(" xmlns:p0=\"urn:0\"", "<x>" + siblings + "</x>" + trigger) << 0 << 0;

    // The files found from outside: 64 prefixes, then many tags of 64
    // attributes of one local name, 4 MB in all; the URIs of 30,000 bytes or
    // of 1,000, all alike but for their ends. Before the bound they took
    // seconds.
    for (const int uri : {30000, 1000}) {
        QByteArray tag = "<g";
        // The attributes share a local name and differ only in their prefix. To rule out
        // duplicates the reader has to compare the namespace URIs behind them, and URIs that
        // differ only at the end make that slow.
        for (int i = 0; i < 64; ++i)
            tag += " p" + QByteArray::number(i) + ":a=\"1\"";
        tag += "/>\n";
        const QByteArray root = prefixes(64, 64 * uri);
        // The repeats fill the file up to 4 MiB whatever the root takes. The refusal comes at the
        // root tag, before any of the repeated tags is looked at.
        QTest::addRow("64 URIs of %d bytes, 4 MB", uri)
            << score(root, tag.repeated(int((4 << 20) - root.size()) / int(tag.size()))) << 1 << 1;
    }
}

// More bytes of namespace URIs in scope than the bound are refused at the
// start tag that passes it, at once however long the file.
void tst_SvParser::namespaceUriBytes()
{
    expectNamespacesRefused(QStringLiteral("more than %1 bytes of namespace URIs in scope")
                                .arg(SvParser::maxNamespaceBytes));
}

// The row's file is read, or refused for that reason at its line and column,
// at once.
void tst_SvParser::expectNamespacesRefused(const QString &reason)
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString fileName = m_dir.filePath(QStringLiteral("namespaces.xml"));
    // Both namespace tests write to this name, one row after the other, so each row replaces the
    // text of the last.
    writeText(fileName, content);

    SvStdoutCapture out;
    QElapsedTimer clock;
    clock.start();
    SvParser parser(fileName);
    const qint64 elapsed = clock.elapsed();
    const auto triggers = parser.readTriggers();
    QCOMPARE(out.lines(), line == 0 ? QStringList() : QStringList{loadingFailed});
    if (line == 0) {
        // Prints the description of the error if a file that should load does not; the row name
        // alone would not tell why.
        QVERIFY2(parser.isLoaded(), qPrintable(parser.loadError().describe()));
        QCOMPARE(triggers.keys(), QList<int>{3});
        return;
    }
    QVERIFY(!parser.isLoaded());
    QCOMPARE(parser.loadError().reason, reason);
    QCOMPARE(parser.loadError().line, qint64(line));
    QCOMPARE(parser.loadError().column, qint64(column));
    // Checked last, so that a wrong reason or place is reported before a slow load.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

// Makes a main function with a QCoreApplication, so the test runs without a display. The include
// below is needed because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_SvParser)
#include "tst_SvParser.moc"
