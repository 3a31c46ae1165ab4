// lk3100 as a user or a test sequencer runs it, on the simulated kit: each command's output
// and exit status, scripts run headless with answers, Ctrl+C during a run, bad arguments.
#include "Lk3100Process.h"
#include "VcdChecker.h"
#include "settings/RegisterSettings.h"
#include "settings/SettingsFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace lk::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder that lk3100 runs in, so relative file names in arguments and
// scripts are created and read there.
class Lk3100 : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep folders apart across concurrent test processes and
        // across tests.
        folder = fs::temp_directory_path() /
                 ("lk3100-test-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left from an earlier run that never reached TearDown.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // lk3100 on an instant simulated kit with these options, then the arguments.
    ProcessResult Kit(const std::string& options, std::vector<std::string> arguments) {
        // The firmware and sim options come first, with pace=off leading the kit options as in the
        // board tests: Kit("header2=plus16", {"info"}) runs lk3100 --firmware <image> --sim
        // pace=off,header2=plus16 info.
        std::vector<std::string> all = {"--firmware", LK_SIM_FIRMWARE, "--sim",
                                        "pace=off" + (options.empty() ? "" : "," + options)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunLk3100(all, folder.string());
    }
    // Returns the full path so it can be passed straight on as an argument.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // With --json each command prints one JSON document per line, so a run of two commands gives
    // two documents; a line that is not JSON throws and fails the test.
    static std::vector<nlohmann::json> JsonLines(const std::string& out) {
        std::vector<nlohmann::json> documents;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            documents.push_back(nlohmann::json::parse(line));
        }
        return documents;
    }

    fs::path folder;
};

// variantCode follows header 1 when a device is fitted there, otherwise header 2: plus4 on header
// 1 with plus16 on header 2 gives 4, while none on header 1 with plus16 on header 2 gives 16.
TEST_F(Lk3100, InfoReportsTheVariantOnEitherHeader) {
    const struct {
        const char* kit;
        const char* header1;
        const char* header2;
        int variantCode;
    } cases[] = {
        {"header1=standard", "standard", "none", 0},
        {"header1=plus4", "plus4", "none", 4},
        {"header1=plus16", "plus16", "none", 16},
        {"header1=none,header2=standard", "none", "standard", 0},
        {"header1=none,header2=plus4", "none", "plus4", 4},
        {"header1=none,header2=plus16", "none", "plus16", 16},
        {"header1=plus4,header2=plus16", "plus4", "plus16", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kit);
        const ProcessResult result =
            Kit(std::string(c.kit) + ",name=LAB7,card=yes", {"info", "--json"});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const auto info = nlohmann::json::parse(result.out);
        EXPECT_EQ(info["headers"][0]["variant"], c.header1);
        EXPECT_EQ(info["headers"][1]["variant"], c.header2);
        EXPECT_EQ(info["variantCode"], c.variantCode);
        EXPECT_EQ(info["boardName"], "LAB7");
        EXPECT_EQ(info["firmware"], "2.6");
        EXPECT_EQ(info["commandBuffer"], 4096);
        EXPECT_EQ(info["cardPresent"], true);
        EXPECT_EQ(result.err, "");
    }
}

// Addresses and data accept bare hex, a $ prefix or a 0x prefix; an 8-bit write of 0x1A7 keeps
// only 0xA7. Each case prints two documents: the write's "written" and the read's "value".
TEST_F(Lk3100, WrittenRegisterReadsBackThroughItsMirror) {
    const struct {
        const char* kit;
        std::vector<std::string> arguments;
        unsigned value;
    } cases[] = {
        {"", {"write", "11", "5a", "read", "E1"}, 0x5A},
        {"", {"write", "$13", "$0F", "read", "$E3"}, 0x0F},
        {"", {"write", "0x16", "0x1A7", "read", "0xE6"}, 0xA7}, // 8 bits: the low byte
        {"header2=plus16",
         {"write", "17", "3F1F", "--16", "--header", "2", "read", "E7", "--16", "--header", "2"},
         0x3F1F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::vector<std::string> arguments = {"--json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = Kit(c.kit, arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const auto documents = JsonLines(result.out);
        ASSERT_EQ(documents.size(), 2u) << result.out;
        EXPECT_EQ(documents[0]["written"], true);
        EXPECT_EQ(documents[1]["value"], c.value);
    }
    // Without --json the write prints nothing and the read prints two hex digits, so 7 appears as
    // "07".
    const ProcessResult plain = Kit("", {"write", "16", "7", "read", "E6"});
    EXPECT_EQ(plain.out, "07\n");
}

// Each refused text exits with status 2, prints nothing on stdout, and prints the pages' wording
// on stderr after "lk3100: ". A lone "$" has no digits, "1FF" has three and "12345" has five.
TEST_F(Lk3100, RefusedRegisterTextsGiveThePagesMessagesAndExitTwo) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"read", "G1"}, "Error - Register address must be hexadecimal"},
        {{"read", "$"}, "Error - A null register address is not valid"},
        {{"write", "11", "XYZ"}, "Error - Register data must be hexadecimal"},
        {{"read", "1FF"}, "Error - A register address has at most 2 hexadecimal digits"},
        {{"write", "11", "12345"}, "Error - Register data has at most 4 hexadecimal digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProcessResult result = Kit("", c.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.err, std::string("lk3100: ") + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// On a plus16 header the dump lists the read-backs in the Plus page's order, ending with $E6,
// which carries the $16 write. Each register comes with its name and fields, and readReg keys each
// value's hex text by name and address.
TEST_F(Lk3100, DumpTakesTheReadBacksApartIntoNamedFields) {
    // Rx Gain $16 = $2A, seen through $E6 on the Plus page's form.
    const ProcessResult result = Kit("header1=plus16", {"--json", "write", "16", "2A", "dump"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto documents = JsonLines(result.out);
    ASSERT_EQ(documents.size(), 2u);
    const auto& dump = documents[1];
    std::vector<int> addresses;
    for (const auto& reg : dump["registers"]) {
        addresses.push_back(reg["address"]);
    }
    // Read Reg's order on the Plus page.
    EXPECT_EQ(addresses, (std::vector<int>{0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xD0, 0xD1, 0xD2,
                                           0xD3, 0xD4, 0xD5, 0xE6}));
    // Index 12 is $E6, the last of the 13 addresses above.
    const auto& gain = dump["registers"][12];
    EXPECT_EQ(gain["value"], 0x2A);
    EXPECT_EQ(gain["name"], "Rx Gain Register read-back");
    ASSERT_FALSE(gain["fields"].empty());
    EXPECT_EQ(dump["readReg"]["Rx Gain($E6)"], "2A");

    // Without --json the dump prints one line per register as "$address = $value  name", plus
    // decoded fields; no PLL write has been made here, so the synthesizer shows as not locked.
    const ProcessResult text = Kit("", {"write", "11", "80", "dump"});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_NE(text.out.find("$E1 = $80  General Control Reg read-back\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("LD Synth: not locked"), std::string::npos);
}

// The cases fit M = frequency / comparison step and R = reference / comparison step: 433.92 MHz
// and 19.2 MHz over a 10-step give 43392 and 1920, and the defaults give 71680 and 1536 for 896.
// At 50 MHz the M and R are still written, but the lock is not reached.
TEST_F(Lk3100, PllWriteReportsTheLock) {
    const struct {
        std::vector<std::string> arguments;
        int m;
        int r;
        bool locked;
    } cases[] = {
        {{"--freq", "896"}, 71680, 1536, true},
        {{"--freq", "433.92", "--comp", "10", "--ref", "19.2"}, 43392, 1920, true},
        {{"--freq", "50"}, 4000, 1536, false}, // below the VCO's range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::vector<std::string> arguments = {"--json", "pll", "--write"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = Kit("", arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const auto pll = nlohmann::json::parse(result.out);
        EXPECT_EQ(pll["m"], c.m);
        EXPECT_EQ(pll["r"], c.r);
        EXPECT_EQ(pll["locked"], c.locked);
    }
    // Without --write and without a kit, pll only calculates and prints M, R, the frequency
    // reached and its error.
    const ProcessResult calculated = RunLk3100({"pll", "--freq", "896"}, folder.string());
    EXPECT_EQ(calculated.exitStatus, 0);
    EXPECT_EQ(calculated.out, "M:         71680\nR:         1536\n"
                              "Frequency: 896.000000 MHz\nError:     0 Hz\n");
    // A frequency of 1e30 drives M past its limit of 262143: the run exits with status 2 and names
    // the broken limit after the window's message.
    const ProcessResult invalid = RunLk3100({"pll", "--freq", "1e30"}, folder.string());
    EXPECT_EQ(invalid.exitStatus, 2);
    // The window's message, then the limit that was broken.
    EXPECT_TRUE(invalid.err.starts_with("lk3100: Error - Invalid M and N result\n")) << invalid.err;
    EXPECT_NE(invalid.err.find("is above its maximum of 262143"), std::string::npos) << invalid.err;
}

TEST_F(Lk3100, CompileErrorsNameScriptAndLine) {
    const std::string bad =
        Write("bad.pes", "x word 0\n  copy 1, x\n  frobnicate x\n  jmp nowhere\n  stop\n");
    const ProcessResult failed = RunLk3100({"compile", bad}, folder.string());
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.err, bad + ":3: Error unrecognised command\n" + bad +
                              ":4: Error unresolved label(nowhere)\n");
    EXPECT_EQ(failed.out, "");
    // A failed compile leaves no debug file behind.
    EXPECT_FALSE(fs::exists(folder / "debug_file.txt"));

    // A clean compile with --listing writes the listing file and prints nothing on stderr.
    const std::string good = Write("good.pes", "x word 0\n  copy 1, x\n  stop\n");
    const ProcessResult compiled =
        RunLk3100({"compile", good, "--listing", "listing.txt"}, folder.string());
    EXPECT_EQ(compiled.exitStatus, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    EXPECT_NE(Read("listing.txt").find("Line "), std::string::npos);

    // A script that cannot be opened gives exit status 6, a separate status from a compile error.
    const ProcessResult missing = RunLk3100({"compile", "none.pes"}, folder.string());
    EXPECT_EQ(missing.exitStatus, 6);
    EXPECT_EQ(missing.err, "lk3100: Error - Unable to open file: none.pes\n");
}

// Copies every example into the test folder, so scripts run by bare name and their output files
// land where the tests read them.
class Lk3100Examples : public Lk3100 {
protected:
    void SetUp() override {
        Lk3100::SetUp();
        for (const auto& entry : fs::directory_iterator(LK_EXAMPLES_FOLDER)) {
            fs::copy_file(entry.path(), folder / entry.path().filename());
        }
    }
};

// Each example must print exactly its expected text. Answers are taken in order: "$300" is refused
// as above $FF, then 42 is accepted and "yes" confirms, giving 2A, since 42 is 0x2A. The second
// run answers 0x10 and then declines, so nothing is written.
TEST_F(Lk3100Examples, EveryExampleRunsWithItsAnswers) {
    const struct {
        const char* script;
        const char* answers; // null: none needed
        std::string out;
    } cases[] = {
        {"register_sweep.pes", nullptr,
         "Script running...\nSweeping $16 through its read-back $E6...\nValues written: 256\n"
         "Mismatches: 0\nScript finished\n"},
        {"pll_lock.pes", nullptr,
         "Script running...\n$D2 = E1: PLL locked at 896 MHz\n"
         "$D2 = 81: unlocked with the charge pump off, as expected\nScript finished\n"},
        {"gain_dialog.pes", "$300\n42\nyes\n",
         "Script running...\n"
         "Script Message: A gain of $300 does not fit the register: at most $FF\n"
         "Rx gain now 2A\nScript finished\n"},
        {"gain_dialog.pes", "0x10\nno\n", "Script running...\nNothing written\nScript finished\n"},
        {"data_files.pes", nullptr,
         "Script running...\nOpened text file, 6 data \n6 gain steps to apply\n"
         "  step   0 read back   0\n"
         "  step  16 read back  16\n  step  32 read back  32\n  step  64 read back  64\n"
         "  step 128 read back 128\n  step 255 read back 255\n"
         "Stored 16 samples in readback.wav\nScript finished\n"},
        {"traced_run.pes", nullptr,
         "Script running...\n16 accesses traced: 8 writes of $13, 8 reads of $E3\n"
         "Press See Trace... to look at them\nScript finished\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> arguments = {"run", c.script};
        if (c.answers != nullptr) {
            // The answers file is rewritten for each case that needs one.
            arguments.insert(arguments.end(), {"--answers", Write("answers.txt", c.answers)});
        }
        const ProcessResult result = Kit("", arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    // Written by data_files.pes: its 16 samples take 32 bytes after a 46-byte header.
    EXPECT_EQ(Read("readback.wav").size(), 46u + 32u);
}

// The only answer, 42, covers the gain question; the confirmation finds no answer left and no
// terminal to ask, so the run aborts with status 4.
TEST_F(Lk3100Examples, QuestionWithoutAnswerOrTerminalAbortsTheRun) {
    const ProcessResult result =
        Kit("", {"run", "gain_dialog.pes", "--answers", Write("answers.txt", "42\n")});
    EXPECT_EQ(result.exitStatus, 4);
    EXPECT_NE(result.err.find("no answer left and no terminal to ask; aborting the run"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("Script aborted at line"), std::string::npos) << result.out;
}

// --trace saves the run's trace as text, and the following trace command exports it as CSV.
TEST_F(Lk3100Examples, TraceAfterATracedRunNamesTheRegisters) {
    const ProcessResult result = Kit("", {"run", "traced_run.pes", "--trace", "saved.txt", "trace",
                                          "--format", "csv", "-o", "trace.csv"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::istringstream csv(Read("trace.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) {
        lines.push_back(line);
    }
    // A header line plus the 16 accesses the script reports, 8 writes and 8 reads, ordered newest
    // first.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Trace Address,Timestamp (us),Q-WIRE,Device,Address,Bytes per Access,"
                        "Access,Data,Register");
    // Newest first: the last read of $E3 (7), then the last write of $13.
    EXPECT_TRUE(lines[1].starts_with("0x00000,")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(",Read,1,0xE3,1,1 of 1,0x0007,RX Offset Register read-back"))
        << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",Write,1,0x13,1,1 of 1,0x0007,RX Offset Register")) << lines[2];
    // The oldest access is the first write of $13, with value 0.
    EXPECT_TRUE(lines[16].ends_with(",Write,1,0x13,1,1 of 1,0x0000,RX Offset Register"))
        << lines[16];
    const std::string saved = Read("saved.txt");
    EXPECT_TRUE(saved.starts_with("Note: Ordered from last Q-WIRE access to first Q-WIRE access"));
    // With 16 entries the trace addresses run up to 0x0000F.
    EXPECT_NE(saved.find("Trace Address 0x0000F"), std::string::npos);
}

// The address signal is found by its name; each change whose value is pure binary is collected as
// a number.
TEST_F(Lk3100Examples, TraceAsAValueChangeDumpHoldsTheAccesses) {
    const ProcessResult result =
        Kit("", {"run", "traced_run.pes", "trace", "--format", "vcd", "-o", "trace.vcd"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const analysis::testing::VcdDump dump = analysis::testing::ParseVcd(Read("trace.vcd"));
    ASSERT_EQ(dump.error, "");
    std::string addressId;
    for (const auto& [id, variable] : dump.variables) {
        if (variable.name.ends_with("address")) {
            addressId = id;
        }
    }
    ASSERT_FALSE(addressId.empty());
    std::set<unsigned long> addresses;
    for (const auto& change : dump.changes) {
        // VCD values may hold x or z, so any value with a character other than 0 or 1 is skipped
        // before the base-2 parse.
        if (change.id == addressId && change.value.find_first_not_of("01") == std::string::npos) {
            addresses.insert(std::stoul(change.value, nullptr, 2));
        }
    }
    // The script writes $13 and reads it back through $E3.
    EXPECT_TRUE(addresses.contains(0x13));
    EXPECT_TRUE(addresses.contains(0xE3));
}

// The script writes samples until it is stopped. The test waits up to 30 s for "recording", so
// SIGINT lands inside the loop. The run must abort with status 4 and still close the WAV file.
TEST_F(Lk3100, CtrlCAbortsTheScriptAndFinishesItsWaveFile) {
    const std::string script = Write("endless.pes", "n word 0\n"
                                                    "  fopenw \"endless.wav\", 8000, 1\n"
                                                    "  disp \"recording\"\n"
                                                    "loop: filew \"%d\", n\n"
                                                    "  add 1, n\n"
                                                    "  jmp loop\n");
    // At the line's own pace: an instant kit would flood the host with values.
    Lk3100Process run({"--firmware", LK_SIM_FIRMWARE, "--sim", "pace=line", "run", script},
                      folder.string());
    ASSERT_TRUE(run.WaitForOutput(
        [](const std::string& out) { return out.find("recording") != std::string::npos; },
        std::chrono::seconds(30)));
    run.Signal(SIGINT);
    const ProcessResult result = run.Finish();
    EXPECT_EQ(result.exitStatus, 4) << result.err;
    EXPECT_NE(result.out.find("Script aborted at line"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("aborting the script"), std::string::npos);
    // The WAV header tells the size the file has: it was finished and closed.
    const std::string wav = Read("endless.wav");
    ASSERT_GT(wav.size(), 46u);
    // Reads a little-endian 32-bit word at the given byte offset.
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size field at offset 4 counts the bytes after the first 8, so it matches only if
    // the file was finished.
    EXPECT_EQ(word(4), wav.size() - 8);
}

// Each malformed command line exits with status 2, points to --help on stderr and prints nothing
// on stdout. Cases include header 3, a trace start of 0x20000, a negative reset wait and missing
// operands. Asking a command for --help instead exits 0 and prints its usage.
TEST_F(Lk3100, BadArgumentsGiveAUsageMessageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"read"},
        {"read", "E1", "--header", "3"},
        {"write", "11"},
        {"pll"},
        {"pll", "--freq"},
        {"trace", "--format", "xml"},
        {"trace", "--from", "0x20000"},
        {"--wait-reset", "-1", "info"},
        {"run"},
        {"compile", "a.pes", "--no-such-option"},
        {"settings"},
        {"settings", "apply"},
        {"settings", "export-script", "a.lks.json", "--header", "3"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProcessResult result = RunLk3100(arguments, folder.string());
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    const ProcessResult help = RunLk3100({"run", "--help"}, folder.string());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
}

// A settings file as the window saves it: power-on pages of the variant, on header 1.
std::string PowerOnSettingsText(std::uint8_t variantCode) {
    // The variant code is the one info reports: 0, 4 or 16.
    return settings::SettingsToText(settings::PowerOnSettings(variantCode));
}

// settings apply must make exactly the writes that WriteAllSteps lists, in order, with nothing
// skipped. A script exported from the same file, run on a fresh kit, must leave the same $11
// value.
TEST_F(Lk3100, SettingsApplyWritesWhatWriteAllWritesAndTheRegistersHoldIt) {
    const std::string file = Write("standard.lks.json", PowerOnSettingsText(0));
    const auto steps = settings::WriteAllSteps(settings::PowerOnSettings(0));
    ASSERT_TRUE(steps.has_value());
    const auto general = std::find_if(steps->begin(), steps->end(),
                                      [](const auto& step) { return step.write.address == 0x11; });
    ASSERT_NE(general, steps->end());

    // $11 reads back through $E1; another value is written there first.
    const std::string other = general->write.value == 0x5A ? "A5" : "5A";
    const ProcessResult applied =
        Kit("", {"--json", "write", "11", other, "settings", "apply", file, "read", "E1"});
    ASSERT_EQ(applied.exitStatus, 0) << applied.err;
    auto documents = JsonLines(applied.out);
    ASSERT_EQ(documents.size(), 3u) << applied.out;
    // This leaves the apply's document, then the read's.
    documents.erase(documents.begin()); // the write's
    const nlohmann::json& writes = documents[0]["writes"];
    ASSERT_EQ(writes.size(), steps->size());
    for (std::size_t k = 0; k < steps->size(); ++k) {
        EXPECT_EQ(writes[k]["address"], (*steps)[k].write.address) << k;
        EXPECT_EQ(writes[k]["value"], (*steps)[k].write.value) << k;
    }
    EXPECT_TRUE(documents[0]["skipped"].empty());
    EXPECT_EQ(documents[1]["value"], general->write.value);

    // The exported script, run on a fresh kit, leaves the same value behind.
    const ProcessResult exported =
        RunLk3100({"settings", "export-script", file, "-o", (folder / "exported.pes").string()},
                  folder.string());
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    // A stop line is appended so the exported script's run ends.
    std::ofstream(folder / "exported.pes", std::ios::app) << "  stop\n";
    const ProcessResult run =
        Kit("", {"--json", "write", "11", other, "run", "exported.pes", "read", "E1"});
    ASSERT_EQ(run.exitStatus, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("\"value\":" + std::to_string(general->write.value)), std::string::npos)
        << run.out;
}

// Power-on settings for plus16 applied to a standard kit still exit 0, but list the writes left
// out in the JSON and warn about them on stderr.
TEST_F(Lk3100, SettingsOfTheOtherFormNameWhatTheyLeaveOut) {
    const std::string file = Write("plus16.lks.json", PowerOnSettingsText(16));
    const ProcessResult result = Kit("", {"--json", "settings", "apply", file});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto documents = JsonLines(result.out);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_FALSE(documents[0]["skipped"].empty());
    EXPECT_NE(result.err.find("skipped"), std::string::npos) << result.err;
}

// A settings file cut in half cannot be read: both apply and export-script exit with status 6 and
// print nothing on stdout.
TEST_F(Lk3100, DamagedSettingsFileWritesNothing) {
    std::string text = PowerOnSettingsText(0);
    text.resize(text.size() / 2);
    const std::string file = Write("damaged.lks.json", text);
    for (const char* command : {"apply", "export-script"}) {
        SCOPED_TRACE(command);
        const ProcessResult result = Kit("", {"--json", "settings", command, file});
        EXPECT_EQ(result.exitStatus, 6);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}

// With --wait-reset 0.2 and no press, the run prints the prompt, gives up and exits with status 3.
// A kit that presses reset after 100 ms finishes info normally; the prompt is still printed.
TEST_F(Lk3100, SilentBoardIsWaitedForThenGivenUp) {
    const ProcessResult result = Kit("boot=reset", {"--wait-reset", "0.2", "info"});
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.err, "Press the reset button on the LK3100 board\n"
                          "lk3100: cannot start the kit: the board's boot loader did not answer; "
                          "press the reset button and retry\n");
    const ProcessResult reset = Kit("boot=reset-after-100", {"info"});
    EXPECT_EQ(reset.exitStatus, 0) << reset.err;
    EXPECT_EQ(reset.err, "Press the reset button on the LK3100 board\n");
}

// A kit that cannot be started says why on stderr, one cause a line, as the window's details do.
TEST_F(Lk3100, FailedStartNamesItsCauseOnStderr) {
    // Each start failure exits with status 3 and names its cause after "lk3100: cannot start the
    // kit: ". The firmware cause is matched only up to the first path it tried.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* cause;
    } cases[] = {
        {"unknown driver",
         {"--driver", "nonexistent", "info"},
         "LK3100_DRIVER=nonexistent is not a driver: use d2xx, libftdi or sim"},
        {"firmware file missing",
         {"--firmware", "/nonexistent/LF310026.bin", "--sim", "pace=off", "info"},
         "firmware file LF310026.bin not found; tried /nonexistent/LF310026.bin, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunLk3100(c.arguments, folder.string());
        EXPECT_EQ(result.exitStatus, 3);
        EXPECT_NE(result.err.find(c.cause), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("lk3100: cannot start the kit: "), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace lk::test
