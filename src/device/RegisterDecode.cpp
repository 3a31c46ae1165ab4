/*
 * Reverses the field encodings of the register tables: a register value is cut into each field's
 * bits, turned back into a control value and clamped to the control's range. DecodeRegister then
 * adds a text for each control kind. RegisterName looks an address up in three steps: first a
 * writable register of the form, then the register a read-back address reports (with " read-back"
 * added), then the fixed list of other registers. It gives an empty name when all three miss.
 */
#include "device/RegisterDecode.h"

#include <array>

namespace lk::device {

namespace {

// Registers with no table of fields, named after what the PLL divider writes and the
// read-back block put there.
struct NamedAddress {
    std::uint8_t address;
    std::string_view name;
};
// Consulted only after the writable and read-back lookups both miss.
constexpr std::array<NamedAddress, 12> kOtherNames = {{
    {0x10, "Reset Register"},
    {0x20, "PLL M bits 7:0"},
    {0x21, "PLL M bits 15:8"},
    {0x22, "PLL Control"},
    {0x23, "PLL R bits 7:0"},
    {0x24, "PLL R bits 14:8"},
    {0xD0, "PLL M bits 7:0 read-back"},
    {0xD1, "PLL M bits 15:8 read-back"},
    {0xD2, "PLL Control and Variant read-back"},
    {0xD3, "PLL R bits 7:0 read-back"},
    {0xD4, "PLL R bits 14:8 read-back"},
    {0xD5, "VCO Control read-back"},
}};

// Keeps the text before the first '(', so "Name($11)" gives "Name"; a group without '(' is
// returned whole.
std::string WithoutAddress(std::string_view group) {
    const auto open = group.find('(');
    return std::string(group.substr(0, open));
}

const RegisterInfo* WritableRegister(std::uint8_t address, PageForm form) {
    if (address == VcoControlRegister().address) {
        return &VcoControlRegister();
    }
    return FindRegister(Page1Registers(form), address);
}

} // namespace

// OffsetCode undoes the sign-and-magnitude code. With 4 bits the centre is 7, so bits 1011 (sign
// set, magnitude 3) give 7 - 3 = 4, and bits 0011 give 7 + 3 = 10. Inverted reads as checked only
// when every bit of the field is 0.
int DecodeField(const FieldInfo& field, std::uint32_t registerValue) {
    const std::uint32_t ones = (1u << field.width) - 1;
    const std::uint32_t bits = (registerValue >> field.lowBit) & ones;
    int value = 0;
    switch (field.encoding) {
    case Encoding::Plain:
    case Encoding::Variant16Only:
        value = static_cast<int>(bits);
        break;
    case Encoding::Inverted:
        value = bits == 0 ? 1 : 0;
        break;
    case Encoding::OffsetCode: {
        const std::uint32_t sign = 1u << (field.width - 1);
        const int magnitude = static_cast<int>(bits & ~sign);
        value = (bits & sign) != 0 ? OffsetCentre(field.width) - magnitude
                                   : OffsetCentre(field.width) + magnitude;
        break;
    }
    case Encoding::WrittenAsZero:
        value = 0;
        break;
    }
    // Clamping keeps a value no control could show, such as a combo index past the last item,
    // within the control's range.
    return ClampToControl(field, value);
}

std::vector<DecodedField> DecodeRegister(const RegisterInfo& info, std::uint32_t value,
                                         std::uint8_t variantCode) {
    std::vector<DecodedField> fields;
    for (const FieldInfo& field : info.fields) {
        if (!FieldShownFor(field, variantCode)) {
            continue;
        }
        const int control = DecodeField(field, value);
        std::string text;
        switch (field.control) {
        case ControlKind::Check:
            text = control != 0 ? "on" : "off";
            break;
        case ControlKind::Combo:
            // The control value is already clamped, so the number is shown only for a combo with
            // no items, where the index is 0.
            text = static_cast<std::size_t>(control) < field.items.size()
                       ? std::string(field.items[static_cast<std::size_t>(control)])
                       : std::to_string(control);
            break;
        case ControlKind::Slider:
            text = std::to_string(control);
            break;
        }
        fields.push_back({field.label, control, std::move(text)});
    }
    return fields;
}

const RegisterInfo* ReadBackSource(std::uint8_t readBackAddress, PageForm form) {
    if (readBackAddress == 0xD5) {
        return &VcoControlRegister();
    }
    // $E1..$E7 minus $D0 gives $11..$17; the result is null when the form's page-1 table has no
    // register at that address.
    if (readBackAddress >= 0xE1 && readBackAddress <= 0xE7) {
        return FindRegister(Page1Registers(form),
                            static_cast<std::uint8_t>(readBackAddress - 0xD0));
    }
    return nullptr;
}

std::string RegisterName(std::uint8_t address, PageForm form) {
    if (const RegisterInfo* info = WritableRegister(address, form)) {
        return WithoutAddress(info->group);
    }
    if (const RegisterInfo* source = ReadBackSource(address, form)) {
        return WithoutAddress(source->group) + " read-back";
    }
    for (const NamedAddress& named : kOtherNames) {
        if (named.address == address) {
            return std::string(named.name);
        }
    }
    return {};
}

std::string RegisterName(std::uint8_t address, std::uint8_t variantCode) {
    return RegisterName(address, FormOfVariant(variantCode));
}

} // namespace lk::device
