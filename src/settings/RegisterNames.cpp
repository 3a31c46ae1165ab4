/*
 * Formats register addresses as "$XX" and joins them to the device's register names.
 */
#include "settings/RegisterNames.h"

#include "device/ReadOnlyBlock.h"
#include "device/RegisterDecode.h"

namespace lk::settings {

std::string AddressText(std::uint8_t address) {
    return "$" + device::HexText(address, 2);
}

std::string RegisterName(std::uint8_t address, device::PageForm form) {
    const std::string name = device::RegisterName(address, form);
    // An address the device does not name gives "$XX" alone.
    return name.empty() ? AddressText(address) : name + "(" + AddressText(address) + ")";
}

} // namespace lk::settings
