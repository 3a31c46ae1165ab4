/*
 * Compares the register pages with what the device's read-back registers hold. Each register a
 * page writes maps to a read-back address. CompareRegister encodes each visible field as the page
 * would write it and compares that with the held value under the field's mask, listing each field
 * that differs. Dividers M and R are rebuilt from bits of $D0-$D4 and compared with the dividers
 * parsed from the page's text, together with the PLL and charge-pump enable bits. Any missing
 * read-back value skips its comparison rather than counting as a difference.
 */
#include "settings/DeviceCompare.h"

#include "device/PllDividers.h"
#include "device/ReadOnlyBlock.h"

#include <optional>
#include <span>

namespace lk::settings {
namespace {

using ReadBacks = std::map<std::uint8_t, std::uint16_t>;

// The read-back register of each register a page writes (the device's read-only block).
std::uint8_t ReadBackAddress(std::uint8_t address) {
    // VCO Control reads back at 0xD5. Every other register maps from 0x10 upward onto 0xE0 upward,
    // so 0x12 reads back at 0xE2.
    if (address == device::VcoControlRegister().address) {
        return 0xD5;
    }
    return static_cast<std::uint8_t>(0xE0 + (address - 0x10));
}

std::optional<std::uint16_t> Find(const ReadBacks& readBacks, std::uint8_t address) {
    const auto it = readBacks.find(address);
    if (it == readBacks.end()) {
        return std::nullopt;
    }
    return it->second;
}

void CompareRegister(const device::RegisterInfo& info, std::span<const int> values,
                     std::uint8_t variantCode, const ReadBacks& readBacks,
                     std::vector<FieldDifference>& differences) {
    const auto held = Find(readBacks, ReadBackAddress(info.address));
    if (!held) {
        return;
    }
    for (std::size_t f = 0; f < info.fields.size(); ++f) {
        const device::FieldInfo& field = info.fields[f];
        if (field.hidden) {
            continue;
        }
        // For example, a 3-bit field at bit 4 gives the mask 0x70. The encoded value is compared
        // with the masked held bits, so it must sit at the same bit position.
        const std::uint32_t mask = ((1u << field.width) - 1) << field.lowBit;
        const std::uint32_t written =
            device::EncodeField(field, f < values.size() ? values[f] : field.powerOn, variantCode);
        if ((*held & mask) != written) {
            differences.push_back({info.address, f});
        }
    }
}

} // namespace

DeviceComparison CompareWithDevice(const RegisterSettings& pages, const ReadBacks& readBacks) {
    DeviceComparison result;
    const auto registers = device::Page1Registers(pages.page1.form);
    for (std::size_t r = 0; r < registers.size(); ++r) {
        CompareRegister(registers[r], pages.page1.values[r], pages.variantCode, readBacks,
                        result.fields);
    }
    CompareRegister(device::VcoControlRegister(), pages.page2.vco, pages.variantCode, readBacks,
                    result.fields);

    const auto d0 = Find(readBacks, 0xD0);
    const auto d1 = Find(readBacks, 0xD1);
    const auto d2 = Find(readBacks, 0xD2);
    const auto d3 = Find(readBacks, 0xD3);
    const auto d4 = Find(readBacks, 0xD4);
    if (d0 && d1 && d2) {
        // M is 18 bits: bits 0-1 of $D2 on top, then $D1, then $D0. For example, $D2=0x01,
        // $D1=0x23 and $D0=0x45 give 0x12345.
        const std::uint32_t heldM = static_cast<std::uint32_t>(*d2 & 0x03) << 16 |
                                    static_cast<std::uint32_t>(*d1 & 0xFF) << 8 | (*d0 & 0xFF);
        // A page text that gives no divider compares unequal, so it counts as a difference.
        result.m = device::DividerFromText(pages.page2.mText, device::kMaxM) != heldM;
        result.pllEnabled = ((*d2 & device::kPllEnabledBit) != 0) != pages.page2.pllEnabled;
        result.chargePumpEnabled =
            ((*d2 & device::kChargePumpEnabledBit) != 0) != pages.page2.chargePumpEnabled;
    }
    if (d3 && d4) {
        // R is 15 bits: the low 7 bits of $D4 above $D3.
        const std::uint32_t heldR = static_cast<std::uint32_t>(*d4 & 0x7F) << 8 | (*d3 & 0xFF);
        result.r = device::DividerFromText(pages.page2.rText, device::kMaxR) != heldR;
    }
    return result;
}

} // namespace lk::settings
