/*
 * Models a register file of 256 16-bit entries. Write stores only the low byte, except for a
 * two-byte write to $17. Read goes through Value, which maps read-back addresses onto their source
 * registers under a mask and builds $D2 from the PLL control bits, the lock state and the variant
 * bits. PllLocked takes M and R from the divider registers and checks that the resulting VCO
 * frequency lies within the variant's range. With Variant::None, writes are ignored and reads
 * return all ones.
 */
#include "sim/TargetDevice.h"

namespace lk::sim {
namespace {

constexpr std::uint8_t kResetRegister = 0x10;
constexpr std::uint8_t kWideRegister = 0x17; // the one 16-bit register
constexpr std::uint8_t kPllControl = 0x22;
constexpr std::uint8_t kPllEnable = 0x80;
constexpr std::uint8_t kChargePumpEnable = 0x20;
constexpr std::uint8_t kLockBit = 0x40;

// Reference 19.2 MHz and the VCO range, all in units of 100 kHz so the check stays integral.
constexpr std::uint64_t kReference = 192;
// In 100 kHz units: 1000 is 100 MHz, 9400 is 940 MHz and 10000 is 1 GHz.
constexpr std::uint64_t kVcoMin = 1000;
constexpr std::uint64_t kVcoMaxStandard = 9400;
constexpr std::uint64_t kVcoMaxPlus = 10000;

// Reading `address` yields registers_[source] & mask. Entries marked plusOnly apply only on Plus
// variants; otherwise the address falls through to its own stored register.
struct ReadBack {
    std::uint8_t address;
    std::uint8_t source;
    std::uint16_t mask;
    bool plusOnly;
};

// $D2 is computed separately: it carries the lock bit and the variant bits.
constexpr std::array<ReadBack, 12> kReadBacks{{
    {0xE1, 0x11, 0xFF, false},
    {0xE2, 0x12, 0xFF, false},
    {0xE3, 0x13, 0xFF, false},
    {0xE4, 0x14, 0xFF, false},
    {0xE6, 0x16, 0xFF, false},
    {0xE5, 0x15, 0xFF, true},
    {0xE7, 0x17, 0xFFFF, true},
    {0xD0, 0x20, 0xFF, false},
    {0xD1, 0x21, 0xFF, false},
    {0xD3, 0x23, 0xFF, false},
    {0xD4, 0x24, 0x7F, false},
    {0xD5, 0x25, 0xFF, false},
}};
constexpr std::uint8_t kStatusRegister = 0xD2;

// These bits are ORed into every $D2 read so software can tell the variant apart.
std::uint8_t VariantBits(Variant variant) {
    switch (variant) {
    case Variant::Plus4:
        return 0x04;
    case Variant::Plus16:
        return 0x10;
    default:
        return 0x00;
    }
}

// $E7 mirrors $17, so it is also two bytes wide.
constexpr std::uint8_t kWideReadBack = 0xE7;

} // namespace

int RegisterWidth(std::uint8_t address) {
    return address == kWideRegister || address == kWideReadBack ? 2 : 1;
}

TargetDevice::TargetDevice(Variant variant) : variant_(variant) {
    PowerOnReset();
}

Variant TargetDevice::variant() const {
    return variant_;
}

bool TargetDevice::IsPlus() const {
    return variant_ == Variant::Plus4 || variant_ == Variant::Plus16;
}

// Only $13 and $17 have non-zero power-on values. This runs from the constructor and whenever 0 is
// written to $10.
void TargetDevice::PowerOnReset() {
    registers_.fill(0);
    registers_[0x13] = 0x88;
    registers_[kWideRegister] = 0x2020;
}

void TargetDevice::Write(std::uint8_t address, std::uint16_t value, int bytes) {
    if (variant_ == Variant::None) {
        return;
    }
    // A zero written to $10 resets the device instead of being stored; a non-zero value is stored
    // like any other.
    if (address == kResetRegister && value == 0) {
        PowerOnReset();
        return;
    }
    // Only $17 is 16 bits wide; a wider write to an 8-bit register keeps its low byte.
    const bool wide = address == kWideRegister && bytes == 2;
    // For example, writing 0x1234 as two bytes stores 0x34 at $11 but 0x1234 at $17, and a
    // one-byte write of 0x1234 to $17 stores 0x34.
    registers_[address] = wide ? value : static_cast<std::uint16_t>(value & 0xFF);
}

std::uint16_t TargetDevice::Read(std::uint8_t address, int bytes) const {
    if (variant_ == Variant::None) {
        // With no device on the header, a read gives all ones.
        return bytes == 2 ? 0xFFFF : 0xFF;
    }
    const std::uint16_t value = Value(address);
    // A one-byte read of $E7 returns the low byte of $17.
    return bytes == 2 ? value : static_cast<std::uint16_t>(value & 0xFF);
}

std::uint16_t TargetDevice::Register(std::uint8_t address) const {
    return registers_[address];
}

std::uint16_t TargetDevice::Value(std::uint8_t address) const {
    // The table is checked before the status register and before the stored value. On a non-Plus
    // variant, $E5 and $E7 fall through to their own stored registers.
    for (const ReadBack& readBack : kReadBacks) {
        if (readBack.address == address && (!readBack.plusOnly || IsPlus())) {
            return registers_[readBack.source] & readBack.mask;
        }
    }
    if (address == kStatusRegister) {
        // The mask 0xA3 keeps control bits 7, 5, 1 and 0, and the lock bit and variant bits fill
        // in the rest. For example, control 0xA0 while locked on Plus4 reads 0xA0 | 0x40 | 0x04 =
        // 0xE4.
        return (registers_[kPllControl] & 0xA3) | (PllLocked() ? kLockBit : 0) |
               VariantBits(variant_);
    }
    return registers_[address];
}

bool TargetDevice::PllLocked() const {
    if (variant_ == Variant::None) {
        return false;
    }
    const std::uint16_t control = registers_[kPllControl];
    if ((control & kPllEnable) == 0 || (control & kChargePumpEnable) == 0) {
        return false;
    }
    // M is 18 bits: the low two bits of $22 form bits 17 and 16, $21 is the middle byte and $20
    // the low byte. R is 15 bits: the low 7 bits of $24 above $23.
    const std::uint64_t m = (std::uint64_t{control} & 0x3) << 16 |
                            std::uint64_t{registers_[0x21]} << 8 | registers_[0x20];
    const std::uint64_t r = (std::uint64_t{registers_[0x24]} & 0x7F) << 8 | registers_[0x23];
    // With R = 0 the range test could hold for any M at the low end, so a zero divider counts as
    // unlocked.
    if (r == 0) {
        return false;
    }
    // M x 19.2 MHz / R within the range, compared without dividing.
    const std::uint64_t vcoMax = IsPlus() ? kVcoMaxPlus : kVcoMaxStandard;
    const std::uint64_t scaled = m * kReference;
    // For example, M = 100 and R = 10 give scaled = 19200, which lies between 1000 * 10 and 9400 *
    // 10. That is a 192 MHz VCO, so the PLL is locked on any variant.
    return scaled >= kVcoMin * r && scaled <= vcoMax * r;
}

} // namespace lk::sim
