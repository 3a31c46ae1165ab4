// The settings file: round trips in every variant, fitting a file to the other form of the
// pages, files that must be refused, and the register table export.
#include "settings/SettingsFile.h"

#include "settings/SettingsExport.h"
#include "settings/SettingsSamples.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lk::settings {
namespace {

namespace fs = std::filesystem;

// Besides each field the pages hold, the Write All sequences built from both settings are
// compared. A value that survives in a field but not in the register it feeds, or the reverse,
// still fails.
void ExpectSamePages(const RegisterSettings& a, const RegisterSettings& b) {
    EXPECT_EQ(a.variantCode, b.variantCode);
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(a.qwireClock, b.qwireClock);
    EXPECT_EQ(a.page1.form, b.page1.form);
    EXPECT_EQ(a.page1.values, b.page1.values);
    EXPECT_EQ(a.page1.texts, b.page1.texts);
    EXPECT_EQ(a.page1.stepDoubler, b.page1.stepDoubler);
    EXPECT_EQ(a.page2.requiredMHz, b.page2.requiredMHz);
    EXPECT_EQ(a.page2.comparisonKHz, b.page2.comparisonKHz);
    EXPECT_EQ(a.page2.referenceMHz, b.page2.referenceMHz);
    EXPECT_EQ(a.page2.mText, b.page2.mText);
    EXPECT_EQ(a.page2.rText, b.page2.rText);
    EXPECT_EQ(a.page2.pllEnabled, b.page2.pllEnabled);
    EXPECT_EQ(a.page2.chargePumpEnabled, b.page2.chargePumpEnabled);
    EXPECT_EQ(a.page2.vco, b.page2.vco);
    EXPECT_EQ(a.page2.actualMHz, b.page2.actualMHz);
    EXPECT_EQ(WriteAllSteps(a), WriteAllSteps(b));
}

class RoundTrip : public ::testing::TestWithParam<std::uint8_t> {};

// Three seeds give three different sample settings per variant. The pid in the file name keeps
// parallel test processes apart. The file is removed before the read is checked, so a failed read
// leaves nothing behind.
TEST_P(RoundTrip, EveryFieldComesBack) {
    for (int seed : {1, 2, 3}) {
        const RegisterSettings saved = test::SampleSettings(GetParam(), seed);
        const fs::path path =
            fs::temp_directory_path() / ("lk-settings-" + std::to_string(getpid()) + ".lks.json");
        std::string error;
        ASSERT_TRUE(SaveSettingsFile(path, saved, error)) << error;
        const SettingsReadResult read = ReadSettingsFile(path);
        fs::remove(path);
        ASSERT_TRUE(read.settings) << read.error;
        ExpectSamePages(*read.settings, saved);
    }
}

// Variant codes 0, 4 and 16. Each instance is named by the text VariantName gives for its code.
INSTANTIATE_TEST_SUITE_P(Variants, RoundTrip, ::testing::Values(0, 4, 16),
                         [](const auto& param) { return *VariantName(param.param); });

TEST(SettingsFile, NamesFieldsAsThePagesDoAndHoldsRegisterBits) {
    RegisterSettings settings = PowerOnSettings(0);
    const std::string text = SettingsToText(settings);
    // Enable boxes are checked at power-on: the register holds 0 in their bits.
    EXPECT_NE(text.find("\"Enable LNA\": 0"), std::string::npos) << text;
    // Centred DC-offset sliders: the sign bit alone.
    EXPECT_NE(text.find("\"Q DC Offset\": 8"), std::string::npos);
    // Besides its fields, each register's whole value is stored as '$'-prefixed hex text, as in
    // $88 here.
    EXPECT_NE(text.find("\"value\": \"$88\""), std::string::npos);
    // Two VCO fields share a label; the bits tell them apart.
    EXPECT_NE(text.find("\"VCO NR Amplifier (bits 3:2)\""), std::string::npos);
    EXPECT_NE(text.find("\"VCO NR Amplifier (bit 1)\""), std::string::npos);
    // The FutureVersion refusal case below edits exactly this text, so its spacing matters there
    // too.
    EXPECT_NE(text.find("\"formatVersion\": 1"), std::string::npos);
}

// The save writes through kept.lks.json.partial beside the target. With a folder in that place the
// save must fail with a message. The target must still hold its older one-line text.
TEST(SettingsFile, AFailedSaveKeepsTheOlderFile) {
    const fs::path folder =
        fs::temp_directory_path() / ("lk-settings-dir-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "kept.lks.json";
    std::ofstream(path) << "older";
    // The file to write beside it is a folder: the save cannot complete.
    fs::create_directories(folder / "kept.lks.json.partial");
    std::string error;
    EXPECT_FALSE(SaveSettingsFile(path, PowerOnSettings(0), error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "older");
    // remove_all also removes the .partial folder made inside it.
    fs::remove_all(folder);
}

// skipped lists, in order, the "Register($addr): Field" labels the fit must report for fields the
// page form cannot hold.
struct FitCase {
    const char* name;
    std::uint8_t fileVariant;
    std::uint8_t pageVariant;
    std::vector<std::string> skipped;
};

class FitToOtherForm : public ::testing::TestWithParam<FitCase> {};

// The page variant wins, while header, VCO fields and the M text come from the file. Which
// registers take the file's bits depends on whether both variants share a page form.
TEST_P(FitToOtherForm, TakesWhatBothShareAndNamesTheRest) {
    const FitCase& c = GetParam();
    const RegisterSettings file = test::SampleSettings(c.fileVariant);
    const RegisterSettings current = test::SampleSettings(c.pageVariant, 2);
    const FittedSettings fitted = FitToVariant(file, current);
    EXPECT_EQ(fitted.skipped, c.skipped);
    const RegisterSettings& result = fitted.settings;
    EXPECT_EQ(result.variantCode, c.pageVariant);
    EXPECT_EQ(result.header, file.header);
    EXPECT_EQ(result.page2.vco, file.page2.vco);
    EXPECT_EQ(result.page2.mText, file.page2.mText);
    // Shared registers are written as the file's; the others as the page had them.
    const auto fileWrites = *WriteAllSteps(file);
    const auto currentWrites = *WriteAllSteps(current);
    const auto resultWrites = *WriteAllSteps(result);
    const bool sameForm =
        device::FormOfVariant(c.fileVariant) == device::FormOfVariant(c.pageVariant);
    for (const WriteStep& step : resultWrites) {
        const auto find = [&](const std::vector<WriteStep>& steps) {
            for (const WriteStep& s : steps) {
                if (s.write.address == step.write.address) {
                    return s.write.value;
                }
            }
            // An address missing from the other list gives 0xFFFF. A register the result writes
            // but that list lacks therefore fails instead of being passed over.
            return std::uint16_t{0xFFFF};
        };
        const std::uint8_t a = step.write.address;
        if (sameForm) {
            EXPECT_EQ(step.write.value, find(fileWrites)) << int(a);
        } else if (a == 0x13 || a == 0x17 || a == 0x15) {
            EXPECT_EQ(step.write.value, find(currentWrites)) << int(a);
        } else if (a == 0x12 && c.fileVariant == 0) {
            // Bit 2 is the doubler on the standard page and always 0 on the Plus page.
            EXPECT_EQ(step.write.value, find(fileWrites) & ~0x04) << int(a);
        } else if (a == 0x12) {
            // A Plus file carries no doubler bit, so bit 2 is masked out of the fitted value. The
            // remaining bits must equal the file's.
            EXPECT_EQ(step.write.value & ~0x04, find(fileWrites)) << int(a);
        } else {
            EXPECT_EQ(step.write.value, find(fileWrites)) << int(a);
        }
    }
}

// Labels join the register name, as RegisterName gives it with its address, to the field label.
const std::vector<std::string> kStandardOnly = {
    "Rx Control($12): IQ DC Offset Correction Step Doubler", "RX Offset Register($13): Q DC Offset",
    "RX Offset Register($13): I DC Offset"};
const std::vector<std::string> kPlusOnly = {
    "Extended RX Offset Register($17): Q DC Offset",
    "Extended RX Offset Register($17): I DC Offset",
    "Options Control Reg($15): Enhanced IP3",
    "Options Control Reg($15): Q Power Down",
    "Options Control Reg($15): I Power Down",
    "Options Control Reg($15): LO Phase Correction Circuit"};

INSTANTIATE_TEST_SUITE_P(Forms, FitToOtherForm,
                         ::testing::Values(FitCase{"StandardFileOnPlus16", 0, 16, kStandardOnly},
                                           FitCase{"Plus16FileOnStandard", 16, 0, kPlusOnly},
                                           FitCase{"Plus4FileOnPlus16", 4, 16, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A text made from a good file by one edit.
struct RefusedCase {
    // Each case builds a bad text from a good one. messagePart must appear somewhere in the
    // refusal message.
    const char* name;
    std::string (*make)(const std::string& good);
    const char* messagePart;
};

// Only the first occurrence is replaced. When from is absent, a marker text comes back so the test
// fails at its ASSERT_NE instead of reading an unedited good file, which would be accepted.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    return at == std::string::npos ? "edit not applicable" : text.replace(at, from.size(), to);
}

const RefusedCase kRefused[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "damaged or cut short"},
    {"CutShort", [](const std::string& g) { return g.substr(0, g.size() / 2); },
     "damaged or cut short"},
    {"Binary", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0", 10); },
     "damaged or cut short"},
    {"ForeignJson", [](const std::string&) { return std::string(R"({"name": "something else"})"); },
     "not a register settings file"},
    {"FutureVersion",
     [](const std::string& g) {
         // The good text comes from SampleSettings(0), so it names the standard variant and header
         // 2. The UnknownVariant and HeaderThree edits rely on this.
         return Replace(g, "\"formatVersion\": 1", "\"formatVersion\": 2");
     },
     "newer version"},
    {"UnknownVariant",
     [](const std::string& g) {
         return Replace(g, "\"variant\": \"standard\"", "\"variant\": \"x\"");
     },
     "variant"},
    {"HeaderThree",
     [](const std::string& g) { return Replace(g, "\"header\": 2", "\"header\": 3"); }, "header"},
    {"MissingField",
     [](const std::string& g) { return Replace(g, "\"Enable LNA\"", "\"Enable LNB\""); },
     "\"Enable LNA\" is missing"},
    {"FieldTooWide",
     [](const std::string& g) { return Replace(g, "\"LNA Gain\": ", "\"LNA Gain\": 9"); },
     "LNA Gain"},
    {"FieldNotANumber",
     [](const std::string& g) { return Replace(g, "\"TX\": ", "\"TX\": \"on\", \"x\": "); }, "TX"},
    {"ValueDisagrees",
     [](const std::string& g) {
         // Putting an F in front of register $14's stored hex value leaves its fields unchanged.
         // The value and the fields then disagree.
         return Replace(g, "Control Reg($14)\",\n      \"value\": \"$",
                        "Control Reg($14)\",\n      \"value\": \"$F");
     },
     "does not agree"},
    {"MOutOfRange", [](const std::string& g) { return Replace(g, "\"M\": ", "\"M\": 999999"); },
     "M"},
    {"RegisterMissing",
     [](const std::string& g) {
         // Renaming $16 to an address the form lacks leaves register $16 absent, and the message
         // must name it.
         return Replace(g, "\"register\": \"$16\"", "\"register\": \"$99\"");
     },
     "$16"},
};

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, GivesAMessageAndNoSettings) {
    const RefusedCase& c = GetParam();
    const std::string text = c.make(SettingsToText(test::SampleSettings(0)));
    // Guards against an edit whose search text no longer appears in the generated file.
    ASSERT_NE(text, "edit not applicable");
    const SettingsReadResult read = SettingsFromText(text);
    EXPECT_FALSE(read.settings);
    EXPECT_NE(read.error.find(c.messagePart), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, ::testing::ValuesIn(kRefused),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SettingsFile, MissingFileIsNamed) {
    // The refusal message must contain the full path that could not be read.
    const SettingsReadResult read = ReadSettingsFile("/nonexistent/folder/x.lks.json");
    EXPECT_FALSE(read.settings);
    EXPECT_NE(read.error.find("/nonexistent/folder/x.lks.json"), std::string::npos);
}

// The table has one title row and then one row per Write All step, in the same order. Each row
// ends with the value in widthBits/4 hex digits and the sample header 2. For example, an 8-bit
// write gives two digits and a 16-bit write gives four.
TEST(RegisterTable, OneRowPerWriteInWriteAllOrder) {
    const RegisterSettings settings = test::SampleSettings(16);
    const std::string csv = *ExportRegisterTable(settings);
    const auto steps = *WriteAllSteps(settings);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(csv.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), steps.size() + 1);
    EXPECT_EQ(lines[0], "Address,Name,Value (hex),Header");
    // 29 characters cover exactly "$11,General Control Reg($11),", the first step's address and
    // name.
    EXPECT_EQ(lines[1].substr(0, 29), "$11,General Control Reg($11),");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(lines[i + 1].substr(0, 3), "$" + device::HexText(steps[i].write.address, 2));
        EXPECT_TRUE(lines[i + 1].ends_with(
            "," + device::HexText(steps[i].write.value, steps[i].write.widthBits / 4) + ",2"))
            << lines[i + 1];
    }
}

// An M text of "-5" leaves no valid dividers. Both exports then return nothing instead of a
// partial table or script.
TEST(RegisterTable, NoTableWithoutValidDividers) {
    RegisterSettings settings = PowerOnSettings(0);
    settings.page2.mText = "-5";
    EXPECT_FALSE(ExportRegisterTable(settings));
    EXPECT_FALSE(ExportScript(settings));
}

} // namespace
} // namespace lk::settings
