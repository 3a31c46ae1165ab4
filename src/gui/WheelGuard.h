// Keeps the mouse wheel from changing lists and sliders the user is not working with: such a
// control takes the wheel only while it has keyboard focus; otherwise the wheel goes on to the
// page around it, which scrolls. The main sheet guards every such control of its pages.
#pragma once

class QWidget;

namespace lk {

// Guards every combo box, slider and spin box under root (root included), and stops the wheel
// from giving them focus.
void TakeWheelOnlyWithFocus(QWidget& root);

} // namespace lk
