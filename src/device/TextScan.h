// Character tests shared by this library's text parsers (slider texts, frequency texts).
#pragma once

#include <cstddef>
#include <string_view>

namespace lk::device {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::size_t SkipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return i;
}

inline std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return i;
}

// Where a number's digits begin after leading blanks and an optional sign, and its sign.
struct NumberStart {
    std::size_t digits = 0;
    bool negative = false;
};

inline NumberStart SkipBlanksAndSign(std::string_view text) {
    NumberStart start{SkipBlanks(text, 0), false};
    if (start.digits < text.size() && (text[start.digits] == '-' || text[start.digits] == '+')) {
        start.negative = text[start.digits] == '-';
        ++start.digits;
    }
    return start;
}

} // namespace lk::device
