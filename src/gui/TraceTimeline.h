// The trace page on a time axis: one lane per Q-Wire header (device), a mark per access,
// writes above the lane's middle in red and reads below it in blue. The mouse wheel zooms at
// the pointer, dragging pans, Home shows everything; clicking a mark picks that access (the
// trace viewer then shows it in its list). Used by the trace viewer.
#pragma once

#include "analysis/TraceExport.h"
#include "gui/ZoomRange.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace lk {

class TraceTimeline : public QWidget {
    Q_OBJECT
public:
    explicit TraceTimeline(QWidget* parent = nullptr);

    // The entries of a page read from trace address `start`, newest first.
    void SetEntries(std::uint32_t start, std::span<const TraceEntry> newestFirst);
    // Marks the access at this trace address and zooms so that it and its neighbours show.
    void ZoomTo(std::uint32_t traceAddress);
    void ShowAll();

    const std::vector<analysis::TimedAccess>& Accesses() const { return accesses_; }
    std::optional<std::uint32_t> Selected() const { return selected_; }
    // The visible time range in microseconds.
    double ViewFirst() const { return view_.First(); }
    double ViewLast() const { return view_.Last(); }
    // The lane of a device: headers in increasing order.
    std::vector<std::uint8_t> Lanes() const { return lanes_; }
    // The access whose mark is nearest to this point, within a few pixels.
    std::optional<std::uint32_t> AccessAt(QPoint point) const;
    // Where the mark of an access is drawn.
    QPoint MarkPosition(std::uint32_t traceAddress) const;

signals:
    void AccessChosen(std::uint32_t traceAddress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect Area() const;
    double XOf(double timeUs) const;
    int LaneCentre(std::uint8_t device) const;

    std::uint32_t start_ = 0;
    std::vector<analysis::TimedAccess> accesses_;
    std::vector<std::uint8_t> lanes_;
    std::optional<std::uint32_t> selected_;
    ZoomRange view_;
    std::optional<int> pressX_;
    bool dragged_ = false;
};

} // namespace lk
