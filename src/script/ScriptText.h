// Texts of a running script: formatted script strings, entry dialog texts and values, run-time
// error texts. Called by the script page's host services and the run thread's data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lk::script {

inline constexpr std::string_view kMissingStringText =
    "Error: Attempt to reference non-existent string";
inline constexpr std::string_view kEntryNotNumberText =
    "Error - Value must be hexadecimal or integer";
inline constexpr std::string_view kEntryOutOfRangeText = "Error - Value out of range.";

// Looks up a script string by index; none when it does not exist.
using ScriptStringLookup = std::function<std::optional<std::string>(std::size_t)>;

// The string table of the process-wide compiler.
const ScriptStringLookup& CompiledScriptStrings();

// Appends the script string formatted with the value. Only the first conversion takes the
// value; "%%" gives "%" and later conversions are copied as written, so no string can make the
// formatter read a missing argument or write anywhere.
void AppendScriptString(std::string& out, std::string_view text, std::uint16_t value);
std::string FormatScriptString(std::string_view text, std::uint16_t value);
// The string at index formatted with the value, or kMissingStringText.
std::string FormatScriptText(const ScriptStringLookup& strings, std::size_t index,
                             std::uint16_t value);
std::string FormatScriptText(std::size_t index, std::uint16_t value);

// The value alone as the entry dialog shows it by default, after the string's type letter.
std::string FormatEntryString(std::string_view text, std::uint16_t value);
std::string FormatEntryValue(const ScriptStringLookup& strings, std::size_t index,
                             std::uint16_t value);
std::string FormatEntryValue(std::size_t index, std::uint16_t value);

// What the entry dialog does with the text the user typed.
struct EntryOutcome {
    enum class Kind { Accepted, AskAgain, Abort };
    Kind kind = Kind::Accepted;
    std::uint16_t word = 0; // Accepted: the value to send, negative ones in two's complement
    std::string message;    // AskAgain and Abort: the error box text
};
EntryOutcome ParseEntryValue(std::string_view typed);

// The text of run-time error `number` (1 to 22) with the failing source line; errors 11 and 12
// name the data file. None for other numbers.
std::optional<std::string> RunTimeErrorText(unsigned number, unsigned line,
                                            std::string_view fileName);

// Removes a trailing "\c" (backslash, c); true when there was one.
bool StripLineContinuation(std::string& text);

} // namespace lk::script
