/*
 * Keeps register page 2's record in step with the device. PowerOnPage2 builds the starting texts
 * and runs Calculate once, and ApplyCalculation takes over a good calculation's M and R.
 * ApplyReadBack feeds each register read into the hex read-only texts and the five stored bytes of
 * $D0..$D4. DividerWrites and DividersNotWritten both parse the M and R texts: the first composes
 * the divider writes, the second compares the texts with those stored bytes.
 */
#include "device/RegisterPage2State.h"

namespace lk::device {
namespace {

// Standard devices get VCO Control before the dividers; the Plus form sends the same two the other
// way round.
constexpr std::array<Page2Write, 2> kWriteAll = {Page2Write::VcoControl, Page2Write::PllDividers};
constexpr std::array<Page2Write, 2> kWriteAllPlus = {Page2Write::PllDividers,
                                                     Page2Write::VcoControl};

void SetReadOnly(RegisterPage2State& state, ReadOnlyField field, std::uint32_t value) {
    state.readOnly[static_cast<std::size_t>(field)] = HexText(value, HexDigitsOf(field));
}

// Read-back registers that mirror one register each, and their fields.
struct Mirror {
    std::uint8_t address;
    ReadOnlyField field;
};
constexpr std::array<Mirror, 8> kMirrors = {{{0xE1, ReadOnlyField::GenControl},
                                             {0xE2, ReadOnlyField::RxControl},
                                             {0xE3, ReadOnlyField::RxOffset},
                                             {0xE4, ReadOnlyField::Intermodulation},
                                             {0xE5, ReadOnlyField::OptionsControl},
                                             {0xE6, ReadOnlyField::RxGain},
                                             {0xE7, ReadOnlyField::ExtendedRxOffset},
                                             {0xD5, ReadOnlyField::VcoControl}}};

// Linear search over the eight mirrors; an address not listed yields none, and ApplyReadBack then
// checks it against the divider range.
std::optional<ReadOnlyField> MirrorField(std::uint8_t address) {
    for (const Mirror& mirror : kMirrors) {
        if (mirror.address == address) {
            return mirror.field;
        }
    }
    return std::nullopt;
}

} // namespace

RegisterPage2State PowerOnPage2(bool windowInitialised) {
    RegisterPage2State state;
    // The starting M and R texts equal 896 MHz and 19.2 MHz each divided by 12.5 kHz; a valid
    // Calculate below rewrites them with its own result.
    state.requiredMHz = "896";
    state.comparisonKHz = "12.5";
    state.referenceMHz = "19.2";
    state.mText = "71680";
    state.rText = "1536";
    ApplyCalculation(state); // the actual frequency of the power-on dividers
    state.ldSynth = std::string(LdSynthText(false));
    state.vco = PowerOnValues(VcoControlRegister());
    // Without an initialised window the read-only texts stay the empty strings of a fresh record.
    if (windowInitialised) {
        for (std::size_t i = 0; i < kReadOnlyFieldCount; ++i) {
            SetReadOnly(state, static_cast<ReadOnlyField>(i), 0);
        }
    }
    return state;
}

PllCalculation ApplyCalculation(RegisterPage2State& state) {
    PllCalculation result =
        CalculatePllDividers(state.requiredMHz, state.comparisonKHz, state.referenceMHz);
    if (result.valid) {
        state.mText = std::to_string(result.m);
        state.rText = std::to_string(result.r);
        state.actualMHz = result.actualMHz;
        state.errorHz = result.errorHz;
    }
    return result;
}

std::optional<std::array<RegisterWrite, 5>> DividerWrites(const RegisterPage2State& state) {
    const auto m = DividerFromText(state.mText, kMaxM);
    const auto r = DividerFromText(state.rText, kMaxR);
    if (!m || !r) {
        return std::nullopt;
    }
    return PllDividerWrites(*m, *r, state.pllEnabled, state.chargePumpEnabled);
}

UnwrittenDividers DividersNotWritten(const RegisterPage2State& state) {
    // M is 18 bits (the low two of $D2, then $D1, $D0) and R 15 bits (the low seven of $D4, then
    // $D3); e.g. bytes 00 18 01 00 06 give M 0x11800 = 71680 and R 0x600 = 1536. A text that does
    // not parse compares as an empty optional, so it counts as unwritten.
    const auto& d = state.dividerReadBack;
    const std::uint32_t heldM = static_cast<std::uint32_t>(d[2] & 0x03) << 16 |
                                static_cast<std::uint32_t>(d[1]) << 8 | d[0];
    const std::uint32_t heldR = static_cast<std::uint32_t>(d[4] & 0x7F) << 8 | d[3];
    return {DividerFromText(state.mText, kMaxM) != heldM,
            DividerFromText(state.rText, kMaxR) != heldR};
}

RegisterWrite VcoControlWrite(const RegisterPage2State& state) {
    // VCO Control is the same in both forms, so it is composed with variant code 0 instead of the
    // device's.
    return ComposeWrite(VcoControlRegister(), state.vco, 0);
}

void ApplyReadBack(RegisterPage2State& state, std::uint8_t address, std::uint16_t value) {
    // Mirrors are checked first, so $D5 reaches its read-only field although it sits just past the
    // divider range.
    if (const auto field = MirrorField(address)) {
        SetReadOnly(state, *field, value);
        return;
    }
    if (address < 0xD0 || address > 0xD4) {
        return;
    }
    auto& d = state.dividerReadBack;
    // Only the low byte of the read is kept; $D0 and $D1 only update their stored bytes, from
    // which a later $D2 read builds M.
    d[address - 0xD0] = static_cast<std::uint8_t>(value);
    switch (address) {
    case 0xD2:
        state.pllEnabled = (d[2] & kPllEnabledBit) != 0;
        state.chargePumpEnabled = (d[2] & kChargePumpEnabledBit) != 0;
        state.ldSynth = std::string(LdSynthText((d[2] & kLockDetectBit) != 0));
        SetReadOnly(state, ReadOnlyField::PllM,
                    static_cast<std::uint32_t>(d[2]) << 16 | static_cast<std::uint32_t>(d[1]) << 8 |
                        d[0]);
        break;
    case 0xD3:
    case 0xD4:
        SetReadOnly(state, ReadOnlyField::PllR, static_cast<std::uint32_t>(d[4]) << 8 | d[3]);
        break;
    default:
        break; // $D0 and $D1 wait for $D2
    }
}

std::span<const Page2Write> Page2WriteAllOrder(PageForm form) {
    if (form == PageForm::Plus) {
        return kWriteAllPlus;
    }
    return kWriteAll;
}

} // namespace lk::device
