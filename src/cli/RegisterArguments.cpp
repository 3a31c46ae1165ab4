/*
 * Turns register addresses typed on the command line into the text the page's field holds, checks
 * them, and maps register-access results onto CommandFailure exit codes.
 */
#include "cli/RegisterArguments.h"

#include "cli/Context.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

namespace lk::cli {

// Strips one prefix at most, "$" first, then upper-cases the rest. "e1" and "0xe1" both give "E1",
// while "$0xe1" gives "0XE1".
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

// Checks only the length, not the digits: with 2 digits, "1E1" fails and "E1" passes.
void CheckFieldLength(const std::string& text, std::size_t digits, const char* what) {
    if (text.size() > digits) {
        throw CommandFailure(kExitUsage, std::string("Error - ") + what + " has at most " +
                                             std::to_string(digits) + " hexadecimal digits");
    }
}

// CheckRegisterAddress runs before the length check, so its message wins when both would fail.
std::string RegisterTarget::CheckedAddress() const {
    std::string text = RegisterFieldText(address);
    if (const auto problem = CheckRegisterAddress(text)) {
        throw CommandFailure(kExitUsage, *problem);
    }
    CheckFieldLength(text, 2, "A register address");
    return text;
}

void AddRegisterTargetOptions(CLI::App& command, RegisterTarget& target, const char* example) {
    command
        .add_option("ADDR", target.address,
                    std::string("register address in hexadecimal: ") + example)
        ->required();
    command.add_flag("--16", target.wide, "a 16-bit register access");
    AddHeaderOption(command, target.header);
}

// Success passes silently; only the two failure outcomes throw.
void CheckAccess(const AccessResult& result) {
    if (result.outcome == AccessOutcome::Refused) {
        throw CommandFailure(kExitUsage, result.message);
    }
    if (result.outcome == AccessOutcome::CommunicationFailed) {
        Context::CommunicationFailed();
    }
}

} // namespace lk::cli
