/*
 * Drives an SvControlCenter over a score and checks its four tables, one for each object kind,
 * against what the score holds. Changes go both ways: tests alter the score and ask for a row to
 * be added, refreshed or removed, or they edit a cell, choose in a box or release Backspace and
 * then read the score. The fake host supplies the score and scheduler and records removals; it
 * drops rows only where a test points host.rows at the window. Rows are found by object ID, so
 * many cases let row number and ID differ.
 */
#include "SvControlCenter.h"

#include "SvFakeToolHost.h"
#include "SvNumbers.h"
#include "SvSchedulerFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <thread>

using namespace SvFixture;

namespace {

// Builds a curve with one point per value, at positions 0, 1, 2 and so on, between bounds 0 and 1.
// Three values therefore span a duration of 2, which the Duration cell shows. The draw type is set
// last, on the curve the score returned.
SvCurve *addCurve(SvScore &score, int32_t ID, QVector<float> values, int32_t drawType = LinesDraw)
{
    QVector<SvPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append(SvPoint{i, float(i), values[i], 0.0f});
    SvCurve *curve = score.addCurve(pt(1, 1), ID, ID, 0, 0, QStringLiteral("curve"), white, white,
                                    points, int32_t(points.size()), 0.0f, 1.0f, 1.0f, 0.0f, 20,
                                    QStringLiteral("localhost"), 1979);
    curve->setDrawType(drawType);
    return curve;
}

QString cell(QTableWidget *t, int row, int col)
{
    const QTableWidgetItem *item = t->item(row, col);
    // The marker sets a cell without an item, such as one under a combo box or in a cleared row,
    // apart from a cell whose text is empty.
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList column0(QTableWidget *t)
{
    QStringList ids;
    for (int row = 0; row < t->rowCount(); ++row)
        ids.append(cell(t, row, 0));
    return ids;
}

QStringList captions(const SvControlCenter &cc)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out.append(cc.tabWidget()->tabText(i));
    return out;
}

void selectRow(QTableWidget *t, int row)
{
    // Column 1 is the anchor because the ID cell in column 0 has no item flags and cannot be
    // selected; the Rows flag widens the selection to the whole row. Without a Clear flag, rows
    // selected earlier stay selected.
    t->selectionModel()->select(t->model()->index(row, 1),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void releaseBackspace(QWidget *target, bool autoRepeat = false)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QString(),
                      autoRepeat);
    // sendEvent delivers before it returns, so the event can live on the stack and the test can
    // check the outcome on the next line. No press is sent: the window acts on the release.
    QCoreApplication::sendEvent(target, &release);
}

// A score with one object of each kind, cursor on a circle of radius 1.
struct Fixture {
    SvFakeToolHost host;
    SvTraject *circle = nullptr;
    SvCursor *cursor = nullptr;
    SvCurve *curve = nullptr;
    SvTrigger *trigger = nullptr;

    Fixture()
    {
        SvScore &score = *host.score();
        // The lowest value 0.2 and the highest 0.8 are the limits the bound tests run into: Real
        // Min cannot rise above the first, nor Real Max fall below the second.
        curve = addCurve(score, 0, {0.2f, 0.8f, 0.5f});
        circle = addCircle(score, 0, pt(5, 5), 1.0f);
        cursor = addCursor(score, 0, circle, true, SingleMode, 0.5f, 0.0f, 0.0f);
        trigger = addTrigger(score, 0, 2.0f, 2.0f);
        score.updateNextIDs();
    }
};

} // namespace

class tst_SvControlCenter : public QObject
{
    Q_OBJECT

private slots:
    void emptyScore();
    void windowAndHeaders();
    void formats_data();
    void formats();
    void readOnlyCells();
    void rowsInIdOrder();
    void rowIndexFollowsInsertsAndRemovals();
    void rowOperations();
    void rowOperationsRunNoHandler();
    void cellEdits_data();
    void cellEdits();
    void overflowingBoundKeepsTheOld_data();
    void overflowingBoundKeepsTheOld();
    void cellEditFindsRowById();
    void cellEditTakesEditLock();
    void styleSweep();
    void directionAndModeSweeps();
    void choiceBoxes_data();
    void choiceBoxes();
    void sharedEntriesAndBrush();
    void backspaceTwoTables();
    void backspaceTrajectoryCascade();
    void backspaceStaleAndMissing();
    void backspaceIgnored_data();
    void backspaceIgnored();
    void columnWidths();
};

void tst_SvControlCenter::emptyScore()
{
    SvFakeToolHost host;
    SvControlCenter cc(host, nullptr);
    // The loops over 0 to 3 rely on the object type constants being the table indexes as well; the
    // same number picks the tab, the table and the kind.
    for (int kind = 0; kind < 4; ++kind)
        QCOMPARE(cc.table(kind)->rowCount(), 0);
    QCOMPARE(captions(cc),
             QStringList({"0 Curves", "0 Trajects", "0 Cursors", "0 Triggers"}));

    addTrigger(*host.score(), 0, 1.0f, 1.0f);
    // The object goes into the score first and its row is requested afterwards, the order a real
    // view has to follow.
    cc.addOrRemoveObjectRow(TriggerObject, true, 0);
    QCOMPARE(cc.table(TriggerObject)->rowCount(), 1);
    QCOMPARE(cell(cc.table(TriggerObject), 0, 0), QStringLiteral("0"));
    QCOMPARE(captions(cc).at(3), QStringLiteral("1 Triggers"));
    // A kind without a table gives a null table and row -1, so a caller can pass an unknown type
    // without an assertion or a crash.
    QVERIFY(cc.table(7) == nullptr);
    QCOMPARE(cc.rowOf(7, 0), -1);
}

void tst_SvControlCenter::windowAndHeaders()
{
    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    QCOMPARE(cc.windowTitle(), QStringLiteral("Sorvan Control Center"));
    QCOMPARE(cc.windowModality(), Qt::NonModal);
    QCOMPARE(cc.maximumSize(), QSize(950, 660));
    QCOMPARE(cc.table(CurveObject)->minimumSize(), QSize(920, 610));
    // Listed by kind, with the position in each list being the column number. The other tests
    // address cells by these numbers, so a moved column has to be followed through all of them.
    const QList<QStringList> headers{
        {"ID", "Name", "Custom ID", "Group ID", "Layer", "Duration", "Style", "Real Min",
         "Real Max", "Host IP", "UDP Port"},
        {"ID", "Name", "Custom ID", "Group ID", "Layer", "Type", "Length"},
        {"ID", "Name", "Custom ID", "Group ID", "Layer", "Parent ID", "Speed", "Width", "Playback",
         "Mode"},
        {"ID", "Name", "Custom ID", "Group ID", "Layer", "Host IP", "UDP Port", "Value"}};
    for (int kind = 0; kind < 4; ++kind) {
        QStringList shown;
        for (int col = 0; col < cc.table(kind)->columnCount(); ++col)
            shown.append(cc.table(kind)->horizontalHeaderItem(col)->text());
        QCOMPARE(shown, headers[kind]);
    }
    QCOMPARE(captions(cc), QStringList({"1 Curves", "1 Trajects", "1 Cursors", "1 Triggers"}));
}

// Each row: a cell's text after the fill and after a refresh of its row.
void tst_SvControlCenter::formats_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("refreshed");

    // The two writers format floats differently: the fill uses four decimals, a refresh up to six
    // significant digits. Speed 1 is thus first 1.0000 and then 1.
    QTest::newRow("cursor speed 1") << int(CursorObject) << 6 << "1.0000" << "1";
    QTest::newRow("cursor width") << int(CursorObject) << 7 << "0.5000" << "0.5";
    QTest::newRow("cursor parent") << int(CursorObject) << 5 << "0" << "0";
    // The circle has radius 1, so its length is 2 times pi, 6.283185...: four decimals give
    // 6.2832, six significant digits give 6.28319.
    QTest::newRow("circle length") << int(TrajectObject) << 6 << "6.2832" << "6.28319";
    QTest::newRow("circle type") << int(TrajectObject) << 5 << "Circle" << "Circle";
    QTest::newRow("curve duration") << int(CurveObject) << 5 << "2.0000" << "2";
    // The bounds show no trailing zeros even after the fill, unlike Duration in the same table.
    QTest::newRow("curve real min") << int(CurveObject) << 7 << "0" << "0";
    QTest::newRow("curve real max") << int(CurveObject) << 8 << "1" << "1";
    QTest::newRow("curve port") << int(CurveObject) << 10 << "1979" << "1979";
    QTest::newRow("trigger host") << int(TriggerObject) << 5 << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("trigger port") << int(TriggerObject) << 6 << "9" << "9";
    QTest::newRow("trigger value") << int(TriggerObject) << 7 << "1" << "1";
    QTest::newRow("custom ID") << int(TriggerObject) << 2 << "200" << "200";
    QTest::newRow("group ID") << int(CursorObject) << 3 << "10" << "10";
}

void tst_SvControlCenter::formats()
{
    QFETCH(int, kind);
    QFETCH(int, col);
    QFETCH(QString, filled);
    QFETCH(QString, refreshed);

    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    // The first read must come before the refresh, which rewrites the same cell in the other
    // format.
    QCOMPARE(cell(cc.table(kind), 0, col), filled);
    cc.refreshObjectRow(kind, 0);
    QCOMPARE(cell(cc.table(kind), 0, col), refreshed);
}

void tst_SvControlCenter::readOnlyCells()
{
    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    // Column numbers per kind: the ID everywhere, then the values worked out from the object,
    // namely a curve's duration, a trajectory's type and length and a cursor's parent.
    const QList<QList<int>> readOnly{{0, 5}, {0, 5, 6}, {0, 5}, {0}};
    for (int kind = 0; kind < 4; ++kind) {
        QTableWidget *t = cc.table(kind);
        for (int col = 0; col < t->columnCount(); ++col) {
            const QTableWidgetItem *item = t->item(0, col);
            // Choice columns have no item, so there are no flags to test here; the checks after
            // the loop cover them.
            if (!item)
                continue;
            const bool ro = readOnly[kind].contains(col);
            // Compared in both directions: a listed column must have no flags at all, and an
            // unlisted one must have some, so a cell that wrongly became read-only fails too.
            QCOMPARE(item->flags() == Qt::NoItemFlags, ro);
            if (ro)
                QCOMPARE(item->data(Qt::BackgroundRole).value<QBrush>().color(),
                         QColor(0, 0, 0, 3));
        }
    }
    // Style, Playback and Mode are boxes without an item under them.
    QVERIFY(qobject_cast<QComboBox *>(cc.table(CurveObject)->cellWidget(0, 6)));
    QVERIFY(!cc.table(CurveObject)->item(0, 6));
    QCOMPARE(qobject_cast<QComboBox *>(cc.table(CursorObject)->cellWidget(0, 9))->count(), 3);
}

void tst_SvControlCenter::rowsInIdOrder()
{
    SvFakeToolHost host;
    // Added as 9, 0, 5 to show that the fill sorts by ID instead of keeping the order of
    // insertion.
    for (int id : {9, 0, 5})
        addTrigger(*host.score(), id, 1.0f, 1.0f);
    SvControlCenter cc(host, nullptr);
    QTableWidget *t = cc.table(TriggerObject);
    QCOMPARE(column0(t), QStringList({"0", "5", "9"}));
    QCOMPARE(cc.rowOf(TriggerObject, 5), 1);

    // Out of order: an ID below the largest goes to its place.
    addTrigger(*host.score(), 3, 1.0f, 1.0f);
    cc.addOrRemoveObjectRow(TriggerObject, true, 3);
    addTrigger(*host.score(), 12, 1.0f, 1.0f);
    cc.addOrRemoveObjectRow(TriggerObject, true, 12);
    QCOMPARE(column0(t), QStringList({"0", "3", "5", "9", "12"}));
    QCOMPARE(cc.rowOf(TriggerObject, 9), 3);

    // The row goes while the trigger is still in the score. Every row below moves up one, so 12 is
    // found at row 3 where it had been at row 4.
    cc.addOrRemoveObjectRow(TriggerObject, false, 5);
    host.score()->removeObject(5, TriggerObject);
    QCOMPARE(column0(t), QStringList({"0", "3", "9", "12"}));
    QCOMPARE(cc.rowOf(TriggerObject, 12), 3);
    QCOMPARE(cc.rowOf(TriggerObject, 5), -1);
}

// Adds at the end, in the middle and at the top, and removals, keep the ID
// index right without reading the table back.
void tst_SvControlCenter::rowIndexFollowsInsertsAndRemovals()
{
    SvFakeToolHost host;
    // Even IDs 0 to 38 make 20 rows and leave the odd numbers free for inserts between them. ID 10
    // stands at row 5.
    for (int id = 0; id < 40; id += 2)
        addTrigger(*host.score(), id, 1.0f, 1.0f);
    SvControlCenter cc(host, nullptr);
    QTableWidget *t = cc.table(TriggerObject);
    QCOMPARE(cc.rowOf(TriggerObject, 10), 5);
    // Taken after one rowOf call, so an index built on first use is already counted. From here the
    // number must not move: each insert and removal has to adjust the index in place.
    const int64_t builds = cc.rowIndexBuilds();
    // Compares the index with the table for every row, since one insert or removal shifts all rows
    // below it and an error may show only there.
    auto check = [&] {
        for (int row = 0; row < t->rowCount(); ++row) {
            const int id = t->item(row, 0)->text().toInt();
            if (cc.rowOf(TriggerObject, id) != row)
                return false;
        }
        return true;
    };
    // 41, 43 and 45 go to the end, the others between existing rows: 7 lands at row 4, after 0, 2,
    // 4 and 6, and pushes the rest down.
    for (int id : {41, 43, 7, 1, 19, 45}) {
        addTrigger(*host.score(), id, 1.0f, 1.0f);
        cc.addOrRemoveObjectRow(TriggerObject, true, id);
        QVERIFY2(check(), qPrintable(QString::number(id)));
    }
    // Removing 0 moves every remaining row up, 20 and 7 only those below them, and 45 none, as it
    // is the last row.
    for (int id : {0, 20, 45, 7}) {
        cc.addOrRemoveObjectRow(TriggerObject, false, id);
        host.score()->removeObject(id, TriggerObject);
        QVERIFY2(check(), qPrintable(QString::number(id)));
        QCOMPARE(cc.rowOf(TriggerObject, id), -1);
    }
    QCOMPARE(t->rowCount(), 20 + 6 - 4);
    QCOMPARE(cc.rowIndexBuilds(), builds);
}

void tst_SvControlCenter::rowOperations()
{
    Fixture f;
    SvScore &score = *f.host.score();
    SvControlCenter cc(f.host, nullptr);
    QTableWidget *triggers = cc.table(TriggerObject);

    // An add repeated for an object that has a row rewrites it.
    f.trigger->setName(QStringLiteral("renamed"));
    cc.addOrRemoveObjectRow(TriggerObject, true, 0);
    cc.addOrRemoveObjectRow(TriggerObject, true, 0);
    QCOMPARE(triggers->rowCount(), 1);
    QCOMPARE(cell(triggers, 0, 1), QStringLiteral("renamed"));

    // A replacement under the same ID: one row, the new object's values.
    score.addTrigger(pt(0, 0), 0, 77, 0, 0, QStringLiteral("other"), white,
                     QStringLiteral("h"), 5, 6);
    // The row is found by ID 0 and rewritten from whatever the score now holds under it. The
    // checks read the table, because f.trigger was fetched before the replacement.
    cc.addOrRemoveObjectRow(TriggerObject, true, 0);
    QCOMPARE(triggers->rowCount(), 1);
    QCOMPARE(cell(triggers, 0, 2), QStringLiteral("77"));

    // Not in the score, or no row: nothing.
    cc.refreshObjectRow(TriggerObject, 42);
    cc.addOrRemoveObjectRow(TriggerObject, true, 42);
    cc.addOrRemoveObjectRow(TriggerObject, false, 42);
    QCOMPARE(triggers->rowCount(), 1);
    // Curve 1 enters the score without a row request. A refresh must not create the missing row,
    // nor write the new name into the row of curve 0.
    SvCurve *rowless = addCurve(score, 1, {0.0f, 1.0f});
    rowless->setName(QStringLiteral("no row"));
    cc.refreshObjectRow(CurveObject, 1);
    QCOMPARE(cc.table(CurveObject)->rowCount(), 1);
    QCOMPARE(cell(cc.table(CurveObject), 0, 1), QStringLiteral("curve"));

    // A kind outside 0..3 changes no row but still recounts.
    cc.addOrRemoveObjectRow(4, true, 0);
    cc.addOrRemoveObjectRow(-1, false, 0);
    cc.refreshObjectRow(4, 0);
    // Captions count the objects in the score and not the rows: two curves are counted although
    // the table has one row.
    QCOMPARE(captions(cc).at(0), QStringLiteral("2 Curves"));
    for (int kind = 0; kind < 4; ++kind)
        QCOMPARE(cc.table(kind)->rowCount(), 1);

    // Removal is called before the object leaves: captions still count it.
    cc.addOrRemoveObjectRow(CursorObject, false, 0);
    QCOMPARE(cc.table(CursorObject)->rowCount(), 0);
    QCOMPARE(captions(cc).at(2), QStringLiteral("1 Cursors"));
    score.removeObject(0, CursorObject);
    // The caption can only drop once the cursor has left the score, so whoever removes an object
    // has to ask for the titles again afterwards.
    cc.updateTabTitles();
    QCOMPARE(captions(cc).at(2), QStringLiteral("0 Cursors"));
}

void tst_SvControlCenter::rowOperationsRunNoHandler()
{
    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    // The table's own writes emit the same signal as a user's edit unless signals are blocked. If
    // one came through, the handler would write cell text back into the score.
    QList<QSignalSpy *> spies;
    for (int kind = 0; kind < 4; ++kind)
        spies.append(new QSignalSpy(cc.table(kind), &QTableWidget::cellChanged));
    auto *style = qobject_cast<QComboBox *>(cc.table(CurveObject)->cellWidget(0, 6));
    QSignalSpy styleSpy(style, &QComboBox::currentIndexChanged);

    {
        // The scope ends before the refreshes, so the lock is free again when the window starts to
        // work.
        SvEditLock lock(*f.host.scheduler());
        f.curve->setDrawType(SplinesDraw);
        f.cursor->setForward(false);
        f.trigger->setLayer(3);
    }
    for (int kind = 0; kind < 4; ++kind)
        cc.refreshObjectRow(kind, 0);
    addTrigger(*f.host.score(), 1, 1.0f, 1.0f);
    cc.addOrRemoveObjectRow(TriggerObject, true, 1);
    cc.addOrRemoveObjectRow(TriggerObject, false, 1);

    for (QSignalSpy *spy : spies) {
        QCOMPARE(spy->count(), 0);
        delete spy;
    }
    QCOMPARE(styleSpy.count(), 0);
    // The box moved to Splines although its change signal was never seen, which shows that the
    // refresh set the index with signals blocked.
    QCOMPARE(style->currentIndex(), 1);
    QCOMPARE(cell(cc.table(TriggerObject), 0, 4), QStringLiteral("3"));
    QVERIFY(!f.cursor->isForward());
    QVERIFY(f.host.calls.isEmpty());
    // Row operations also leave the host alone: no recorded call and no reload of the statistics.
    // Only a Backspace release asks for that reload in these tests.
    QCOMPARE(f.host.loads, 0);
}

// A user edit: the cell's text changes with the table's signals on.
void tst_SvControlCenter::cellEdits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("name") << int(CurveObject) << 1 << "new name" << "new name" << "new name";
    QTest::newRow("empty name") << int(TriggerObject) << 1 << "" << "" << "";
    QTest::newRow("custom ID") << int(TrajectObject) << 2 << "-12" << "-12" << "-12";
    QTest::newRow("group ID") << int(CursorObject) << 3 << "4" << "4" << "4";
    // Whole-number cells keep the typed text even when it does not parse; the object then gets 0.
    // So stored and shown may differ until the row is refreshed.
    QTest::newRow("layer abc") << int(TriggerObject) << 4 << "abc" << "0" << "abc";
    QTest::newRow("layer fraction") << int(CurveObject) << 4 << "1.5" << "0" << "1.5";
    // 4294967296 is 2 to the power 32, one past the largest unsigned 32-bit value. It counts as
    // unparsable and gives 0, with no wrapping or clamping.
    QTest::newRow("layer beyond 32 bits") << int(CurveObject) << 4 << "4294967296" << "0"
                                          << "4294967296";
    // The two port columns parse differently: a curve's port is read as a real number and cut, so
    // 1980.9 gives 1980, while a trigger's port must be a whole number and gives 0.
    QTest::newRow("curve port cut") << int(CurveObject) << 10 << "1980.9" << "1980" << "1980.9";
    QTest::newRow("curve port overflow") << int(CurveObject) << 10 << "1e20" << "0" << "1e20";
    QTest::newRow("trigger port fraction") << int(TriggerObject) << 6 << "1980.9" << "0"
                                           << "1980.9";
    QTest::newRow("curve host") << int(CurveObject) << 9 << "10.0.0.1" << "10.0.0.1"
                                << "10.0.0.1";
    QTest::newRow("trigger host") << int(TriggerObject) << 5 << "h" << "h" << "h";
    QTest::newRow("trigger value") << int(TriggerObject) << 7 << "-3" << "-3" << "-3";
    QTest::newRow("real min below points") << int(CurveObject) << 7 << "-1" << "-1" << "-1";
    // Bounds have to enclose the points. 0.5 lies above the lowest point 0.2, so the bound becomes
    // 0.2, and unlike the whole-number cells this one is rewritten with the value in force.
    QTest::newRow("real min above a point") << int(CurveObject) << 7 << "0.5" << "0.2" << "0.2";
    QTest::newRow("real max below a point") << int(CurveObject) << 8 << "0.1234567" << "0.8"
                                            << "0.8";
    // Formatting keeps six significant digits, so -0.1234567 is shown as -0.123457.
    QTest::newRow("real min precision") << int(CurveObject) << 7 << "-0.1234567" << "-0.123457"
                                        << "-0.123457";
    // NaN must not reach the curve: the maximum ends at the highest point, 0.8, and not at the
    // earlier bound of 1.
    QTest::newRow("real max nan") << int(CurveObject) << 8 << "nan" << "0.8" << "0.8";
    QTest::newRow("speed") << int(CursorObject) << 6 << "2.5" << "2.5" << "2.5";
    QTest::newRow("speed inf") << int(CursorObject) << 6 << "inf" << "0" << "inf";
    // 1e39 is beyond the largest float, about 3.4e38, and is treated like inf: the speed becomes 0
    // and the cell keeps the text.
    QTest::newRow("speed overflow") << int(CursorObject) << 6 << "1e39" << "0" << "1e39";
    QTest::newRow("width") << int(CursorObject) << 7 << "0.25" << "0.25" << "0.25";
}

namespace {

QString storedValue(const Fixture &f, int kind, int col)
{
    using SvNumbers::formatFloat;
    using SvNumbers::formatInt;
    // The casts give every branch the same type, which the conditional operator needs, so the
    // columns common to all kinds can be read through the base class.
    const SvObject *o = kind == CurveObject    ? static_cast<SvObject *>(f.curve)
                        : kind == TrajectObject ? static_cast<SvObject *>(f.circle)
                        : kind == CursorObject  ? static_cast<SvObject *>(f.cursor)
                                                : static_cast<SvObject *>(f.trigger);
    switch (col) {
    case 1:
        return o->name();
    case 2:
        return formatInt(o->customID());
    case 3:
        return formatInt(o->groupID());
    case 4:
        return formatInt(o->layer());
    default:
        break;
    }
    if (kind == CurveObject) {
        switch (col) {
        case 7:
            return formatFloat(f.curve->realMin());
        case 8:
            return formatFloat(f.curve->realMax());
        case 9:
            return f.curve->host();
        case 10:
            return formatInt(f.curve->port());
        }
    }
    // Only columns 6 and 7 reach this line for a cursor in these tests; any other column above 4
    // would be reported as the width.
    if (kind == CursorObject)
        return formatFloat(col == 6 ? f.cursor->speedFactor() : f.cursor->width());
    if (kind == TriggerObject) {
        switch (col) {
        case 5:
            return f.trigger->host();
        case 6:
            return formatInt(f.trigger->port());
        case 7:
            return formatInt(f.trigger->value());
        }
    }
    return QString();
}

} // namespace

void tst_SvControlCenter::cellEdits()
{
    QFETCH(int, kind);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    // setText on an item emits cellChanged, just as committing a cell editor does, so the window's
    // edit handler has finished before the next line.
    cc.table(kind)->item(0, col)->setText(text);
    QCOMPARE(storedValue(f, kind, col), stored);
    QCOMPARE(cell(cc.table(kind), 0, col), shown);
    // The edit goes straight to the score's object, without a call on the host that would be
    // recorded.
    QVERIFY(f.host.calls.isEmpty());
}

void tst_SvControlCenter::overflowingBoundKeepsTheOld_data()
{
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Each bound is a float; their distance is not.
    QTest::newRow("min after a huge max") << 8 << "3e38" << 7 << "-3e38" << "0";
    QTest::newRow("max after a huge min") << 7 << "-3e38" << 8 << "3e38" << "1";
    // Here the distance is 3.3e38, still a finite float, so the same order of edits is accepted.
    QTest::newRow("min within") << 8 << "3e38" << 7 << "-3e37" << "-3e+37";
}

void tst_SvControlCenter::overflowingBoundKeepsTheOld()
{
    QFETCH(int, firstCol);
    QFETCH(QString, first);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    QTableWidget *t = cc.table(CurveObject);
    // The first edit has to succeed, as its distance to the other bound is only about 3e38; the
    // second then meets the limit.
    t->item(0, firstCol)->setText(first);
    t->item(0, col)->setText(text);
    QCOMPARE(SvNumbers::formatFloat(col == 7 ? f.curve->realMin() : f.curve->realMax()), shown);
    QCOMPARE(cell(t, 0, col), shown);
    QVERIFY(f.curve->isFinite());
}

void tst_SvControlCenter::cellEditFindsRowById()
{
    // Curve 1 is in the score without a row (a drawn curve), so row 1 shows
    // curve 2 while position 1 of the ID list is curve 1.
    SvFakeToolHost host;
    SvScore &score = *host.score();
    addCurve(score, 0, {0.0f, 1.0f});
    addCurve(score, 2, {0.0f, 1.0f});
    SvControlCenter cc(host, nullptr);
    // Added after the window was built, so the fill did not see it and no row was requested.
    SvCurve *drawn = addCurve(score, 1, {0.0f, 1.0f});
    QTableWidget *t = cc.table(CurveObject);
    QCOMPARE(column0(t), QStringList({"0", "2"}));

    t->item(1, 1)->setText(QStringLiteral("edited"));
    t->item(1, 4)->setText(QStringLiteral("5"));
    // Had the handler taken the row number as a position among the score's IDs, curve 1 would have
    // received both edits. Reading the ID from column 0 of the row leads to curve 2.
    QCOMPARE(score.curve(2)->name(), QStringLiteral("edited"));
    QCOMPARE(score.curve(2)->layer(), 5);
    QCOMPARE(drawn->name(), QStringLiteral("curve"));
    QCOMPARE(drawn->layer(), 0);

    // Its row arrives later, in its place.
    cc.addOrRemoveObjectRow(CurveObject, true, 1);
    QCOMPARE(column0(t), QStringList({"0", "1", "2"}));
    t->item(1, 1)->setText(QStringLiteral("drawn"));
    QCOMPARE(drawn->name(), QStringLiteral("drawn"));
    QCOMPARE(score.curve(2)->name(), QStringLiteral("edited"));
}

void tst_SvControlCenter::cellEditTakesEditLock()
{
    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    std::atomic<bool> held = false;
    std::thread holder([&] {
        SvEditLock lock(*f.host.scheduler());
        held = true;
        QThread::msleep(300);
    });
    // Waits until the other thread really holds the lock; otherwise the edit could get in first
    // and the measured time would mean nothing.
    while (!held)
        QThread::msleep(1);
    QElapsedTimer timer;
    timer.start();
    cc.table(CursorObject)->item(0, 6)->setText(QStringLiteral("3"));
    // Read before the join, so it covers only the time the edit itself was blocked.
    const qint64 waited = timer.elapsed();
    // Joined ahead of the checks: a failing check returns from the function, and destroying a
    // thread that was not joined ends the program.
    holder.join();
    QCOMPARE(f.cursor->speedFactor(), 3.0f);
    // The lock is held for 300 ms, but the timer starts a little after that hold began. A limit of
    // 200 leaves room for the gap and still rules out an edit that did not wait.
    QVERIFY2(waited >= 200, qPrintable(QString::number(waited)));
}

void tst_SvControlCenter::styleSweep()
{
    SvFakeToolHost host;
    SvScore &score = *host.score();
    for (int id = 0; id < 3; ++id)
        addCurve(score, id, {0.0f, 1.0f, 0.5f});
    SvControlCenter cc(host, nullptr);
    QTableWidget *t = cc.table(CurveObject);
    SvCurve *rowless = addCurve(score, 3, {0.0f, 1.0f});
    // Curve 1 left the score without its row going (a stale row), and row 2
    // lost its box: both are stepped over.
    score.removeObject(1, CurveObject);
    t->removeCellWidget(2, 6);
    QCOMPARE(t->rowCount(), 3);

    auto *box = qobject_cast<QComboBox *>(t->cellWidget(0, 6));
    // One change runs the handler over the whole table. Row 0 is applied, row 1 finds no curve,
    // row 2 has no box, and curve 3 has no row and so stays as it was.
    box->setCurrentIndex(1);
    QCOMPARE(score.curve(0)->drawType(), int(SplinesDraw));
    QVERIFY(score.curve(0)->spline() != nullptr);
    QCOMPARE(score.curve(2)->drawType(), int(LinesDraw));
    QCOMPARE(rowless->drawType(), int(LinesDraw));

    // Every row is applied from its own box, not only the changed one.
    addCurve(score, 1, {0.0f, 1.0f}, SplinesDraw);
    // The stale row 1 is still there and is reused for the new curve 1, which brings its box to
    // Splines.
    cc.addOrRemoveObjectRow(CurveObject, true, 1);
    {
        // Blocking the signal leaves box 0 at Lines while curve 0 is still drawn as Splines. Only
        // a sweep that reads every box can bring the two together again.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(0);
    }
    auto *box1 = qobject_cast<QComboBox *>(t->cellWidget(1, 6));
    QCOMPARE(box1->currentIndex(), 1);
    box1->setCurrentIndex(0);
    QCOMPARE(score.curve(0)->drawType(), int(LinesDraw));
    QCOMPARE(score.curve(1)->drawType(), int(LinesDraw));
}

void tst_SvControlCenter::directionAndModeSweeps()
{
    SvFakeToolHost host;
    SvScore &score = *host.score();
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(10, 0));
    SvCursor *a = addCursor(score, 0, line, true, SingleMode, 1.0f, 2.0f, 6.0f);
    SvCursor *b = addCursor(score, 1, line, true, SingleMode, 1.0f, 1.0f, 3.0f);
    SvControlCenter cc(host, nullptr);
    QTableWidget *t = cc.table(CursorObject);

    qobject_cast<QComboBox *>(t->cellWidget(0, 8))->setCurrentIndex(1);
    QVERIFY(!a->isForward());
    QVERIFY(b->isForward());
    // Mirrored so the run keeps its place seen from the other end.
    QCOMPARE(a->initOffset(), 4.0f);
    QCOMPARE(a->finalOffset(), 8.0f);
    // The sweep passes this row too, but its direction did not change, so its offsets must not be
    // mirrored; they would otherwise become 7 and 9.
    QCOMPARE(b->initOffset(), 1.0f);

    qobject_cast<QComboBox *>(t->cellWidget(1, 9))->setCurrentIndex(2);
    QCOMPARE(b->mode(), int(FwdBckwdMode));
    QCOMPARE(a->mode(), int(SingleMode));
}

namespace {

// The index a choice cell shows for its object.
int choiceOf(int kind, int col, const SvObject *object)
{
    if (kind == CurveObject)
        return static_cast<const SvCurve *>(object)->drawType() == LinesDraw ? 0 : 1;
    // The cast relies on the caller passing a cursor for every kind other than curves. Box index 0
    // stands for forward, and the mode number is itself the index.
    const auto *cursor = static_cast<const SvCursor *>(object);
    return col == 8 ? (cursor->isForward() ? 0 : 1) : int(cursor->mode());
}

// Curves of both styles and cursors of both directions and every mode, some
// rows filled at construction and one added after.
struct ChoiceFixture {
    SvFakeToolHost host;
    SvTraject *line = nullptr;

    ChoiceFixture()
    {
        SvScore &score = *host.score();
        for (int id = 0; id < 4; ++id)
            addCurve(score, id, {0.2f, 0.8f, 0.5f}, id % 2 ? SplinesDraw : LinesDraw);
        line = addLine(score, 0, pt(0, 0), pt(10, 0));
        // Remainders by 2 and by 3 run through all six pairs of direction and mode for IDs 0 to 5:
        // ID 1 is backward with mode 1, ID 4 forward with mode 1.
        for (int id = 0; id < 6; ++id)
            addCursor(score, id, line, id % 2 == 0, id % 3, 1.0f, 1.0f, 3.0f);
        score.updateNextIDs();
    }

    void addRows(SvControlCenter &cc)
    {
        // These objects come after the window's fill, so their rows take the insert path, whose
        // boxes must match the ones made at construction.
        SvScore &score = *host.score();
        addCurve(score, 4, {0.1f, 0.9f}, SplinesDraw);
        addCursor(score, 6, line, false, FwdBckwdMode, 1.0f, 1.0f, 3.0f);
        score.updateNextIDs();
        cc.addOrRemoveObjectRow(CurveObject, true, 4);
        cc.addOrRemoveObjectRow(CursorObject, true, 6);
    }

    SvObject *objectAt(SvControlCenter &cc, int kind, int row)
    {
        // Goes by the ID shown in the row, so the object is the one the table claims to show,
        // whatever its position in the score.
        const int id = cell(cc.table(kind), row, 0).toInt();
        return kind == CurveObject ? static_cast<SvObject *>(host.score()->curve(id))
                                   : host.score()->cursor(id);
    }
};

} // namespace

void tst_SvControlCenter::choiceBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("curves, Style") << int(CurveObject) << 6 << QStringList{"Lines", "Splines"};
    QTest::newRow("cursors, Playback")
        << int(CursorObject) << 8 << QStringList{"Forward", "Backward"};
    QTest::newRow("cursors, Mode")
        << int(CursorObject) << 9 << QStringList{"Single", "Repeat", "Fwd/Bckwd"};
}

// Every box of a choice column offers the entries a box filled by its own
// addItems offers, shows its object's choice, and a choice made in any box
// sets every object of the table from its own box; no box's entries change.
void tst_SvControlCenter::choiceBoxes()
{
    QFETCH(int, kind);
    QFETCH(int, col);
    QFETCH(QStringList, entries);

    ChoiceFixture f;
    SvControlCenter cc(f.host, nullptr);
    f.addRows(cc);
    QTableWidget *t = cc.table(kind);
    QComboBox reference;
    // An ordinary combo box is the yardstick: the item data and flags of the table's boxes must
    // equal what addItems produces, even though their models are shared.
    reference.addItems(entries);
    const QAbstractItemModel *ref = reference.model();

    // Fetched anew each time instead of kept, so a box that was replaced while its row was
    // rewritten is not used through an old pointer.
    auto boxAt = [&](int row) { return qobject_cast<QComboBox *>(t->cellWidget(row, col)); };
    auto checkAll = [&](const char *when) {
        for (int row = 0; row < t->rowCount(); ++row) {
            const QComboBox *box = boxAt(row);
            QVERIFY2(box, when);
            QVERIFY(!t->item(row, col));
            QVERIFY(!box->isEditable());
            QCOMPARE(box->count(), int(entries.size()));
            for (int i = 0; i < entries.size(); ++i) {
                // Goes through the box's own root and column, so the comparison also holds if the
                // shared model does not keep its entries where a plain box does.
                const QModelIndex at = box->model()->index(i, box->modelColumn(), box->rootModelIndex());
                QCOMPARE(box->itemText(i), entries[i]);
                QCOMPARE(box->model()->itemData(at), ref->itemData(ref->index(i, 0)));
                QCOMPARE(box->model()->flags(at), ref->flags(ref->index(i, 0)));
            }
            QCOMPARE(box->currentIndex(), choiceOf(kind, col, f.objectAt(cc, kind, row)));
        }
    };

    // Four curves and six cursors come from the fixture, and addRows adds one of each.
    QCOMPARE(t->rowCount(), kind == CurveObject ? 5 : 7);
    checkAll("filled");
    // A failed check inside the lambda returns only from the lambda, so the test has to ask for
    // the failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    for (int row = 0; row < t->rowCount(); ++row) {
        for (int i = 0; i < entries.size(); ++i) {
            // Choosing the index already shown emits no change signal, so there would be nothing
            // to test.
            if (boxAt(row)->currentIndex() == i)
                continue;
            boxAt(row)->setCurrentIndex(i);
            QCOMPARE(choiceOf(kind, col, f.objectAt(cc, kind, row)), i);
            // All rows are checked after each choice: the handler applies the whole table, so a
            // box out of step with its object would change an object nobody touched.
            checkAll("after a choice");
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A refreshed row shows the object's new choice.
    SvObject *object = f.objectAt(cc, kind, 2);
    // The remainder wraps the last entry round to the first, so the new choice is valid and
    // differs from the present one in every column.
    const int next = (choiceOf(kind, col, object) + 1) % int(entries.size());
    if (kind == CurveObject)
        static_cast<SvCurve *>(object)->setDrawType(LinesDraw - next);
    else if (col == 8)
        static_cast<SvCursor *>(object)->setForward(next == 0);
    else
        static_cast<SvCursor *>(object)->setMode(next);
    cc.refreshObjectRow(kind, object->id());
    QCOMPARE(boxAt(2)->currentIndex(), next);
    checkAll("refreshed");
}

// One set of entries per choice column, shared by up to 64 boxes, and one
// brush for the read-only cells, however many rows.
void tst_SvControlCenter::sharedEntriesAndBrush()
{
    ChoiceFixture f;
    SvControlCenter cc(f.host, nullptr);
    f.addRows(cc);
    QSet<const QAbstractItemModel *> models;
    for (const auto &[kind, col] : {std::pair{int(CurveObject), 6}, std::pair{int(CursorObject), 8},
                                    std::pair{int(CursorObject), 9}}) {
        QTableWidget *t = cc.table(kind);
        const QAbstractItemModel *first =
            qobject_cast<QComboBox *>(t->cellWidget(0, col))->model();
        for (int row = 1; row < t->rowCount(); ++row)
            QCOMPARE(qobject_cast<QComboBox *>(t->cellWidget(row, col))->model(), first);
        models.insert(first);
    }
    // Direction and mode share a table but not their entries, so the three choice columns come to
    // three different models.
    QCOMPARE(models.size(), 3);

    // A long column shares a few models, and the models of rows that went
    // go with them.
    SvScore &score = *f.host.score();
    for (int id = 5; id < 200; ++id) {
        addCurve(score, id, {0.2f, 0.8f});
        cc.addOrRemoveObjectRow(CurveObject, true, id);
    }
    QTableWidget *curves = cc.table(CurveObject);
    QSet<const QAbstractItemModel *> styleModels;
    for (int row = 0; row < curves->rowCount(); ++row) {
        const auto *box = qobject_cast<QComboBox *>(curves->cellWidget(row, 6));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("Lines"));
        QCOMPARE(box->itemText(1), QStringLiteral("Splines"));
        styleModels.insert(box->model());
    }
    // 200 rows at no more than 64 boxes per model need 64 + 64 + 64 + 8, hence four models.
    QCOMPARE(styleModels.size(), 4);
    for (int id = 0; id < 200; ++id)
        cc.addOrRemoveObjectRow(CurveObject, false, id);
    QCOMPARE(curves->rowCount(), 0);
    // Outside an event loop deferred deletions wait until they are sent by hand. Deleting one
    // object may queue another, such as a model after its last box, so it is done three times.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After all curve rows are gone, one model for each of the three choice columns is left
    // directly under the window; the additional Style models went with their rows.
    QCOMPARE(cc.findChildren<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);

    const QBrushData *brush = nullptr;
    int readOnly = 0;
    for (int kind = 0; kind < 4; ++kind) {
        QTableWidget *t = cc.table(kind);
        for (int row = 0; row < t->rowCount(); ++row) {
            for (int col = 0; col < t->columnCount(); ++col) {
                const QTableWidgetItem *item = t->item(row, col);
                if (!item || item->flags() != Qt::NoItemFlags)
                    continue;
                QBrush b = item->data(Qt::BackgroundRole).value<QBrush>();
                QCOMPARE(b.color(), QColor(0, 0, 0, 3));
                if (!brush)
                    brush = b.data_ptr().get();
                // Equal data pointers mean that the brushes are copies sharing one set of data;
                // brushes merely equal in colour would have different pointers.
                QCOMPARE(b.data_ptr().get(), brush);
                ++readOnly;
            }
        }
    }
    // Guards against loops that found nothing. One trajectory row with 3 read-only cells and seven
    // cursor rows with 2 each make 17.
    QVERIFY(readOnly > 10);
}

void tst_SvControlCenter::backspaceTwoTables()
{
    Fixture f;
    SvScore &score = *f.host.score();
    addTrigger(score, 1, 3.0f, 3.0f);
    SvControlCenter cc(f.host, nullptr);
    // Without this the host would take objects out of the score while their rows stayed in the
    // tables.
    f.host.rows = &cc;
    f.host.checkLock = true;
    // The trigger tab is in front while a curve row is selected behind it: the deletion covers the
    // selections of all the tables, not just the visible one.
    cc.tabWidget()->setCurrentIndex(TriggerObject);
    selectRow(cc.table(TriggerObject), 1);
    selectRow(cc.table(CurveObject), 0);
    // A row with only some cells selected is not selected as a whole.
    cc.table(TriggerObject)->setCurrentCell(0, 2, QItemSelectionModel::Select);

    releaseBackspace(&cc);
    QCOMPARE(f.host.callsNamed(QStringLiteral("removeObject")).size(), 2);
    // Each removal arrived while another thread could take the edit lock. The window therefore
    // must not hold it around the call, or a view that takes the lock elsewhere would have to
    // wait.
    QVERIFY(!f.host.lockFreeAtCalls.contains(false));
    // Asked by ID, because f.curve pointed to an object that has now been removed.
    QVERIFY(!score.containsCurve(0));
    QVERIFY(!score.containsTrigger(1));
    QVERIFY(score.containsTrigger(0));
    QCOMPARE(column0(cc.table(TriggerObject)), QStringList({"0"}));
    QCOMPARE(cc.table(CurveObject)->rowCount(), 0);
    QCOMPARE(captions(cc), QStringList({"0 Curves", "1 Trajects", "1 Cursors", "1 Triggers"}));
    QCOMPARE(f.host.loads, 1);

    // Nothing selected: nothing deleted, counts and captions still refreshed.
    releaseBackspace(&cc);
    QCOMPARE(f.host.callsNamed(QStringLiteral("removeObject")).size(), 2);
    // The reload runs once per accepted release, whatever the number of deleted rows: one after
    // two removals, and one more after none.
    QCOMPARE(f.host.loads, 2);
}

void tst_SvControlCenter::backspaceTrajectoryCascade()
{
    SvFakeToolHost host;
    SvScore &score = *host.score();
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(10, 0));
    addLine(score, 1, pt(0, 5), pt(10, 5));
    for (int id = 0; id < 3; ++id)
        addCursor(score, id, line, true, SingleMode, 1.0f, 0.0f, 10.0f);
    addCursor(score, 3, score.traject(1), true, SingleMode, 1.0f, 0.0f, 10.0f);
    SvControlCenter cc(host, nullptr);
    host.rows = &cc;

    selectRow(cc.table(TrajectObject), 0);
    // Cursor 1 is selected as well but belongs to the selected trajectory, so it is already gone
    // when the cursors' turn comes and must not be removed a second time.
    selectRow(cc.table(CursorObject), 1);
    // Released over a table, not in a cell editor: the table passes it on.
    releaseBackspace(cc.table(CursorObject)->viewport());

    const auto removed = host.callsNamed(QStringLiteral("removeObject"));
    // A single call, for the trajectory. The host removes cursors 0, 1 and 2 inside that call,
    // with their rows, while cursor 3 on the other line stays.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0].args, QVariantList({int(TrajectObject), 0}));
    QCOMPARE(score.cursorIDs(), QList<int32_t>({3}));
    QCOMPARE(column0(cc.table(CursorObject)), QStringList({"3"}));
    QCOMPARE(column0(cc.table(TrajectObject)), QStringList({"1"}));
    QCOMPARE(captions(cc), QStringList({"0 Curves", "1 Trajects", "1 Cursors", "0 Triggers"}));
}

void tst_SvControlCenter::backspaceStaleAndMissing()
{
    SvFakeToolHost host;
    SvScore &score = *host.score();
    for (int id = 0; id < 3; ++id)
        addTrigger(score, id, 1.0f, 1.0f);
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(10, 0));
    addCursor(score, 0, line, true, SingleMode, 1.0f, 0.0f, 10.0f);
    SvControlCenter cc(host, nullptr);
    host.rows = &cc;

    // Trigger 1 left the score, its row stayed: the row goes, nothing else.
    score.removeObject(1, TriggerObject);
    selectRow(cc.table(TriggerObject), 1);
    // The cursors table lost its items: its rows are stepped over.
    cc.clearCursorTable();
    selectRow(cc.table(CursorObject), 0);
    releaseBackspace(&cc);

    // The stale trigger row is dropped by the window itself, without asking the host to remove an
    // object the score no longer holds.
    QVERIFY(host.callsNamed(QStringLiteral("removeObject")).isEmpty());
    QCOMPARE(column0(cc.table(TriggerObject)), QStringList({"0", "2"}));
    QCOMPARE(cc.table(CursorObject)->rowCount(), 1);
    QVERIFY(score.containsCursor(0));

    // Rows without items are rewritten by a refresh, never dereferenced.
    cc.refreshObjectRow(CursorObject, 0);
    cc.addOrRemoveObjectRow(CursorObject, true, 0);
    // No row carries ID 0 after the clearing, so the add puts in a new one below the row without
    // items. The edit on row 1 then reaches cursor 0 through the new row's ID.
    QCOMPARE(column0(cc.table(CursorObject)), QStringList({"<none>", "0"}));
    cc.table(CursorObject)->item(1, 1)->setText(QStringLiteral("still edits"));
    QCOMPARE(score.cursor(0)->name(), QStringLiteral("still edits"));
}

void tst_SvControlCenter::backspaceIgnored_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("auto-repeated") << "repeat";
    QTest::newRow("inside a cell editor") << "editor";
    QTest::newRow("another key") << "other";
}

void tst_SvControlCenter::backspaceIgnored()
{
    QFETCH(QString, how);

    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    f.host.rows = &cc;
    cc.tabWidget()->setCurrentIndex(TriggerObject);
    cc.show();
    // The cell editor needs a window that is really on screen, or the keys of the third case would
    // not go to a focused line edit.
    QVERIFY(QTest::qWaitForWindowExposed(&cc));
    QTableWidget *t = cc.table(TriggerObject);
    // A curve stays selected in all three cases, so a release that was wrongly accepted would
    // delete it and show up in the checks.
    selectRow(cc.table(CurveObject), 0);

    if (how == QLatin1String("repeat")) {
        releaseBackspace(&cc, true);
    } else if (how == QLatin1String("other")) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(&cc, &release);
    } else {
        t->editItem(t->item(0, 1));
        auto *editor = t->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Editing starts with the whole text selected; End drops that selection and puts the caret
        // last, so Backspace takes one character as in ordinary typing.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyPress(editor, Qt::Key_Backspace);
        QTest::keyRelease(editor, Qt::Key_Backspace);
    }
    QVERIFY(f.host.callsNamed(QStringLiteral("removeObject")).isEmpty());
    QCOMPARE(cc.table(CurveObject)->rowCount(), 1);
    // An ignored release stops before the reload too, unlike an accepted one with nothing
    // selected.
    QCOMPARE(f.host.loads, 0);
    QVERIFY(f.host.score()->containsCurve(0));
}

void tst_SvControlCenter::columnWidths()
{
    Fixture f;
    SvControlCenter cc(f.host, nullptr);
    QTableWidget *t = cc.table(TriggerObject);
    const int before = t->columnWidth(1);

    // Hidden: a long name changes no width.
    const QString longName(200, QLatin1Char('w'));
    f.trigger->setName(longName);
    cc.refreshObjectRow(TriggerObject, 0);
    // A table that has not been seen is not measured on each write; the width is settled when it
    // is first shown.
    QCOMPARE(t->columnWidth(1), before);

    // The first sight of a table fits it whole.
    cc.tabWidget()->setCurrentIndex(TriggerObject);
    cc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cc));
    const int fitted = t->columnWidth(1);
    QVERIFY(fitted > before);
    // Measured with the table's own font, so the check holds on any platform or scaling.
    QVERIFY(fitted >= t->fontMetrics().horizontalAdvance(longName));

    // Seen: a write only widens its own column.
    const int hostWidth = t->columnWidth(5);
    f.trigger->setName(longName + longName);
    // The host text becomes much shorter while the name doubles: column 5 must keep its width and
    // only column 1 may grow.
    f.trigger->setHost(QStringLiteral("h"));
    cc.refreshObjectRow(TriggerObject, 0);
    QVERIFY(t->columnWidth(1) >= t->fontMetrics().horizontalAdvance(longName + longName));
    QCOMPARE(t->columnWidth(5), hostWidth);
    f.trigger->setName(QStringLiteral("x"));
    cc.refreshObjectRow(TriggerObject, 0);
    // A one-letter name does not shrink the column, so its width stays at that of the longest text
    // written since the table was shown.
    QVERIFY(t->columnWidth(1) > fitted);
}

// Supplies main with the application object that widgets need and runs the private slots in order;
// a slot ending in _data fills the rows for the test of the same name. The moc output has to be
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_SvControlCenter)
#include "tst_SvControlCenter.moc"
