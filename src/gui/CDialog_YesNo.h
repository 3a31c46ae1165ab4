// The yes/no dialog a running script asks through "dialogyesno": the question, Yes, No and
// Abort. Shown by the script page for one question.
#pragma once

#include <QDialog>

class QLabel;

namespace lk {

class CDialog_YesNo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kAbort = 3;

    explicit CDialog_YesNo(QWidget* parent);

    // Set before showing; the caption is taken when the dialog is shown.
    QString caption = QStringLiteral("Dialog Yes No");
    void SetQuestion(const QString& question);

    int exec() override;
    // Closing the window counts as Abort.
    void reject() override;

    // 1 until a button was pressed, then kYes, kNo or kAbort.
    int result = 1;

private:
    void Finish(int answer);

    QLabel* question_;
};

} // namespace lk
