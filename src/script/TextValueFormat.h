// Reading one value from a line of a text data file with the script's scanf-style parse format.
// Used by the data-file services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk::script {

class TextValueFormat {
public:
    // Accepts a format with exactly one assigning integer conversion (d, i, u, x, X, o; width and
    // length modifier allowed), any number of suppressed "%*" conversions and literal text.
    // Anything else could make the scan write past one integer, so it is refused.
    static std::optional<TextValueFormat> Parse(std::string_view format);

    // The value of one data line: everything from the first ';' is dropped and the rest trimmed;
    // none when nothing is left or the conversion does not succeed. Values wider than 16 bits
    // keep their low 16 bits. The line is trimmed in place.
    std::optional<std::uint16_t> ReadLine(std::string& line) const;

private:
    TextValueFormat(std::string scanFormat, bool isSigned)
        : scanFormat_(std::move(scanFormat)), isSigned_(isSigned) {}

    std::string scanFormat_; // rebuilt: the assigning conversion reads a long long
    bool isSigned_ = true;
};

} // namespace lk::script
