/*
 * Shows the score's curves, trajectories, cursors and triggers as four editable tables, one per
 * tab, and writes edits back to the objects. The tables hold IDs and text, not object pointers:
 * each edit reads the ID in column 0 and looks the object up in the host's score again. Typed
 * cells arrive through cellChanged and applyCell, while a change in a choice box runs a sweep over
 * its whole column. In the other direction writeRow fills a row from its object with the table's
 * signals blocked, so showing a value is not taken for an edit. A hash per table maps IDs to rows
 * and has to follow each insert and removal. Column fitting is put off until a table is on screen.
 */
#include "SvControlCenter.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvNumbers.h"
#include "SvScore.h"
#include "SvToolHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Positions counted from 0 in the lists of headers(): Style is the seventh curve column, Playback
// and Mode the ninth and tenth cursor columns. Moving a header means changing these and the column
// numbers in writeRow and applyCell.
constexpr int curvesStyleCol = 6;
constexpr int cursorsPlaybackCol = 8;
constexpr int cursorsModeCol = 9;

// Kinds index the per-kind arrays and equal the tab positions, so a kind from a caller, or a
// current tab of -1, is checked here before it is used as an index.
bool validKind(int kind)
{
    return kind >= CurveObject && kind <= TriggerObject;
}

// Applies an object change; while the score may be playing the playback
// thread must not read the object half-changed.
template <typename F>
void underLock(SvScheduler *scheduler, F change)
{
    // Without a scheduler the change runs directly. With one, the lock lasts until the end of this
    // block, so it covers the change and nothing after it.
    if (scheduler) {
        SvEditLock lock(*scheduler);
        change();
    } else {
        change();
    }
}

// The lists are function statics, so the returned reference stays valid for the life of the
// program. Their sizes also set the tables' column counts in the constructor.
const QStringList &headers(int kind)
{
    static const QStringList curves{
        QStringLiteral("ID"),      QStringLiteral("Name"),     QStringLiteral("Custom ID"),
        QStringLiteral("Group ID"), QStringLiteral("Layer"),   QStringLiteral("Duration"),
        QStringLiteral("Style"),   QStringLiteral("Real Min"), QStringLiteral("Real Max"),
        QStringLiteral("Host IP"), QStringLiteral("UDP Port")};
    static const QStringList trajects{QStringLiteral("ID"),       QStringLiteral("Name"),
                                      QStringLiteral("Custom ID"), QStringLiteral("Group ID"),
                                      QStringLiteral("Layer"),    QStringLiteral("Type"),
                                      QStringLiteral("Length")};
    static const QStringList cursors{
        QStringLiteral("ID"),        QStringLiteral("Name"),  QStringLiteral("Custom ID"),
        QStringLiteral("Group ID"),  QStringLiteral("Layer"), QStringLiteral("Parent ID"),
        QStringLiteral("Speed"),     QStringLiteral("Width"), QStringLiteral("Playback"),
        QStringLiteral("Mode")};
    static const QStringList triggers{QStringLiteral("ID"),       QStringLiteral("Name"),
                                      QStringLiteral("Custom ID"), QStringLiteral("Group ID"),
                                      QStringLiteral("Layer"),    QStringLiteral("Host IP"),
                                      QStringLiteral("UDP Port"), QStringLiteral("Value")};
    switch (kind) {
    case CurveObject:
        return curves;
    case TrajectObject:
        return trajects;
    case CursorObject:
        return cursors;
    default:
        return triggers;
    }
}

// The columns that are fitted to their contents: not the choice columns.
bool fittedColumn(int kind, int col)
{
    if (kind == CurveObject)
        return col != curvesStyleCol;
    if (kind == CursorObject)
        return col != cursorsPlaybackCol && col != cursorsModeCol;
    return true;
}

// Entries exactly as a box's own addItems makes them, in a model that up
// to boxesPerModel boxes of a column share. A box that goes disconnects
// from its model by walking the connections of every box on it, so one
// model for a whole column would make closing a large score quadratic. No
// box may change the entries (none is editable, and nothing adds or renames
// entries), or every box on the model would change.
class SvChoiceEntries : public QStandardItemModel
{
public:
    // A column of 200 boxes built one after another uses four models: three with 64 boxes and one
    // with 8.
    static constexpr int boxesPerModel = 64;

    SvChoiceEntries(const QStringList &entries, QObject *owner)
        : QStandardItemModel(owner)
    {
        // The temporary box only writes the entries into this model. It does not go through
        // take(), so it is not counted, and the model outlives it because its parent is the owner,
        // not the box.
        QComboBox filler;
        filler.setModel(this);
        filler.addItems(entries);
    }

    // Counts boxes ever taken, not those still alive: a model whose boxes have gone does not get
    // new ones in their place.
    bool full() const { return m_taken >= boxesPerModel; }

    void take(QComboBox *box)
    {
        box->setModel(this);
        ++m_taken;
        ++m_boxes;
        // With this model as the context object, the connection ends if the model is destroyed
        // first. A model that loses its last box before it is retired stays, ready for the next
        // one.
        connect(box, &QObject::destroyed, this, [this] {
            if (--m_boxes == 0 && m_retired)
                deleteLater();
        });
    }

    // New boxes take another model; this one goes with its last box.
    void retire()
    {
        // The flag is set before the count is tested, so a model without boxes goes at once and
        // any other goes when the destroyed handler counts down to 0.
        m_retired = true;
        if (m_boxes == 0)
            deleteLater();
    }

private:
    int m_taken = 0;
    int m_boxes = 0;
    bool m_retired = false;
};

// The position of an entry is its meaning: setChoice selects by index and the three sweeps turn
// the index back into a draw type, a direction or a mode. Reordering a list would change what the
// boxes store.
QStringList choiceEntries(int which)
{
    switch (which) {
    case 0:
        return {QStringLiteral("Lines"), QStringLiteral("Splines")};
    case 1:
        return {QStringLiteral("Forward"), QStringLiteral("Backward")};
    default:
        return {QStringLiteral("Single"), QStringLiteral("Repeat"), QStringLiteral("Fwd/Bckwd")};
    }
}

QString captionFormat(int kind)
{
    switch (kind) {
    case CurveObject:
        return QStringLiteral("%1 Curves");
    case TrajectObject:
        return QStringLiteral("%1 Trajects");
    case CursorObject:
        return QStringLiteral("%1 Cursors");
    default:
        return QStringLiteral("%1 Triggers");
    }
}

} // namespace

SvControlCenter::SvControlCenter(SvToolHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    m_tabs = new QTabWidget(this);
    for (int kind = CurveObject; kind <= TriggerObject; ++kind) {
        m_pages[kind] = new QWidget;
        m_tables[kind] = new QTableWidget(0, int(headers(kind).size()), m_pages[kind]);
        m_tables[kind]->move(0, 0);
    }
    // There are no tabs to caption yet, so this call only stores the four counts.
    updateTabTitles();
    // Tabs are added in the order of the kinds, because tableSeen, fitCurrentIfDirty and
    // updateTabTitles use a kind as a tab index and the other way round.
    m_tabs->addTab(m_pages[CurveObject], QStringLiteral("Curves"));
    m_tabs->addTab(m_pages[TrajectObject], QStringLiteral("Trajectories"));
    m_tabs->addTab(m_pages[CursorObject], QStringLiteral("Cursors"));
    m_tabs->addTab(m_pages[TriggerObject], QStringLiteral("Triggers"));

    fillTables();
    // Replaces the plain captions with counted ones, such as "12 Curves"; without a score the
    // plain ones stay.
    updateTabTitles();

    // The edit handlers are connected after the first fill, and each one passes its own kind to
    // applyCell.
    connect(m_tables[CurveObject], &QTableWidget::cellChanged, this,
            &SvControlCenter::updateCurve);
    connect(m_tables[TrajectObject], &QTableWidget::cellChanged, this,
            &SvControlCenter::updateTrajectory);
    connect(m_tables[CursorObject], &QTableWidget::cellChanged, this,
            &SvControlCenter::updateCursor);
    connect(m_tables[TriggerObject], &QTableWidget::cellChanged, this,
            &SvControlCenter::updateTrigger);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_tabs);

    for (int kind = CurveObject; kind <= TriggerObject; ++kind) {
        m_tables[kind]->setMinimumSize(920, 610);
        m_tables[kind]->setHorizontalHeaderLabels(headers(kind));
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { fitCurrentIfDirty(); });

    languageChange();
    resize(QSize(950, 660).expandedTo(minimumSizeHint()));
    setMaximumSize(950, 660);
}

// The dialog's own destructor hides it, which commits an open cell editor:
// that edit must not reach a handler of the half-destroyed window.
SvControlCenter::~SvControlCenter()
{
    for (QTableWidget *t : m_tables)
        t->blockSignals(true);
}

// Null for a kind outside the four, so callers have to test the result.
QTableWidget *SvControlCenter::table(int kind) const
{
    return validKind(kind) ? m_tables[kind] : nullptr;
}

void SvControlCenter::languageChange()
{
    setWindowTitle(tr("Sorvan Control Center"));
}

// Looked up afresh at each use, so no row keeps a pointer to an object that has been removed. Null
// stands for no score, an unknown kind or an ID the score does not find, and callers then leave
// the object side alone.
SvObject *SvControlCenter::objectOf(int kind, int id) const
{
    const SvScore *score = m_host.score();
    if (!score)
        return nullptr;
    switch (kind) {
    case CurveObject:
        return score->curve(id);
    case TrajectObject:
        return score->traject(id);
    case CursorObject:
        return score->cursor(id);
    case TriggerObject:
        return score->trigger(id);
    default:
        return nullptr;
    }
}

// The ok flag has to be tested, not the result: a missing ID cell and text that is not a number
// both give 0 with ok false.
int SvControlCenter::rowIdAt(int kind, int row, bool *ok) const
{
    const QTableWidgetItem *item = m_tables[kind]->item(row, 0);
    if (!item) {
        *ok = false;
        return 0;
    }
    return item->text().toInt(ok);
}

// Answers from the index when it can, and checks the answer against the table. An ID that is not
// in a current index gives -1 without a search; an entry whose row no longer holds that ID forces
// one full rebuild.
int SvControlCenter::rowOf(int kind, int id) const
{
    if (!validKind(kind))
        return -1;
    auto lookup = [&]() -> int {
        const auto it = m_rowIndex[kind].constFind(id);
        if (it == m_rowIndex[kind].constEnd())
            return -1;
        bool ok = false;
        const int row = *it;
        if (row < m_tables[kind]->rowCount() && rowIdAt(kind, row, &ok) == id && ok)
            return row;
        // -2 means the entry is wrong, as opposed to -1, the ID is absent; only -2 leads on to the
        // rebuild.
        return -2;
    };
    if (!m_rowIndexStale[kind]) {
        const int row = lookup();
        if (row != -2)
            return row;
    }
    QHash<int, int> &index = m_rowIndex[kind];
    index.clear();
    ++m_rowIndexBuilds;
    const int rows = m_tables[kind]->rowCount();
    index.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        bool ok = false;
        const int rowId = rowIdAt(kind, row, &ok);
        // The first of several rows with the same ID is kept, so a search gives the topmost one.
        if (ok && !index.contains(rowId))
            index.insert(rowId, row);
    }
    m_rowIndexStale[kind] = false;
    // After a rebuild there is nothing more to try, so a remaining -2 also becomes -1, and callers
    // need only test for a negative row.
    return std::max(lookup(), -1);
}

// Rows stay in ascending ID order: a new row goes after the last row with a
// smaller ID. Rows without an ID cell are stepped over.
int SvControlCenter::insertRowFor(int kind, int id)
{
    // With IDs 3, 5 and 9, a new 7 starts at row 3, steps above 9 to row 2 and stops there because
    // row 1 holds 5, which is smaller.
    QTableWidget *t = m_tables[kind];
    int row = t->rowCount();
    while (row > 0) {
        bool ok = false;
        const int rowId = rowIdAt(kind, row - 1, &ok);
        if (ok && rowId < id)
            break;
        --row;
    }
    // Only rows without an ID cell lie above: keep them above the new row.
    if (row == 0) {
        // Walks down past the rows without an ID and stops at the first larger ID, or at the end
        // of the table.
        while (row < t->rowCount()) {
            bool ok = false;
            const int rowId = rowIdAt(kind, row, &ok);
            if (ok && rowId > id)
                break;
            ++row;
        }
    }
    const QSignalBlocker blocker(t);
    t->insertRow(row);
    // Moves the index entries below the new row. The new ID itself enters the index when writeRow
    // fills the row.
    rowInserted(kind, row);
    return row;
}

// The index follows inserts and removals: the rows after the place move by
// one, nothing is read back from the table. Rows added at the end, as a
// peer building a score adds them, move nothing.
void SvControlCenter::rowInserted(int kind, int row)
{
    // The row count already includes the new row, so rowCount() - 1 is the last row, and a row
    // added there has nothing below it. A stale index is left alone, since rowOf will rebuild it.
    if (m_rowIndexStale[kind] || row >= m_tables[kind]->rowCount() - 1)
        return;
    // For a row inserted at 2, entries 2 and 3 become 3 and 4, while 0 and 1 stay.
    for (auto it = m_rowIndex[kind].begin(); it != m_rowIndex[kind].end(); ++it) {
        if (*it >= row)
            ++*it;
    }
}

// Has to be called after the row has left the table, since it compares against the reduced row
// count, and once for each removed row.
void SvControlCenter::rowRemoved(int kind, int row, bool hadId, int id)
{
    if (m_rowIndexStale[kind])
        return;
    QHash<int, int> &index = m_rowIndex[kind];
    if (hadId) {
        // The entry goes only if it names this row; with a repeated ID it may name another row
        // that still exists.
        const auto it = index.find(id);
        if (it != index.end() && *it == row)
            index.erase(it);
    }
    // The removed row was the last one, so no entry needs to move.
    if (row >= m_tables[kind]->rowCount())
        return;
    // With row 2 removed, entries 3 and 4 become 2 and 3. Any entry still naming row 2 is dropped
    // first, or it would claim the row that has moved up.
    for (auto it = index.begin(); it != index.end();) {
        if (*it == row) {
            it = index.erase(it);
            continue;
        }
        if (*it > row)
            --*it;
        ++it;
    }
}

bool SvControlCenter::tableSeen(int kind) const
{
    return isVisible() && m_tabs->currentIndex() == kind;
}

// Grows the column for one text instead of measuring the whole column, and never narrows it. A
// text 40 pixels wide with a focus margin of 2 gives a margin of 3 and a width of 40 + 6 + 1 = 47.
void SvControlCenter::widenColumn(int kind, int col, const QString &text)
{
    if (!fittedColumn(kind, col))
        return;
    QTableWidget *t = m_tables[kind];
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    const int width = t->fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
    if (width > t->columnWidth(col))
        t->setColumnWidth(col, width);
}

void SvControlCenter::fitTable(int kind)
{
    QTableWidget *t = m_tables[kind];
    for (int col = 0; col < t->columnCount(); ++col) {
        if (fittedColumn(kind, col))
            t->resizeColumnToContents(col);
    }
    m_needsFit[kind] = false;
}

// Called on a tab change and on show, so a table that changed out of sight is measured once, when
// it appears, however many cells were written meanwhile.
void SvControlCenter::fitCurrentIfDirty()
{
    const int kind = m_tabs->currentIndex();
    if (isVisible() && validKind(kind) && m_needsFit[kind])
        fitTable(kind);
}

// Callers block the table's signals first; otherwise cellChanged would send the text straight back
// through applyCell. An unchanged text is not set again.
void SvControlCenter::setText(int kind, int row, int col, const QString &text, bool readOnly)
{
    QTableWidget *t = m_tables[kind];
    QTableWidgetItem *item = t->item(row, col);
    if (!item) {
        // Marked before it is placed: the table hears of it once.
        item = new QTableWidgetItem(text);
        if (readOnly) {
            item->setBackground(m_readOnlyBrush);
            item->setFlags(Qt::NoItemFlags);
        }
        t->setItem(row, col, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
    // Covers an existing cell that was still editable; a cell created above already has these
    // flags.
    if (readOnly && item->flags() != Qt::NoItemFlags) {
        item->setBackground(m_readOnlyBrush);
        item->setFlags(Qt::NoItemFlags);
    }
    if (tableSeen(kind))
        widenColumn(kind, col, text);
    else
        m_needsFit[kind] = true;
}

// Selects an entry in the row's box, creating the box on first use. An existing box is set with
// its signals blocked, because its signal would start a sweep over the whole column.
void SvControlCenter::setChoice(int kind, int row, int col, int index)
{
    QTableWidget *t = m_tables[kind];
    if (auto *box = qobject_cast<QComboBox *>(t->cellWidget(row, col))) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(index);
        return;
    }
    int which = 0;
    void (SvControlCenter::*sweep)() = nullptr;
    // Style is the one choice column of the curves, so the kind is enough there; the cursors have
    // two, told apart by the column.
    if (kind == CurveObject) {
        sweep = &SvControlCenter::updateCurvesDrawTypes;
    } else if (col == cursorsPlaybackCol) {
        which = 1;
        sweep = &SvControlCenter::updateCursorsBackward;
    } else {
        which = 2;
        sweep = &SvControlCenter::updateCursorsMode;
    }
#ifdef SV_BENCH_ENTRIES_PER_BOX
    // The benchmark's reference only: a box filled with its own entries.
    auto *box = new QComboBox;
    box->addItems(choiceEntries(which));
    box->setCurrentIndex(index);
    t->setCellWidget(row, col, box);
    connect(box, &QComboBox::currentIndexChanged, this, sweep);
#else
    // One model per choice column takes new boxes at a time. A full one is retired before it is
    // replaced, and stays alive as long as boxes use it.
    auto *entries = static_cast<SvChoiceEntries *>(m_entries[which]);
    if (!entries || entries->full()) {
        if (entries)
            entries->retire();
        entries = new SvChoiceEntries(choiceEntries(which), this);
        m_entries[which] = entries;
    }
    // Filled, set and placed before it is connected: building a row runs no
    // sweep. The box's own empty model goes when the shared one is set.
    // Sized before it is placed: a box placed unsized first measures the
    // text of its entries, and the table gives it its cell's size anyway.
    auto *box = new QComboBox;
    entries->take(box);
    box->setCurrentIndex(index);
    box->resize(t->columnWidth(col), t->rowHeight(row));
    t->setCellWidget(row, col, box);
    connect(box, &QComboBox::currentIndexChanged, this, sweep);
#endif
}

// FillForm rewrites the whole row with four decimals for measured values; RefreshForm uses the
// short form and leaves the ID, type and parent cells as they are unless they are missing. A speed
// of 1 reads 1.0000 after a fill and 1 after a refresh. The object must not be null and must be of
// the given kind, since it is cast without a check.
void SvControlCenter::writeRow(int kind, int row, SvObject *object, Form form)
{
    using SvNumbers::formatFixed4;
    using SvNumbers::formatFloat;
    using SvNumbers::formatInt;

    const QSignalBlocker blocker(m_tables[kind]);
    const bool fill = form == FillForm;
    if (fill || !m_tables[kind]->item(row, 0)) {
        setText(kind, row, 0, formatInt(object->id()), true);
        // This is where a new row's ID enters the index; neither insertRowFor nor rowInserted adds
        // it.
        m_rowIndex[kind].insert(object->id(), row);
    }
    setText(kind, row, 1, object->name());
    setText(kind, row, 2, formatInt(object->customID()));
    setText(kind, row, 3, formatInt(object->groupID()));
    setText(kind, row, 4, formatInt(object->layer()));

    switch (kind) {
    case CurveObject: {
        const auto *curve = static_cast<SvCurve *>(object);
        // The column headed Duration shows the curve's width. It is read-only, so applyCell has no
        // case for it.
        setText(kind, row, 5,
                fill ? formatFixed4(2.0 * double(curve->halfWidth())) : formatFloat(curve->width()),
                true);
        // LinesDraw selects Lines and any other draw type selects Splines, the reverse of the
        // mapping in updateCurvesDrawTypes.
        setChoice(kind, row, curvesStyleCol, curve->drawType() == LinesDraw ? 0 : 1);
        setText(kind, row, 7, formatFloat(curve->realMin()));
        setText(kind, row, 8, formatFloat(curve->realMax()));
        setText(kind, row, 9, curve->host());
        setText(kind, row, 10, formatInt(curve->port()));
        break;
    }
    case TrajectObject: {
        const auto *traject = static_cast<SvTraject *>(object);
        if (fill || !m_tables[kind]->item(row, 5)) {
            setText(kind, row, 5,
                    traject->shapeType() == CircleShape ? QStringLiteral("Circle")
                                                        : QStringLiteral("Line"),
                    true);
        }
        setText(kind, row, 6,
                fill ? formatFixed4(double(traject->length())) : formatFloat(traject->length()),
                true);
        break;
    }
    case CursorObject: {
        const auto *cursor = static_cast<SvCursor *>(object);
        // The parent is followed without a test, so a cursor needs its parent trajectory when its
        // row is filled.
        if (fill || !m_tables[kind]->item(row, 5))
            setText(kind, row, 5, formatInt(cursor->parentTraject()->id()), true);
        setText(kind, row, 6,
                fill ? formatFixed4(double(cursor->speedFactor()))
                     : formatFloat(cursor->speedFactor()));
        setText(kind, row, 7,
                fill ? formatFixed4(double(cursor->width())) : formatFloat(cursor->width()));
        setChoice(kind, row, cursorsPlaybackCol, cursor->isForward() ? 0 : 1);
        setChoice(kind, row, cursorsModeCol, cursor->mode());
        break;
    }
    case TriggerObject: {
        const auto *trigger = static_cast<SvTrigger *>(object);
        setText(kind, row, 5, trigger->host());
        setText(kind, row, 6, formatInt(trigger->port()));
        setText(kind, row, 7, formatInt(trigger->value()));
        break;
    }
    }
}

// Sizes each table to the score's ID list and fills row n from ID n. The rows take the list's
// order, and insertRowFor later counts on that order being ascending.
void SvControlCenter::fillTables()
{
    const SvScore *score = m_host.score();
    if (!score)
        return;
    // Curves, trajectories, triggers, cursors, as the tables are declared.
    for (int kind : {CurveObject, TrajectObject, TriggerObject, CursorObject}) {
        QList<int32_t> ids;
        switch (kind) {
        case CurveObject:
            ids = score->curveIDs();
            break;
        case TrajectObject:
            ids = score->trajectIDs();
            break;
        case CursorObject:
            ids = score->cursorIDs();
            break;
        default:
            ids = score->triggerIDs();
            break;
        }
        QTableWidget *t = m_tables[kind];
        const QSignalBlocker blocker(t);
        t->setRowCount(int(ids.size()));
        m_rowIndex[kind].clear();
        for (int row = 0; row < ids.size(); ++row)
            writeRow(kind, row, objectOf(kind, ids[row]), FillForm);
        // writeRow has just entered each row's ID into the emptied index, so no rebuild is needed.
        m_rowIndexStale[kind] = false;
        m_needsFit[kind] = true;
    }
}

void SvControlCenter::clearCursorTable()
{
    // QTableWidget::clear drops the items and keeps the rows, so the rows are left without ID
    // cells. The index then matches nothing and is marked for a rebuild.
    m_tables[CursorObject]->clear();
    m_rowIndexStale[CursorObject] = true;
}

void SvControlCenter::updateTabTitles()
{
    const SvScore *score = m_host.score();
    if (!score)
        return;
    // The settings' counts are the sizes of the score's tables, without
    // building the four ID lists.
    const SvEnv env = score->env();
    m_nbCurves = env.nbCurves;
    m_nbTrajects = env.nbTrajects;
    m_nbCursors = env.nbCursors;
    m_nbTriggers = env.nbTriggers;
    // The order has to follow the kinds, since both the counts and the tabs are indexed by kind.
    const int counts[4] = {m_nbCurves, m_nbTrajects, m_nbCursors, m_nbTriggers};
    for (int kind = CurveObject; kind <= TriggerObject; ++kind)
        m_tabs->setTabText(kind, captionFormat(kind).arg(counts[kind]));
}

// Updates the row of an object changed elsewhere. An object without a row is ignored; this method
// adds none.
void SvControlCenter::refreshObjectRow(int kind, int id)
{
    if (!validKind(kind))
        return;
    SvObject *object = objectOf(kind, id);
    if (!object)
        return;
    const int row = rowOf(kind, id);
    if (row < 0)
        return;
    writeRow(kind, row, object, RefreshForm);
}

void SvControlCenter::addOrRemoveObjectRow(int kind, bool add, int id)
{
    // The counts are renewed first, even for a kind that has no table here.
    updateTabTitles();
    if (!validKind(kind))
        return;
    if (add) {
        SvObject *object = objectOf(kind, id);
        if (!object)
            return;
        // An ID that already has a row is rewritten in place, so adding it twice does not give two
        // rows.
        int row = rowOf(kind, id);
        if (row < 0)
            row = insertRowFor(kind, id);
        writeRow(kind, row, object, FillForm);
        return;
    }
    QTableWidget *t = m_tables[kind];
    const QSignalBlocker blocker(t);
    // Runs once for each row with this ID and ends when rowOf gives -1. rowRemoved has taken the
    // ID out of the index, so a second row has to be entered again to be found.
    for (int row = rowOf(kind, id); row >= 0; row = rowOf(kind, id)) {
        t->removeRow(row);
        rowRemoved(kind, row, true, id);
        // Rows are in ID order: a second row of the same ID would follow.
        bool ok = false;
        if (row < t->rowCount() && rowIdAt(kind, row, &ok) == id && ok)
            m_rowIndex[kind].insert(id, row);
    }
}

void SvControlCenter::updateCurve(int inRow, int inCol)
{
    applyCell(CurveObject, inRow, inCol);
}

void SvControlCenter::updateTrajectory(int inRow, int inCol)
{
    applyCell(TrajectObject, inRow, inCol);
}

void SvControlCenter::updateCursor(int inRow, int inCol)
{
    applyCell(CursorObject, inRow, inCol);
}

void SvControlCenter::updateTrigger(int inRow, int inCol)
{
    applyCell(TriggerObject, inRow, inCol);
}

// Stores one edited cell in its object. Columns 1 to 4 mean the same for the four kinds and return
// early; later columns depend on the kind, and trajectories have no editable ones. Number text
// that does not parse reads as 0, so "abc" typed as a layer stores 0.
void SvControlCenter::applyCell(int kind, int inRow, int inCol)
{
    using SvNumbers::toFloat;
    using SvNumbers::toInt;

    QTableWidget *t = m_tables[kind];
    const QTableWidgetItem *item = t->item(inRow, inCol);
    if (!item)
        return;
    const QString text = item->text();
    if (tableSeen(kind))
        widenColumn(kind, inCol, text);

    bool ok = false;
    const int id = rowIdAt(kind, inRow, &ok);
    SvObject *object = ok ? objectOf(kind, id) : nullptr;
    // A row without a usable ID or a living object keeps the typed text, and nothing is stored.
    if (!object)
        return;

    SvScheduler *scheduler = m_host.scheduler();
    switch (inCol) {
    case 1:
        underLock(scheduler, [&] { object->setName(text); });
        return;
    case 2:
        underLock(scheduler, [&] { object->setCustomID(toInt(text)); });
        return;
    case 3:
        underLock(scheduler, [&] { object->setGroupID(toInt(text)); });
        return;
    case 4:
        underLock(scheduler, [&] { object->setLayer(toInt(text)); });
        return;
    default:
        break;
    }

    switch (kind) {
    case CurveObject: {
        auto *curve = static_cast<SvCurve *>(object);
        if (inCol == 7 || inCol == 8) {
            float stored = 0.0f;
            const float value = toFloat(text);
            // Written for any curve because it is used twice: passed to staysFinite as the check,
            // then applied to the real curve under the lock.
            const auto change = [&](SvCurve &c) {
                if (inCol == 7)
                    c.setRealMin(value);
                else
                    c.setRealMax(value);
            };
            // A range that would overflow keeps the old bound, which the
            // cell then shows.
            const bool fits = curve->staysFinite(change);
            underLock(scheduler, [&] {
                if (fits) {
                    change(*curve);
                    // A spline curve is rebuilt within the same lock as the new bound, so playback
                    // does not meet the new range with the old spline.
                    if (curve->drawType() == SplinesDraw)
                        curve->rebuildSpline();
                }
                stored = inCol == 7 ? curve->realMin() : curve->realMax();
            });
            // The cell shows the bound actually in force.
            const QSignalBlocker blocker(t);
            // The typed text is replaced by the short form of the stored number: once the curve
            // holds 1.5, a typed "1.50" reads 1.5.
            setText(kind, inRow, inCol, SvNumbers::formatFloat(stored));
        } else if (inCol == 9) {
            underLock(scheduler, [&] { curve->setHost(text); });
        } else if (inCol == 10) {
            // Read as a float and cut toward zero, so "57120.9" gives port 57120; the trigger port
            // below is read as an integer instead.
            const int port = SvNumbers::truncToInt(double(toFloat(text)));
            underLock(scheduler, [&] { curve->setPort(port); });
        }
        break;
    }
    case CursorObject: {
        auto *cursor = static_cast<SvCursor *>(object);
        if (inCol == 6)
            underLock(scheduler, [&] { cursor->setSpeedFactor(toFloat(text)); });
        else if (inCol == 7)
            underLock(scheduler, [&] { cursor->setWidth(toFloat(text)); });
        break;
    }
    case TriggerObject: {
        auto *trigger = static_cast<SvTrigger *>(object);
        if (inCol == 5)
            underLock(scheduler, [&] { trigger->setHost(text); });
        else if (inCol == 6)
            underLock(scheduler, [&] { trigger->setPort(toInt(text)); });
        else if (inCol == 7)
            underLock(scheduler, [&] { trigger->setValue(toInt(text)); });
        break;
    }
    default:
        break;
    }
}

// The box's signal does not say which row changed, so each row's choice is written to its curve.
// The boxes therefore have to match their objects beforehand: a box left out of date would write
// its old choice back. The lock is taken per row, not for the whole sweep.
void SvControlCenter::updateCurvesDrawTypes()
{
    const QTableWidget *t = m_tables[CurveObject];
    const SvScore *score = m_host.score();
    SvScheduler *scheduler = m_host.scheduler();
    for (int row = 0; row < t->rowCount(); ++row) {
        bool ok = false;
        const int id = rowIdAt(CurveObject, row, &ok);
        SvCurve *curve = ok && score ? score->curve(id) : nullptr;
        const auto *box = qobject_cast<QComboBox *>(t->cellWidget(row, curvesStyleCol));
        if (!curve || !box || box->currentIndex() < 0)
            continue;
        const int index = box->currentIndex();
        // setDrawType rebuilds the spline of a spline curve itself.
        underLock(scheduler, [&] {
            // Entry 0 gives LinesDraw and entry 1 the value one below it.
            curve->setDrawType(LinesDraw - index);
            if (index == 1)
                curve->updateSplineRange();
        });
    }
}

// Same sweep for the direction: entry 0, Forward, sets forward playback and any other entry
// backward. Rows without a cursor, a box or a selected entry are skipped.
void SvControlCenter::updateCursorsBackward()
{
    const QTableWidget *t = m_tables[CursorObject];
    const SvScore *score = m_host.score();
    SvScheduler *scheduler = m_host.scheduler();
    for (int row = 0; row < t->rowCount(); ++row) {
        bool ok = false;
        const int id = rowIdAt(CursorObject, row, &ok);
        SvCursor *cursor = ok && score ? score->cursor(id) : nullptr;
        const auto *box = qobject_cast<QComboBox *>(t->cellWidget(row, cursorsPlaybackCol));
        if (!cursor || !box || box->currentIndex() < 0)
            continue;
        const bool forward = box->currentIndex() == 0;
        underLock(scheduler, [&] { cursor->setForward(forward); });
    }
}

void SvControlCenter::updateCursorsMode()
{
    const QTableWidget *t = m_tables[CursorObject];
    const SvScore *score = m_host.score();
    SvScheduler *scheduler = m_host.scheduler();
    for (int row = 0; row < t->rowCount(); ++row) {
        bool ok = false;
        const int id = rowIdAt(CursorObject, row, &ok);
        SvCursor *cursor = ok && score ? score->cursor(id) : nullptr;
        const auto *box = qobject_cast<QComboBox *>(t->cellWidget(row, cursorsModeCol));
        if (!cursor || !box || box->currentIndex() < 0)
            continue;
        // The index is the mode number itself, so the order Single, Repeat, Fwd/Bckwd has to match
        // modes 0, 1 and 2.
        const int mode = box->currentIndex();
        underLock(scheduler, [&] { cursor->setMode(mode); });
    }
}

// Reached only by releases that no child handled: a cell editor accepts its
// own, so Backspace typed in a cell deletes nothing.
void SvControlCenter::keyReleaseEvent(QKeyEvent *event)
{
    // Other keys go to the dialog's own handling, and so do the releases sent while Backspace is
    // held down, so one press deletes once.
    if (event->key() != Qt::Key_Backspace || event->isAutoRepeat()) {
        QDialog::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Bottom up, so a removal never shifts a row still to be visited;
    // trajectories before cursors, whose rows their removal takes along.
    for (int kind = CurveObject; kind <= TriggerObject; ++kind) {
        QTableWidget *t = m_tables[kind];
        for (int row = t->rowCount() - 1; row >= 0; --row) {
            // Removing an object can take further rows out of this table. If it shrinks to 3 rows
            // while the loop stands at row 5, the loop goes on at row 2; an empty table gives -1
            // and ends it.
            if (row >= t->rowCount())
                row = t->rowCount() - 1;
            if (row < 0)
                break;
            // Counts only fully selected rows; isRowSelected ignores cells that cannot be
            // selected, so the read-only ID cell does not prevent a match.
            if (!t->selectionModel()->isRowSelected(row, QModelIndex()))
                continue;
            bool ok = false;
            const int id = rowIdAt(kind, row, &ok);
            if (!ok)
                continue;
            // The object is fetched before its row goes, and the row goes before the host removes
            // the object, so a call back for the same ID finds no row left to remove.
            SvObject *object = objectOf(kind, id);
            {
                const QSignalBlocker blocker(t);
                t->removeRow(row);
                rowRemoved(kind, row, true, id);
            }
            // A stale row (its object already gone) only loses its row.
            if (object)
                m_host.removeObject(object);
        }
    }
    // Done once after all the removals instead of once per object.
    m_host.loadStatsAndBounds();
    updateTabTitles();
}

void SvControlCenter::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void SvControlCenter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // isVisible is already true during a show event, so the current table can be fitted now; the
    // other tabs wait until they are opened.
    fitCurrentIfDirty();
}
