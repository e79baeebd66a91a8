/*
 * Edits a list of timed states in a table and hands it to the host on Apply. Cell and combo box
 * signals copy the edited values into m_states, and updatePainter then gives the plot the current
 * array and count. Rows are added and removed only at the end, so table row n is always record n.
 * Code that fills cells itself blocks the table's signals and writes the record directly.
 */
#include "SvTime.h"

#include "SvNumbers.h"
#include "SvPainter.h"
#include "SvToolHost.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int typeCol = 2;
constexpr int frequencyCol = 3;
constexpr int coeffCol = 4;
constexpr int scaleCol = 5;
constexpr int durationCol = 6;

} // namespace

SvTime::SvTime(SvToolHost &host, int kind, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_kind(kind != 0 ? Speed : Width)
    , m_states(1)
{
    setWindowTitle(m_kind == Speed ? tr("Speed editor") : tr("Width editor"));
    setWindowModality(Qt::ApplicationModal);

    auto *layout = new QVBoxLayout(this);

    auto *tableRow = new QHBoxLayout;
    m_stateTable = new QTableWidget(0, 7, this);
    m_stateTable->setHorizontalHeaderLabels(
        {QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Type"),
         QStringLiteral("Frequency"), QStringLiteral("Coeff"), QStringLiteral("Scale"),
         QStringLiteral("Duration")});
    m_stateTable->setMinimumSize(700, 300);
    tableRow->addWidget(m_stateTable);
    layout->addLayout(tableRow);

    auto *buttonRow = new QHBoxLayout;
    m_addButton = new QPushButton(tr("Add State"), this);
    m_removeButton = new QPushButton(tr("Remove State"), this);
    m_applyButton = new QPushButton(tr("Apply"), this);
    buttonRow->addWidget(m_addButton);
    buttonRow->addWidget(m_removeButton);
    buttonRow->addWidget(m_applyButton);
    layout->addLayout(buttonRow);

    auto *plotRow = new QHBoxLayout;
    m_painter = new SvPainter(this);
    plotRow->addStretch();
    plotRow->addWidget(m_painter);
    plotRow->addStretch();
    layout->addLayout(plotRow);

    connect(m_addButton, &QPushButton::clicked, this, &SvTime::addLine);
    connect(m_removeButton, &QPushButton::clicked, this, &SvTime::removeLine);
    connect(m_applyButton, &QPushButton::clicked, this, &SvTime::assignTimeline);
    // cellChanged also fires for setItem calls from code, hence the blocker in addLine.
    connect(m_stateTable, &QTableWidget::cellChanged, this, &SvTime::updateState);

    // Needs m_painter, so it comes after the widgets are built; it gives the plot an empty list.
    updatePainter();
}

void SvTime::addLine()
{
    ++m_stateCount;
    // Keeps one spare record beyond the count: the first Add State grows the array from 1 to 2.
    // Growing may move the data, leaving the painter's pointer stale until updatePainter runs at
    // the end.
    if (m_states.size() < m_stateCount + 1)
        m_states.resize(m_stateCount + 1);
    const int row = m_stateCount - 1;

    // Set directly: the cells below are written without running updateState.
    SvTimeState &state = m_states[row];
    // These defaults must match the cell texts set below, since nothing copies one to the other
    // here.
    state.type = ConstantState;
    state.frequency = 7.0f;
    state.coeff = 1.0f;
    state.scale = 100.0f;
    state.duration = 1000.0f;

    const QSignalBlocker blocker(m_stateTable);
    m_stateTable->setRowCount(m_stateCount);
    m_stateTable->setItem(row, 0, new QTableWidgetItem(QStringLiteral("unused")));
    m_stateTable->setItem(row, 1, new QTableWidgetItem(QStringLiteral("unused")));
    auto *box = new QComboBox;
    // updateStateTypes stores the chosen index as the state's type, so the items must stand in the
    // order of the type constants' values.
    box->addItems({QStringLiteral("Constant"), QStringLiteral("Linear"), QStringLiteral("Sin"),
                   QStringLiteral("Cos"), QStringLiteral("Log")});
    box->setCurrentIndex(0);
    m_stateTable->setCellWidget(row, typeCol, box);
    // Connected after the index is set, so filling the box does not trigger updateStateTypes.
    connect(box, &QComboBox::currentIndexChanged, this, &SvTime::updateStateTypes);
    m_stateTable->setItem(row, frequencyCol, new QTableWidgetItem(QStringLiteral("7")));
    m_stateTable->setItem(row, coeffCol, new QTableWidgetItem(QStringLiteral("1")));
    m_stateTable->setItem(row, scaleCol, new QTableWidgetItem(QStringLiteral("100")));
    m_stateTable->setItem(row, durationCol, new QTableWidgetItem(QStringLiteral("1000")));

    updatePainter();
}

void SvTime::removeLine()
{
    if (m_stateCount <= 0)
        return;
    --m_stateCount;
    const QSignalBlocker blocker(m_stateTable);
    // Takes off the last row, whatever is selected, together with its combo box. The record stays
    // in m_states beyond the count.
    m_stateTable->setRowCount(m_stateCount);
    updatePainter();
}

void SvTime::updateState(int inRow, int inCol)
{
    const QTableWidgetItem *item = m_stateTable->item(inRow, inCol);
    // A cell without an item, or a row beyond the count, changes no record. Edits in the two
    // "unused" columns fall to the default case and only redraw.
    if (item && inRow >= 0 && inRow < m_stateCount) {
        const float value = SvNumbers::toFloat(item->text());
        SvTimeState &state = m_states[inRow];
        switch (inCol) {
        case frequencyCol:
            state.frequency = value;
            break;
        case coeffCol:
            state.coeff = value;
            break;
        case scaleCol:
            state.scale = value;
            break;
        case durationCol:
            state.duration = value;
            break;
        default:
            break;
        }
    }
    updatePainter();
}

void SvTime::updateStateTypes()
{
    // The slot gets no row from the signal, so it reads the combo box of each row again.
    for (int row = 0; row < m_stateCount; ++row) {
        if (const auto *box = qobject_cast<QComboBox *>(m_stateTable->cellWidget(row, typeCol)))
            m_states[row].type = box->currentIndex();
    }
    updatePainter();
}

void SvTime::updatePainter()
{
    // The pointer is passed anew each time because addLine may have reallocated the array.
    // constData avoids a detach, which could move it as well. repaint draws at once if the widget
    // is visible, rather than queueing an update.
    m_painter->setStates(m_states.constData(), m_stateCount);
    m_painter->repaint();
}

void SvTime::assignTimeline()
{
    // With no rows the host receives a count of 0. The states are handed over before accept hides
    // the dialog, and they stay in m_states for the next showing.
    m_host.assignTimeline(m_states.constData(), m_stateCount, m_kind == Speed);
    accept();
}
