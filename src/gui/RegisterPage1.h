// Register page 1 ("Reg 1") in either form: one group of controls per register, built from the
// register tables, bound to the page state of lk_device. CKelPage02 and CKelPage02Plus are it.
#pragma once

#include "device/RegisterPage1State.h"
#include "gui/RegisterPage.h"
#include "settings/DeviceCompare.h"

#include <vector>

namespace lk {

class RegisterFieldGroup;

class CRegisterPage1 : public CRegisterPage {
    Q_OBJECT
public:
    CRegisterPage1(device::PageForm form, QWidget* parent);

    void ResetRegisters() override;
    // Every register in the form's order, as the page holds it, shown or not. The first
    // failure ends the program, so the rest is not tried.
    void WriteAllRegisters() override;
    // Also shows only the fields the fitted variant has.
    void OnSetActive() override;

    // Composes the register from the page state and writes it; false after the error.
    bool WriteRegister(std::uint8_t address);
    const device::RegisterPage1State& State() const { return state_; }
    // Loaded settings of the page's form take the place of what the page held; nothing is written.
    void TakeState(const device::RegisterPage1State& state);
    // Compare's findings: the listed fields are marked, the others not.
    void MarkDiffering(const std::vector<settings::FieldDifference>& differences);

protected:
    void Written(std::uint8_t address) override;

private:
    void OnFieldChanged(std::size_t group, std::size_t field, int value);
    void OnTextEdited(std::size_t group, std::size_t field, const QString& text);
    void ShowState();

    device::RegisterPage1State state_;
    std::vector<RegisterFieldGroup*> groups_; // Page1Registers(form) order
};

} // namespace lk
