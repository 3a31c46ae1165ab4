/*
 * Builds power-on settings, maps variant codes to names, lays out Write All as ordered steps, and
 * copies page 2 inputs while recomputing the frequency that follows from them. The variant table
 * holds exactly three codes, and both lookups are exact, case-sensitive matches.
 */
#include "settings/RegisterSettings.h"

#include "device/PllDividers.h"

#include <array>
#include <utility>

namespace lk::settings {
namespace {

constexpr std::array<std::pair<std::uint8_t, const char*>, 3> kVariantNames = {
    {{0, "standard"}, {4, "plus4"}, {16, "plus16"}}};

} // namespace

RegisterSettings PowerOnSettings(std::uint8_t variantCode) {
    RegisterSettings settings;
    settings.variantCode = variantCode;
    // Page 1 takes the variant's form. Page 2 starts from its power-on state built with false.
    settings.page1 = device::PowerOnPage1(device::FormOfVariant(variantCode));
    settings.page2 = device::PowerOnPage2(false);
    return settings;
}

std::optional<std::string> VariantName(std::uint8_t variantCode) {
    for (const auto& [code, name] : kVariantNames) {
        if (code == variantCode) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> VariantFromName(const std::string& name) {
    for (const auto& [code, known] : kVariantNames) {
        if (name == known) {
            return code;
        }
    }
    return std::nullopt;
}

// Page 1's writes come first, then page 2's steps in its form's order. The divider step expands
// into several writes, and only the last of them gets the settle time.
std::optional<std::vector<WriteStep>> WriteAllSteps(const RegisterSettings& settings) {
    std::vector<WriteStep> steps;
    for (const device::RegisterWrite& write :
         device::Page1WriteAll(settings.page1, settings.variantCode)) {
        steps.push_back({write});
    }
    for (const device::Page2Write step :
         device::Page2WriteAllOrder(device::FormOfVariant(settings.variantCode))) {
        if (step == device::Page2Write::VcoControl) {
            steps.push_back({device::VcoControlWrite(settings.page2)});
            continue;
        }
        const auto dividers = device::DividerWrites(settings.page2);
        if (!dividers) {
            // A divider text out of range drops the whole list rather than giving a partial one.
            return std::nullopt;
        }
        for (const device::RegisterWrite& write : *dividers) {
            steps.push_back({write});
        }
        steps.back().settleAfter = device::kDividerSettleTime;
    }
    return steps;
}

// Read-backs in into are left untouched. actualMHz and errorHz are cleared first and set again
// only when M and R both parse and R is above zero.
void TakePage2Inputs(const device::RegisterPage2State& from, device::RegisterPage2State& into) {
    into.requiredMHz = from.requiredMHz;
    into.comparisonKHz = from.comparisonKHz;
    into.referenceMHz = from.referenceMHz;
    into.mText = from.mText;
    into.rText = from.rText;
    into.pllEnabled = from.pllEnabled;
    into.chargePumpEnabled = from.chargePumpEnabled;
    into.vco = from.vco;
    into.actualMHz.reset();
    into.errorHz.reset();
    const auto m = device::DividerFromText(into.mText, device::kMaxM);
    const auto r = device::DividerFromText(into.rText, device::kMaxR);
    if (m && r && *r > 0) {
        // For example, reference 10, M 100 and R 4 give 250 MHz. Against a required 249.5, the
        // error is 500000 Hz.
        const double actual = device::LeadingDecimalNumber(into.referenceMHz) * *m / *r;
        into.actualMHz = actual;
        into.errorHz = (actual - device::LeadingDecimalNumber(into.requiredMHz)) * 1e6;
    }
}

} // namespace lk::settings
