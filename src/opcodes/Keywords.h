// The keyword table of the script language: each keyword's command code, operand counts and
// the operand kinds each position accepts. The compiler parses with it; the board's script
// interpreter in the simulated kit reads the same rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lk {

struct Keyword {
    std::string_view name;
    std::uint32_t opcode;
    int maxParams;
    int minParams; // only quoted in messages; the optional bit of a mask decides what may be left
                   // out
    std::array<std::uint32_t, 3> operandMasks;
};

inline constexpr std::size_t kKeywordCount = 71;
// Row of the terminating entry (empty name, code kOpUnrecognised).
inline constexpr std::size_t kUnrecognisedKeyword = kKeywordCount;

// The 71 keywords in matching order, then the terminating entry. The order matters: a keyword
// that is a prefix of another (filer, else, jmp, settime, stop) stands after it.
extern const std::array<Keyword, kKeywordCount + 1> kKeywords;

// Row of the first keyword, in table order, that is a prefix of text ignoring case; the
// terminating row kUnrecognisedKeyword when none is.
std::size_t FindKeyword(std::string_view text);

} // namespace lk
