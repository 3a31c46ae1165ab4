/*
 * Compiles script text with the script compiler into command records and initial values, turns
 * them into the host's download frames, and builds the board's expected reply frames.
 * CompileScriptText writes the text to a temporary file, compiles it, and reads each compiler list
 * to its end. DownloadFrames puts the records into frames in sending order. The ScriptTest fixture
 * owns one booted kit. Run chains compile, download and the start frame. Expect, ExpectQuiet and
 * ExpectRun then read the board's bytes in the order they arrive.
 */
#include "ScriptSupport.h"

#include "script/ScriptCompilerApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace lk::sim::test {
namespace {

// Frame codes of the download: 8 opens it with the first command, 9 carries each further command
// and the closing stop, and 18 carries one initial value.
constexpr std::uint8_t kFirstCommandCode = 8;
constexpr std::uint8_t kCommandCode = 9;
constexpr std::uint8_t kInitialValueCode = 18;

// Keeps the first seven words of the image, which are the words a command frame sends.
std::array<std::uint16_t, 7> Sent(const script::CommandImage& image) {
    std::array<std::uint16_t, 7> words{};
    std::copy_n(image.words.begin(), words.size(), words.begin());
    return words;
}

Bytes CommandFrame(std::uint8_t code, const std::array<std::uint16_t, 7>& words) {
    return WordFrame(code, {words[0], words[1], words[2], words[3], words[4], words[5], words[6]});
}

} // namespace

CompiledScript CompileScriptText(std::string_view text) {
    // Including the process id in the name gives separate test processes separate files; calls
    // within one process reuse the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("lk_sim_script_" + std::to_string(getpid()) + ".pes");
    {
        std::ofstream file(path, std::ios::binary);
        file << text;
    }
    CompiledScript compiled;
    EXPECT_TRUE(script::OpenScript(path));
    script::CompileScript();
    // Each list is read the same way: one call with true whose output is ignored, then calls with
    // false until one yields nothing.
    script::NextCompileError(true);
    while (const auto error = script::NextCompileError(false)) {
        ADD_FAILURE() << "compile error: " << *error;
    }
    script::CommandImage image;
    script::NextCommandImage(true, image);
    while (script::NextCommandImage(false, image)) {
        compiled.commands.push_back(Sent(image));
    }
    script::InitialValue value;
    script::NextInitialValue(true, value);
    while (script::NextInitialValue(false, value)) {
        compiled.initialValues.push_back(value);
    }
    script::ReleaseScript();
    std::filesystem::remove(path);
    return compiled;
}

// A "{}" left over after the arguments run out is copied literally, and surplus arguments are
// dropped; Fill("a{}b{}", {"1"}) gives "a1b{}".
std::string Fill(std::string_view pattern, std::initializer_list<std::string> arguments) {
    std::string text;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 2) == "{}" && next != arguments.end()) {
            text += *next++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// WordFrame(18, {0x0FFF, 0xBEEF}) gives 7E 12 0F FF BE EF.
Bytes WordFrame(std::uint8_t code, std::initializer_list<std::uint16_t> words) {
    Bytes frame{0x7E, code};
    for (const std::uint16_t word : words) {
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word));
    }
    return frame;
}

// Two commands and one initial value give frames with codes 8, 9, 18, 9. An empty script sends the
// closing stop twice, first under code 8 and then under code 9.
std::vector<Bytes> DownloadFrames(const CompiledScript& script) {
    const std::array<std::uint16_t, 7> closingStop = Sent(script::ClosingStopImage());
    std::vector<Bytes> frames;
    if (script.commands.empty()) {
        frames.push_back(CommandFrame(kFirstCommandCode, closingStop));
    }
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        frames.push_back(
            CommandFrame(i == 0 ? kFirstCommandCode : kCommandCode, script.commands[i]));
    }
    for (const script::InitialValue& value : script.initialValues) {
        frames.push_back(WordFrame(kInitialValueCode, {value.location, value.value}));
    }
    frames.push_back(CommandFrame(kCommandCode, closingStop));
    return frames;
}

namespace {

// Five bytes: 0x7E, the code, one byte, then the value high byte first; Finished(2) is 7E 0C 00 00
// 02.
Bytes Report(std::uint8_t code, std::uint8_t first, std::uint16_t value) {
    return {0x7E, code, first, static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

} // namespace

Bytes AddText(std::uint8_t stringIndex, std::uint16_t value) {
    return Report(0x08, stringIndex, value);
}

Bytes Finished(std::uint16_t commandIndex) {
    return Report(0x0C, 0, commandIndex);
}

Bytes Aborted(std::uint16_t commandIndex) {
    return Report(0x0C, 1, commandIndex);
}

Bytes RunError(std::uint8_t error, std::uint16_t commandIndex) {
    return Report(0x0D, error, commandIndex);
}

void ScriptTest::Boot(const std::string& options) {
    kit_ = MakeKit(options);
    BootFirmware(*kit_);
    kit_->SetTimeouts(kWaitMs, kWaitMs);
}

// On a short write, ASSERT_EQ returns only from Send, so the caller carries on.
void ScriptTest::Send(const Bytes& frame) {
    ASSERT_EQ(kit_->Write(frame.data(), static_cast<std::uint32_t>(frame.size())), frame.size());
}

void ScriptTest::Download(const CompiledScript& script) {
    for (const Bytes& frame : DownloadFrames(script)) {
        Send(frame);
    }
    // The host drains what is left of an earlier run before it starts a new one.
    kit_->Purge(true, false);
}

void ScriptTest::Run(std::string_view text) {
    Download(CompileScriptText(text));
    Send(WordFrame(kStartScriptCode, {}));
}

Bytes ScriptTest::Take(std::size_t count) {
    return ReadAvailable(*kit_, count);
}

// Reads exactly as many bytes as expected, so any later bytes stay queued for the next Expect or
// ExpectQuiet.
void ScriptTest::Expect(const Bytes& expected) {
    EXPECT_EQ(Take(expected.size()), expected);
}

// With the short timeout, confirming silence costs kQuietMs rather than kWaitMs. The wait timeout
// is restored afterwards for the next Expect.
void ScriptTest::ExpectQuiet() {
    kit_->SetTimeouts(kQuietMs, kQuietMs);
    EXPECT_EQ(Take(1), Bytes{});
    kit_->SetTimeouts(kWaitMs, kWaitMs);
}

void ScriptTest::ExpectRun(std::string_view text, const Bytes& expected) {
    Run(text);
    Expect(expected);
    ExpectQuiet();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace lk::sim::test
