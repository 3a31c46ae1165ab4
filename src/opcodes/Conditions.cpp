/*
 * Maps each condition to its jump, call and negated-jump command codes through three arrays
 * indexed by the enum's value. The reverse lookups scan a table linearly for a code and turn its
 * row back into a condition. ConditionHolds evaluates a condition on two unsigned 16-bit words.
 */
#include "opcodes/Conditions.h"

#include <array>

namespace lk {
namespace {

// Rows indexed by condition code. The call codes skip 0x2A..0x2F.
constexpr std::array<std::uint16_t, kConditionCount> kJumpCodes = {
    0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};
constexpr std::array<std::uint16_t, kConditionCount> kCallCodes = {
    0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x30, 0x31, 0x32, 0x33};
// Each row holds the jump code of the opposite condition. For example, Equal (row 0) gives 0x16,
// NotEqual's jump code, and Greater (row 2) gives 0x1A, LessEqual's jump code.
constexpr std::array<std::uint16_t, kConditionCount> kNegatedJumpCodes = {
    0x16, 0x15, 0x1A, 0x19, 0x18, 0x17, 0x1E, 0x1F, 0x20, 0x1B, 0x1C, 0x1D};

// The modulo keeps any byte value within the 12 rows; a value of 12 would read row 0.
std::size_t Row(Condition condition) {
    return static_cast<std::size_t>(condition) % kConditionCount;
}

// Returns the first row holding the code. Because rows follow enum order, the index cast back is
// the condition itself.
std::optional<Condition> FindCode(const std::array<std::uint16_t, kConditionCount>& codes,
                                  std::uint32_t opcode) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == opcode) {
            return static_cast<Condition>(i);
        }
    }
    return std::nullopt;
}

} // namespace

std::uint16_t JumpCode(Condition condition) {
    return kJumpCodes[Row(condition)];
}
std::uint16_t CallCode(Condition condition) {
    return kCallCodes[Row(condition)];
}
std::uint16_t NegatedJumpCode(Condition condition) {
    return kNegatedJumpCodes[Row(condition)];
}

std::optional<Condition> ConditionOfJumpCode(std::uint32_t opcode) {
    return FindCode(kJumpCodes, opcode);
}

std::optional<Condition> ConditionOfCallCode(std::uint32_t opcode) {
    return FindCode(kCallCodes, opcode);
}

// Unsigned comparison: Greater holds for a = 0xFFFF, b = 1.
bool ConditionHolds(Condition condition, std::uint16_t a, std::uint16_t b) {
    switch (condition) {
    case Condition::Equal:
        return a == b;
    case Condition::NotEqual:
        return a != b;
    case Condition::Greater:
        return a > b;
    case Condition::Less:
        return a < b;
    case Condition::GreaterEqual:
        return a >= b;
    case Condition::LessEqual:
        return a <= b;
    case Condition::And:
        return (a & b) != 0;
    case Condition::Or:
        return (a | b) != 0;
    case Condition::Xor:
        return (a ^ b) != 0;
    case Condition::NotAnd:
        return (a & b) == 0;
    case Condition::NotOr:
        return (a | b) == 0;
    case Condition::NotXor:
        return (a ^ b) == 0;
    }
    // Reached only for a value that is none of the twelve enumerators.
    return false;
}

} // namespace lk
