// One set-up of the target device as the register pages hold it: both pages in the fitted form,
// the selected header and the Q-WIRE clock. The settings file, its exports, the window's
// Save/Load and the command line's apply all work on this record.
#pragma once

#include "device/RegisterPage1State.h"
#include "device/RegisterPage2State.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lk::settings {

struct RegisterSettings {
    std::uint8_t variantCode = 0;     // 0 standard, 4 or 16 Plus
    std::uint8_t header = 1;          // 1 or 2
    std::string qwireClock = "10MHz"; // the Q-WIRE clock as the sheet's selector names it
    device::RegisterPage1State page1;
    device::RegisterPage2State page2; // its inputs: frequencies, dividers, PLL boxes, VCO Control
};

// Power-on pages of the variant's form.
RegisterSettings PowerOnSettings(std::uint8_t variantCode);

// The variant names the settings file and the simulated kit use: "standard", "plus4",
// "plus16"; none for any other code or name.
std::optional<std::string> VariantName(std::uint8_t variantCode);
std::optional<std::uint8_t> VariantFromName(const std::string& name);

// One step of Write All: a register write, and how long the device gets before the next step
// (the synthesiser's settling time after the dividers).
struct WriteStep {
    device::RegisterWrite write;
    std::chrono::milliseconds settleAfter{0};

    friend bool operator==(const WriteStep&, const WriteStep&) = default;
};

// Every write of Write All in its order: register page 1, then register page 2, in the
// variant's form. None when the page's M or R text holds no divider in range.
std::optional<std::vector<WriteStep>> WriteAllSteps(const RegisterSettings& settings);

// Takes the inputs of register page 2 (frequencies, M, R, PLL boxes, VCO Control) into a page
// state; its read-backs stay. The frequency beside M and R follows the new dividers.
void TakePage2Inputs(const device::RegisterPage2State& from, device::RegisterPage2State& into);

} // namespace lk::settings
