// Edit fields that turn what is typed into upper case, as the register and board-name fields
// do. Used by the Q-Wire control page and the Options dialog.
#pragma once

#include <QValidator>

class QLineEdit;

namespace lk {

class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    // printableAsciiOnly refuses characters that do not fit one byte of plain text.
    UpperCaseValidator(bool printableAsciiOnly, QObject* parent)
        : QValidator(parent), printableAsciiOnly_(printableAsciiOnly) {}

    State validate(QString& input, int& position) const override;

private:
    bool printableAsciiOnly_;
};

// Upper case and a length limit; the field refuses further typing past the limit.
void MakeUpperCaseEdit(QLineEdit* edit, int maxLength, bool printableAsciiOnly = false);

} // namespace lk
