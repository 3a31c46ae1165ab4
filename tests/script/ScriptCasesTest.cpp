// Runs every script case under cases/: NAME.pes compiled, its image, initial values, errors,
// strings, source lines and (when NAME.listing exists) the debug listing compared with
// NAME.expected. Expected-file lines:
//   image W0 .. W6      the seven sent words of the next command, hex ("image any": not checked)
//   init LOCATION VALUE the next initial value, hex
//   error TEXT          the next compile error without its "\r\n"
//   string INDEX TEXT   a string-table entry (when any is given, the whole table is compared)
//   line INDEX LINE     the source line of a command index
// image, init and error lists are always compared whole: a case with none expects none.
#include "ScriptTestSupport.h"
#include "script/DebugListing.h"
#include "script/ScriptCompiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace lk::script::test {
namespace {

// LK_SCRIPT_CASES_DIR is a macro defined outside these files, naming the folder that holds the
// .pes and .expected files.
const std::filesystem::path kCasesDir = LK_SCRIPT_CASES_DIR;

// checkImage turns false when any "image any" line appears, and the images then go unchecked.
// lines holds (command index, source line) pairs.
struct Expected {
    bool checkImage = true;
    std::vector<std::string> images;
    std::vector<std::string> initialValues;
    std::vector<std::string> errors;
    std::vector<std::string> strings;
    std::vector<std::pair<std::size_t, int>> lines;
};

// Drops only the single space after the key, so extra leading spaces and any trailing spaces stay
// part of the expected text.
std::string RestOf(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') {
        rest.erase(0, 1);
    }
    return rest;
}

// Reads each remaining word as hex and writes its low 16 bits as four lowercase digits, so "1F"
// becomes "001f" and "12345" becomes "2345". A word that fails to parse leaves value at 0 and
// gives "0000".
std::string NormaliseWords(std::istringstream& in) {
    std::string out;
    for (std::string word; in >> word;) {
        unsigned value = 0;
        std::sscanf(word.c_str(), "%x", &value);
        char text[8];
        std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
        out += out.empty() ? "" : " ";
        out += text;
    }
    return out;
}

Expected ReadExpected(const std::filesystem::path& path) {
    Expected expected;
    std::istringstream file(ReadFile(path));
    for (std::string line; std::getline(file, line);) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        // Blank lines, and lines whose first word starts with '#', are skipped.
        if (key.empty() || key[0] == '#') {
            continue;
        }
        if (key == "image") {
            std::string rest = NormaliseWords(in);
            // "any" anywhere on an image line turns off image checking for the whole case, and
            // that line's words are not kept.
            if (line.find("any") != std::string::npos) {
                expected.checkImage = false;
            } else {
                expected.images.push_back(rest);
            }
        } else if (key == "init") {
            expected.initialValues.push_back(NormaliseWords(in));
        } else if (key == "error") {
            expected.errors.push_back(RestOf(in));
        } else if (key == "string") {
            std::size_t index = 0;
            in >> index;
            // The index is only checked, never used to place the entry, so string lines must be
            // numbered 0, 1, 2 and so on in file order.
            EXPECT_EQ(index, expected.strings.size()) << "strings must be listed in order";
            expected.strings.push_back(RestOf(in));
        } else if (key == "line") {
            std::size_t index = 0;
            int source = 0;
            in >> index >> source;
            expected.lines.emplace_back(index, source);
        } else {
            ADD_FAILURE() << path << ": unknown key " << key;
        }
    }
    return expected;
}

// Prints the first kCommandImageSentWords words as four hex digits each, in the same form
// NormaliseWords gives, so images can be compared as plain strings.
std::string Words(const CommandImage& image) {
    std::string out;
    for (std::size_t i = 0; i < kCommandImageSentWords; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x", image.words[i]);
        out += (i == 0 ? "" : " ");
        out += text;
    }
    return out;
}

// Location first, then value, matching the order of an "init" line.
std::string Words(const InitialValue& value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x %04x", value.location, value.value);
    return text;
}

// Sorting keeps test order and names stable whatever order the directory iterator returns.
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kCasesDir)) {
        if (entry.path().extension() == ".pes") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptCase : public testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, CompilesAsExpected) {
    const std::filesystem::path base = kCasesDir / GetParam();
    const Expected expected = ReadExpected(base.string() + ".expected");
    // The scratch folder becomes the current directory before compiling, so the debug listing is
    // written there and read back below by its file name.
    ScratchDirectory scratch;
    ScriptCompiler compiler;
    ASSERT_TRUE(compiler.Open(base.string() + ".pes"));
    compiler.Compile();

    std::vector<std::string> errors;
    for (const std::string& error : AllErrors(compiler)) {
        // Each error must hold at least the two-character CR LF, which is cut off before comparing
        // with the "error" lines.
        ASSERT_GE(error.size(), 2u);
        EXPECT_EQ(error.substr(error.size() - 2), "\r\n") << error;
        errors.push_back(error.substr(0, error.size() - 2));
    }
    EXPECT_EQ(errors, expected.errors);

    if (expected.checkImage) {
        std::vector<std::string> images;
        for (const CommandImage& image : AllCommandImages(compiler)) {
            images.push_back(Words(image));
        }
        EXPECT_EQ(images, expected.images);
    }
    std::vector<std::string> initialValues;
    for (const InitialValue& value : AllInitialValues(compiler)) {
        initialValues.push_back(Words(value));
    }
    EXPECT_EQ(initialValues, expected.initialValues);

    // The string table is compared only when the expected file lists at least one string.
    if (!expected.strings.empty()) {
        EXPECT_EQ(compiler.Tables().strings, expected.strings);
    }
    for (const auto& [index, line] : expected.lines) {
        EXPECT_EQ(compiler.CommandLine(index), line) << "command " << index;
    }
    const std::filesystem::path listing = base.string() + ".listing";
    if (std::filesystem::exists(listing)) {
        EXPECT_EQ(ReadFile(kDebugListingFileName), ReadFile(listing));
    }
}

// Test names are the case names with every non-alphanumeric character replaced by '_', because
// gtest names accept only letters, digits and underscores; for example "if-else.1" becomes
// "if_else_1".
INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& caseInfo) {
                             std::string name = caseInfo.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast to unsigned char is needed because passing a
                                     // negative char to isalnum is undefined behaviour.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

} // namespace
} // namespace lk::script::test
