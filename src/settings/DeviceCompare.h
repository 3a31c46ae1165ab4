// Compare: which page fields the device does not hold as the page would write them, from the
// read-back registers that Read Reg reads. Register page 2's Compare button marks what this
// finds on both pages; tests call it directly.
#pragma once

#include "settings/RegisterSettings.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace lk::settings {

// A field of a register group: a register of register page 1 or VCO Control.
struct FieldDifference {
    std::uint8_t address = 0;
    std::size_t field = 0;
    friend bool operator==(const FieldDifference&, const FieldDifference&) = default;
};

struct DeviceComparison {
    std::vector<FieldDifference> fields;
    bool m = false; // the PLL divider fields
    bool r = false;
    bool pllEnabled = false;
    bool chargePumpEnabled = false;

    std::size_t Count() const {
        return fields.size() + static_cast<std::size_t>(m) + static_cast<std::size_t>(r) +
               static_cast<std::size_t>(pllEnabled) + static_cast<std::size_t>(chargePumpEnabled);
    }
};

// readBacks: the values of the read-back registers ($E1.., $D0..$D5) by address, as Read Reg
// reads them for the pages' form. A register with no read-back value counts as matching.
DeviceComparison CompareWithDevice(const RegisterSettings& pages,
                                   const std::map<std::uint8_t, std::uint16_t>& readBacks);

} // namespace lk::settings
