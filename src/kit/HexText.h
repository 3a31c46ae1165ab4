// Hexadecimal register texts as the pages type and show them: the check, the conversion and
// the zero padding. Used by the Q-Wire control page, the command line and the trace viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lk {

// True when every character is 0-9 or A-F (upper case only). An empty text is true: callers
// test for emptiness first.
bool IsHexString(std::string_view text);

// Reads the text as hexadecimal without checking it; callers run IsHexString first and narrow
// the result to the width they need.
std::uint32_t HexStringToValue(std::string_view text);

// Left-pads with "0" to four characters when wide, else to two. Longer texts are unchanged.
std::string PadHexString(std::string_view text, bool wide);

// Upper-case hexadecimal without leading zeros ("0" for zero).
std::string ValueToHexString(std::uint32_t value);

} // namespace lk
