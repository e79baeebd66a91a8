/*
 * Drives the SvTime editor through its buttons, cells and type boxes, with a fake host that
 * records what Apply hands over. An added row has a record in states(), and cell edits and type
 * changes show up in it at once. The vector can hold more records than there are rows, so
 * stateCount() tells how many are valid. Apply passes just those records to the host as a copy.
 * The last test compares the painted plot with profileSegments for the same states.
 */
#include "SvTime.h"

#include "SvFakeToolHost.h"
#include "SvPainter.h"
#include "SvSchedulerFixture.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads a row as the user sees it: a cell with a combo box gives its current text, and a cell with
// neither box nor item gives an empty string.
QStringList rowTexts(QTableWidget *t, int row)
{
    QStringList out;
    for (int col = 0; col < t->columnCount(); ++col) {
        if (auto *box = qobject_cast<QComboBox *>(t->cellWidget(row, col)))
            out.append(box->currentText());
        else
            out.append(t->item(row, col) ? t->item(row, col)->text() : QString());
    }
    return out;
}

// Column 2 is the Type column. The cast gives null when the row has no combo box, so the row must
// exist before the result is used.
QComboBox *typeBox(SvTime &editor, int row)
{
    return qobject_cast<QComboBox *>(editor.stateTable()->cellWidget(row, 2));
}

// The limits leave room for blended edge pixels while keeping out the gray of the axis and the
// black of the ticks.
bool isBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}

// A blue pixel within two pixels of (x, y).
bool blueNear(const QImage &image, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(x + dx, y + dy);
            // The bounds test must come first, because segments near the border make the search
            // reach outside the image.
            if (image.rect().contains(p) && isBlue(image.pixel(p)))
                return true;
        }
    }
    return false;
}

} // namespace

class tst_SvTime : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void addAndRemove();
    void cellEditsAndTypes();
    void applyGivesACopy_data();
    void applyGivesACopy();
    void closeAssignsNothing();
    void plotMatchesSegments();
};

void tst_SvTime::construction_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expectedKind");
    QTest::addColumn<QString>("title");
    QTest::newRow("speed") << 1 << 1 << "Speed editor";
    // The kind is reduced to 0 or 1: 7 goes in and kind() returns 1.
    QTest::newRow("any non-zero is speed") << 7 << 1 << "Speed editor";
    QTest::newRow("width") << 0 << 0 << "Width editor";
}

void tst_SvTime::construction()
{
    QFETCH(int, kind);
    QFETCH(int, expectedKind);
    QFETCH(QString, title);

    SvFakeToolHost host;
    SvTime editor(host, kind, nullptr);
    QCOMPARE(editor.kind(), expectedKind);
    QCOMPARE(editor.windowTitle(), title);
    QCOMPARE(editor.windowModality(), Qt::ApplicationModal);
    QCOMPARE(editor.stateCount(), 0);
    // A spare record exists even without rows, so the size of states() is no row count.
    QCOMPARE(editor.states().size(), 1);
    QCOMPARE(editor.stateTable()->rowCount(), 0);
    QCOMPARE(editor.stateTable()->columnCount(), 7);
    QCOMPARE(editor.painter()->size(), QSize(700, 350));
    QCOMPARE(editor.stateTable()->minimumSize(), QSize(700, 300));
    QStringList headers;
    for (int col = 0; col < 7; ++col)
        headers.append(editor.stateTable()->horizontalHeaderItem(col)->text());
    QCOMPARE(headers,
             QStringList({"In", "Out", "Type", "Frequency", "Coeff", "Scale", "Duration"}));
}

void tst_SvTime::addAndRemove()
{
    SvFakeToolHost host;
    SvTime editor(host, 1, nullptr);

    // Removing from an empty table must leave the count at 0 and not take it below.
    editor.removeButton()->click();
    QCOMPARE(editor.stateCount(), 0);
    editor.addButton()->click();
    QCOMPARE(editor.stateCount(), 1);
    QCOMPARE(rowTexts(editor.stateTable(), 0),
             QStringList({"unused", "unused", "Constant", "7", "1", "100", "1000"}));
    const SvTimeState fresh{ConstantState, 1000.0f, 7.0f, 1.0f, 100.0f};
    QCOMPARE(editor.states().at(0), fresh);
    // One row and already two records: there is still a spare one behind the last row.
    QVERIFY(editor.states().size() >= 2);

    // A removed row's record stays and is overwritten by the next add.
    editor.stateTable()->item(0, 6)->setText(QStringLiteral("250"));
    typeBox(editor, 0)->setCurrentIndex(LogState);
    editor.removeButton()->click();
    QCOMPARE(editor.stateCount(), 0);
    QCOMPARE(editor.stateTable()->rowCount(), 0);
    QCOMPARE(editor.states().at(0).duration, 250.0f);
    editor.addButton()->click();
    QCOMPARE(editor.states().at(0), fresh);
    QCOMPARE(rowTexts(editor.stateTable(), 0).at(2), QStringLiteral("Constant"));
}

void tst_SvTime::cellEditsAndTypes()
{
    SvFakeToolHost host;
    SvTime editor(host, 0, nullptr);
    editor.addButton()->click();
    editor.addButton()->click();
    QTableWidget *t = editor.stateTable();

    t->item(0, 4)->setText(QStringLiteral("0.5"));
    typeBox(editor, 0)->setCurrentIndex(LinearState);
    t->item(1, 3)->setText(QStringLiteral("2"));
    // Text that is no usable number is stored as 0: "nan" gives scale 0 and "abc" gives duration
    // 0, as the second expected record shows.
    t->item(1, 5)->setText(QStringLiteral("nan"));
    t->item(1, 6)->setText(QStringLiteral("abc"));
    // The In column is not part of the record, so this edit must leave no trace in it.
    t->item(1, 0)->setText(QStringLiteral("1234"));
    typeBox(editor, 1)->setCurrentIndex(CosState);

    const SvTimeState first{LinearState, 1000.0f, 7.0f, 0.5f, 100.0f};
    const SvTimeState second{CosState, 0.0f, 2.0f, 1.0f, 0.0f};
    QCOMPARE(editor.states().at(0), first);
    QCOMPARE(editor.states().at(1), second);
}

void tst_SvTime::applyGivesACopy_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("speed");
    QTest::newRow("speed editor") << 1 << true;
    QTest::newRow("width editor") << 0 << false;
}

void tst_SvTime::applyGivesACopy()
{
    QFETCH(int, kind);
    QFETCH(bool, speed);

    SvFakeToolHost host;
    SvTime editor(host, kind, nullptr);
    for (int i = 0; i < 3; ++i)
        editor.addButton()->click();
    // Only the third row differs from the defaults, so finding 3000 at index 2 shows that the
    // order of the rows is kept.
    editor.stateTable()->item(2, 6)->setText(QStringLiteral("3000"));
    editor.show();
    editor.applyButton()->click();

    QVERIFY(!editor.isVisible());
    const auto calls = host.callsNamed(QStringLiteral("assignTimeline"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].args, QVariantList({3, speed}));
    // Three records arrive, without the spare ones that states() may hold.
    QCOMPARE(int(host.assigned.size()), 3);
    QCOMPARE(host.assigned[2].duration, 3000.0f);

    // Later rows reach a cursor only through the next Apply; the table stays.
    editor.addButton()->click();
    editor.stateTable()->item(0, 6)->setText(QStringLiteral("5"));
    QCOMPARE(host.callsNamed(QStringLiteral("assignTimeline")).size(), 1);
    QCOMPARE(editor.stateTable()->rowCount(), 4);

    // An empty table gives an empty profile.
    for (int i = 0; i < 4; ++i)
        editor.removeButton()->click();
    editor.applyButton()->click();
    QCOMPARE(host.callsNamed(QStringLiteral("assignTimeline")).last().args,
             QVariantList({0, speed}));
    QVERIFY(host.assigned.empty());
}

void tst_SvTime::closeAssignsNothing()
{
    SvFakeToolHost host;
    SvTime editor(host, 1, nullptr);
    editor.addButton()->click();
    editor.show();
    // The window must really be on screen before it is closed, otherwise the check for
    // invisibility would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.close();
    QVERIFY(!editor.isVisible());
    QVERIFY(host.calls.isEmpty());
}

void tst_SvTime::plotMatchesSegments()
{
    SvFakeToolHost host;
    SvTime editor(host, 1, nullptr);
    for (int i = 0; i < 4; ++i)
        editor.addButton()->click();
    typeBox(editor, 1)->setCurrentIndex(LinearState);
    editor.stateTable()->item(1, 4)->setText(QStringLiteral("0.5"));
    typeBox(editor, 2)->setCurrentIndex(SinState);
    editor.stateTable()->item(2, 3)->setText(QStringLiteral("1"));
    typeBox(editor, 3)->setCurrentIndex(LogState);

    // Image pixels are used as widget coordinates, which holds at a device pixel ratio of 1.
    const QImage image = editor.painter()->grab().toImage();
    // Only the first stateCount() records belong to rows; a spare one would add segments that are
    // not painted.
    const QVector<SvTimeState> states(editor.states().begin(),
                                      editor.states().begin() + editor.stateCount());
    const QVector<QLine> lines = profileSegments(states);
    // The four pieces give 1 + 1 + 58 + 57 = 117 segments, so the loop below cannot pass on a
    // nearly empty list.
    QVERIFY(lines.size() > 100);
    for (const QLine &line : lines) {
        QVERIFY2(blueNear(image, line.x1(), line.y1()),
                 qPrintable(QStringLiteral("%1,%2").arg(line.x1()).arg(line.y1())));
        // The midpoint shows that a line joins the ends, which matters for the long constant and
        // linear pieces.
        const QPoint mid = (line.p1() + line.p2()) / 2;
        QVERIFY(blueNear(image, mid.x(), mid.y()));
    }
    // The gray axis and baseline beyond the states, the black ticks.
    QCOMPARE(QColor(image.pixel(400, 10)), QColor(160, 160, 164));
    QCOMPARE(QColor(image.pixel(400, 180)), QColor(160, 160, 164));
    // x = 585 lies 580 pixels from the start, which is 10000 ms on the time scale.
    QCOMPARE(QColor(image.pixel(5 + 29 * 20, 13)), QColor(Qt::black));
    QVERIFY(!blueNear(image, 400, 100));
}

QTEST_MAIN(tst_SvTime)
#include "tst_SvTime.moc"
