/*
 * Drives a score through save, load and save again with one field at a time set to a value the
 * text cannot hold as it is. build fills a score, set puts the row's value into one object,
 * writeFile saves it, and a second SvScore made from that path is read with get. The enum ties the
 * steps together: set and get must reach the same member of the same object, by the IDs build
 * gives out. A second test gets its infinity from arithmetic instead, from a line too long for a
 * float.
 */
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvModelTestUtil.h"
#include "SvStdoutCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <limits>

// The score file never holds "inf" or "nan": a value that is not finite is
// written as the largest finite float of its sign, NaN as 0, and the file
// reads back as it was saved.

class tst_SvScoreFileFinite : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name by the _data suffix, so both must be
    // renamed together.
    void nonFiniteFieldsWriteFinite_data();
    void nonFiniteFieldsWriteFinite();
    void overflowingLineRoundTrip();
};

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// FLT_MAX as "%g" writes it, read back.
const float written = 3.40282e+38f;

// Names the member a row works on. A new entry needs a case in both set and get, plus a row in the
// data function.
enum Field {
    TriggerX,
    TriggerZ,
    CurveScale,
    CurveAngle,
    CurvePointY,
    CircleRadius,
    LineEndX,
    CursorWidth,
    CursorSpeed,
    Tempo,
    Zoom,
};

// Gives an empty array when the file cannot be opened. Such an array contains neither "inf" nor
// "nan", so the tests check the result of writeFile before they read.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One object of each kind, with finite values.
void build(SvScore &score)
{
    SvCurve *curve = score.addCurve(svPt(1, 2), 0, 0, 0, 0, QStringLiteral("c"),
                                    SvColor{0, QColor(1, 2, 3, 255)},
                                    SvColor{0, QColor(4, 5, 6, 255)},
                                    {SvPoint{0, 0, 1, 0}, SvPoint{1, 2, 3, 0}}, 2, 0.0f, 4.0f,
                                    1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
    curve->setDrawType(LinesDraw);
    // The circle takes trajectory ID 0 and the line below ID 1; set and get rely on these numbers.
    SvTraject *circle = score.addTraject(svPt(5, 5), 0, 0, 0, 0, QStringLiteral("o"),
                                         SvColor{0, QColor(0, 0, 0, 255)}, CircleShape);
    circle->setCircle(SvCircle{2.0f, svPt(5, 5)});
    circle->updateBounds(svPt(5, 5), 1.0f);
    SvTraject *line = score.addTraject(svPt(0, 0), 1, 0, 0, 0, QStringLiteral("l"),
                                       SvColor{0, QColor(0, 0, 0, 255)}, LineShape);
    line->setLine(svPt(0, 0), svPt(4, 0));
    line->updateBounds(svPt(0, 0), 1.0f);
    // The cursor is given the line's pointer, so the line has to exist first. Its final offset of
    // 4 is the length of the line from (0, 0) to (4, 0).
    score.addCursor(svPt(0, 0), 0, 0, line, 0, 0, QStringLiteral("k"),
                    SvColor{0, QColor(0, 0, 0, 255)}, true, RepeatMode, 1.0f, 0.0f, 4.0f);
    score.addTrigger(svPt(1, 1), 0, 0, 0, 0, QStringLiteral("t"),
                     SvColor{0, QColor(0, 0, 0, 255)}, QStringLiteral("localhost"), 1979, 1);
}

// Puts v in through the ordinary setters after build has run, so all other fields keep their
// finite values and a bad word in the file can be traced to this one.
void set(SvScore &score, Field field, float v)
{
    switch (field) {
    case TriggerX: {
        SvTrigger *t = score.trigger(0);
        t->setPosition(svPt(v, 1));
        break;
    }
    case TriggerZ:
        score.trigger(0)->setPosition(svPt(1, 1, v));
        break;
    case CurveScale:
        score.curve(0)->setScale(v);
        break;
    case CurveAngle:
        score.curve(0)->setAngle(v);
        break;
    case CurvePointY:
        // The whole list is replaced to change one number: the first point is the one build gave,
        // and only the y of the second becomes v, which get reads at index 1.
        score.curve(0)->setPoints({SvPoint{0, 0, 1, 0}, SvPoint{1, 2, v, 0}});
        break;
    case CircleRadius:
        score.traject(0)->setCircle(SvCircle{v, svPt(5, 5)});
        break;
    case LineEndX:
        score.traject(1)->setEnd(svPt(v, 0));
        break;
    case CursorWidth:
        score.cursor(0)->setWidth(v);
        break;
    case CursorSpeed:
        score.cursor(0)->setSpeedFactor(v);
        break;
    case Tempo:
        score.setGlobalTempo(v);
        break;
    case Zoom: {
        // Works on a copy of the settings and hands it back, so everything but the zoom stays as
        // it was.
        SvEnv env = score.env();
        env.zoom = v;
        score.setEnv(env);
        break;
    }
    }
}

float get(const SvScore &score, Field field)
{
    switch (field) {
    case TriggerX:
        return score.trigger(0)->position().x;
    case TriggerZ:
        return score.trigger(0)->position().z;
    case CurveScale:
        return score.curve(0)->scale();
    case CurveAngle:
        return score.curve(0)->angle();
    case CurvePointY:
        return score.curve(0)->points().at(1).y;
    case CircleRadius:
        return score.traject(0)->circle().radius;
    case LineEndX:
        return score.traject(1)->end().x;
    case CursorWidth:
        return score.cursor(0)->width();
    case CursorSpeed:
        return score.cursor(0)->speedFactor();
    case Tempo:
        return score.globalTempo();
    case Zoom:
        return score.env().zoom;
    }
    // Reached only by a number outside the enum. No row expects -1, so the comparison would then
    // fail.
    return -1.0f;
}

} // namespace

void tst_SvScoreFileFinite::nonFiniteFieldsWriteFinite_data()
{
    // The enumerator travels as an int, a type Qt Test already knows, and is cast back to Field in
    // the test.
    QTest::addColumn<int>("field");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("readBack");

    // Infinity is saved as FLT_MAX, which "%g" cuts to six digits, 3.40282e+38. What comes back is
    // therefore a little below FLT_MAX, and the expected value is the constant written rather than
    // FLT_MAX.
    QTest::newRow("trigger x +inf") << int(TriggerX) << inf << written;
    QTest::newRow("trigger x -inf") << int(TriggerX) << -inf << -written;
    // NaN compares unequal even to itself, so the expected value has to be the 0 that replaces it.
    QTest::newRow("trigger z nan") << int(TriggerZ) << notANumber << 0.0f;
    QTest::newRow("curve scale +inf") << int(CurveScale) << inf << written;
    QTest::newRow("curve angle nan") << int(CurveAngle) << notANumber << 0.0f;
    QTest::newRow("curve point value -inf") << int(CurvePointY) << -inf << -written;
    QTest::newRow("circle radius +inf") << int(CircleRadius) << inf << written;
    QTest::newRow("line end -inf") << int(LineEndX) << -inf << -written;
    QTest::newRow("cursor width nan") << int(CursorWidth) << notANumber << 0.0f;
    QTest::newRow("cursor speed +inf") << int(CursorSpeed) << inf << written;
    QTest::newRow("tempo -inf") << int(Tempo) << -inf << -written;
    QTest::newRow("zoom nan") << int(Zoom) << notANumber << 0.0f;
    // Finite values are written as before.
    QTest::newRow("largest finite stays") << int(TriggerX) << FLT_MAX << written;
    // 2.5 is exact in binary and short in decimal, so it passes through the text without loss.
    QTest::newRow("finite stays") << int(CurveScale) << 2.5f << 2.5f;
}

void tst_SvScoreFileFinite::nonFiniteFieldsWriteFinite()
{
    QFETCH(int, field);
    QFETCH(float, value);
    QFETCH(float, readBack);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));

    SvScore score(QStringLiteral("s"), 0, 20, 10);
    build(score);
    set(score, Field(field), value);
    QVERIFY(score.writeFile(first));
    const QByteArray text = bytesOf(first);
    // The search covers the whole text, names and hosts included, so no string given in build may
    // contain "inf" or "nan".
    QVERIFY(!text.contains("inf"));
    QVERIFY(!text.contains("nan"));

    // The capture has to exist before the load to take in what that prints. The lines are fetched
    // and dropped, as the messages are not what is tested.
    SvStdoutCapture out;
    SvScore loaded(first);
    out.lines();
    SV_COMPARE_EXACT(get(loaded, Field(field)), readBack);

    // What was read writes the same file again.
    QVERIFY(loaded.writeFile(second));
    QByteArray again = bytesOf(second);
    // A file name kept in the text would make the two saves differ, so the second name is turned
    // into the first before the bytes are compared.
    again.replace("second", "first");
    QCOMPARE(again, text);
}

// A line whose ends are finite floats but whose length is not: the cursor's
// final offset, the line's length, would have been written "inf".
void tst_SvScoreFileFinite::overflowingLineRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SvScore score(QStringLiteral("s"), 0, 20, 10);
    SvTraject *line = score.addTraject(svPt(-3.4e38f, 0), 0, 0, 0, 0, QStringLiteral("l"),
                                       SvColor{0, QColor(0, 0, 0, 255)}, LineShape);
    // The ends lie 3.4e38 - (-3.4e38) = 6.8e38 apart, about twice the largest float, while each
    // end alone still fits.
    line->setLine(svPt(-3.4e38f, 0), svPt(3.4e38f, 0));
    line->updateBounds(line->position(), 1.0f);
    // Guards the premise: were the length finite, the rest would pass without testing anything.
    QVERIFY(std::isinf(line->length()));
    score.addCursor(svPt(0, 0), 0, 0, line, 0, 0, QStringLiteral("k"),
                    SvColor{0, QColor(0, 0, 0, 255)}, true, RepeatMode, 1.0f, 0.0f,
                    line->length());
    // Shows that the cursor holds the infinity in memory, so the finite text below can only come
    // from saving.
    QVERIFY(std::isinf(score.cursor(0)->finalOffset()));

    const QString first = dir.filePath(QStringLiteral("first.xml"));
    QVERIFY(score.writeFile(first));
    const QByteArray text = bytesOf(first);
    QVERIFY(!text.contains("inf"));
    QVERIFY(text.contains("final_offset=\"3.40282e+38\""));

    SvStdoutCapture out;
    SvScore loaded(first);
    out.lines();
    // A cursor lost in loading gives a clear failure here instead of a null dereference on the
    // next line.
    QVERIFY(loaded.cursor(0));
    SV_COMPARE_EXACT(loaded.cursor(0)->finalOffset(), written);
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    QVERIFY(loaded.writeFile(second));
    QByteArray again = bytesOf(second);
    again.replace("second", "first");
    QCOMPARE(again, text);
}

// Runs with a QCoreApplication and no GUI; QColor is a plain value and needs no more. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_SvScoreFileFinite)
#include "tst_SvScoreFileFinite.moc"
