// Names of parameterised test cases made from what PrintTo shows of each case, so that a
// case's name is readable, the same in every build, and selectable with `ctest -R`.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace lk::test {

// Letters and digits stay, a blank becomes "_", any other character "_" and its hex code.
// A name longer than fits a command line comfortably is cut and ends in the case's index.
inline std::string CaseNameFromText(const std::string& text, std::size_t index) {
    constexpr std::size_t kLongestName = 60;
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z')) {
            name += c;
        } else if (c == ' ') {
            name += '_';
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "_%02X", byte);
            name += code;
        }
    }
    if (name.empty()) {
        name = "empty";
    }
    if (name.size() > kLongestName) {
        name = name.substr(0, kLongestName - 8) + "_case" + std::to_string(index);
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the case's PrintTo text, made a name.
struct PrintedCaseName {
    template <typename Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return CaseNameFromText(testing::PrintToString(info.param), info.index);
    }
};

} // namespace lk::test
