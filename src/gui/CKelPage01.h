// The Q-Wire control page, always the sheet's first page: write or read one device register
// by typed hexadecimal address and data, choose the Q-WIRE header, and reset the device by
// command or by its reset line. Constructed by the main sheet.
#pragma once

#include "gui/SheetPage.h"

class QLineEdit;
class QRadioButton;

namespace lk {

class CKelPage01 : public CSheetPage {
    Q_OBJECT
public:
    explicit CKelPage01(QWidget* parent);

    // Nothing sets it: the register pages are the ones that write on change.
    int autoWrite = 0;

private:
    void OnWrite();
    void OnRead();
    void OnGeneralReset();
    void OnHardwareReset();
    std::uint8_t HeaderFromRadios() const;
    // After a reset the register pages show the device's power-on state again.
    void AfterReset(bool succeeded);

    QRadioButton* write8_;
    QRadioButton* write16_;
    QLineEdit* writeAddress_;
    QLineEdit* writeData_;
    QRadioButton* read8_;
    QRadioButton* read16_;
    QLineEdit* readAddress_;
    QLineEdit* readData_;
    QRadioButton* header1_;
    QRadioButton* header2_;
};

} // namespace lk
