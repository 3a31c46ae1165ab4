// The target device's register model: power-on values, read-back registers per variant, the
// PLL lock bit in $D2, and reset by register $10.
#include "sim/TargetDevice.h"

#include <gtest/gtest.h>

namespace lk::sim {
namespace {

// Variant::None is left out here; its empty header is tested on its own.
constexpr Variant kAllFitted[] = {Variant::Standard, Variant::Plus4, Variant::Plus16};

// Every address from 0 to 255 is checked. Only $13 (0x88) and $17 (0x2020) power on nonzero.
TEST(TargetDevice, PowerOnValues) {
    for (const Variant variant : kAllFitted) {
        const TargetDevice device(variant);
        for (int address = 0; address < 256; ++address) {
            const auto a = static_cast<std::uint8_t>(address);
            const std::uint16_t expected = a == 0x13 ? 0x88 : a == 0x17 ? 0x2020 : 0;
            ASSERT_EQ(device.Register(a), expected) << "register " << address;
        }
    }
}

// Writing `written` to `source` with `bytes` width should make `readBack` return `standard` or
// `plus`, depending on the variant.
struct ReadBackCase {
    std::uint8_t readBack;
    std::uint8_t source;
    std::uint16_t written;
    int bytes;
    std::uint16_t standard; // what the standard device reads back
    std::uint16_t plus;     // what both Plus devices read back
};

// Each case gets a fresh device, so no earlier write leaks into it. The $24 case shows that 0xFF
// reads back as 0x7F in $D4, because bit 7 is not mirrored.
TEST(TargetDevice, ReadBackRegistersPerVariant) {
    const ReadBackCase cases[] = {
        {0xE1, 0x11, 0x5A, 1, 0x5A, 0x5A},
        {0xE2, 0x12, 0xA5, 1, 0xA5, 0xA5},
        {0xE3, 0x13, 0x3C, 1, 0x3C, 0x3C},
        {0xE4, 0x14, 0xC3, 1, 0xC3, 0xC3},
        {0xE6, 0x16, 0x7E, 1, 0x7E, 0x7E},
        // Only the Plus devices mirror $15 and $17; the standard one keeps $E5/$E7 as stored.
        {0xE5, 0x15, 0x42, 1, 0x00, 0x42},
        {0xE7, 0x17, 0xBEEF, 2, 0x0000, 0xBEEF},
        {0xD0, 0x20, 0x12, 1, 0x12, 0x12},
        {0xD1, 0x21, 0x34, 1, 0x34, 0x34},
        {0xD3, 0x23, 0x56, 1, 0x56, 0x56},
        {0xD4, 0x24, 0xFF, 1, 0x7F, 0x7F},
        {0xD5, 0x25, 0x99, 1, 0x99, 0x99},
    };
    for (const Variant variant : kAllFitted) {
        for (const ReadBackCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "variant " << static_cast<int>(variant)
                                            << " read-back 0x" << std::hex << int{c.readBack});
            TargetDevice device(variant);
            device.Write(c.source, c.written, c.bytes);
            const bool plus = variant != Variant::Standard;
            EXPECT_EQ(device.Read(c.readBack, c.bytes), plus ? c.plus : c.standard);
        }
    }
}

// On a fresh device, $D2 holds only the variant bits: the PLL is unlocked and the control register
// is zero.
TEST(TargetDevice, StatusRegisterCarriesVariantBits) {
    const std::pair<Variant, std::uint8_t> cases[] = {
        {Variant::Standard, 0x00}, {Variant::Plus4, 0x04}, {Variant::Plus16, 0x10}};
    for (const auto& [variant, bits] : cases) {
        const TargetDevice device(variant);
        EXPECT_EQ(device.Read(0xD2, 1), bits);
    }
}

// A one-byte write replaces all of $17: after 0xABCD, writing 0x1234 with width 1 leaves 0x34, not
// 0xAB34. A one-byte read of 0xABCD returns its low byte, 0xCD.
TEST(TargetDevice, WidthRules) {
    TargetDevice device(Variant::Standard);
    device.Write(0x30, 0x1234, 2); // an 8-bit register keeps the low byte
    EXPECT_EQ(device.Register(0x30), 0x34);
    EXPECT_EQ(device.Read(0x30, 2), 0x0034);
    device.Write(0x17, 0xABCD, 2);
    EXPECT_EQ(device.Read(0x17, 2), 0xABCD);
    EXPECT_EQ(device.Read(0x17, 1), 0xCD);
    device.Write(0x17, 0x1234, 1);
    EXPECT_EQ(device.Register(0x17), 0x34);
    device.Write(0xFF, 0x77, 1); // an unnamed register stores and reads back
    EXPECT_EQ(device.Read(0xFF, 1), 0x77);
}

// Only a zero written to $10 resets the device; afterwards $10 itself reads 0 and $22 is cleared.
TEST(TargetDevice, ZeroToRegister10RestoresPowerOnValues) {
    TargetDevice device(Variant::Plus4);
    device.Write(0x13, 0x01, 1);
    device.Write(0x17, 0x0000, 2);
    device.Write(0x22, 0xA0, 1);
    device.Write(0x10, 0x05, 1); // not zero: just stored
    EXPECT_EQ(device.Register(0x10), 0x05);
    EXPECT_EQ(device.Register(0x13), 0x01);
    device.Write(0x10, 0x00, 1);
    EXPECT_EQ(device.Register(0x10), 0x00);
    EXPECT_EQ(device.Register(0x13), 0x88);
    EXPECT_EQ(device.Register(0x17), 0x2020);
    EXPECT_EQ(device.Register(0x22), 0x00);
}

// With no device fitted, every read returns all ones at either width, and the writes made before
// the reads have no effect.
TEST(TargetDevice, EmptyHeaderReadsOnesAndIgnoresWrites) {
    TargetDevice device(Variant::None);
    device.Write(0x11, 0x00, 1);
    device.Write(0x17, 0x1234, 2);
    for (const std::uint8_t address : {0x11, 0x13, 0x17, 0xD2, 0xE1}) {
        EXPECT_EQ(device.Read(address, 1), 0xFF);
        EXPECT_EQ(device.Read(address, 2), 0xFFFF);
    }
    EXPECT_FALSE(device.PllLocked());
}

struct PllCase {
    const char* what;
    Variant variant;
    std::uint8_t control; // $22
    std::uint32_t m;      // its top two bits go into $22
    std::uint32_t r;      // written to $24 (high 7 bits) and $23
    bool locked;
};

// Programs M and R as the register pages do and reads $D2.
std::uint8_t StatusAfter(const PllCase& c, TargetDevice& device) {
    device.Write(0x20, c.m & 0xFF, 1);
    device.Write(0x21, (c.m >> 8) & 0xFF, 1);
    device.Write(0x22, (c.control & ~0x03) | ((c.m >> 16) & 0x03), 1);
    device.Write(0x23, c.r & 0xFF, 1);
    device.Write(0x24, (c.r >> 8) & 0xFF, 1);
    return static_cast<std::uint8_t>(device.Read(0xD2, 1));
}

// The case labels match 19.2 MHz times M / R: 125/24 gives 100, 1175/24 gives 940 and 625/12 gives
// 1000. Lock needs both 0x80 and 0x20 in $22, nonzero M and R, and a result between 100 and 940
// MHz, or up to 1000 MHz on Plus devices. With R = 0x8600, $24 gets 0x86, and dropping its bit 7
// leaves R = 0x600.
TEST(TargetDevice, PllLockRule) {
    constexpr std::uint8_t kOn = 0xA0; // PLL E/D and charge pump E/D
    const PllCase cases[] = {
        {"896 MHz", Variant::Standard, kOn, 71680, 1536, true},
        {"896 MHz, Plus", Variant::Plus16, kOn, 71680, 1536, true},
        {"PLL disabled", Variant::Standard, 0x20, 71680, 1536, false},
        {"charge pump disabled", Variant::Standard, 0x80, 71680, 1536, false},
        {"R = 0", Variant::Standard, kOn, 71680, 0, false},
        {"exactly 100 MHz", Variant::Standard, kOn, 125, 24, true},
        {"just under 100 MHz", Variant::Standard, kOn, 124, 24, false},
        {"exactly 940 MHz", Variant::Standard, kOn, 1175, 24, true},
        {"just over 940 MHz", Variant::Standard, kOn, 1176, 24, false},
        {"960 MHz, standard", Variant::Standard, kOn, 50, 1, false},
        {"960 MHz, Plus", Variant::Plus4, kOn, 50, 1, true},
        {"exactly 1000 MHz, Plus", Variant::Plus4, kOn, 625, 12, true},
        {"just over 1000 MHz, Plus", Variant::Plus4, kOn, 626, 12, false},
        {"largest M, largest R", Variant::Standard, kOn, 0x3FFFF, 0x7FFF, true},
        {"largest M, R = 1", Variant::Plus16, kOn, 0x3FFFF, 1, false},
        {"M = 0", Variant::Standard, kOn, 0, 1, false},
        {"$24 bit 7 is not part of R", Variant::Standard, kOn, 71680, 0x8600, true},
        {"R = 0 once bit 7 of $24 is dropped", Variant::Standard, kOn, 71680, 0x8000, false},
    };
    for (const PllCase& c : cases) {
        SCOPED_TRACE(c.what);
        TargetDevice device(c.variant);
        const std::uint8_t status = StatusAfter(c, device);
        EXPECT_EQ(device.PllLocked(), c.locked);
        // Bit 0x40 of $D2 is the lock bit.
        EXPECT_EQ((status & 0x40) != 0, c.locked);
        // The control bits show through; the variant bits stay.
        EXPECT_EQ(status & 0xA3, device.Register(0x22) & 0xA3);
        // Bits 0x14 carry the variant whatever the PLL does.
        EXPECT_EQ(status & 0x14, c.variant == Variant::Plus4    ? 0x04
                                 : c.variant == Variant::Plus16 ? 0x10
                                                                : 0x00);
    }
}

} // namespace
} // namespace lk::sim
