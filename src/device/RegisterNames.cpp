/*
 * Names a register by address for a variant. A read-back address is first mapped to the register
 * it reads and named after it with " Read-Back". Any other address is looked up in the page-1
 * table of the variant's form, then the VCO register, then a fixed list.
 */
#include "device/RegisterNames.h"

#include "device/RegisterTables.h"

#include <array>
#include <string_view>
#include <utility>

namespace lk::device {

namespace {

struct NamedRegister {
    std::uint8_t address;
    std::string_view name;
};
// Registers that no page table describes by a group of controls.
constexpr std::array<NamedRegister, 7> kOtherRegisters = {{
    {0x10, "Reset"},
    {0x20, "PLL M Low"},
    {0x21, "PLL M High"},
    {0x22, "PLL Control"},
    {0x23, "PLL R Low"},
    {0x24, "PLL R High"},
    {0xD2, "PLL Status"},
}};

// Read-back registers and the register whose value each reads.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 12> kReadBacks = {{
    {0xE1, 0x11},
    {0xE2, 0x12},
    {0xE3, 0x13},
    {0xE4, 0x14},
    {0xE5, 0x15},
    {0xE6, 0x16},
    {0xE7, 0x17},
    {0xD0, 0x20},
    {0xD1, 0x21},
    {0xD3, 0x23},
    {0xD4, 0x24},
    {0xD5, 0x25},
}};

// A page group is titled "Name($hh)": the address has its own column.
std::string_view WithoutAddress(std::string_view group) {
    // Cuts at the last "($", so "Name($11)" gives "Name"; a group without "($" is kept whole.
    const auto open = group.rfind("($");
    return open == std::string_view::npos ? group : group.substr(0, open);
}

std::string WrittenRegisterName(std::uint8_t address, PageForm form) {
    if (const RegisterInfo* info = FindRegister(Page1Registers(form), address)) {
        return std::string(WithoutAddress(info->group));
    }
    if (address == VcoControlRegister().address) {
        return std::string(WithoutAddress(VcoControlRegister().group));
    }
    for (const NamedRegister& reg : kOtherRegisters) {
        if (reg.address == address) {
            return std::string(reg.name);
        }
    }
    return {};
}

} // namespace

std::string RegisterName(std::uint8_t address, std::uint8_t variantCode) {
    const PageForm form = FormOfVariant(variantCode);
    // $D2 is not in kReadBacks, so it falls through to its fixed name. A source with no name gives
    // an empty name, not a bare " Read-Back".
    for (const auto& [readBack, source] : kReadBacks) {
        if (readBack == address) {
            const std::string name = WrittenRegisterName(source, form);
            return name.empty() ? name : name + " Read-Back";
        }
    }
    return WrittenRegisterName(address, form);
}

} // namespace lk::device
