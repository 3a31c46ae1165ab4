// lk3100 run of a script that prints in a tight loop, on the simulated kit at the link's own
// pace (3,000,000 baud), output to a file, for 10 seconds: the lines per second written, whether
// "Rx Queue is full" ever showed, and the CPU share of lk3100's own threads (the simulated
// kit's threads, named sim-*, stand in for the hardware and are counted apart).
#include "Lk3100Spawn.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr auto kRunTime = std::chrono::seconds(10);

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

double CountLines(const std::filesystem::path& path) {
    const std::string text = FileText(path);
    return static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}

struct CpuSplit {
    double own = 0;
    double simulated = 0;
};

CpuSplit SplitCpu(const std::map<std::string, double>& threads) {
    CpuSplit split;
    for (const auto& [name, seconds] : threads) {
        (name.starts_with("sim-") ? split.simulated : split.own) += seconds;
    }
    return split;
}

void BM_Lk3100RunPrintLoopAtLinePace(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "lk3100-run-bench";
    std::filesystem::create_directories(folder);
    const auto script = folder / "print_loop.pes";
    std::ofstream(script) << "i word 0\n"
                             "loop add 1, i\n"
                             "  disp \"%u\", i\n"
                             "  jmp loop\n";
    const auto out = folder / "out.txt";
    for (auto _ : state) {
        const pid_t pid = lk::bench::SpawnLk3100(
            {"--firmware", LK_SIM_FIRMWARE, "--sim", "pace=line", "run", script.string()},
            out.string(), (folder / "err.txt").string());
        // The boot at 115200 baud comes first; measure from the script's first lines on.
        const auto bootLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CountLines(out) < 2 && std::chrono::steady_clock::now() < bootLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double linesBefore = CountLines(out);
        const CpuSplit cpuBefore = SplitCpu(lk::bench::ThreadCpuSeconds(pid));
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kRunTime);
        const CpuSplit cpuAfter = SplitCpu(lk::bench::ThreadCpuSeconds(pid));
        const double linesAfter = CountLines(out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        kill(pid, SIGINT);
        const int status = lk::bench::WaitLk3100(pid);
        const std::string output = FileText(out);
        state.counters["lines_per_s"] = (linesAfter - linesBefore) / took.count();
        state.counters["rx_queue_full"] =
            output.find("Rx Queue is full") != std::string::npos ? 1 : 0;
        state.counters["own_cpu_percent"] = 100 * (cpuAfter.own - cpuBefore.own) / took.count();
        state.counters["sim_cpu_percent"] =
            100 * (cpuAfter.simulated - cpuBefore.simulated) / took.count();
        state.counters["exit_status"] = status;
        state.SetIterationTime(took.count());
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_Lk3100RunPrintLoopAtLinePace)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
