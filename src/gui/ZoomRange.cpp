/*
 * Keeps the visible window inside the whole range. Every move goes through Show, which clamps the
 * width first and then the position.
 */
#include "gui/ZoomRange.h"

#include <algorithm>

namespace lk {

void ZoomRange::SetWhole(double first, double last, double smallest) {
    wholeFirst_ = first;
    wholeLast_ = std::max(last, first);
    // Capping the smallest width at the whole width keeps the clamp in Show valid (its lower bound
    // is never above its upper bound). A last below first collapses the whole to zero width.
    smallest_ = std::min(smallest, wholeLast_ - wholeFirst_);
    ShowAll();
}

bool ZoomRange::Show(double first, double last) {
    const double width = std::clamp(last - first, smallest_, wholeLast_ - wholeFirst_);
    // The position is clamped after the width, so first + width never passes the whole.
    first = std::clamp(first, wholeFirst_, wholeLast_ - width);
    if (first == first_ && first + width == last_) {
        return false;
    }
    first_ = first;
    last_ = first + width;
    return true;
}

bool ZoomRange::ShowAll() {
    return Show(wholeFirst_, wholeLast_);
}

bool ZoomRange::ZoomAt(double at, double factor) {
    // With view 0..100, at 50 and factor 0.5, this shows 25..75, and 50 stays at mid-screen.
    return Show(at - (at - first_) * factor, at + (last_ - at) * factor);
}

bool ZoomRange::Pan(double fraction) {
    const double shift = Width() * fraction;
    return Show(first_ + shift, last_ + shift);
}

bool ZoomRange::DragBy(double pixels, int areaPixels) {
    const double width = Width();
    // Measured from the view saved by StartDrag, not the current one. With width 100 over 500
    // pixels, a 50-pixel drag to the right moves the view 10 to the left.
    const double first = dragFirst_ - pixels * width / std::max(areaPixels, 1);
    return Show(first, first + width);
}

} // namespace lk
