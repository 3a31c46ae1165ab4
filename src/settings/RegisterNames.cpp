#include "settings/RegisterNames.h"

#include "device/ReadOnlyBlock.h"

#include <array>
#include <string_view>

namespace lk::settings {
namespace {

struct NamedRegister {
    std::uint8_t address;
    std::string_view name;
};

// Registers outside the page groups: the reset, the PLL dividers and the read-backs.
constexpr std::array<NamedRegister, 19> kOtherRegisters = {{
    {0x10, "General Reset($10)"},
    {0x20, "PLL M Divider 7:0($20)"},
    {0x21, "PLL M Divider 15:8($21)"},
    {0x22, "PLL Control($22)"},
    {0x23, "PLL R Divider 7:0($23)"},
    {0x24, "PLL R Divider 14:8($24)"},
    {0xD0, "PLL M Divider 7:0 Read-back($D0)"},
    {0xD1, "PLL M Divider 15:8 Read-back($D1)"},
    {0xD2, "PLL Status and Variant($D2)"},
    {0xD3, "PLL R Divider 7:0 Read-back($D3)"},
    {0xD4, "PLL R Divider 14:8 Read-back($D4)"},
    {0xD5, "VCO Control Read-back($D5)"},
    {0xE1, "General Control Read-back($E1)"},
    {0xE2, "Rx Control Read-back($E2)"},
    {0xE3, "RX Offset Read-back($E3)"},
    {0xE4, "Intermodulation Control Read-back($E4)"},
    {0xE5, "Options Control Read-back($E5)"},
    {0xE6, "Rx Gain Read-back($E6)"},
    {0xE7, "Extended RX Offset Read-back($E7)"},
}};

} // namespace

std::string AddressText(std::uint8_t address) {
    return "$" + device::HexText(address, 2);
}

std::string RegisterName(std::uint8_t address, device::PageForm form) {
    if (const device::RegisterInfo* info =
            device::FindRegister(device::Page1Registers(form), address)) {
        return std::string(info->group);
    }
    if (address == device::VcoControlRegister().address) {
        return std::string(device::VcoControlRegister().group);
    }
    for (const NamedRegister& named : kOtherRegisters) {
        if (named.address == address) {
            return std::string(named.name);
        }
    }
    return AddressText(address);
}

} // namespace lk::settings
