// The read-only block of register page 2: which registers "Read Reg" reads in which order and
// width, the fields they fill and their hexadecimal formats, and the divider read-back order.
#pragma once

#include "device/RegisterTables.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lk::device {

enum class ReadOnlyField : std::uint8_t {
    GenControl,
    RxControl,
    RxOffset,
    Intermodulation,
    OptionsControl, // Plus only
    RxGain,
    ExtendedRxOffset, // Plus only
    PllM,
    PllR,
    VcoControl,
};
inline constexpr std::size_t kReadOnlyFieldCount = 10;

struct ReadOnlyFieldInfo {
    ReadOnlyField field;
    std::string_view label;
    int hexDigits;
};
// The form's read-only fields in the order the page lists them.
std::span<const ReadOnlyFieldInfo> ReadOnlyFields(PageForm form);
// Digits of a read-only field ("%02X", "%04X", "%06X").
int HexDigitsOf(ReadOnlyField field);

struct RegisterRead {
    std::uint8_t address;
    int widthBits; // 8: ReadRegister8, 16: ReadRegister16
};
// The reads of "Read Reg", in order.
std::span<const RegisterRead> ReadOnlyBlockOrder(PageForm form);
// The reads after a divider write, in order.
std::span<const RegisterRead> DividerReadBackOrder();
// Time the synthesiser gets after the divider writes before its lock bit is read.
inline constexpr std::chrono::milliseconds kDividerSettleTime{300};

// Upper-case hexadecimal with leading zeros, `digits` wide; higher bits are dropped.
std::string HexText(std::uint32_t value, int digits);
// The lock-detect field: "L" when locked, one blank otherwise.
std::string_view LdSynthText(bool locked);

// $D2 bits read back.
inline constexpr std::uint8_t kPllEnabledBit = 0x80;
inline constexpr std::uint8_t kLockDetectBit = 0x40;
inline constexpr std::uint8_t kChargePumpEnabledBit = 0x20;

} // namespace lk::device
