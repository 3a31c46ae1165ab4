// The process-wide compiler operations and their life cycle.
#include "ScriptTestSupport.h"
#include "script/DebugListing.h"
#include "script/ScriptCompilerApi.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::script::test {
namespace {

class CompilerApi : public testing::Test {
protected:
    // The compiler's state is process-wide, so each test releases its script; otherwise the next
    // test's OpenScript would be refused, as the second open below shows.
    void TearDown() override { ReleaseScript(); }

    ScratchDirectory scratch_;
};

TEST_F(CompilerApi, OpenRefusesASecondScriptAndMissingFiles) {
    WriteFile("a.pes", " stop\n");
    EXPECT_FALSE(OpenScript("missing.pes"));
    EXPECT_FALSE(OpenScript(scratch_.Path())); // a folder is no script
    ASSERT_TRUE(OpenScript("a.pes"));
    // While a script is open, a second open fails, even of the same file, until ReleaseScript.
    EXPECT_FALSE(OpenScript("a.pes"));
    ReleaseScript();
    EXPECT_TRUE(OpenScript("a.pes"));
}

TEST_F(CompilerApi, CrLfScriptsNameTheSameLinesAsLfScripts) {
    // A comment line of 1022 characters ends its piece with the CR of its CR LF.
    const std::string comment = "; " + std::string(1020, 'c');
    for (const std::string end : {"\n", "\r\n"}) {
        WriteFile("a.pes", comment + end + " cls" + end + " bogus" + end);
        ASSERT_TRUE(OpenScript("a.pes"));
        CompileScript();
        EXPECT_FALSE(NextCompileError(true));
        EXPECT_EQ(NextCompileError(false), "Line 3: Error unrecognised command\r\n")
            << (end == "\n" ? "LF" : "CR LF");
        EXPECT_EQ(CommandLine(0), 2);
        ReleaseScript();
    }
}

TEST_F(CompilerApi, CompileWalkReleaseCycle) {
    WriteFile("a.pes", "x word 3\n disp \"x=%d\", x\n bogus\n");
    ASSERT_TRUE(OpenScript("a.pes"));
    CompileScript();
    // A reset call rewinds the message walk and yields no message itself; calls with false then
    // give messages in order.
    EXPECT_FALSE(NextCompileError(true));
    EXPECT_EQ(NextCompileError(false), "Line 3: Error unrecognised command\r\n");
    // Past the last message, the walk keeps answering false until it is reset.
    EXPECT_FALSE(NextCompileError(false));
    EXPECT_FALSE(NextCompileError(false));
    // Reset rewinds to the first message again.
    EXPECT_FALSE(NextCompileError(true));
    EXPECT_EQ(NextCompileError(false), "Line 3: Error unrecognised command\r\n");

    // The disp format is the only string, so index 1 finds nothing.
    EXPECT_EQ(ScriptString(0), "x=%d");
    EXPECT_FALSE(ScriptString(1));
    EXPECT_EQ(CommandLine(0), 2);
    EXPECT_EQ(CommandLine(1), 3);
    EXPECT_EQ(CommandLine(2), 0); // the end marker has no line

    CommandImage image;
    // Images walk the same way as errors: a reset returns false, then the two commands, then
    // false.
    EXPECT_FALSE(NextCommandImage(true, image));
    ASSERT_TRUE(NextCommandImage(false, image));
    EXPECT_EQ(image.words[0], 0x07);
    ASSERT_TRUE(NextCommandImage(false, image));
    EXPECT_EQ(image.words[0], 0x64);
    EXPECT_FALSE(NextCommandImage(false, image));
    EXPECT_FALSE(NextCommandImage(true, image));
    EXPECT_TRUE(NextCommandImage(false, image)); // rewound
    EXPECT_EQ(image.words[0], 0x07);

    InitialValue value;
    // The declared 3 for x gives the one initial value, {0, 3}.
    EXPECT_FALSE(NextInitialValue(true, value));
    ASSERT_TRUE(NextInitialValue(false, value));
    EXPECT_EQ(value, (InitialValue{0, 3}));
    EXPECT_FALSE(NextInitialValue(false, value));

    ReleaseScript();
    EXPECT_FALSE(ScriptString(0));
    EXPECT_EQ(CommandLine(0), 0);
    EXPECT_FALSE(NextCompileError(false));
    EXPECT_FALSE(NextCommandImage(false, image));
    EXPECT_FALSE(NextInitialValue(false, value));
}

TEST_F(CompilerApi, CommandLineCoversTheWholeTable) {
    // Run-time errors past command 512 must still name their source line.
    std::string text = "; header\n";
    for (int i = 0; i < 4096; ++i) {
        text += " cls\n";
    }
    WriteFile("big.pes", text);
    ASSERT_TRUE(OpenScript("big.pes"));
    CompileScript();
    EXPECT_EQ(CommandLine(0), 2);
    EXPECT_EQ(CommandLine(512), 514);
    EXPECT_EQ(CommandLine(513), 515);
    EXPECT_EQ(CommandLine(4095), 4097);
    EXPECT_EQ(CommandLine(4096), 0);
}

TEST_F(CompilerApi, CompileWithoutOpenDoesNothing) {
    // With no script open, compiling builds no tables, reports no errors and writes no listing.
    CompileScript();
    EXPECT_FALSE(ProcessScriptCompiler().HasTables());
    EXPECT_FALSE(NextCompileError(false));
    EXPECT_FALSE(std::filesystem::exists(kDebugListingFileName));
}

TEST_F(CompilerApi, ListingIsReplacedByEveryCompile) {
    WriteFile("a.pes", " cls\n cls\n cls\n");
    WriteFile("b.pes", " stop\n");
    ASSERT_TRUE(OpenScript("a.pes"));
    CompileScript();
    ReleaseScript();
    ASSERT_TRUE(OpenScript("b.pes"));
    CompileScript();
    // The listing holds only b's single stop, so each compile rewrites the file rather than
    // appending a's three commands.
    EXPECT_EQ(ReadFile(kDebugListingFileName),
              "Command table\n"
              "Line     1 Location   0 Command=35 Param1= 9    0[  0] Param2= 0    0[  0] "
              "Param3= 0    0[  0] RefLabels=[],[],[]\n"
              "\nString table\n"
              "\nLabel table\n");
}

TEST_F(CompilerApi, UnwritableListingDoesNotStopTheCompile) {
    // A folder at the listing's name makes writing the listing fail, yet the command image is
    // still produced.
    std::filesystem::create_directory(kDebugListingFileName); // cannot be opened as a file
    WriteFile("a.pes", " stop\n");
    ASSERT_TRUE(OpenScript("a.pes"));
    CompileScript();
    EXPECT_FALSE(NextCompileError(false));
    CommandImage image;
    EXPECT_TRUE(NextCommandImage(false, image));
    EXPECT_EQ(image.words[0], 0x35);
}

TEST(ScriptImage, ClosingStopRecord) {
    // The closing record uses the first word that a stop command compiles to in the tests above,
    // and every other word is zero.
    const CommandImage stop = ClosingStopImage();
    EXPECT_EQ(stop.words[0], 0x35);
    for (std::size_t i = 1; i < kCommandImageWords; ++i) {
        EXPECT_EQ(stop.words[i], 0) << i;
    }
}

} // namespace
} // namespace lk::script::test
