#pragma once

#include "SvTimeState.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QTableWidget;
class SvPainter;
class SvToolHost;

// A cursor profile editor: kind 1 edits speed, kind 0 width. An
// application-modal dialog: a table of states, its plot, and Apply, which
// gives the context menu's cursor a copy of the states. Table and states stay
// between showings. GUI thread only.
class SvTime : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Width = 0, Speed = 1 };

    // Any non-zero kind makes a speed editor.
    SvTime(SvToolHost &host, int kind, QWidget *parent);

    int kind() const { return m_kind; }
    int stateCount() const { return m_stateCount; }
    // The first stateCount() entries are the states.
    const QVector<SvTimeState> &states() const { return m_states; }
    QTableWidget *stateTable() const { return m_stateTable; }
    SvPainter *painter() const { return m_painter; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *applyButton() const { return m_applyButton; }

protected slots:
    virtual void updateStateTypes();
    virtual void updateState(int inRow, int inCol);
    virtual void addLine();
    virtual void removeLine();
    virtual void updatePainter();
    virtual void assignTimeline();

private:
    SvToolHost &m_host;
    int m_kind = Width;
    QTableWidget *m_stateTable = nullptr;
    SvPainter *m_painter = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    // Always at least one record longer than m_stateCount; never shrinks, so
    // a removed row's record is overwritten by the next Add State.
    QVector<SvTimeState> m_states;
    int m_stateCount = 0;
};
