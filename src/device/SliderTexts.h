// Text rules of the edits beside register page 1's sliders: the text a slider position shows, where
// a typed text puts the slider, and how the step doubler rewrites the DC-offset texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lk::device {

// Millivolts of one DC-offset slider step before the step doubler.
inline constexpr int kOffsetStepMillivolts = 25;
// What a DC-offset edit shows in place of a text that is not a number.
inline constexpr std::string_view kNonNumberReplacement = "0";

// The leading decimal integer of a text: blanks, an optional sign, digits up to the first other
// character; 0 when there are no digits. Saturates at the int range instead of overflowing.
int LeadingInteger(std::string_view text);

// True for an empty text or an optional minus sign or blank followed by digits only.
bool IsSignedDecimalText(std::string_view text);

// Step size factor of the doubler box: 2 when checked, 1 otherwise.
int StepDoublerOf(bool checked);

// Text shown beside a DC-offset slider of a `codeWidth`-bit code: the offset in millivolts.
std::string OffsetText(int position, int codeWidth, int stepDoubler);

struct OffsetTextOutcome {
    std::optional<int> position;            // the new slider position; none: the slider stays
    std::optional<std::string> replacement; // kNonNumberReplacement for a non-number
};
// Where a typed DC-offset text puts its slider. A text that is not a signed decimal number is
// replaced by "0"; a value beyond the slider's millivolt range leaves the slider where it is.
OffsetTextOutcome OffsetTextToSlider(std::string_view text, int codeWidth, int stepDoubler);

// A DC-offset text rewritten for the new step size: doubled when the doubler is now checked,
// halved toward zero when it is cleared.
std::string StepDoublerText(std::string_view text, bool nowChecked);

// Text shown beside the intermodulation slider.
std::string IntermodulationText(int position);
// Slider position for a typed intermodulation text: 0 for empty, the number kept within
// 0..sliderMax.
int IntermodulationTextToPosition(std::string_view text, int sliderMax);

} // namespace lk::device
