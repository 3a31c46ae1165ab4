// lk3100 compile of the full 4096-command script, timed as a whole process from its start to
// its exit status, as an editor or a build step runs it.
#include "GeneratedScripts.h"
#include "Lk3100Spawn.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

void BM_Lk3100Compile4096Commands(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "lk3100-compile-bench";
    std::filesystem::create_directories(folder);
    const auto script = folder / "bench.pes";
    std::ofstream(script, std::ios::binary) << lk::bench::Script4096Commands();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = lk::bench::SpawnLk3100({"compile", script.string()}, {}, {});
        const int status = lk::bench::WaitLk3100(pid);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (status != 0) {
            state.SkipWithError("lk3100 compile failed");
            break;
        }
        state.SetIterationTime(took.count());
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_Lk3100Compile4096Commands)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
