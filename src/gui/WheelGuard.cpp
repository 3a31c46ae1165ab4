#include "gui/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace lk {

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            const auto* control = static_cast<QWidget*>(watched);
            if (!control->hasFocus()) {
                // Ignored and filtered: Qt hands the wheel on to the parent widgets.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

bool TakesWheel(const QWidget* widget) {
    // A scroll bar is a slider too, but scrolling is what the wheel is for: a page's scroll
    // area hands the wheel to its scroll bar, which never has focus.
    if (qobject_cast<const QScrollBar*>(widget) != nullptr) {
        return false;
    }
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

void Guard(QWidget* control, WheelGuard* guard) {
    // WheelFocus would hand the control focus on the first wheel step.
    if (control->focusPolicy() == Qt::WheelFocus) {
        control->setFocusPolicy(Qt::StrongFocus);
    }
    control->installEventFilter(guard);
}

} // namespace

void TakeWheelOnlyWithFocus(QWidget& root) {
    auto* guard = new WheelGuard(&root);
    if (TakesWheel(&root)) {
        Guard(&root, guard);
    }
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (TakesWheel(widget)) {
            Guard(widget, guard);
        }
    }
}

} // namespace lk
