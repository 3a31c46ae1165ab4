// Register page 2 ("Reg 2") in either form: PLL dividers, VCO Control and the read-only block,
// bound to the page state of lk_device. CKelPage03 and CKelPage03Plus are it.
#pragma once

#include "device/RegisterPage2State.h"
#include "gui/RegisterPage.h"
#include "settings/DeviceCompare.h"

#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QGroupBox;

namespace lk {

class RegisterFieldGroup;

// Object name of a read-only field's edit, for tests and screenshots.
QString ReadOnlyFieldName(device::ReadOnlyField field);

class CRegisterPage2 : public CRegisterPage {
    Q_OBJECT
public:
    CRegisterPage2(device::PageForm form, QWidget* parent);

    void ResetRegisters() override;
    // VCO Control and the dividers in the form's order, as the page holds them, shown or not.
    void WriteAllRegisters() override;

    // Calculate: M and R from the frequencies, or the message that they are out of range.
    void Calculate();
    // $20..$24, the settling wait, then the read-back of $D0..$D4; false after the error.
    bool WritePllDividers();
    bool WriteVcoControl();
    // Read Reg: the read-only block, each field shown as its value arrives.
    bool ReadReadOnlyBlock();
    const device::RegisterPage2State& State() const { return state_; }
    // Loaded frequencies, dividers, PLL boxes and VCO Control; the read-backs stay, nothing is
    // written.
    void TakeInputs(const device::RegisterPage2State& inputs);
    // Compare: reads what Read Reg reads and marks, on both shown register pages, every field
    // the device does not hold as the page would write it. The pages keep their values.
    bool CompareWithDevice();
    // Compare's findings for this page's own fields.
    void MarkDiffering(const settings::DeviceComparison& comparison);

protected:
    void Written(std::uint8_t address) override;

private:
    QGroupBox* BuildPllGroup();
    QGroupBox* BuildReadOnlyGroup();
    void TakeFrequencyTexts();
    void ShowState();

    device::PageForm form_;
    device::RegisterPage2State state_;
    QLineEdit* required_ = nullptr;
    QLineEdit* comparison_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QLineEdit* m_ = nullptr;
    QLineEdit* r_ = nullptr;
    QLabel* mNotWritten_ = nullptr;
    QLabel* rNotWritten_ = nullptr;
    QLabel* actual_ = nullptr;
    QLabel* error_ = nullptr;
    QCheckBox* chargePump_ = nullptr;
    QCheckBox* pll_ = nullptr;
    QLineEdit* ldSynth_ = nullptr;
    QLabel* compareResult_ = nullptr;
    RegisterFieldGroup* vco_ = nullptr;
    std::vector<std::pair<device::ReadOnlyField, QLineEdit*>> readOnly_;
};

} // namespace lk
