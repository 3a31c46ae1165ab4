/*
 * Holds the constant field tables of register page 1 and of VCO Control, built with a few
 * constexpr helpers that fill in a FieldInfo's control, bit position, width, encoding and power-on
 * value. Each register is a RegisterInfo with its address, a size, group title, write-button text
 * and field span. The standard and Plus forms share entries where they agree and differ in the
 * frequency texts, Rx Control bit 2, the offset register and the Options register. Page1Registers
 * gives the groups in page order, while Page1WriteAllOrder gives addresses in send order, which
 * differs from page order in both forms.
 */
#include "device/RegisterTables.h"

#include <array>
#include <string_view>

namespace lk::device {
namespace {

using Items = std::string_view;

// General Control $11.
constexpr std::array<Items, 4> kOperatingFrequencies = {"100 - 150MHz", "150 - 300MHz",
                                                        "300 - 700MHz", "700MHz - 940MHz"};
constexpr std::array<Items, 4> kOperatingFrequenciesPlus = {"100 - 150MHz", "150 - 300MHz",
                                                            "300 - 700MHz", "700MHz - 1GHz"};

// A check box over one bit: everything but the label and bit keeps FieldInfo's defaults.
constexpr FieldInfo Check(std::string_view label, int bit) {
    return {.label = label, .lowBit = bit};
}
constexpr FieldInfo Combo(std::string_view label, std::span<const Items> items, int lowBit,
                          int width) {
    // Width sets how many bits the combo's index occupies; the Rx Control combos list fewer items
    // than their two bits could hold.
    return {.label = label,
            .control = ControlKind::Combo,
            .items = items,
            .lowBit = lowBit,
            .width = width};
}
// An enable box that disables its block when cleared; checked at power-on.
constexpr FieldInfo EnableCheck(std::string_view label, int bit) {
    return {.label = label, .lowBit = bit, .encoding = Encoding::Inverted, .powerOn = 1};
}
// A DC-offset slider over a sign-and-magnitude code of `width` bits, centred at power-on.
constexpr FieldInfo OffsetSlider(std::string_view label, int lowBit, int width) {
    // For a 4-bit code the centre is 7 and the slider runs 0..14; for a 6-bit code it is 31 and
    // 0..62, so the centre splits the slider evenly.
    const int centre = (1 << (width - 1)) - 1;
    return {.label = label,
            .control = ControlKind::Slider,
            .sliderMax = 2 * centre,
            .lowBit = lowBit,
            .width = width,
            .encoding = Encoding::OffsetCode,
            .powerOn = centre,
            .role = FieldRole::DcOffset,
            .unit = "mV",
            .textLimit = 4};
}

constexpr std::array<FieldInfo, 7> kGeneralControl = {
    Check("Bias Generator", 7),
    Combo("Operating Frequency", kOperatingFrequencies, 5, 2),
    Check("Low Power Mode", 4),
    Check("VCO", 3),
    Check("PLL", 2),
    Check("RX", 1),
    Check("TX", 0),
};
// Copies the standard entries by index so only the frequency combo differs; reordering
// kGeneralControl changes this table too.
constexpr std::array<FieldInfo, 7> kGeneralControlPlus = {
    kGeneralControl[0], Combo("Operating Frequency", kOperatingFrequenciesPlus, 5, 2),
    kGeneralControl[2], kGeneralControl[3],
    kGeneralControl[4], kGeneralControl[5],
    kGeneralControl[6],
};

// Rx Control $12.
constexpr std::array<Items, 3> kFilterBandwidths = {"Minimum", "Intermediate", "Maximum"};
constexpr std::array<Items, 3> kRxLoDivRatios = {"/2", "/4", "/6"};
constexpr FieldInfo kFilterBandwidth = Combo("Filter Bandwidth", kFilterBandwidths, 3, 2);
constexpr FieldInfo kRxLoDivRatio = Combo("RX LO Div Ratio", kRxLoDivRatios, 0, 2);

// Bits 7, 6 and 5 are enables, bits 4:3 the three-item bandwidth combo, bit 2 the doubler and bits
// 1:0 the LO divider.
constexpr std::array<FieldInfo, 6> kRxControl = {
    EnableCheck("Enable Mixer/Divider", 7),
    EnableCheck("Enable Baseband Amps/Filters", 6),
    EnableCheck("Enable LNA", 5),
    kFilterBandwidth,
    FieldInfo{.label = "IQ DC Offset Correction Step Doubler",
              .lowBit = 2,
              .role = FieldRole::StepDoubler},
    kRxLoDivRatio,
};
// The Plus device has no step doubler: its box stays hidden and bit 2 is always 0.
constexpr std::array<FieldInfo, 6> kRxControlPlus = {
    kRxControl[0],
    EnableCheck("Enable BB Amps/Filters", 6),
    kRxControl[2],
    kFilterBandwidth,
    FieldInfo{
        .label = "IQ DC Range", .lowBit = 2, .encoding = Encoding::WrittenAsZero, .hidden = true},
    kRxLoDivRatio,
};

// Rx Offset $13 (4-bit codes) and the Plus device's Extended Rx Offset $17 (6-bit codes).
constexpr std::array<FieldInfo, 2> kRxOffset = {
    OffsetSlider("Q DC Offset", 4, 4),
    OffsetSlider("I DC Offset", 0, 4),
};
constexpr std::array<FieldInfo, 2> kExtendedRxOffset = {
    OffsetSlider("Q DC Offset", 8, 6),
    OffsetSlider("I DC Offset", 0, 6),
};

// Intermodulation Control $14: the page gives the slider no label of its own.
constexpr std::array<FieldInfo, 1> kIntermodulation = {
    FieldInfo{.label = "",
              .control = ControlKind::Slider,
              .sliderMax = 63,
              .width = 6,
              .role = FieldRole::Intermodulation,
              .textLimit = 2},
};

// Rx Gain $16.
constexpr std::array<Items, 4> kLnaGainSteps = {"Nominal", "+0.7dB", "+1.4dB", "+2.8dB"};
constexpr std::array<Items, 4> kLnaGains = {"Max Gain", "-6dB", "-12dB", "-18dB"};
constexpr std::array<Items, 8> kBasebandVgaGains = {"Max Gain", "-6dB",  "-12dB", "-18dB",
                                                    "-24dB",    "-30dB", "-36dB", "-42dB"};
// Fields fill bits 7:6, 5:4, 3 and 2:0; the VGA combo's three bits hold its eight 6 dB steps.
constexpr std::array<FieldInfo, 4> kRxGain = {
    Combo("LNA Gain Step", kLnaGainSteps, 6, 2),
    Combo("LNA Gain", kLnaGains, 4, 2),
    Check("LNA Zo ", 3),
    Combo("IQ Baseband VGA", kBasebandVgaGains, 0, 3),
};

// Options Control $15 (Plus only). LO phase correction is on when checked: 00 in bits 1:0.
constexpr std::array<FieldInfo, 4> kOptionsControl = {
    FieldInfo{.label = "Enhanced IP3", .lowBit = 7, .encoding = Encoding::Variant16Only},
    Check("Q Power Down", 3),
    Check("I Power Down", 2),
    FieldInfo{.label = "LO Phase Correction Circuit",
              .lowBit = 0,
              .width = 2,
              .encoding = Encoding::Inverted,
              .powerOn = 1},
};

// Standard and Plus General Control differ only in their field span; address, size and texts
// match.
constexpr RegisterInfo kGeneralControlReg{0x11, 8, "General Control Reg($11)", "Write Gen Ctrl Reg",
                                          kGeneralControl};
constexpr RegisterInfo kGeneralControlRegPlus{0x11, 8, "General Control Reg($11)",
                                              "Write Gen Ctrl Reg", kGeneralControlPlus};
constexpr RegisterInfo kRxControlReg{0x12, 8, "Rx Control($12)", "Write Rx Ctrl Reg", kRxControl};
constexpr RegisterInfo kRxControlRegPlus{0x12, 8, "Rx Control($12)", "Write Rx Ctrl Reg",
                                         kRxControlPlus};
constexpr RegisterInfo kRxOffsetReg{0x13, 8, "RX Offset Register($13)", "Write Rx Offset Reg",
                                    kRxOffset};
// $17 is the only 16-wide entry, which its Q code at bits 13:8 needs; it keeps $13's write-button
// text.
constexpr RegisterInfo kExtendedRxOffsetReg{0x17, 16, "Extended RX Offset Register($17)",
                                            "Write Rx Offset Reg", kExtendedRxOffset};
constexpr RegisterInfo kIntermodulationReg{0x14, 8, "Intermodulation Control Reg($14)",
                                           "Write Inter Ctrl Reg", kIntermodulation};
constexpr RegisterInfo kOptionsControlReg{0x15, 8, "Options Control Reg($15)",
                                          "Write Options Ctrl Reg", kOptionsControl};
constexpr RegisterInfo kRxGainReg{0x16, 8, "Rx Gain Register($16)", "Write Rx Gain Mode Reg",
                                  kRxGain};

// Group order on the page; Write All uses its own address lists below, so the two can differ.
constexpr std::array<RegisterInfo, 5> kPage1 = {kGeneralControlReg, kRxControlReg, kRxOffsetReg,
                                                kIntermodulationReg, kRxGainReg};
constexpr std::array<RegisterInfo, 6> kPage1Plus = {kGeneralControlRegPlus, kRxControlRegPlus,
                                                    kExtendedRxOffsetReg,   kIntermodulationReg,
                                                    kOptionsControlReg,     kRxGainReg};

// Standard Write All sends Rx Control before General Control and Rx Gain before the offsets; Plus
// sends General Control first and Rx Gain last, with $17 and $15 in place of $13.
constexpr std::array<std::uint8_t, 5> kPage1WriteAll = {0x12, 0x11, 0x16, 0x13, 0x14};
constexpr std::array<std::uint8_t, 6> kPage1WriteAllPlus = {0x11, 0x12, 0x17, 0x15, 0x14, 0x16};

// VCO Control $25. "Ration" is the label as the page has always shown it.
constexpr std::array<Items, 4> kTxLoDivRatios = {"/2", "/4", "/6", "No Div"};
constexpr std::array<Items, 4> kVcoNrLevels = {"Maximum", "Intermediate 1", "Intermediate 2",
                                               "Minimum"};
// Two fields share the label VCO NR Amplifier, a combo over bits 3:2 and a check box at bit 1, so
// they are told apart only by position.
constexpr std::array<FieldInfo, 6> kVcoControl = {
    Check("Filter Calibration Disable", 7),
    Combo("TX LO Div Ration", kTxLoDivRatios, 5, 2),
    Check("LO Input", 4),
    Combo("VCO NR Amplifier", kVcoNrLevels, 2, 2),
    Check("VCO NR Amplifier", 1),
    Check("VCO Buffer", 0),
};
constexpr RegisterInfo kVcoControlReg{0x25, 8, "VCO Control Register($25)", "Write VCO Ctrl Reg",
                                      kVcoControl};

} // namespace

// Only codes 4 and 16 give the Plus form; every other code, unknown ones included, gives the
// standard form.
PageForm FormOfVariant(std::uint8_t variantCode) {
    return variantCode == 4 || variantCode == 16 ? PageForm::Plus : PageForm::Standard;
}

std::span<const RegisterInfo> Page1Registers(PageForm form) {
    if (form == PageForm::Plus) {
        return kPage1Plus;
    }
    return kPage1;
}

std::span<const std::uint8_t> Page1WriteAllOrder(PageForm form) {
    if (form == PageForm::Plus) {
        return kPage1WriteAllPlus;
    }
    return kPage1WriteAll;
}

const RegisterInfo& VcoControlRegister() {
    return kVcoControlReg;
}

} // namespace lk::device
