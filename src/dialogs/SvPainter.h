#pragma once

#include "SvTimeState.h"

#include <QLine>
#include <QVector>
#include <QWidget>

// The blue pieces of a profile plot, in drawing order, in the plot's pixels:
// 580 pixels for 10 seconds from x = 5, baseline at y = 180. Pure.
//
// Computed in double. A piece is clipped along its own line to the widget
// grown by its own size on each side, and wave and log pieces visit only the
// columns inside that band, so the list stays a few thousand segments long
// whatever the durations; x still advances by the piece's full width. A wave
// with no whole period (f or P of 0) is a flat line on the baseline.
QVector<QLine> profileSegments(const QVector<SvTimeState> &states);

// The plot of a profile editor: a 700 x 350 widget drawing a 10-second axis,
// its baseline, 21 labelled ticks and the states of its editor.
class SvPainter : public QWidget
{
public:
    explicit SvPainter(QWidget *parent);

    // states is the editor's array, not owned; count entries are drawn.
    void setStates(const SvTimeState *states, int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SvTimeState *m_states = nullptr;
    int m_stateCount = 0;
};
