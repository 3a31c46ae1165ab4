/*
 * Converts between slider positions and the texts beside them using integer arithmetic only.
 * LeadingInteger reads a typed number without overflowing, and IsSignedDecimalText decides whether
 * a DC-offset text gets replaced. The offset functions scale by 25 mV times the doubler factor
 * around the code's centre.
 */
#include "device/SliderTexts.h"

#include "device/RegisterFields.h"
#include "device/TextScan.h"

#include <algorithm>
#include <climits>

namespace lk::device {
namespace {

int SaturateToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

int LeadingInteger(std::string_view text) {
    const auto [digits, negative] = SkipBlanksAndSign(text);
    long long magnitude = 0;
    // Capping at 2^32 keeps the multiply from overflowing; e.g. 99999999999 stops at 4294967296
    // and then saturates to INT_MAX.
    for (std::size_t i = digits; i < text.size() && IsDigit(text[i]); ++i) {
        // Past the int range the value only needs to stay past it.
        magnitude = std::min<long long>(magnitude * 10 + (text[i] - '0'), 1LL << 32);
    }
    return SaturateToInt(negative ? -magnitude : magnitude);
}

bool IsSignedDecimalText(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const char first = text.front();
    // Only '-' counts as a sign here: '+5' is replaced while ' 5' is kept, and a lone '-' passes
    // and reads as 0.
    if (first != '-' && first != ' ' && !IsDigit(first)) {
        return false;
    }
    return std::all_of(text.begin() + 1, text.end(), IsDigit);
}

int StepDoublerOf(bool checked) {
    return checked ? 2 : 1;
}

std::string OffsetText(int position, int codeWidth, int stepDoubler) {
    return std::to_string(kOffsetStepMillivolts * stepDoubler *
                          (position - OffsetCentre(codeWidth)));
}

OffsetTextOutcome OffsetTextToSlider(std::string_view text, int codeWidth, int stepDoubler) {
    OffsetTextOutcome outcome;
    long long v = LeadingInteger(text);
    if (!IsSignedDecimalText(text)) {
        outcome.replacement.emplace(kNonNumberReplacement);
        v = 0;
    }
    // A step factor below 1 would divide by zero; the page only ever holds 1 or 2.
    const long long step = static_cast<long long>(kOffsetStepMillivolts) * std::max(1, stepDoubler);
    const long long halfRange = OffsetCentre(codeWidth) * step;
    if (v >= -halfRange && v <= halfRange) {
        // Division truncates toward the low end: with centre c of at least 2 and step 25, 30 mV
        // gives (25c+30)/25 = c+1 but -30 mV gives (25c-30)/25 = c-2.
        outcome.position = static_cast<int>((v + halfRange) / step);
    }
    return outcome;
}

std::string StepDoublerText(std::string_view text, bool nowChecked) {
    const long long v = LeadingInteger(text);
    // Integer halving truncates toward zero, so -75 becomes -37; a non-number reads as 0.
    return std::to_string(nowChecked ? v * 2 : v / 2);
}

std::string IntermodulationText(int position) {
    return std::to_string(position);
}

int IntermodulationTextToPosition(std::string_view text, int sliderMax) {
    if (text.empty()) {
        return 0;
    }
    // A non-empty non-number also reads as 0; -5 gives 0, and 99 with a maximum of 63 gives 63.
    return std::clamp(LeadingInteger(text), 0, sliderMax);
}

} // namespace lk::device
