// One WriteRegister8 and one ReadRegister8 exchange through the whole host stack (board
// object, link, simulated-kit provider) with the line pacing off: the host's own cost.
#include "board/BootLoader.h"
#include "board/CLK3100Brd.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

lk::CLK3100Brd& BootedBoard() {
    static lk::CLK3100Brd* board = [] {
        setenv("LK3100_DRIVER", "sim", 1);
        setenv("LK3100_SIM", "pace=off", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        auto* b = new lk::CLK3100Brd;
        b->SetSleepFunction([](unsigned) {});
        std::atomic<int> stop{0};
        bool ready = false;
        if (!b->Link().LoadDriver() || !b->Link().Open()) {
            std::abort();
        }
        lk::RunBootLoaderProbe(*b, stop,
                               [&](lk::BootReport r) { ready = r == lk::BootReport::LoaderReady; });
        if (!ready || !b->BootFirmware() || !b->Link().SetHighSpeed()) {
            std::abort();
        }
        return b;
    }();
    return *board;
}

void WriteRegister8(benchmark::State& state) {
    lk::CLK3100Brd& board = BootedBoard();
    std::uint8_t value = 0;
    for (auto _ : state) {
        if (!board.WriteRegister8(0x11, value++, 1)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteRegister8);

void ReadRegister8(benchmark::State& state) {
    lk::CLK3100Brd& board = BootedBoard();
    std::uint8_t value = 0;
    for (auto _ : state) {
        if (!board.ReadRegister8(0xD2, value, 1)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReadRegister8);

} // namespace

BENCHMARK_MAIN();
