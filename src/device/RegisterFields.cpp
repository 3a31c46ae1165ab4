/*
 * Turns control values into register bits. Each field's value is clamped to its control's range,
 * encoded by the field's rule, masked to the field's width and shifted to its low bit.
 * ComposeRegister ORs every field's bits into one value cut to the register's width. DecodeField
 * uses the same ClampToControl on the way back.
 */
#include "device/RegisterFields.h"

#include <algorithm>

namespace lk::device {

int OffsetCentre(int width) {
    return (1 << (width - 1)) - 1;
}

// Positions are clamped to 0..2 x centre. With 4 bits (centre 7), position 10 gives 3, position 7
// gives 8 (the sign bit with magnitude 0), and position 0 gives 8 | 7 = 15.
std::uint32_t OffsetCode(int position, int width) {
    const int centre = OffsetCentre(width);
    const int p = std::clamp(position, 0, 2 * centre);
    if (p > centre) {
        return static_cast<std::uint32_t>(p - centre);
    }
    return (1u << (width - 1)) | static_cast<std::uint32_t>(centre - p);
}

int ControlMaximum(const FieldInfo& field) {
    switch (field.control) {
    case ControlKind::Check:
        return 1;
    case ControlKind::Combo:
        return std::max(0, static_cast<int>(field.items.size()) - 1);
    case ControlKind::Slider:
        return field.sliderMax;
    }
    return 0;
}

int ClampToControl(const FieldInfo& field, int value) {
    if (field.control == ControlKind::Check) {
        return value != 0 ? 1 : 0;
    }
    return std::clamp(value, 0, ControlMaximum(field));
}

std::uint32_t EncodeField(const FieldInfo& field, int value, std::uint8_t variantCode) {
    const std::uint32_t ones = (1u << field.width) - 1;
    const int v = ClampToControl(field, value);
    std::uint32_t bits = 0;
    switch (field.encoding) {
    case Encoding::Plain:
        bits = static_cast<std::uint32_t>(v);
        break;
    case Encoding::Inverted:
        bits = v != 0 ? 0 : ones;
        break;
    case Encoding::OffsetCode:
        bits = OffsetCode(v, field.width);
        break;
    case Encoding::Variant16Only:
        bits = variantCode == 16 ? static_cast<std::uint32_t>(v) : 0;
        break;
    case Encoding::WrittenAsZero:
        bits = 0;
        break;
    }
    // Masking before the shift keeps bits beyond the field's width out of the neighbouring fields.
    return (bits & ones) << field.lowBit;
}

std::uint16_t ComposeRegister(const RegisterInfo& info, std::span<const int> values,
                              std::uint8_t variantCode) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        const FieldInfo& field = info.fields[i];
        // Fields past the end of values take their power-on value.
        value |= EncodeField(field, i < values.size() ? values[i] : field.powerOn, variantCode);
    }
    // A 16-bit register takes the full 0xFFFF mask; an 8-bit one keeps bits 7:0.
    const std::uint32_t mask = info.widthBits >= 16 ? 0xFFFFu : (1u << info.widthBits) - 1;
    return static_cast<std::uint16_t>(value & mask);
}

FieldValues PowerOnValues(const RegisterInfo& info) {
    FieldValues values;
    values.reserve(info.fields.size());
    for (const FieldInfo& field : info.fields) {
        values.push_back(field.powerOn);
    }
    return values;
}

RegisterWrite ComposeWrite(const RegisterInfo& info, std::span<const int> values,
                           std::uint8_t variantCode) {
    return {info.address, ComposeRegister(info, values, variantCode), info.widthBits};
}

bool FieldShownFor(const FieldInfo& field, std::uint8_t variantCode) {
    if (field.hidden) {
        return false;
    }
    return field.encoding != Encoding::Variant16Only || variantCode != 4;
}

const RegisterInfo* FindRegister(std::span<const RegisterInfo> table, std::uint8_t address) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [address](const RegisterInfo& r) { return r.address == address; });
    return it == table.end() ? nullptr : &*it;
}

} // namespace lk::device
