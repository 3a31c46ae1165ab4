/*
 * Sends every message box through a replaceable MessageBoxes object, real Qt boxes by default, and
 * shows none once the program's end has been requested. The short forms build a MessageRequest
 * with the error caption and stop icon, and ShowFatalError then asks for the end.
 */
#include "gui/MessageBoxes.h"

#include "gui/ProgramEnd.h"
#include "gui/SheetRules.h"

#include <QStringList>

namespace lk {

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    QMessageBox::StandardButton Show(const MessageRequest& request) override {
        QMessageBox box(request.icon, request.caption, request.text, request.buttons,
                        request.owner);
        if (!request.details.isEmpty()) {
            box.setDetailedText(request.details);
        }
        // exec returns the button that closed the box as an int.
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
    // Once the end is requested there is no box, and NoButton comes back whatever buttons were
    // asked for.
    if (ProgramEndRequested()) {
        return QMessageBox::NoButton;
    }
    return g_boxes->Show(request);
}

void ShowErrorMessage(QWidget* owner, const QString& text, const QString& details) {
    ShowMessage({owner, QMessageBox::Critical, kErrorCaption, text, QMessageBox::Ok, details});
}

void ShowFatalError(QWidget* owner, const QString& text, const QString& details) {
    ShowMessage({owner, QMessageBox::Critical, kErrorCaption, text, QMessageBox::Ok, details});
    // The end request is queued, so it takes effect only after the box has closed and this handler
    // returns.
    RequestProgramEnd();
}

QString CauseDetails(const KitOutcome& outcome) {
    QStringList lines;
    for (const std::string& cause : outcome.causes) {
        lines.append(QString::fromStdString(cause));
    }
    // No causes give an empty string, which leaves the box without details.
    return lines.join(QLatin1Char('\n'));
}

} // namespace lk
