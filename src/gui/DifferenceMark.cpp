/*
 * A control that differs from the device gets a boolean property next to its tint and tool tip.
 * MarkedAsDifferent reads the property back.
 */
#include "gui/DifferenceMark.h"

#include <QVariant>
#include <QWidget>

namespace lk {

void MarkDifference(QWidget* control, bool differs) {
    // A control already in the requested state is left untouched.
    if (control == nullptr || MarkedAsDifferent(control) == differs) {
        return;
    }
    control->setProperty(kDiffersProperty, differs);
    control->setStyleSheet(differs ? QStringLiteral("background-color: #ffc4c4;") : QString());
    control->setToolTip(differs ? QStringLiteral("The device holds another value") : QString());
}

bool MarkedAsDifferent(const QWidget* control) {
    return control->property(kDiffersProperty).toBool();
}

} // namespace lk
