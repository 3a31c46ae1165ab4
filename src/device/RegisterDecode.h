// Register values read back from the device, taken apart into the named fields of the
// register tables, and the names of the device's registers. The command line's dump and trace,
// the trace viewer and the settings' names use it.
#pragma once

#include "device/RegisterFields.h"
#include "device/RegisterTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::device {

struct DecodedField {
    std::string_view label;
    int control = 0;  // the control value the page would show: 0/1, combo index, slider position
    std::string text; // "on"/"off", the combo item, or the slider position
};

// The control value whose encoding gives these bits of the register (the inverse of
// EncodeField); the bits are taken from the register value at the field's place.
int DecodeField(const FieldInfo& field, std::uint32_t registerValue);
// Every field the page shows for this variant, in table order.
std::vector<DecodedField> DecodeRegister(const RegisterInfo& info, std::uint32_t value,
                                         std::uint8_t variantCode);

// The writable register a read-back address reports ($E1..$E7: $11..$17, $D5: $25), or null.
const RegisterInfo* ReadBackSource(std::uint8_t readBackAddress, PageForm form);

// The register's name without its address, or empty when the address names none. The one
// naming of the registers: the trace viewer, the command line and the bus log all show it.
std::string RegisterName(std::uint8_t address, PageForm form);
// The same for the form of the pages of this variant code.
std::string RegisterName(std::uint8_t address, std::uint8_t variantCode);

} // namespace lk::device
