/*
 * Builds the value-entry dialog: a plain-text prompt, one edit line, and OK and Abort buttons
 * wired to accept and reject. The caller sets caption, prompt and value text, runs exec, then
 * reads ValueText when the dialog was accepted.
 */
#include "gui/CDialog_Entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lk {

CDialog_Entry::CDialog_Entry(QWidget* parent)
    : QDialog(parent), prompt_(new QLabel), value_(new QLineEdit) {
    prompt_->setObjectName(QStringLiteral("prompt"));
    // Plain text, so markup-like characters in a script's prompt are shown as typed.
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setMinimumWidth(260);
    value_->setObjectName(QStringLiteral("value"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    // OK is the default button, so Enter in the edit accepts.
    ok->setDefault(true);
    auto* abort = new QPushButton(QStringLiteral("Abort"));
    abort->setObjectName(QStringLiteral("abortButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(value_);
    layout->addLayout(buttons);
}

void CDialog_Entry::SetPrompt(const QString& prompt) {
    prompt_->setText(prompt);
}

void CDialog_Entry::SetValueText(const QString& text) {
    value_->setText(text);
    // The whole value is selected, so typing replaces it at once.
    value_->selectAll();
}

QString CDialog_Entry::ValueText() const {
    return value_->text();
}

int CDialog_Entry::exec() {
    // The caption is read here rather than in the constructor, so a caption set after construction
    // is the one shown.
    setWindowTitle(caption);
    // Focus starts in the edit, so the user can type straight away.
    value_->setFocus();
    return QDialog::exec();
}

} // namespace lk
