// Register addresses and values typed on the command line, taken as the Q-Wire control page
// takes them: "$E1", "E1" and "0xE1" all mean $E1, lower case as upper.
#pragma once

#include <string>
#include <string_view>

namespace lk::cli {

// The text as the page's field would hold it: the "$" or "0x" prefix dropped, upper case.
std::string RegisterFieldText(std::string_view typed);

// Throws a usage failure when the text is longer than the page's field admits.
void CheckFieldLength(const std::string& text, std::size_t digits, const char* what);

} // namespace lk::cli
