// Compare's mark on a control whose value the device does not hold: a tinted background and a
// tool tip. The register field groups and register page 2 set it; tests read the property.
#pragma once

class QWidget;

namespace lk {

inline constexpr char kDiffersProperty[] = "differsFromDevice";

void MarkDifference(QWidget* control, bool differs);
bool MarkedAsDifferent(const QWidget* control);

} // namespace lk
