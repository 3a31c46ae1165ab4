#include "gui/MessageBoxes.h"

#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"

namespace lk {

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    QMessageBox::StandardButton Show(const MessageRequest& request) override {
        QMessageBox box(request.icon, request.caption, request.text, request.buttons,
                        request.owner);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

RealMessageBoxes g_realBoxes;
MessageBoxes* g_boxes = &g_realBoxes;

} // namespace

void SetMessageBoxes(MessageBoxes* boxes) {
    g_boxes = boxes != nullptr ? boxes : &g_realBoxes;
}

QMessageBox::StandardButton ShowMessage(const MessageRequest& request) {
    if (ProgramEndRequested()) {
        return QMessageBox::NoButton;
    }
    return g_boxes->Show(request);
}

void ShowErrorMessage(QWidget* owner, const QString& text) {
    ShowMessage({owner, QMessageBox::Critical, kErrorCaption, text, QMessageBox::Ok});
}

void ShowFatalError(QWidget* owner, const QString& text) {
    ShowErrorMessage(owner, text);
    RequestProgramEnd();
}

} // namespace lk
