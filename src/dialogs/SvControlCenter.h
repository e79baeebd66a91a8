#pragma once

#include "SvObjectRows.h"

#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QHash>

#include <array>

class QStandardItemModel;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class SvObject;
class SvToolHost;

// The control center of one score view: a non-modal dialog listing every
// object in four editable tables (tab index = kind code). Cell edits apply at
// once, a choice re-applies its whole table, Backspace deletes the objects of
// whole selected rows.
//
// A row is always found by the ID in its column 0, never by its position:
// an object may be in the score before it has a row (a drawn curve), and
// rows come and go while OSC commands create objects.
//
// Column widths: fitting scans up to 1,000 rows, far too slow for every
// write. Hidden, nothing is fitted; a table is fitted whole the first time
// it is seen after a show; while it is seen, a write only widens its column.
//
// GUI thread only.
class SvControlCenter : public QDialog, public SvObjectRows
{
    Q_OBJECT

public:
    SvControlCenter(SvToolHost &host, QWidget *parent);
    ~SvControlCenter() override;

    void refreshObjectRow(int kind, int id) override;
    void addOrRemoveObjectRow(int kind, bool add, int id) override;
    void updateTabTitles() override;

    void fillTables();
    // Removes every item of the cursors table, headers included; rows and
    // columns stay. Nothing calls it.
    void clearCursorTable();

    // Read side, for tests: the table of a kind code (null outside 0..3) and
    // the row whose ID cell is id (-1 when none).
    QTableWidget *table(int kind) const;
    int rowOf(int kind, int id) const;
    // Times an ID -> row index was rebuilt from the table.
    int64_t rowIndexBuilds() const { return m_rowIndexBuilds; }
    QTabWidget *tabWidget() const { return m_tabs; }

protected slots:
    virtual void updateCurve(int inRow, int inCol);
    virtual void updateTrajectory(int inRow, int inCol);
    virtual void updateCursor(int inRow, int inCol);
    virtual void updateTrigger(int inRow, int inCol);
    virtual void languageChange();
    virtual void updateCurvesDrawTypes();
    virtual void updateCursorsBackward();
    virtual void updateCursorsMode();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Form { FillForm, RefreshForm };

    void writeRow(int kind, int row, SvObject *object, Form form);
    void setText(int kind, int row, int col, const QString &text, bool readOnly = false);
    void setChoice(int kind, int row, int col, int index);
    SvObject *objectOf(int kind, int id) const;
    int rowIdAt(int kind, int row, bool *ok) const;
    void rowInserted(int kind, int row);
    void rowRemoved(int kind, int row, bool hadId, int id);
    int insertRowFor(int kind, int id);
    void applyCell(int kind, int inRow, int inCol);
    void widenColumn(int kind, int col, const QString &text);
    void fitTable(int kind);
    void fitCurrentIfDirty();
    bool tableSeen(int kind) const;

    const QColor m_readOnlyColor{0, 0, 0, 3};
    // One brush for every read-only cell: shared, not one each.
    const QBrush m_readOnlyBrush{m_readOnlyColor};
    QTabWidget *m_tabs = nullptr;
    // The entries of the Style, Playback and Mode boxes: the model that the
    // next box of each column shares. Children made after the tab widget,
    // so they go after every box.
    std::array<QStandardItemModel *, 3> m_entries{};
    std::array<QWidget *, 4> m_pages{};
    // By kind code: curves, trajectories, cursors, triggers.
    std::array<QTableWidget *, 4> m_tables{};
    QVBoxLayout *m_layout = nullptr;
    // The score is asked of the view at every use.
    SvToolHost &m_host;
    int m_nbCurves = 0;
    int m_nbCursors = 0;
    int m_nbTrajects = 0;
    int m_nbTriggers = 0;

    // ID -> row, kept up to date across inserts and removals, checked
    // against column 0 at every use and rebuilt from the table when it misses.
    mutable std::array<QHash<int, int>, 4> m_rowIndex;
    mutable std::array<bool, 4> m_rowIndexStale{true, true, true, true};
    mutable int64_t m_rowIndexBuilds = 0;
    // Written since its last fit.
    std::array<bool, 4> m_needsFit{true, true, true, true};
};
