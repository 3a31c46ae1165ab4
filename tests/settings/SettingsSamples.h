// Register settings for tests: every field of both pages away from its power-on value where
// the variant lets the page hold it.
#pragma once

#include "settings/RegisterSettings.h"

namespace lk::settings::test {

// Each page 1 field gets (powerOn + 1 + (r + f) * seed) mod (max + 1). For example, powerOn 2, max
// 7, r 1, f 1 and seed 2 give (2 + 1 + 4) % 8 = 7. Different seeds therefore give different
// settings.
inline RegisterSettings SampleSettings(std::uint8_t variantCode, int seed = 1) {
    RegisterSettings settings = PowerOnSettings(variantCode);
    const auto registers = device::Page1Registers(settings.page1.form);
    for (std::size_t r = 0; r < registers.size(); ++r) {
        for (std::size_t f = 0; f < registers[r].fields.size(); ++f) {
            const device::FieldInfo& field = registers[r].fields[f];
            // Fields the page always writes as zero are left alone. So are fields the page holds
            // only on variant 16, when the variant is anything else.
            if (field.encoding == device::Encoding::WrittenAsZero ||
                (field.encoding == device::Encoding::Variant16Only && variantCode != 16)) {
                continue;
            }
            const int max = device::ControlMaximum(field);
            const int value = (field.powerOn + 1 + static_cast<int>(r + f) * seed) % (max + 1);
            device::SetFieldValue(settings.page1, {registers[r].address, f}, value);
        }
    }
    const auto& vco = device::VcoControlRegister();
    for (std::size_t f = 0; f < vco.fields.size(); ++f) {
        // VCO field f gets (f * seed + 1) mod (max + 1). With seed 1, field 0 gets 1 and field 1
        // gets 2, when their maximums allow.
        settings.page2.vco[f] =
            (static_cast<int>(f) * seed + 1) % (device::ControlMaximum(vco.fields[f]) + 1);
    }
    settings.page2.requiredMHz = "433.92";
    settings.page2.comparisonKHz = "25";
    settings.page2.referenceMHz = "19.2";
    // Fills in the divider texts from the three frequencies. The round-trip test compares mText,
    // so it must run before saving. Odd seeds enable the charge pump and even seeds disable it.
    device::ApplyCalculation(settings.page2);
    settings.page2.pllEnabled = true;
    settings.page2.chargePumpEnabled = seed % 2 == 1;
    settings.header = 2;
    settings.qwireClock = "2MHz";
    return settings;
}

} // namespace lk::settings::test
