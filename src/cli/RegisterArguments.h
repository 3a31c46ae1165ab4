// Register addresses and values typed on the command line, taken as the Q-Wire control page
// takes them: "$E1", "E1" and "0xE1" all mean $E1, lower case as upper.
#pragma once

#include "kit/QWireRegisterAccess.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace lk::cli {

// The text as the page's field would hold it: the "$" or "0x" prefix dropped, upper case.
std::string RegisterFieldText(std::string_view typed);

// Throws a usage failure when the text is longer than the page's field admits.
void CheckFieldLength(const std::string& text, std::size_t digits, const char* what);

// Which register a read or write reaches, as typed.
struct RegisterTarget {
    std::string address;
    bool wide = false;
    std::uint8_t header = 1;

    RegisterWidth Width() const { return wide ? RegisterWidth::Bits16 : RegisterWidth::Bits8; }
    // The address as the page's field holds it, after the page's checks.
    std::string CheckedAddress() const;
};
// ADDR, --16 and --header.
void AddRegisterTargetOptions(CLI::App& command, RegisterTarget& target, const char* example);
// Throws the refusal (usage) or the communication failure of an access.
void CheckAccess(const AccessResult& result);

} // namespace lk::cli
