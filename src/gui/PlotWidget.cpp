/*
 * Draws equally spaced series inside fixed margins, mapping value indexes to pixels through the
 * ZoomRange view_. SetSeries resets the view to the whole length. Zoom, pan and drag all go
 * through view_ and ViewMoved, which repaints and emits ViewChanged only on a change. Render does
 * all the drawing into any painter: it reduces each series to a min/max range per pixel column,
 * takes the vertical range from those, then draws the grid, labels, traces, cursor and legend.
 */
#include "gui/PlotWidget.h"

#include "analysis/Decimation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace lk {

namespace {

constexpr int kLeftMargin = 72;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 24;
constexpr int kBottomMargin = 40;
// Each zoom step shows 0.8 of the visible width; zooming out divides by it instead.
constexpr double kZoomStep = 0.8;
constexpr double kPanStep = 0.1;
// Fewest values a zoom leaves visible.
constexpr double kSmallestView = 4;

// About `wanted` round steps (1, 2, 5 times a power of ten) covering [low, high].
std::vector<double> Ticks(double low, double high, int wanted) {
    std::vector<double> ticks;
    // An empty or inverted range, which includes NaN since it fails the comparison, or fewer than
    // one wanted tick gives no ticks.
    if (!(high > low) || wanted < 1) {
        return ticks;
    }
    const double rough = (high - low) / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Picks the first of 1, 2, 5 or 10 times the power that reaches the rough step: low 0, high
    // 10, wanted 4 gives rough 2.5, power 1 and step 5, so the ticks are 0, 5 and 10.
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough) {
            break;
        }
    }
    // The small allowance keeps a tick that lands on high despite rounding in the repeated
    // additions.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step) {
        // Snaps a near-zero sum to exactly 0 so the label reads 0 rather than a tiny exponent.
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    }
    return ticks;
}

QString TickText(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setAutoFillBackground(false);
}

void PlotWidget::SetSeries(std::vector<PlotSeries> series, PlotAxes axes) {
    series_ = std::move(series);
    axes_ = std::move(axes);
    cursor_.reset();
    // The whole range is at least one value wide, so an empty plot still has a usable view.
    view_.SetWhole(0, static_cast<double>(std::max<std::size_t>(Length(), 1)), kSmallestView);
    ShowAll();
}

std::size_t PlotWidget::Length() const {
    std::size_t length = 0;
    for (const auto& s : series_) {
        length = std::max(length, s.values.size());
    }
    return length;
}

void PlotWidget::ViewMoved(bool changed) {
    if (changed) {
        update();
        emit ViewChanged();
    }
}

void PlotWidget::SetView(double first, double last) {
    ViewMoved(view_.Show(first, last));
}

void PlotWidget::ZoomAt(double index, double factor) {
    ViewMoved(view_.ZoomAt(index, factor));
}

void PlotWidget::Pan(double fraction) {
    ViewMoved(view_.Pan(fraction));
}

void PlotWidget::ShowAll() {
    view_.ShowAll();
    ViewMoved(true); // reported even when the view stays, as after new series
}

void PlotWidget::SetCursorIndex(std::optional<double> index) {
    cursor_ = index;
    update();
    emit CursorMoved();
}

QRect PlotWidget::PlotArea(const QRect& area) const {
    return area.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

double PlotWidget::IndexAtX(int x) const {
    const QRect plot = PlotArea(rect());
    // Positions in the margins clamp to the view's edges, and the width floor keeps a collapsed
    // plot from dividing by zero.
    const double fraction = (x - plot.left()) / static_cast<double>(std::max(plot.width(), 1));
    return view_.ValueAt(std::clamp(fraction, 0.0, 1.0));
}

void PlotWidget::Render(QPainter& painter, const QRect& area) const {
    painter.save();
    painter.fillRect(area, Qt::white);
    const QRect plot = PlotArea(area);
    // Too small to draw in, so only the white background is left.
    if (plot.width() < 2 || plot.height() < 2) {
        painter.restore();
        return;
    }
    const auto columns = static_cast<std::size_t>(plot.width());
    const double first = view_.First();
    const double last = view_.Last();
    const double span = view_.Width();
    // Points are drawn one by one when there is less than one value per two pixel columns: 100
    // values over 400 columns qualify, but 300 do not.
    const bool zoomedIn = span < static_cast<double>(columns) / 2;

    // The columns of each series, and the vertical range they need.
    std::vector<std::vector<analysis::ColumnRange>> decimated;
    double low = INFINITY;
    double high = -INFINITY;
    for (const auto& s : series_) {
        // Decimation runs even when zoomed in, because the vertical range comes from these columns
        // either way.
        decimated.push_back(analysis::MinMaxColumns(s.values, first, last, columns));
        for (const auto& c : decimated.back()) {
            if (!c.empty) {
                low = std::min<double>(low, c.low);
                high = std::max<double>(high, c.high);
            }
        }
    }
    // With no non-empty column, low stays above high, and the plot then shows -1 to 1.
    if (!(low <= high)) {
        low = -1;
        high = 1;
    }
    // yFloor raises the bottom, and high stays at least one above it so the span never collapses
    // or inverts.
    if (axes_.yFloor) {
        low = std::max(low, *axes_.yFloor);
        high = std::max(high, low + 1);
    }
    // A flat series would give a zero span, so it is widened by one each way and yOf never divides
    // by zero.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
    const auto yOf = [&](double v) {
        // low maps to plot.bottom() and high to plot.height() - 1 pixels above it, the top row.
        return plot.bottom() - (v - low) / (high - low) * (plot.height() - 1);
    };
    const auto xOfIndex = [&](double index) {
        return plot.left() + view_.FractionOf(index) * plot.width();
    };

    // Grid and axis texts.
    const QFontMetrics metrics(painter.font());
    painter.setPen(QColor(225, 225, 225));
    const double xFirst = axes_.x0 + first * axes_.dx;
    const double xLast = axes_.x0 + last * axes_.dx;
    // min and max keep the tick range ordered when dx is negative. There is about one x tick per
    // 110 pixels and one y tick per 45, and never fewer than two.
    const auto xTicks =
        Ticks(std::min(xFirst, xLast), std::max(xFirst, xLast), std::max(2, plot.width() / 110));
    const auto yTicks = Ticks(low, high, std::max(2, plot.height() / 45));
    for (const double t : xTicks) {
        const double x = xOfIndex((t - axes_.x0) / axes_.dx);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (const double t : yTicks) {
        painter.drawLine(QPointF(plot.left(), yOf(t)), QPointF(plot.right(), yOf(t)));
    }
    painter.setPen(Qt::black);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    for (const double t : xTicks) {
        const double x = xOfIndex((t - axes_.x0) / axes_.dx);
        const QString text = TickText(t);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0,
                                 plot.bottom() + metrics.height() + 2),
                         text);
    }
    for (const double t : yTicks) {
        const QString text = TickText(t);
        painter.drawText(QPointF(plot.left() - metrics.horizontalAdvance(text) - 6,
                                 yOf(t) + metrics.ascent() / 2.0),
                         text);
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + metrics.height() + 4, plot.width(),
                           metrics.height() + 4),
                     Qt::AlignHCenter, axes_.xLabel);
    painter.save();
    // The y label is drawn turned a quarter counterclockwise, centred on the plot's middle height,
    // one text line in from the left edge.
    painter.translate(area.left() + metrics.height(), plot.center().y());
    painter.rotate(-90);
    painter.drawText(
        QRect(-plot.height() / 2, -metrics.height(), plot.height(), metrics.height() + 4),
        Qt::AlignHCenter, axes_.yLabel);
    painter.restore();

    // The series: every point when zoomed in, else one vertical stroke per column that also
    // reaches the previous column, so the trace stays connected.
    painter.setClipRect(plot);
    for (std::size_t n = 0; n < series_.size(); ++n) {
        const auto& s = series_[n];
        painter.setPen(QPen(s.color, 1));
        if (zoomedIn) {
            QPainterPath path;
            const auto begin = static_cast<std::size_t>(std::max(0.0, std::floor(first)));
            // The path covers every index the view touches, up to one past the ceiling of last so
            // the line reaches the right edge, and stops at the series' end.
            const auto end =
                std::min(s.values.size(), static_cast<std::size_t>(std::ceil(last)) + 1);
            for (std::size_t i = begin; i < end; ++i) {
                const QPointF point(xOfIndex(static_cast<double>(i)), yOf(s.values[i]));
                if (i == begin) {
                    path.moveTo(point);
                } else {
                    path.lineTo(point);
                }
            }
            painter.drawPath(path);
            // Dots mark each value only at a deeper zoom, under one value per eight columns.
            if (span < columns / 8.0) {
                painter.setBrush(s.color);
                for (std::size_t i = begin; i < end; ++i) {
                    painter.drawEllipse(QPointF(xOfIndex(static_cast<double>(i)), yOf(s.values[i])),
                                        2.0, 2.0);
                }
                painter.setBrush(Qt::NoBrush);
            }
            continue;
        }
        const auto& cols = decimated[n];
        std::optional<analysis::ColumnRange> previous;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (cols[c].empty) {
                continue;
            }
            double top = cols[c].high;
            double bottom = cols[c].low;
            // Stretching a column to overlap the previous one fills the gap at a jump: a previous
            // range of 0..1 and a current one of 5..6 draw a stroke from 1 to 6.
            if (previous) {
                top = std::max<double>(top, previous->low);
                bottom = std::min<double>(bottom, previous->high);
            }
            // Column c's stroke sits at the centre of pixel column c.
            const double x = plot.left() + static_cast<double>(c) + 0.5;
            painter.drawLine(QPointF(x, yOf(top)), QPointF(x, yOf(bottom)));
            previous = cols[c];
        }
    }
    painter.setClipping(false);

    // Cursor and legend.
    if (cursor_ && *cursor_ >= first && *cursor_ <= last) {
        painter.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
        const double x = xOfIndex(*cursor_);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    int legendX = plot.left();
    for (const auto& s : series_) {
        painter.fillRect(QRect(legendX, area.top() + 8, 14, 4), s.color);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(legendX + 18, area.top() + 8 + metrics.ascent() / 2.0 + 2),
                         s.name);
        // Each legend entry is a 14-pixel swatch with its name 18 pixels on, then 30 pixels plus
        // the name's width to the next entry.
        legendX += 30 + metrics.horizontalAdvance(s.name);
    }
    painter.restore();
}

void PlotWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    Render(painter, rect());
}

void PlotWidget::wheelEvent(QWheelEvent* event) {
    // One wheel notch reports 120, so a notch up zooms by 0.8 at the value under the mouse and a
    // notch down by 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        ZoomAt(IndexAtX(static_cast<int>(event->position().x())), std::pow(kZoomStep, steps));
    }
    event->accept();
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // dragX_ keeps the press position, so each move hands DragBy the whole offset since the
        // press rather than the last step.
        dragX_ = static_cast<int>(event->position().x());
        view_.StartDrag();
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (dragX_) {
        ViewMoved(view_.DragBy(x - *dragX_, PlotArea(rect()).width()));
    }
    const QRect plot = PlotArea(rect());
    // Outside the plot area, or with no data, the cursor is cleared, and only when it is set, so
    // CursorMoved is not sent for nothing.
    if (x >= plot.left() && x <= plot.right() && Length() > 0) {
        SetCursorIndex(IndexAtX(x));
    } else if (cursor_) {
        SetCursorIndex(std::nullopt);
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* /*event*/) {
    dragX_.reset();
}

void PlotWidget::leaveEvent(QEvent* /*event*/) {
    if (cursor_) {
        SetCursorIndex(std::nullopt);
    }
}

void PlotWidget::keyPressEvent(QKeyEvent* event) {
    // Key zooms centre on the cursor when it is over the plot, and otherwise on the middle of the
    // view.
    const double centre = cursor_.value_or((view_.First() + view_.Last()) / 2);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomAt(centre, kZoomStep);
        break;
    case Qt::Key_Minus:
        ZoomAt(centre, 1 / kZoomStep);
        break;
    case Qt::Key_Left:
        Pan(-kPanStep);
        break;
    case Qt::Key_Right:
        Pan(kPanStep);
        break;
    case Qt::Key_Home:
        ShowAll();
        break;
    default:
        // Other keys go to the base class and skip the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace lk
