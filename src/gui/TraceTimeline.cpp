/*
 * Draws a page's bus accesses on a zoomable time axis. Each device number gets one horizontal
 * lane, in ascending order, with writes drawn as red ticks above the lane and reads as blue ticks
 * below. SetEntries takes the accesses from analysis::TraceTimeline and makes their addresses
 * absolute. view_ holds the visible time range: the wheel zooms about the pointer, a drag pans,
 * and Home or ShowAll shows the whole. A click without a drag picks the nearest mark, draws it
 * thick with a dashed box and emits AccessChosen with its address.
 */
#include "gui/TraceTimeline.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <set>

namespace lk {

namespace {

// The margins leave room for lane labels on the left and for the time labels and legend below the
// plot.
constexpr int kLeftMargin = 80;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 8;
constexpr int kBottomMargin = 28;
constexpr int kMarkHeight = 14;
// A click picks a mark at most this many pixels away horizontally.
constexpr int kPickDistance = 6;
// Passed to ZoomAt raised to the number of wheel notches: 0.8 for one notch forward, 1.25 for one
// back.
constexpr double kZoomStep = 0.8;
// Narrowest view a zoom leaves, in microseconds.
constexpr double kSmallestViewUs = 2;
const QColor kWriteColor(200, 40, 40);
const QColor kReadColor(30, 80, 200);

} // namespace

TraceTimeline::TraceTimeline(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("traceTimeline"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(120);
}

void TraceTimeline::SetEntries(std::uint32_t start, std::span<const TraceEntry> newestFirst) {
    start_ = start;
    accesses_ = analysis::TraceTimeline(newestFirst);
    std::set<std::uint8_t> devices;
    for (auto& access : accesses_) {
        // Adding start puts addresses in the caller's numbering, which ZoomTo and AccessChosen
        // both use.
        access.traceAddress += start;
        devices.insert(access.entry.device);
    }
    // The set gives distinct device numbers in ascending order, which fixes the lanes from top to
    // bottom.
    lanes_.assign(devices.begin(), devices.end());
    // A selection from the old entries is dropped.
    selected_.reset();
    if (accesses_.empty()) {
        view_.SetWhole(0, 1, kSmallestViewUs);
    } else {
        // A little room on both sides so the first and last marks are not on the frame.
        const auto firstTime = static_cast<double>(accesses_.front().timeUs);
        const auto lastTime = static_cast<double>(accesses_.back().timeUs);
        // Example: accesses at 100 and 600 us give 10 us of room, so the whole range is 90 to 610;
        // a span under 50 us still gets 1 us on each side.
        const double room = std::max(1.0, (lastTime - firstTime) * 0.02);
        view_.SetWhole(firstTime - room, lastTime + room, kSmallestViewUs);
    }
    update();
}

void TraceTimeline::ShowAll() {
    view_.ShowAll();
    update();
}

void TraceTimeline::ZoomTo(std::uint32_t traceAddress) {
    const auto found = std::find_if(accesses_.begin(), accesses_.end(),
                                    [&](const auto& a) { return a.traceAddress == traceAddress; });
    if (found == accesses_.end()) {
        return;
    }
    selected_ = traceAddress;
    // Show the access with up to five neighbours on each side.
    const auto index = static_cast<std::size_t>(found - accesses_.begin());
    // The indices are clamped at both ends; access 2 of 20 uses accesses 0 and 7 as its
    // neighbours.
    const auto& before = accesses_[index >= 5 ? index - 5 : 0];
    const auto& after = accesses_[std::min(index + 5, accesses_.size() - 1)];
    const auto centre = static_cast<double>(found->timeUs);
    // Half the width is the farther neighbour's distance, at least 10 us, plus 20%: neighbours 30
    // and 50 us away give 60 us on each side.
    const double half = std::max({static_cast<double>(after.timeUs) - centre,
                                  centre - static_cast<double>(before.timeUs), 10.0}) *
                        1.2;
    view_.Show(centre - half, centre + half);
    update();
}

QRect TraceTimeline::Area() const {
    return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

double TraceTimeline::XOf(double timeUs) const {
    const QRect area = Area();
    // Times outside the view give fractions outside 0 to 1, so their x falls outside the area.
    return area.left() + view_.FractionOf(timeUs) * area.width();
}

int TraceTimeline::LaneCentre(std::uint8_t device) const {
    const QRect area = Area();
    const auto lane =
        static_cast<int>(std::find(lanes_.begin(), lanes_.end(), device) - lanes_.begin());
    const int lanes = std::max<int>(1, static_cast<int>(lanes_.size()));
    // The lanes split the area into equal bands; with 2 lanes and a height of 100, the centres are
    // 25 and 75 below the top.
    return area.top() + area.height() * (2 * lane + 1) / (2 * lanes);
}

QPoint TraceTimeline::MarkPosition(std::uint32_t traceAddress) const {
    for (const auto& a : accesses_) {
        if (a.traceAddress == traceAddress) {
            // The mark's point is the middle of its tick, half a mark height below the lane for
            // reads and above it for writes.
            const int offset = a.entry.isRead != 0 ? kMarkHeight / 2 : -kMarkHeight / 2;
            return {static_cast<int>(std::lround(XOf(static_cast<double>(a.timeUs)))),
                    LaneCentre(a.entry.device) + offset};
        }
    }
    return {};
}

std::optional<std::uint32_t> TraceTimeline::AccessAt(QPoint point) const {
    std::optional<std::uint32_t> best;
    // Starting one past kPickDistance lets a mark exactly kPickDistance away still be picked; the
    // nearest mark whose tick spans the click's height wins.
    int bestDistance = kPickDistance + 1;
    for (const auto& a : accesses_) {
        const QPoint mark = MarkPosition(a.traceAddress);
        const int distance = std::abs(mark.x() - point.x());
        if (distance < bestDistance && std::abs(mark.y() - point.y()) <= kMarkHeight / 2) {
            best = a.traceAddress;
            bestDistance = distance;
        }
    }
    return best;
}

void TraceTimeline::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = Area();
    const QFontMetrics metrics(font());
    painter.setPen(Qt::black);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    for (const std::uint8_t device : lanes_) {
        const int y = LaneCentre(device);
        painter.setPen(QColor(210, 210, 210));
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y - metrics.height(), kLeftMargin - 6, 2 * metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Device %1").arg(device));
    }
    if (accesses_.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No accesses on this page"));
        return;
    }
    // Time axis in microseconds.
    const QString left =
        QStringLiteral("%1 us").arg(static_cast<qulonglong>(std::max(0.0, view_.First())));
    const QString right =
        QStringLiteral("%1 us").arg(static_cast<qulonglong>(std::max(0.0, view_.Last())));
    const int textY = area.bottom() + metrics.height() + 2;
    painter.drawText(area.left(), textY, left);
    painter.drawText(area.right() - metrics.horizontalAdvance(right), textY, right);
    painter.drawText(QRect(area.left(), area.bottom() + 4, area.width(), metrics.height() + 4),
                     Qt::AlignHCenter,
                     QStringLiteral("Time (us): red above the lane = write, blue below = read"));

    // Clipping keeps ticks off the margins, and ticks more than 2 pixels outside the area are not
    // drawn at all.
    painter.setClipRect(area);
    for (const auto& a : accesses_) {
        const double x = XOf(static_cast<double>(a.timeUs));
        if (x < area.left() - 2 || x > area.right() + 2) {
            continue;
        }
        const int y = LaneCentre(a.entry.device);
        const bool read = a.entry.isRead != 0;
        painter.setPen(QPen(read ? kReadColor : kWriteColor, selected_ == a.traceAddress ? 3 : 1));
        painter.drawLine(QPointF(x, y), QPointF(x, read ? y + kMarkHeight : y - kMarkHeight));
    }
    if (selected_) {
        const QPoint mark = MarkPosition(*selected_);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(QRect(mark.x() - 4, mark.y() - kMarkHeight / 2 - 2, 8, kMarkHeight + 4));
    }
}

void TraceTimeline::wheelEvent(QWheelEvent* event) {
    // angleDelta counts eighths of a degree, and 120 is one standard notch, so finer wheels give
    // fractional steps.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && !accesses_.empty()) {
        const QRect area = Area();
        // The zoom centres on the time under the pointer.
        const double at = view_.ValueAt((event->position().x() - area.left()) / area.width());
        view_.ZoomAt(at, std::pow(kZoomStep, steps));
        update();
    }
    // The event is accepted even when nothing changes, so it does not pass on to a parent widget.
    event->accept();
}

void TraceTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressX_ = static_cast<int>(event->position().x());
        view_.StartDrag();
        dragged_ = false;
    }
}

void TraceTimeline::mouseMoveEvent(QMouseEvent* event) {
    if (!pressX_) {
        return;
    }
    const int dx = static_cast<int>(event->position().x()) - *pressX_;
    // A 2-pixel dead zone tells a click from a drag; once past it, the gesture stays a drag until
    // release.
    if (std::abs(dx) > 2) {
        dragged_ = true;
    }
    if (dragged_) {
        // dx is measured from the press point, not from the previous move.
        view_.DragBy(dx, Area().width());
        update();
    }
}

void TraceTimeline::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left press released without a drag selects; pressX_ is cleared either way, so later
    // moves do nothing.
    const bool click = pressX_ && !dragged_;
    pressX_.reset();
    if (!click) {
        return;
    }
    if (const auto access = AccessAt(event->position().toPoint())) {
        selected_ = access;
        update();
        emit AccessChosen(*access);
    }
}

void TraceTimeline::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home) {
        ShowAll();
        event->accept();
        return;
    }
    // Keys other than Home go to QWidget's handling.
    QWidget::keyPressEvent(event);
}

} // namespace lk
