// The value-entry dialog a running script asks through "dialogentry": the prompt, an edit
// holding the value text, OK and Abort. Shown by the script page, once per try.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace lk {

class CDialog_Entry : public QDialog {
    Q_OBJECT
public:
    explicit CDialog_Entry(QWidget* parent);

    // Set before showing; the caption is taken when the dialog is shown.
    QString caption = QStringLiteral("Dialog Entry");
    void SetPrompt(const QString& prompt);
    void SetValueText(const QString& text);
    QString ValueText() const;

    // Accepted for OK; Rejected for Abort or closing the window.
    int exec() override;

private:
    QLabel* prompt_;
    QLineEdit* value_;
};

} // namespace lk
