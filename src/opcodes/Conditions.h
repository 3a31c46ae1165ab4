// Condition codes of the conditional jumps and calls and their command codes. The compiler
// maps an operator to a command code here; the board's interpreter maps it back and tests it.
#pragma once

#include <cstdint>
#include <optional>

namespace lk {

enum class Condition : std::uint8_t {
    Equal = 0,        // = ==
    NotEqual = 1,     // ! !=
    Greater = 2,      // >
    Less = 3,         // <
    GreaterEqual = 4, // >=
    LessEqual = 5,    // <=
    And = 6,          // & &&   (true when a AND b is not 0)
    Or = 7,           // | ||
    Xor = 8,          // ^
    NotAnd = 9,       // !&
    NotOr = 10,       // !|
    NotXor = 11,      // !^
};

inline constexpr int kConditionCount = 12;

// Code of the conditional jump (jmpc) taken when the condition holds.
std::uint16_t JumpCode(Condition condition);
// Code of the conditional call (jsrc) taken when the condition holds.
std::uint16_t CallCode(Condition condition);
// Code of the jump taken when the condition does not hold (the test at the top of a block).
std::uint16_t NegatedJumpCode(Condition condition);

// The condition of a conditional jump or call code, or none for any other code.
std::optional<Condition> ConditionOfJumpCode(std::uint32_t opcode);
std::optional<Condition> ConditionOfCallCode(std::uint32_t opcode);

// Compares two 16-bit words unsigned, as the board does.
bool ConditionHolds(Condition condition, std::uint16_t a, std::uint16_t b);

} // namespace lk
