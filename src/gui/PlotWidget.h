// A plot of one or more equally spaced series, drawn as the smallest and largest value of each
// pixel column, so ten million values draw as fast as a few thousand. Mouse wheel and +/- zoom,
// dragging and the arrow keys pan, Home shows everything; the cursor follows the mouse. Used
// by the data viewer for waveforms and spectra.
#pragma once

#include "gui/ZoomRange.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <span>
#include <vector>

namespace lk {

struct PlotSeries {
    QString name;
    QColor color;
    std::span<const float> values; // owned by the caller, alive while shown
};

struct PlotAxes {
    double x0 = 0;                // horizontal position of value 0
    double dx = 1;                // and the step between values
    QString xLabel;               // with its unit: "Time (s)"
    QString yLabel;               // "Value", "Level (dBFS)"
    std::optional<double> yFloor; // lowest level shown, however low the values go
};

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    // Shows these series over their whole length.
    void SetSeries(std::vector<PlotSeries> series, PlotAxes axes);
    const std::vector<PlotSeries>& Series() const { return series_; }
    const PlotAxes& Axes() const { return axes_; }
    std::size_t Length() const;

    // The visible range in value indexes, [first, last).
    double ViewFirst() const { return view_.First(); }
    double ViewLast() const { return view_.Last(); }
    void SetView(double first, double last);
    void ZoomAt(double index, double factor); // factor < 1 zooms in
    void Pan(double fraction);                // of the visible width; > 0 moves right
    void ShowAll();

    // The value index under the cursor, when it is over the plot.
    std::optional<double> CursorIndex() const { return cursor_; }
    void SetCursorIndex(std::optional<double> index);

    // Draws the plot into any painter (screen, image, SVG) over `area`.
    void Render(QPainter& painter, const QRect& area) const;

signals:
    void ViewChanged();
    void CursorMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect PlotArea(const QRect& area) const;
    double IndexAtX(int x) const;
    // Repaints and tells the viewer when the view changed.
    void ViewMoved(bool changed);

    std::vector<PlotSeries> series_;
    PlotAxes axes_;
    ZoomRange view_;
    std::optional<double> cursor_;
    std::optional<int> dragX_;
};

} // namespace lk
