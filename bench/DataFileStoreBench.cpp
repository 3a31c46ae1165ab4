// Storing script values into data files the way the board sends them: blocks of 47 values.
#include "script/DataFiles.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBlockValues = 47; // the board's largest store block
constexpr std::size_t kBlocksPerFile = 20000;

void StoreBlocks(benchmark::State& state, const std::string& fileName, const std::string& format) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("lk_datafile_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<std::string> strings = {fileName, format};
    lk::script::DataFileService service(
        folder.string() + "/", [&strings](std::size_t index) -> std::optional<std::string> {
            return index < strings.size() ? std::optional(strings[index]) : std::nullopt;
        });
    std::vector<std::uint16_t> block(kBlockValues);
    std::iota(block.begin(), block.end(), std::uint16_t{65500});
    if (!service.OpenStoreFile(0, 8000, 1)) {
        state.SkipWithError("cannot create the store file");
        return;
    }
    std::size_t blocksInFile = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.StoreValues(1, block));
        // Start the file again now and then so a long run does not fill the disk; closing
        // and creating it is part of what storing costs.
        if (++blocksInFile == kBlocksPerFile) {
            blocksInFile = 0;
            service.OpenStoreFile(0, 8000, 1);
        }
    }
    service.CloseFiles();
    state.counters["values/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlockValues), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

void BM_StoreBinaryBlocks(benchmark::State& state) {
    StoreBlocks(state, "bench.bin", "%d");
}
void BM_StoreWaveBlocks(benchmark::State& state) {
    StoreBlocks(state, "bench.wav", "%d");
}
void BM_StoreTextBlocks(benchmark::State& state) {
    StoreBlocks(state, "bench.txt", "%d");
}

BENCHMARK(BM_StoreBinaryBlocks);
BENCHMARK(BM_StoreWaveBlocks);
BENCHMARK(BM_StoreTextBlocks);

} // namespace

BENCHMARK_MAIN();
