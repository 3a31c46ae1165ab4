/*
 * Holds the edits of register page 1. Values and texts are tables in the same register and field
 * order as the form's register table, so values[r][f] and texts[r][f] belong to field f of
 * register r. Each change is addressed by a FieldRef (register address and field index) and
 * clamped to its control; for a slider, the text is rewritten from the position kept. The step
 * doubler changes how DC-offset positions read, so toggling it rewrites every slider text.
 * Register writes are composed from the values alone.
 */
#include "device/RegisterPage1State.h"

#include "device/SliderTexts.h"

namespace lk::device {
namespace {

// Index of the register in the form's table, or none.
std::optional<std::size_t> RegisterIndex(PageForm form, std::uint8_t address) {
    // The index matches the row in state.values and state.texts only when the state was built for
    // the same form.
    const auto table = Page1Registers(form);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].address == address) {
            return i;
        }
    }
    return std::nullopt;
}

// A DC-offset slider reads by its width and the current step; every other slider goes through the
// intermodulation text.
std::string SliderTextOf(const FieldInfo& field, int position, int stepDoubler) {
    if (field.role == FieldRole::DcOffset) {
        return OffsetText(position, field.width, stepDoubler);
    }
    return IntermodulationText(position);
}

} // namespace

RegisterPage1State PowerOnPage1(PageForm form) {
    RegisterPage1State state;
    state.form = form;
    for (const RegisterInfo& reg : Page1Registers(form)) {
        state.values.push_back(PowerOnValues(reg));
        std::vector<std::string> texts;
        for (const FieldInfo& field : reg.fields) {
            // Non-slider fields get an empty text, so each row of texts has one entry per field,
            // matching values.
            texts.push_back(field.control == ControlKind::Slider
                                ? SliderTextOf(field, field.powerOn, state.stepDoubler)
                                : std::string());
        }
        state.texts.push_back(std::move(texts));
    }
    return state;
}

const FieldInfo* FindField(PageForm form, FieldRef ref) {
    const RegisterInfo* reg = FindRegister(Page1Registers(form), ref.address);
    if (reg == nullptr || ref.field >= reg->fields.size()) {
        return nullptr;
    }
    return &reg->fields[ref.field];
}

// An unknown register or field reads as 0, the same as a real 0.
int FieldValue(const RegisterPage1State& state, FieldRef ref) {
    const auto index = RegisterIndex(state.form, ref.address);
    if (!index || FindField(state.form, ref) == nullptr) {
        return 0;
    }
    return state.values[*index][ref.field];
}

void SetFieldValue(RegisterPage1State& state, FieldRef ref, int value) {
    const FieldInfo* field = FindField(state.form, ref);
    if (field == nullptr) {
        return;
    }
    // Sliders go through MoveSlider so their text follows the position. The doubler goes through
    // SetStepDoubler so every doubler field and every slider text changes with it.
    if (field->control == ControlKind::Slider) {
        MoveSlider(state, ref, value);
    } else if (field->role == FieldRole::StepDoubler) {
        SetStepDoubler(state, value != 0);
    } else {
        // FindField found the address in this form's table, so RegisterIndex has a value here.
        state.values[*RegisterIndex(state.form, ref.address)][ref.field] =
            ClampToControl(*field, value);
    }
}

const std::string& SliderText(const RegisterPage1State& state, FieldRef ref) {
    // A static empty string, so the returned reference stays valid for an unknown field.
    static const std::string kNone;
    const auto index = RegisterIndex(state.form, ref.address);
    if (!index || FindField(state.form, ref) == nullptr) {
        return kNone;
    }
    return state.texts[*index][ref.field];
}

void MoveSlider(RegisterPage1State& state, FieldRef ref, int position) {
    const FieldInfo* field = FindField(state.form, ref);
    if (field == nullptr || field->control != ControlKind::Slider) {
        return;
    }
    const std::size_t index = *RegisterIndex(state.form, ref.address);
    // A position past either end is brought to 0 or sliderMax before both the value and its text
    // are stored.
    const int p = ClampToControl(*field, position);
    state.values[index][ref.field] = p;
    state.texts[index][ref.field] = SliderTextOf(*field, p, state.stepDoubler);
}

// The shown text stays as typed unless the DC-offset conversion gives a replacement. A DC-offset
// text that yields no position leaves the slider where it was, while an intermodulation text
// always sets a position.
void TypeSliderText(RegisterPage1State& state, FieldRef ref, std::string_view text) {
    const FieldInfo* field = FindField(state.form, ref);
    if (field == nullptr || field->control != ControlKind::Slider) {
        return;
    }
    const std::size_t index = *RegisterIndex(state.form, ref.address);
    std::string& shown = state.texts[index][ref.field];
    int& position = state.values[index][ref.field];
    if (field->role == FieldRole::DcOffset) {
        const OffsetTextOutcome outcome = OffsetTextToSlider(text, field->width, state.stepDoubler);
        shown = outcome.replacement ? *outcome.replacement : std::string(text);
        if (outcome.position) {
            position = *outcome.position;
        }
    } else {
        shown = std::string(text);
        position = IntermodulationTextToPosition(text, field->sliderMax);
    }
}

// Every doubler field in the table is set, not just one.
void SetStepDoubler(RegisterPage1State& state, bool checked) {
    const auto table = Page1Registers(state.form);
    bool found = false;
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t f = 0; f < table[r].fields.size(); ++f) {
            if (table[r].fields[f].role == FieldRole::StepDoubler) {
                state.values[r][f] = checked ? 1 : 0;
                found = true;
            }
        }
    }
    if (!found) {
        return; // the Plus page has no doubler: its step stays 1
    }
    state.stepDoubler = StepDoublerOf(checked);
    // Not the typed text doubled or halved: a text the register could not hold would stay.
    ShowHeldSliderTexts(state);
}

// Recomputes each slider text from its held position and the current step.
void ShowHeldSliderTexts(RegisterPage1State& state) {
    const auto table = Page1Registers(state.form);
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t f = 0; f < table[r].fields.size(); ++f) {
            const FieldInfo& field = table[r].fields[f];
            if (field.control == ControlKind::Slider) {
                state.texts[r][f] = SliderTextOf(field, state.values[r][f], state.stepDoubler);
            }
        }
    }
}

// Returns none for an address the form's table does not hold.
std::optional<RegisterWrite> ComposePage1Write(const RegisterPage1State& state,
                                               std::uint8_t address, std::uint8_t variantCode) {
    const auto index = RegisterIndex(state.form, address);
    if (!index) {
        return std::nullopt;
    }
    return ComposeWrite(Page1Registers(state.form)[*index], state.values[*index], variantCode);
}

// Writes come in Page1WriteAllOrder's order; an address in that order which the table lacks is
// skipped rather than failing.
std::vector<RegisterWrite> Page1WriteAll(const RegisterPage1State& state,
                                         std::uint8_t variantCode) {
    std::vector<RegisterWrite> writes;
    for (const std::uint8_t address : Page1WriteAllOrder(state.form)) {
        if (const auto write = ComposePage1Write(state, address, variantCode)) {
            writes.push_back(*write);
        }
    }
    return writes;
}

} // namespace lk::device
