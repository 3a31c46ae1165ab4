// The Q-Wire control page: single register writes and reads by typed hex text, header choice,
// and device resets. Constructed by the main sheet as its first page.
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

    // Loaded settings choose the header the pages talk to.
    void SelectHeader(std::uint8_t header);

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
