// Every message box of the program goes through here, so tests can read what was shown and
// answer it. The sheet, the pages and the dialogs call ShowMessage and its short forms.
#pragma once

#include "kit/KitOutcome.h"

#include <QMessageBox>
#include <QString>

namespace lk {

struct MessageRequest {
    QWidget* owner = nullptr;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Shown behind the box's "Show Details..." button when not empty: why it happened.
    QString details = {};
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the message modally and returns the button that closed it.
    virtual QMessageBox::StandardButton Show(const MessageRequest& request) = 0;
};

// Replaces the real message boxes (tests); null brings them back.
void SetMessageBoxes(MessageBoxes* boxes);

// Once the program's end has been requested a message would close at once, so it is not
// shown and NoButton comes back. Call on the GUI thread.
QMessageBox::StandardButton ShowMessage(const MessageRequest& request);
// Caption "Error" with the stop icon. Details, when given, say why (one cause a line).
void ShowErrorMessage(QWidget* owner, const QString& text, const QString& details = {});
// The same, then the program ends. Details, when given, say why (one cause a line).
void ShowFatalError(QWidget* owner, const QString& text, const QString& details = {});
// The causes a failed kit step carries, one a line, for a message's details.
QString CauseDetails(const KitOutcome& outcome);

} // namespace lk
