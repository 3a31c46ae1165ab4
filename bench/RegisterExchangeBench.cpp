// One WriteRegister8 and one ReadRegister8 exchange through the whole host stack (board
// object, link, simulated-kit provider) with the line pacing off: the host's own cost.
#include "BenchSupport.h"
#include "board/CLK3100Brd.h"

#include <benchmark/benchmark.h>

namespace {

void WriteRegister8(benchmark::State& state) {
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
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
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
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
