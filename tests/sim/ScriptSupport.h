// Helpers for the simulated kit's script tests: compiling a text, the host's script frames and
// download, the board's expected messages, and a fixture with the host side of a run.
#pragma once

#include "KitSupport.h"
#include "script/ScriptImage.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lk::sim::test {

struct CompiledScript {
    std::vector<std::array<std::uint16_t, 7>> commands;
    std::vector<script::InitialValue> initialValues;
};

// Compiles the text (which must compile without errors) and reads its image.
CompiledScript CompileScriptText(std::string_view text);

// The pattern with each "{}" replaced by the next argument, in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> arguments);

// 0x7E, the code, then each word most significant byte first.
Bytes WordFrame(std::uint8_t code, std::initializer_list<std::uint16_t> words);
// Every frame of the download, in order: the first command, the further ones, the initial
// values and the closing stop. A script without commands opens with the closing stop.
std::vector<Bytes> DownloadFrames(const CompiledScript& script);

// Board messages.
Bytes AddText(std::uint8_t stringIndex, std::uint16_t value);
Bytes Finished(std::uint16_t commandIndex);
Bytes Aborted(std::uint16_t commandIndex);
Bytes RunError(std::uint8_t error, std::uint16_t commandIndex);
Bytes Concat(std::initializer_list<Bytes> parts);

inline constexpr std::uint8_t kStartScriptCode = 10;
inline constexpr std::uint8_t kAbortScriptCode = 11;
// How long a test waits for bytes it expects.
inline constexpr std::uint32_t kWaitMs = 5000;

// A booted kit with the line pacing off, and the host side of a script run.
class ScriptTest : public testing::Test {
protected:
    void SetUp() override { Boot("pace=off,header2=standard"); }
    void Boot(const std::string& options);

    void Send(const Bytes& frame);
    void Download(const CompiledScript& script);
    // Compiles, downloads and starts the script.
    void Run(std::string_view text);
    // Up to count bytes from the board, waiting for them.
    Bytes Take(std::size_t count);
    void Expect(const Bytes& expected);
    // Nothing more comes from the board.
    void ExpectQuiet();
    // Runs the script and checks everything it sends.
    void ExpectRun(std::string_view text, const Bytes& expected);

    std::unique_ptr<Kit> kit_;
};

} // namespace lk::sim::test
