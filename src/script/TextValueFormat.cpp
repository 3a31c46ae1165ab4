/*
 * Checks a scanf-style format and rebuilds it so that its single assigning conversion reads a
 * 64-bit integer, then reads one 16-bit value from a data line with it. Parse walks the format
 * once, copying literal text, keeping "%%" and rewriting each conversion without its length
 * modifiers. ReadLine drops the comment and blanks, then runs sscanf into a long long or unsigned
 * long long, chosen by the signedness that Parse recorded.
 */
#include "script/TextValueFormat.h"

#include <cstdio>

namespace lk::script {

namespace {

// The check runs after each digit, so a long run of digits is refused before width can overflow.
constexpr std::size_t kMaxScanWidth = 9999;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<TextValueFormat> TextValueFormat::Parse(std::string_view format) {
    std::string rebuilt;
    int assigning = 0;
    bool isSigned = true;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // The rebuilt format reaches sscanf through c_str, where an embedded '\0' would end it
        // early.
        if (c == '\0') {
            return std::nullopt;
        }
        if (c != '%') {
            rebuilt += c;
            continue;
        }
        if (++i >= format.size()) {
            return std::nullopt;
        }
        if (format[i] == '%') {
            rebuilt += "%%";
            continue;
        }
        const bool suppressed = format[i] == '*';
        if (suppressed) {
            ++i;
        }
        std::size_t width = 0;
        bool hasWidth = false;
        while (i < format.size() && IsDigit(format[i])) {
            width = width * 10 + static_cast<std::size_t>(format[i] - '0');
            if (width > kMaxScanWidth) {
                return std::nullopt;
            }
            hasWidth = true;
            ++i;
        }
        if (hasWidth && width == 0) {
            return std::nullopt;
        }
        while (i < format.size() &&
               std::string_view("hljztL").find(format[i]) != std::string_view::npos) {
            ++i; // the rebuilt conversion chooses its own size
        }
        if (i >= format.size()) {
            return std::nullopt;
        }
        const char letter = format[i];
        const bool integer = std::string_view("diuxXo").find(letter) != std::string_view::npos;
        const bool harmless = std::string_view("scfeEgGaA").find(letter) != std::string_view::npos;
        // "%*s %4hx" becomes "%*s %4llx" and reads unsigned; "%s" alone is refused because only
        // integer letters may assign.
        if (suppressed ? !(integer || harmless) : !integer) {
            return std::nullopt;
        }
        rebuilt += suppressed ? "%*" : "%";
        if (hasWidth) {
            rebuilt += std::to_string(width);
        }
        if (!suppressed) {
            rebuilt += "ll";
            isSigned = letter == 'd' || letter == 'i';
            ++assigning;
        }
        rebuilt += letter;
    }
    if (assigning != 1) {
        return std::nullopt;
    }
    return TextValueFormat(std::move(rebuilt), isSigned);
}

std::optional<std::uint16_t> TextValueFormat::ReadLine(std::string& line) const {
    const std::size_t comment = line.find(';');
    if (comment != std::string::npos) {
        line.erase(comment);
    }
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t last = line.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        return std::nullopt;
    }
    line.erase(last + 1);
    line.erase(0, line.find_first_not_of(kBlanks));
    int converted = 0;
    std::uint64_t bits = 0;
    if (isSigned_) {
        long long value = 0;
        converted = std::sscanf(line.c_str(), scanFormat_.c_str(), &value);
        bits = static_cast<std::uint64_t>(value);
    } else {
        unsigned long long value = 0;
        converted = std::sscanf(line.c_str(), scanFormat_.c_str(), &value);
        bits = value;
    }
    // sscanf does not count suppressed conversions, so 1 means the assigning one succeeded.
    // Through "%d", "-1" gives 0xFFFF and "70000" gives 4464.
    if (converted != 1) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(bits & 0xFFFF);
}

} // namespace lk::script
