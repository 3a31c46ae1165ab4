// The register tables of the two register pages in their standard and Plus forms: every field's
// control, texts, bits, encoding and power-on value, and the order in which Write All sends them.
#pragma once

#include "device/RegisterFields.h"

#include <cstdint>
#include <span>

namespace lk::device {

enum class PageForm : std::uint8_t { Standard, Plus };

// The form of the pages for a device variant: Plus for variants 4 and 16.
PageForm FormOfVariant(std::uint8_t variantCode);

// Register page 1, in the order of its groups on the page.
std::span<const RegisterInfo> Page1Registers(PageForm form);
// Addresses in the order Write All sends them.
std::span<const std::uint8_t> Page1WriteAllOrder(PageForm form);

// VCO Control ($25) of register page 2, the same in both forms.
const RegisterInfo& VcoControlRegister();

} // namespace lk::device
