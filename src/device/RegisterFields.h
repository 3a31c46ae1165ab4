// Register fields described as data, and the one composition over them. The register pages build
// their controls from these descriptions and compose every register value through ComposeRegister.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lk::device {

enum class ControlKind : std::uint8_t { Check, Combo, Slider };

// How a control's value becomes the bits of its field.
enum class Encoding : std::uint8_t {
    Plain,         // check 0/1, combo index or slider position as it stands
    Inverted,      // checked writes 0, unchecked writes all ones of the field
    OffsetCode,    // sign and magnitude of the slider's distance from its centre (OffsetCode below)
    Variant16Only, // plain on the variant-16 device, 0 on every other
    WrittenAsZero, // the control exists (hidden) but its bits are always 0
};

// What a field means to the page beyond its bits: which text rule its edit follows.
enum class FieldRole : std::uint8_t {
    None,
    DcOffset,        // slider with a millivolt edit beside it
    Intermodulation, // slider with a position edit beside it
    StepDoubler,     // check box that doubles the DC-offset millivolt step
};

struct FieldInfo {
    std::string_view label; // check box text, or the label beside a combo or slider
    ControlKind control = ControlKind::Check;
    std::span<const std::string_view> items{}; // combo items, index order
    int sliderMax = 0;                         // sliders run from 0 to sliderMax
    int lowBit = 0;
    int width = 1;
    Encoding encoding = Encoding::Plain;
    int powerOn = 0; // control value at power-on: 0/1, combo index or slider position
    FieldRole role = FieldRole::None;
    std::string_view unit{}; // unit shown beside a slider's edit
    int textLimit = 0;       // characters the slider's edit takes
    bool hidden = false;
};

struct RegisterInfo {
    std::uint8_t address = 0;
    int widthBits = 8; // 8 or 16
    std::string_view group;
    std::string_view writeButton;
    std::span<const FieldInfo> fields;
};

// One register write as the board receives it.
struct RegisterWrite {
    std::uint8_t address = 0;
    std::uint16_t value = 0;
    int widthBits = 8;

    friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};

// Control values of one register, one per field in table order.
using FieldValues = std::vector<int>;

// Slider centre of a sign-and-magnitude offset code of `width` bits: 7 for 4 bits, 31 for 6.
int OffsetCentre(int width);
// Sign-and-magnitude code of a slider position: above the centre p - centre (positive offsets),
// at or below it the sign bit plus centre - p (the centre itself is a negative zero).
std::uint32_t OffsetCode(int position, int width);

// Largest value the field's control can hold (1, last combo index, slider maximum).
int ControlMaximum(const FieldInfo& field);
// A control value brought into the control's range; a check box is checked for any non-zero.
int ClampToControl(const FieldInfo& field, int value);
// The field's bits, already at their place in the register.
std::uint32_t EncodeField(const FieldInfo& field, int value, std::uint8_t variantCode);
// The register value of these control values; bits with no field are 0. Missing values count as
// their power-on values, values outside a control's range are clamped to it.
std::uint16_t ComposeRegister(const RegisterInfo& info, std::span<const int> values,
                              std::uint8_t variantCode);
FieldValues PowerOnValues(const RegisterInfo& info);
// The register's write of these values.
RegisterWrite ComposeWrite(const RegisterInfo& info, std::span<const int> values,
                           std::uint8_t variantCode);

// Whether the page shows the field's control for this device: never for a field the template
// hides, and a variant-16-only field not on the variant-4 device, whose bit it never writes.
bool FieldShownFor(const FieldInfo& field, std::uint8_t variantCode);

// The register of that address in a table, or null.
const RegisterInfo* FindRegister(std::span<const RegisterInfo> table, std::uint8_t address);

} // namespace lk::device
