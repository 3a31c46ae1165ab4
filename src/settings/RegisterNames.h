// Names of the target device's registers for the bus log and the register table: the title of
// the page group that holds the register ("Rx Control($12)"), or what the register is for.
#pragma once

#include "device/RegisterTables.h"

#include <cstdint>
#include <string>

namespace lk::settings {

// The register's name in that form of the pages; "$XX" for a register no page knows.
std::string RegisterName(std::uint8_t address, device::PageForm form);
// "$XX", the way the pages and scripts write register addresses.
std::string AddressText(std::uint8_t address);

} // namespace lk::settings
