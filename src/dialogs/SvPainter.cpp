/*
 * Turns the states of a profile into line segments and paints them below a fixed time axis.
 * profileSegments walks the states from left to right, carrying x from one to the next, and sends
 * its pieces through addLine, which drops non-finite ends and clips the rest before they become
 * ints. SvPainter borrows the state array and works the segments out afresh at each paint, so
 * setStates must be called again whenever the array moves.
 */
#include "SvPainter.h"

#include "SvNumbers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The constructor and paintEvent repeat these values as plain numbers, so change them together.
constexpr double baseline = 180.0;
constexpr double widgetWidth = 700.0;
constexpr double widgetHeight = 350.0;
// The widget grown by its own size on each side.
constexpr double bandLeft = -widgetWidth;
constexpr double bandRight = 2.0 * widgetWidth;
constexpr double bandTop = -widgetHeight;
constexpr double bandBottom = 2.0 * widgetHeight;

// Liang-Barsky: the part of (x0, y0)-(x1, y1) inside the band, if any.
std::optional<QLine> clipped(double x0, double y0, double x1, double y1)
{
    // t runs from 0 at the first point to 1 at the second, and each edge narrows [t0, t1]: a
    // negative p means the line enters across that edge, a positive one that it leaves. For (5,
    // 180)-(5805, 180) the right edge gives t1 = 1395 / 5800, so the line ends at x = 1400.
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - bandLeft, bandRight - x0, y0 - bandTop, bandBottom - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide by, so the line is either wholly
        // outside or not limited here.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    // Unclipped ends keep their exact integer values.
    const double ax = t0 == 0.0 ? x0 : x0 + t0 * dx;
    const double ay = t0 == 0.0 ? y0 : y0 + t0 * dy;
    const double bx = t1 == 1.0 ? x1 : x0 + t1 * dx;
    const double by = t1 == 1.0 ? y1 : y0 + t1 * dy;
    return QLine(int(std::lround(ax)), int(std::lround(ay)), int(std::lround(bx)),
                 int(std::lround(by)));
}

void addLine(QVector<QLine> &out, double x0, double y0, double x1, double y1)
{
    // A NaN would slip through the comparisons in clipped and reach lround, which has no defined
    // result for it.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (const auto line = clipped(x0, y0, x1, y1))
        out.append(*line);
}

// The columns i in [first, last) whose segment from x0 + i to x0 + i + 1 can
// reach the band: the first one and how many. Far from 0 the doubles lose
// whole columns, so the count is capped at the band's width.
std::pair<double, int> bandColumns(double x0, double first, double last)
{
    // With x0 = 5 and w = 58000 the columns 0 to 1395 remain, since hi becomes 1396. A negative
    // width makes hi - lo negative, which the clamp turns into no columns.
    const double lo = std::max(first, std::floor(bandLeft - x0) - 1.0);
    const double hi = std::min(last, std::ceil(bandRight - x0) + 1.0);
    const double span = bandRight - bandLeft + 3.0;
    return {lo, int(std::clamp(hi - lo, 0.0, span))};
}

} // namespace

QVector<QLine> profileSegments(const QVector<SvTimeState> &states)
{
    QVector<QLine> out;
    double x = 5.0;
    for (const SvTimeState &state : states) {
        // A duration of 1000 gives 58 pixels. An infinite or NaN one counts as 0, or it would
        // spoil x for the states that follow.
        double w = std::trunc(580.0 * double(state.duration) / 10000.0);
        if (!std::isfinite(w))
            w = 0.0;
        const double x0 = x;
        const double x1 = x + w;
        switch (state.type) {
        case ConstantState:
            addLine(out, x0, baseline, x1, baseline);
            break;
        case LinearState:
            addLine(out, x0, baseline, x1, baseline - std::trunc(w * double(state.coeff)));
            break;
        case SinState:
        case CosState: {
            const double amplitude = std::trunc(double(state.scale));
            const double f = std::trunc(double(state.frequency));
            // Whole pixels per wave: 58 pixels at frequency 7 give -8. The sign is negative for
            // positive widths and frequencies. A frequency above the width truncates to 0 and
            // takes the flat branch, which also avoids dividing by 0 in yAt.
            const double period = f == 0.0 ? 0.0 : std::trunc((x0 - x1) / f);
            if (period == 0.0 || !std::isfinite(period)) {
                addLine(out, x0, baseline, x1, baseline);
                break;
            }
            const bool sinState = state.type == SinState;
            auto yAt = [&](double i) {
                const double phase = 2.0 * std::numbers::pi * i / period;
                return baseline + std::trunc(amplitude * (sinState ? std::cos(phase)
                                                                   : std::sin(phase)));
            };
            const auto [lo, count] = bandColumns(x0, 0.0, w);
            for (int k = 0; k < count; ++k) {
                const double i = lo + k;
                addLine(out, x0 + i, yAt(i), x0 + i + 1.0, yAt(i + 1.0));
            }
            break;
        }
        case LogState: {
            auto yAt = [](double i) { return baseline - std::trunc(15.0 * std::log(i)); };
            // Starts at column 1 because log(0) is infinite; log(1) puts the first point on the
            // baseline. A piece of one pixel or less draws nothing.
            const auto [lo, count] = bandColumns(x0, 1.0, w);
            for (int k = 0; k < count; ++k) {
                const double i = lo + k;
                addLine(out, x0 + i, yAt(i), x0 + i + 1.0, yAt(i + 1.0));
            }
            break;
        }
        default:
            break;
        }
        // Only x carries over; the next piece starts again from the baseline, not from this one's
        // last y.
        x = x1;
    }
    return out;
}

SvPainter::SvPainter(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(700, 350);
}

void SvPainter::setStates(const SvTimeState *states, int count)
{
    m_states = states;
    m_stateCount = states ? std::max(count, 0) : 0;
}

void SvPainter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(160, 160, 164));
    painter.drawLine(5, 10, 585, 10);
    painter.drawLine(5, 180, 585, 180);

    painter.setPen(Qt::black);
    // Half a second is 29 pixels, so tick 20 lands on x = 585, the end of the axis, labelled 10.
    for (int k = 0; k <= 20; ++k) {
        painter.drawLine(5 + 29 * k, 10, 5 + 29 * k, 15);
        painter.drawText(QRect(29 * k - 5, 20, 20, 20), Qt::AlignCenter,
                         SvNumbers::formatDouble(k * 0.5));
    }

    painter.setPen(QColor(0, 0, 255));
    const QVector<SvTimeState> states(m_states, m_states + m_stateCount);
    painter.drawLines(profileSegments(states));
}
