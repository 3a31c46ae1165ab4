#include "script/ScriptText.h"

#include "script/ScriptCompilerApi.h"

#include <array>
#include <cstdio>

namespace lk::script {

namespace {

// Field widths and precisions beyond this are refused: no script line needs more, and it keeps
// every formatted value within a small fixed buffer.
constexpr int kMaxFieldSize = 64;

// The first conversion of a script string, as far as it was read.
struct Conversion {
    std::size_t start = 0; // the '%'
    std::size_t end = 0;   // one past the type letter (or past what was read when invalid)
    std::string flags;
    int width = -1;
    int precision = -1;
    char letter = 0;
    bool valid = false;
    bool widthTooLarge = false;     // width above kMaxFieldSize
    bool precisionTooLarge = false; // precision above kMaxFieldSize
};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits into a number, noting when it is larger than kMaxFieldSize.
int ReadField(std::string_view text, std::size_t& i, bool& tooLarge) {
    int number = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (number <= kMaxFieldSize) {
            number = number * 10 + (text[i] - '0');
        }
        ++i;
    }
    if (number > kMaxFieldSize) {
        tooLarge = true;
    }
    return number;
}

// Flags whose meaning printf leaves undefined for the conversion are refused.
bool FlagsAllowed(const std::string& flags, char letter) {
    switch (letter) {
    case 'b': // flags mean nothing to binary digits; they are passed over
        return true;
    case 'c':
        return flags.find_first_not_of('-') == std::string::npos;
    case 'd':
        return flags.find('#') == std::string::npos;
    case 'u':
        return flags.find_first_of("#+ ") == std::string::npos;
    case 'x':
    case 'X':
        return flags.find_first_of("+ ") == std::string::npos;
    default: // f, q
        return true;
    }
}

// The first conversion after any "%%"; none when the string has no conversion.
std::optional<Conversion> FindFirstConversion(std::string_view text) {
    std::size_t i = 0;
    while ((i = text.find('%', i)) != std::string_view::npos) {
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        Conversion conversion;
        conversion.start = i++;
        while (i < text.size() &&
               std::string_view("-+ #0").find(text[i]) != std::string_view::npos) {
            // Repeated flags mean nothing more; keeping each once keeps the rebuilt format short.
            if (conversion.flags.find(text[i]) == std::string::npos) {
                conversion.flags += text[i];
            }
            ++i;
        }
        if (i < text.size() && IsDigit(text[i])) {
            conversion.width = ReadField(text, i, conversion.widthTooLarge);
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            conversion.precision = ReadField(text, i, conversion.precisionTooLarge);
        }
        if (i < text.size() && IsAsciiLetter(text[i])) {
            conversion.letter = text[i++];
        }
        conversion.end = i;
        const bool knownLetter =
            conversion.letter != 0 &&
            std::string_view("Xcuxdfqb").find(conversion.letter) != std::string_view::npos;
        conversion.valid = !conversion.widthTooLarge && !conversion.precisionTooLarge &&
                           knownLetter && FlagsAllowed(conversion.flags, conversion.letter);
        return conversion;
    }
    return std::nullopt;
}

// Copies text with "%%" as "%". Tabs become blanks, except in the strings that the board's
// printf-style letters (X c u x d f) format as they are.
void AppendLiteral(std::string& out, std::string_view text, bool tabsAsBlanks = true) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += c == '\t' && tabsAsBlanks ? ' ' : c;
        }
    }
}

// Why a conversion cannot be formatted; the string itself is quoted as written.
void AppendInvalidConversion(std::string& out, const Conversion& conversion,
                             std::string_view text) {
    if (conversion.widthTooLarge) {
        out += "Error: Field width too large (at most 64) in string '";
    } else if (conversion.precisionTooLarge) {
        out += "Error: Precision too large (at most 64) in string '";
    } else {
        out += "Error: Invalid type specifier in string '";
    }
    out += text;
    out += '\'';
}

// At least `width` binary digits (16 when width is outside 1..16), more when the value needs them.
void AppendBinaryDigits(std::string& out, std::uint16_t value, int width) {
    int digits = width >= 1 && width <= 16 ? width : 16;
    int needed = 0;
    for (unsigned rest = value; rest != 0; rest >>= 1) {
        ++needed;
    }
    if (needed > digits) {
        digits = needed;
    }
    for (int bit = digits - 1; bit >= 0; --bit) {
        out += ((value >> bit) & 1U) != 0 ? '1' : '0';
    }
}

// Formats the value through snprintf with a format rebuilt from the checked conversion and a
// single conversion letter, so the value is the only argument it can read.
void AppendValue(std::string& out, const Conversion& conversion, std::uint16_t value) {
    std::string format = "%" + conversion.flags;
    if (conversion.width >= 0) {
        format += std::to_string(conversion.width);
    }
    if (conversion.precision >= 0) {
        format += '.';
        format += std::to_string(conversion.precision);
    }
    format += conversion.letter == 'q' ? 'f' : conversion.letter;
    const auto signedValue = static_cast<std::int16_t>(value);
    std::array<char, 160> buffer{};
    int written = 0;
    switch (conversion.letter) {
    case 'd':
        written = std::snprintf(buffer.data(), buffer.size(), format.c_str(), int{signedValue});
        break;
    case 'f':
        written =
            std::snprintf(buffer.data(), buffer.size(), format.c_str(), double{1.0 * signedValue});
        break;
    case 'q':
        written =
            std::snprintf(buffer.data(), buffer.size(), format.c_str(), signedValue / 32767.0);
        break;
    case 'c':
        written = std::snprintf(buffer.data(), buffer.size(), format.c_str(), int{value});
        break;
    default: // u, x, X
        written = std::snprintf(buffer.data(), buffer.size(), format.c_str(), unsigned{value});
        break;
    }
    if (written > 0) {
        out.append(buffer.data(), std::min(static_cast<std::size_t>(written), buffer.size() - 1));
    }
}

std::optional<std::string> LookUp(const ScriptStringLookup& strings, std::size_t index) {
    return strings ? strings(index) : std::nullopt;
}

EntryOutcome Accept(std::uint16_t word) {
    return {EntryOutcome::Kind::Accepted, word, {}};
}
EntryOutcome AskAgain(std::string_view message) {
    return {EntryOutcome::Kind::AskAgain, 0, std::string(message)};
}

int HexDigitValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Digits in the given base up to 0xFFFF; a bad digit gives `badDigit`, a larger value asks again.
EntryOutcome ParseUnsignedDigits(std::string_view digits, int base, EntryOutcome::Kind badDigit) {
    if (digits.empty()) {
        return {badDigit, 0, std::string(kEntryNotNumberText)};
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= base) {
            return {badDigit, 0, std::string(kEntryNotNumberText)};
        }
        value = value * base + digit;
        if (value > 0xFFFF) {
            value = 0x10000; // stays out of range however many digits follow
        }
    }
    if (value > 0xFFFF) {
        return AskAgain(kEntryOutOfRangeText);
    }
    return Accept(static_cast<std::uint16_t>(value));
}

// What follows the leading run of `prefix` characters.
std::string_view AfterLeading(std::string_view text, std::string_view prefix) {
    const std::size_t start = text.find_first_not_of(prefix);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

EntryOutcome ParseDecimal(std::string_view text) {
    if (text.find_first_not_of("0123456789 -") != std::string_view::npos) {
        return AskAgain(kEntryNotNumberText);
    }
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) {
        return AskAgain(kEntryNotNumberText);
    }
    const bool negative = text[i] == '-';
    if (negative) {
        ++i;
    }
    const std::size_t digitsStart = i;
    std::int64_t magnitude = 0;
    while (i < text.size() && IsDigit(text[i])) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), 1'000'000);
        ++i;
    }
    if (i == digitsStart || text.find_first_not_of(' ', i) != std::string_view::npos) {
        return AskAgain(kEntryNotNumberText);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 65535) {
        return AskAgain(kEntryOutOfRangeText);
    }
    return Accept(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace

const ScriptStringLookup& CompiledScriptStrings() {
    static const ScriptStringLookup lookup = [](std::size_t index) { return ScriptString(index); };
    return lookup;
}

void AppendScriptString(std::string& out, std::string_view text, std::uint16_t value) {
    const std::optional<Conversion> conversion = FindFirstConversion(text);
    if (!conversion) {
        AppendLiteral(out, text);
        return;
    }
    if (!conversion->valid) {
        AppendInvalidConversion(out, *conversion, text);
        return;
    }
    const bool tabsAsBlanks = conversion->letter == 'b' || conversion->letter == 'q';
    AppendLiteral(out, text.substr(0, conversion->start), tabsAsBlanks);
    if (conversion->letter == 'b') {
        AppendBinaryDigits(out, value, conversion->width);
    } else {
        AppendValue(out, *conversion, value);
    }
    AppendLiteral(out, text.substr(conversion->end), tabsAsBlanks);
}

std::string FormatScriptString(std::string_view text, std::uint16_t value) {
    std::string out;
    AppendScriptString(out, text, value);
    return out;
}

std::string FormatScriptText(const ScriptStringLookup& strings, std::size_t index,
                             std::uint16_t value) {
    const std::optional<std::string> text = LookUp(strings, index);
    return text ? FormatScriptString(*text, value) : std::string(kMissingStringText);
}

std::string FormatScriptText(std::size_t index, std::uint16_t value) {
    return FormatScriptText(CompiledScriptStrings(), index, value);
}

std::string FormatEntryString(std::string_view text, std::uint16_t value) {
    const std::optional<Conversion> conversion = FindFirstConversion(text);
    if (!conversion) {
        return std::to_string(value);
    }
    std::string out;
    if (!conversion->valid) {
        AppendInvalidConversion(out, *conversion, text);
        return out;
    }
    std::array<char, 8> hex{};
    switch (conversion->letter) {
    case 'X':
    case 'f':
        std::snprintf(hex.data(), hex.size(), "$%X", unsigned{value});
        return hex.data();
    case 'x':
        std::snprintf(hex.data(), hex.size(), "$%x", unsigned{value});
        return hex.data();
    case 'c':
    case 'u':
        return std::to_string(value);
    case 'b':
        out = "0b";
        AppendBinaryDigits(out, value, conversion->width);
        return out;
    default: // d and q have no default text the dialog could read back
        AppendInvalidConversion(out, *conversion, text);
        return out;
    }
}

std::string FormatEntryValue(const ScriptStringLookup& strings, std::size_t index,
                             std::uint16_t value) {
    const std::optional<std::string> text = LookUp(strings, index);
    return text ? FormatEntryString(*text, value) : std::string(kMissingStringText);
}

std::string FormatEntryValue(std::size_t index, std::uint16_t value) {
    return FormatEntryValue(CompiledScriptStrings(), index, value);
}

EntryOutcome ParseEntryValue(std::string_view typed) {
    if (typed.starts_with('$')) {
        return ParseUnsignedDigits(AfterLeading(typed, "$"), 16, EntryOutcome::Kind::Abort);
    }
    if (typed.starts_with("0x")) {
        return ParseUnsignedDigits(AfterLeading(typed, "0x"), 16, EntryOutcome::Kind::Abort);
    }
    // The binary default text of a "%b" prompt must be readable when the user keeps it.
    if (typed.starts_with("0b")) {
        return ParseUnsignedDigits(typed.substr(2), 2, EntryOutcome::Kind::AskAgain);
    }
    return ParseDecimal(typed);
}

std::optional<std::string> RunTimeErrorText(unsigned number, unsigned line,
                                            std::string_view fileName) {
    static constexpr std::array<std::string_view, 19> kErrors = {
        "PC out of range at line %d",
        "Invalid opcode at line %d",
        "Data index out of range at line %d",
        "Stack overflow at line %d",
        "Stack underflow at line %d",
        "Micro text out buffer overflow at line %d",
        "Micro file read buffer overflow at line %d",
        "Micro file read buffer underflow at line %d",
        "Invalid jump destination at line %d",
        "Attempt to read past end of file at line %d",
        "Failed to open file %s for writing",
        "Failed to open file %s for reading",
        "Static buffers allocation exceeds allowed size at line %d",
        "Invalid static buffer specification at line %d",
        "Attempt to write past end of static buffer at line %d",
        "Attempt to read past end of static buffer at line %d",
        "Static buffer not open for reading at line %d",
        "Static buffer not open for writing at line %d",
        "Uplink buffer is smaller than requested space at line %d",
    };
    if (number >= 20 && number <= 22) {
        return std::string("\r\nSerial framing error");
    }
    if (number < 1 || number > kErrors.size()) {
        return std::nullopt;
    }
    std::string text = "\r\nError ";
    const std::string_view entry = kErrors[number - 1];
    const std::size_t field = entry.find('%');
    text += entry.substr(0, field);
    text += entry[field + 1] == 's' ? std::string(fileName) : std::to_string(line);
    text += entry.substr(field + 2);
    return text;
}

bool StripLineContinuation(std::string& text) {
    if (!text.ends_with("\\c")) {
        return false;
    }
    text.resize(text.size() - 2);
    return true;
}

} // namespace lk::script
