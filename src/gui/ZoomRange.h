// The visible part of a plot's horizontal axis: a range inside the whole, never narrower than
// a smallest width, zoomed about a point, panned, and dragged by the mouse. The data viewer's
// plot and the trace viewer's timeline keep their view in one; no Qt here.
#pragma once

namespace lk {

class ZoomRange {
public:
    // The whole range and the smallest width a zoom leaves (the whole, where that is
    // narrower). Shows all of it.
    void SetWhole(double first, double last, double smallest);

    double First() const { return first_; }
    double Last() const { return last_; }
    double Width() const { return last_ - first_; }
    // Where a value lies across the view: 0 at First, 1 at Last.
    double FractionOf(double value) const { return (value - first_) / Width(); }
    // The value that far across the view.
    double ValueAt(double fraction) const { return first_ + fraction * Width(); }

    // Shows [first, last), narrowed or widened to the allowed widths and moved inside the
    // whole. Each of these returns whether the view changed.
    bool Show(double first, double last);
    bool ShowAll();
    // Keeps `at` where it is on the screen; factor < 1 zooms in.
    bool ZoomAt(double at, double factor);
    // By a fraction of the visible width; > 0 moves right.
    bool Pan(double fraction);

    // A drag of the mouse: remembers the view where the button went down, then moves it with
    // the pointer, `pixels` from the press over an area `areaPixels` wide.
    void StartDrag() { dragFirst_ = first_; }
    bool DragBy(double pixels, int areaPixels);

private:
    double wholeFirst_ = 0;
    double wholeLast_ = 1;
    double smallest_ = 1;
    double first_ = 0;
    double last_ = 1;
    double dragFirst_ = 0;
};

} // namespace lk
