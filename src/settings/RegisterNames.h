// Names of the target device's registers for the bus log and the register table: the device's
// name of the register with its address, as the pages title their groups ("Rx Control($12)").
#pragma once

#include "device/RegisterTables.h"

#include <cstdint>
#include <string>

namespace lk::settings {

// The register's name in that form of the pages and "($XX)"; "$XX" alone for an address that
// names no register.
std::string RegisterName(std::uint8_t address, device::PageForm form);
// "$XX", the way the pages and scripts write register addresses.
std::string AddressText(std::uint8_t address);

} // namespace lk::settings
