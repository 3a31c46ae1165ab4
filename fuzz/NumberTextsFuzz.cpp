// The pages' hexadecimal and number parsers on any typed text: register texts, frequencies,
// dividers, DC offsets and the intermodulation value.
#include "FuzzSupport.h"
#include "device/PllDividers.h"
#include "device/SliderTexts.h"
#include "kit/HexText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = lk::fuzz::AsText(data, size);
    // Only a text that passes the hex check goes through the value round trip.
    if (lk::IsHexString(text)) {
        const std::uint32_t value = lk::HexStringToValue(text);
        // The flag is set only for values wider than a byte.
        lk::PadHexString(lk::ValueToHexString(value), value > 0xFF);
    }
    lk::PadHexString(text, true);
    lk::device::LeadingDecimalNumber(text);
    // Checked against both the M and R limits: a parsed divider above its limit aborts.
    for (const std::uint32_t max : {lk::device::kMaxM, lk::device::kMaxR}) {
        const auto divider = lk::device::DividerFromText(text, max);
        if (divider.has_value() && *divider > max) {
            std::abort();
        }
    }
    lk::device::LeadingInteger(text);
    lk::device::IsSignedDecimalText(text);
    // Every pairing of the two code widths and the two doublers, four calls in all.
    for (const int codeWidth : {4, 6}) {
        for (const int doubler : {1, 2}) {
            lk::device::OffsetTextToSlider(text, codeWidth, doubler);
        }
    }
    lk::device::StepDoublerText(text, true);
    lk::device::StepDoublerText(text, false);
    // With a limit of 63, the position must stay within 0 to 63.
    const int position = lk::device::IntermodulationTextToPosition(text, 63);
    if (position < 0 || position > 63) {
        std::abort();
    }
    return 0;
}
