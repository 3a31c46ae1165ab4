// Register page 2 without its window: the frequency and divider texts, the PLL and VCO controls,
// LD Synth and the read-only block, with the power-on state, Calculate and the read-backs.
// The Qt page binds its controls to this record and sends the writes and reads it names.
#pragma once

#include "device/PllDividers.h"
#include "device/ReadOnlyBlock.h"
#include "device/RegisterFields.h"
#include "device/RegisterTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lk::device {

struct RegisterPage2State {
    std::string requiredMHz;
    std::string comparisonKHz;
    std::string referenceMHz;
    std::string mText;
    std::string rText;
    bool chargePumpEnabled = false;
    bool pllEnabled = false;
    std::string ldSynth;
    FieldValues vco;                                       // VcoControlRegister() fields
    std::array<std::string, kReadOnlyFieldCount> readOnly; // indexed by ReadOnlyField
    std::array<std::uint8_t, 5> dividerReadBack{};         // last values of $D0..$D4
    // Beside M and R: what the dividers of the last good Calculate give.
    std::optional<double> actualMHz;
    std::optional<double> errorHz;

    const std::string& ReadOnlyText(ReadOnlyField field) const {
        return readOnly[static_cast<std::size_t>(field)];
    }
};

// Power-on state (ResetRegisters). Before the page's window exists the read-only texts are empty,
// afterwards they show zeros in their formats.
RegisterPage2State PowerOnPage2(bool windowInitialised);

// Calculate: on success M, R and the actual frequency are taken over; on failure nothing changes
// and the page shows kInvalidDividersMessage. Returns the calculation.
PllCalculation ApplyCalculation(RegisterPage2State& state);

// The divider writes of the page's M and R texts and PLL check boxes; none when a text does not
// hold a divider in range (Calculate never leaves such a text).
std::optional<std::array<RegisterWrite, 5>> DividerWrites(const RegisterPage2State& state);

// Which divider texts the device does not hold as its last read-back of $D0..$D4 shows them:
// calculated (or loaded, or reset) but not yet written. A text that is no divider in range never
// counts as held.
struct UnwrittenDividers {
    bool m = false;
    bool r = false;
};
UnwrittenDividers DividersNotWritten(const RegisterPage2State& state);

// VCO Control as composed from the page's controls.
RegisterWrite VcoControlWrite(const RegisterPage2State& state);

// Takes one read-back into the page: the read-only field of the register, and for $D0..$D4 the
// PLL M and R fields, LD Synth, PLL E/D and Charge Pump E/D. Other addresses are ignored.
void ApplyReadBack(RegisterPage2State& state, std::uint8_t address, std::uint16_t value);

// What Write All sends on page 2, in order.
enum class Page2Write : std::uint8_t { VcoControl, PllDividers };
std::span<const Page2Write> Page2WriteAllOrder(PageForm form);

} // namespace lk::device
