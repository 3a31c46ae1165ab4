// Register page 1 without its window: the control values of every register, the texts beside the
// sliders and the step doubler, with the power-on state, the slider and text rules and the writes.
// The Qt page binds its controls to this record and sends the writes it composes.
#pragma once

#include "device/RegisterFields.h"
#include "device/RegisterTables.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::device {

// One control of the page: a register of Page1Registers(form) and a field of it.
struct FieldRef {
    std::uint8_t address = 0;
    std::size_t field = 0;
};

struct RegisterPage1State {
    PageForm form = PageForm::Standard;
    std::vector<FieldValues> values;             // one per register, Page1Registers(form) order
    std::vector<std::vector<std::string>> texts; // the edit beside each slider field, else ""
    int stepDoubler = 1;
};

// Power-on state (ResetRegisters): every field at its power-on value, slider texts "0".
RegisterPage1State PowerOnPage1(PageForm form);

// The field's description, or null for a field the form does not have.
const FieldInfo* FindField(PageForm form, FieldRef ref);
// A control's value; 0 for a field the form does not have.
int FieldValue(const RegisterPage1State& state, FieldRef ref);
// Sets a check box or combo; a slider moves as by MoveSlider. Values are kept within the control.
void SetFieldValue(RegisterPage1State& state, FieldRef ref, int value);
const std::string& SliderText(const RegisterPage1State& state, FieldRef ref);

// Slider to text: the slider takes the position and its edit the matching text.
void MoveSlider(RegisterPage1State& state, FieldRef ref, int position);
// Text to slider: the edit takes the typed text (or its replacement) and the slider follows.
void TypeSliderText(RegisterPage1State& state, FieldRef ref, std::string_view text);
// The step doubler box: stepDoubler follows, the sliders stay, and the DC-offset texts show
// the millivolts of their positions at the new step size.
void SetStepDoubler(RegisterPage1State& state, bool checked);
// After a typed text is committed (editing finished, or its register written): every slider
// text shows the value its register field holds, whatever was typed.
void ShowHeldSliderTexts(RegisterPage1State& state);

// The write of one register of the page; none for an address the form does not have.
std::optional<RegisterWrite> ComposePage1Write(const RegisterPage1State& state,
                                               std::uint8_t address, std::uint8_t variantCode);
// Write All: every register of the page in the form's order.
std::vector<RegisterWrite> Page1WriteAll(const RegisterPage1State& state, std::uint8_t variantCode);

} // namespace lk::device
