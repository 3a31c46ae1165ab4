// The simulated board's script interpreter at full speed (line pacing off), as the host sees
// it: a loop of disp commands producing AddText messages, and a loop without messages.
#include "BenchSupport.h"
#include "opcodes/Conditions.h"
#include "opcodes/Opcodes.h"

#include <array>
#include <benchmark/benchmark.h>
#include <initializer_list>
#include <vector>

namespace {

using Words = std::array<std::uint16_t, 7>;

// Operand type words: each operand is a type word followed by its value word, and kEndOfParams
// closes the list.
constexpr std::uint16_t kEndOfParams = 0x0009;
constexpr std::uint16_t kConstant = 0x0001;
constexpr std::uint16_t kVariable = 0x0002;
constexpr std::uint16_t kString = 0x0006;
constexpr std::uint16_t kLabel = 0x0007;
// Frame codes: the first downloaded command goes with kDownloadFirst, the rest with kDownload, and
// kStart runs the script.
constexpr std::uint8_t kDownloadFirst = 8;
constexpr std::uint8_t kDownload = 9;
constexpr std::uint8_t kStart = 10;
// Byte sizes of one AddText message and of the end-of-script message, used to know how much the
// host must read.
constexpr std::size_t kAddTextBytes = 5;
constexpr std::size_t kScriptEndBytes = 5;

void SendFrame(lk::CLK3100Brd& board, std::uint8_t code,
               std::initializer_list<std::uint16_t> words) {
    // Every frame is 0x7E, the code, then each word high byte first, so seven words make a 16-byte
    // download frame.
    std::vector<std::uint8_t> frame{0x7E, code};
    for (const std::uint16_t word : words) {
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word));
    }
    board.Link().Write(frame.data(), static_cast<std::uint32_t>(frame.size()), false);
}

void Download(lk::CLK3100Brd& board, const std::vector<Words>& commands) {
    // For example, a three-command script goes out with codes 8, 9, 9.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Words& w = commands[i];
        SendFrame(board, i == 0 ? kDownloadFirst : kDownload,
                  {w[0], w[1], w[2], w[3], w[4], w[5], w[6]});
    }
}

// Starts the downloaded script and reads everything it sends; false on a short read.
bool RunAndRead(lk::CLK3100Brd& board, std::size_t bytes) {
    // Static, so the 64 KiB buffer is allocated once and reused by every run.
    static std::vector<std::uint8_t> buffer(1 << 16);
    SendFrame(board, kStart, {});
    while (bytes > 0) {
        std::uint32_t received = 0;
        // Reads at most one buffer's worth, so DispLoop's 250,005 bytes take at least four reads.
        const auto want = static_cast<std::uint32_t>(std::min(bytes, buffer.size()));
        board.Link().Read(buffer.data(), received, want, true);
        // A read that returns nothing counts as a short read, so the loop cannot spin on an idle
        // link.
        if (received == 0) {
            return false;
        }
        bytes -= received;
    }
    return true;
}

// The loop's counter lives in data word 0; commands 1 and 2 count it up to `count` and loop.
std::vector<Words> CountingLoop(std::uint16_t count, std::vector<Words> body) {
    body.push_back({lk::kOpAdd, kConstant, 1, kVariable, 0, kEndOfParams, 0});
    // Jumps back to label 0, the body's first command, while word 0 is less than count.
    body.push_back({lk::JumpCode(lk::Condition::Less), kVariable, 0, kConstant, count, kLabel, 0});
    body.push_back({lk::kOpStop, 0, 0, 0, 0, 0, 0});
    return body;
}

void DispLoop(benchmark::State& state) {
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
    constexpr std::uint16_t kMessages = 50000;
    Download(board, CountingLoop(kMessages,
                                 {{lk::kOpDisplay, kString, 0, kVariable, 0, kEndOfParams, 0}}));
    for (auto _ : state) {
        // Expects one AddText message per disp, kMessages of them, then the end message: 50000 × 5
        // + 5 = 250,005 bytes.
        if (!RunAndRead(board, kMessages * kAddTextBytes + kScriptEndBytes)) {
            state.SkipWithError("the board stopped sending");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMessages);
    state.SetLabel("AddText messages");
}
BENCHMARK(DispLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void QuietLoop(benchmark::State& state) {
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
    constexpr std::uint16_t kRounds = 60000;
    Download(board, CountingLoop(kRounds,
                                 {{lk::kOpXor, kConstant, 0x5A5A, kVariable, 1, kEndOfParams, 0}}));
    for (auto _ : state) {
        if (!RunAndRead(board, kScriptEndBytes)) {
            state.SkipWithError("the script did not end");
            break;
        }
    }
    // Each round runs three commands: the XOR, the add and the conditional jump.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRounds * 3);
    state.SetLabel("commands");
}
BENCHMARK(QuietLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
