#include "cli/RegisterArguments.h"

#include "cli/Context.h"

#include <algorithm>
#include <cctype>

namespace lk::cli {

std::string RegisterFieldText(std::string_view typed) {
    if (typed.starts_with('$')) {
        typed.remove_prefix(1);
    } else if (typed.starts_with("0x") || typed.starts_with("0X")) {
        typed.remove_prefix(2);
    }
    std::string text(typed);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void CheckFieldLength(const std::string& text, std::size_t digits, const char* what) {
    if (text.size() > digits) {
        throw CommandFailure(kExitUsage, std::string("Error - ") + what + " has at most " +
                                             std::to_string(digits) + " hexadecimal digits");
    }
}

} // namespace lk::cli
