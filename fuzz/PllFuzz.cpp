// The PLL divider calculation on any three typed texts (required MHz, comparison kHz,
// reference MHz, one a line): valid dividers are always within the registers' range.
#include "FuzzSupport.h"
#include "device/PllDividers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto texts = lk::fuzz::SplitLines(lk::fuzz::AsText(data, size), 3);
    const lk::device::PllCalculation result =
        lk::device::CalculatePllDividers(texts[0], texts[1], texts[2]);
    if (result.valid &&
        (result.m < 0 || static_cast<std::uint32_t>(result.m) > lk::device::kMaxM || result.r < 0 ||
         static_cast<std::uint32_t>(result.r) > lk::device::kMaxR)) {
        std::abort();
    }
    lk::device::ActualFrequencyText(result.actualMHz);
    lk::device::FrequencyErrorText(result.errorHz);
    if (result.valid) {
        lk::device::PllDividerWrites(static_cast<std::uint32_t>(result.m),
                                     static_cast<std::uint32_t>(result.r), true, true);
    }
    return 0;
}
