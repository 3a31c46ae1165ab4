/*
 * Builds the yes/no dialog: a plain-text question and Yes, No and Abort buttons. Each button, and
 * closing the window, goes through Finish, which stores the answer in result and ends exec with
 * that same code. The caller therefore gets kYes, kNo or kAbort either from exec or from result.
 */
#include "gui/CDialog_YesNo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lk {

namespace {
// Unlike the helpers in other files, this one leaves autoDefault as it is.
QPushButton* Button(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}
} // namespace

CDialog_YesNo::CDialog_YesNo(QWidget* parent) : QDialog(parent), question_(new QLabel) {
    question_->setObjectName(QStringLiteral("question"));
    question_->setTextFormat(Qt::PlainText);
    question_->setWordWrap(true);
    question_->setMinimumWidth(260);
    auto* yes = Button("yesButton", QStringLiteral("Yes"));
    auto* no = Button("noButton", QStringLiteral("No"));
    auto* abort = Button("abortButton", QStringLiteral("Abort"));
    // Yes is the default, so Enter answers Yes.
    yes->setDefault(true);
    // exec returns the answer constant (6, 7 or 3) rather than QDialog's Accepted or Rejected.
    connect(yes, &QPushButton::clicked, this, [this] { Finish(kYes); });
    connect(no, &QPushButton::clicked, this, [this] { Finish(kNo); });
    connect(abort, &QPushButton::clicked, this, [this] { Finish(kAbort); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addLayout(buttons);
}

void CDialog_YesNo::SetQuestion(const QString& question) {
    question_->setText(question);
}

int CDialog_YesNo::exec() {
    // The caption is taken when shown, so a caption set after construction is used.
    setWindowTitle(caption);
    return QDialog::exec();
}

void CDialog_YesNo::reject() {
    // Escape and the window's close button reach here, so they give kAbort (3) instead of
    // QDialog::Rejected (0).
    Finish(kAbort);
}

void CDialog_YesNo::Finish(int answer) {
    // result is set before done(), so it already holds the answer when exec returns.
    result = answer;
    done(answer);
}

} // namespace lk
