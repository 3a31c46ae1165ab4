// The Options dialog: Q-WIRE clock and board name. A member of the main sheet, so its fields keep
// their values between showings; the sheet's clock selector stores its choice here too.
#pragma once

#include "gui/SheetRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace lk {

class CLS3100Sheet;

class COptions : public QDialog {
    Q_OBJECT
public:
    explicit COptions(QWidget* parent);

    void SetSheet(CLS3100Sheet* sheet) { sheet_ = sheet; }

    int selectorIndex = kOptionsClockStartIndex;
    QString nameText;

protected:
    // Fills the fields from the members, then the name field from the board's name.
    void showEvent(QShowEvent* event) override;

private:
    void TakeControls();
    void OnOk();
    void OnSetName();

    CLS3100Sheet* sheet_ = nullptr;
    QComboBox* selector_;
    QLineEdit* nameEdit_;
};

} // namespace lk
