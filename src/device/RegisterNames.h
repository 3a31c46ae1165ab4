// The name of a device register by address for a fitted variant, as the trace viewer and the
// trace exports show it: the register pages' group names, the PLL divider registers, the
// read-back registers and the reset register. Empty for an address the tables do not know.
#pragma once

#include <cstdint>
#include <string>

namespace lk::device {

std::string RegisterName(std::uint8_t address, std::uint8_t variantCode);

} // namespace lk::device
