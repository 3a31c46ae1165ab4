/*
 * Installs a validator that upper-cases typed text in place and, when asked, refuses anything
 * outside printable ASCII (0x20 to 0x7E).
 */
#include "gui/UpperCaseEdit.h"

#include <QLineEdit>

namespace lk {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    input = input.toUpper();
    if (printableAsciiOnly_) {
        for (const QChar c : input) {
            // One refused character makes the whole text Invalid, so Qt drops that keystroke or
            // paste.
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
                return Invalid;
            }
        }
    }
    return Acceptable;
}

void MakeUpperCaseEdit(QLineEdit* edit, int maxLength, bool printableAsciiOnly) {
    edit->setMaxLength(maxLength);
    // Parented to the edit, the validator is deleted along with it.
    edit->setValidator(new UpperCaseValidator(printableAsciiOnly, edit));
}

} // namespace lk
