// What the run thread sustains when the simulated board (pace=off) sends as fast as it can
// and the window side answers at once: text messages, values stored to a binary file, and
// reading a full trace back.
#include "BenchSupport.h"
#include "board/CLK3100Brd.h"
#include "script/ScriptCompilerApi.h"
#include "script/ScriptDownload.h"
#include "script/ScriptRun.h"
#include "script/ScriptText.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using lk::script::HostMessage;

// Answers every request on the spot, formatting texts as the page would.
class ImmediateHost : public lk::script::ScriptHost {
public:
    void Attach(lk::script::ScriptRun& run) { run_ = &run; }
    void Post(lk::script::HostRequest request) override {
        if (request.message == HostMessage::AddText) {
            text = lk::script::FormatScriptText(request.param, request.value);
            ++texts;
        }
        run_->Acknowledge();
        if (request.message == HostMessage::End || request.message == HostMessage::Error ||
            request.message == HostMessage::FOpenError) {
            const std::lock_guard lock(mutex);
            ended = true;
            ok = request.message == HostMessage::End;
            done.notify_all();
        }
    }
    void WaitForEnd() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return ended; });
        ended = false;
    }

    std::string text;
    std::size_t texts = 0;
    bool ok = false;

private:
    lk::script::ScriptRun* run_ = nullptr;
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
};

// Compiles and runs the script to its end; the time of the whole run.
double RunScript(const std::string& source, ImmediateHost& host, const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "bench.pes") << source;
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
    if (!lk::script::OpenScript(folder / "bench.pes")) {
        std::abort();
    }
    lk::script::CompileScript();
    lk::script::ScriptRun run(board, host);
    host.Attach(run);
    const auto start = std::chrono::steady_clock::now();
    if (lk::script::DownloadAndStart(board) != lk::script::DownloadResult::Started) {
        std::abort();
    }
    run.Start(folder.string() + "/");
    host.WaitForEnd();
    run.WaitIdle();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    lk::script::ReleaseScript();
    return elapsed.count();
}

const fs::path kFolder = fs::temp_directory_path() / "lk-run-bench";

void TextMessages(benchmark::State& state) {
    constexpr int kMessages = 60000;
    const std::string source = "i word 0\n"
                               "  while i < " +
                               std::to_string(kMessages) +
                               "\n"
                               "    disp \"line %u\", i\n"
                               "    add 1, i\n"
                               "  endwhile\n"
                               "  stop\n";
    for (auto _ : state) {
        ImmediateHost host;
        state.SetIterationTime(RunScript(source, host, kFolder));
        if (!host.ok || host.texts != kMessages) {
            state.SkipWithError("the run did not finish with every message");
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(TextMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
