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

// Answers every request on the spot, formatting texts as the page would; a message box is
// answered with ResumeScript at once.
class ImmediateHost : public lk::script::ScriptHost {
public:
    explicit ImmediateHost(lk::CLK3100Brd& board) : board_(board) {}
    void Attach(lk::script::ScriptRun& run) { run_ = &run; }
    void Post(lk::script::HostRequest request) override {
        run_->Acknowledge();
        switch (request.message) {
        case HostMessage::AddText:
            text = lk::script::FormatScriptText(request.param, request.value);
            ++texts;
            return;
        case HostMessage::MessageBox:
            board_.ResumeScript(0);
            return;
        case HostMessage::FClose:
            board_.AcknowledgeClose();
            return;
        case HostMessage::End:
        case HostMessage::Error:
        case HostMessage::FOpenError:
        case HostMessage::FStoreError:
        case HostMessage::ThreadError:
        case HostMessage::MaxRxQueue: {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            ok = request.message == HostMessage::End && request.param == 0;
            done_.notify_all();
            return;
        }
        default:
            return;
        }
    }
    void WaitForEnd() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return ended_; });
    }

    std::string text;
    std::size_t texts = 0;
    bool ok = false;

private:
    lk::CLK3100Brd& board_;
    lk::script::ScriptRun* run_ = nullptr;
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
};

const fs::path kFolder = fs::temp_directory_path() / "lk-run-bench";

// Compiles and runs the script to its end; the time of the whole run, download included.
double RunScript(const std::string& source, ImmediateHost& host) {
    fs::create_directories(kFolder);
    std::ofstream(kFolder / "bench.pes") << source;
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
    if (!lk::script::OpenScript(kFolder / "bench.pes")) {
        std::abort();
    }
    lk::script::CompileScript();
    lk::script::ScriptRun run(board, host);
    host.Attach(run);
    const auto start = std::chrono::steady_clock::now();
    if (lk::script::DownloadAndStart(board) != lk::script::DownloadResult::Started) {
        std::abort();
    }
    run.Start(kFolder.string() + "/");
    host.WaitForEnd();
    run.WaitIdle();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    lk::script::ReleaseScript();
    return elapsed.count();
}

// 60,000 AddText messages. The board (pace=off) is far faster than any host, so it pauses
// on a message box after every 6000 (30 kB, below the host's 48 kB queue limit); the host
// answers it at once, so the figure is the host's.
void TextMessages(benchmark::State& state) {
    constexpr int kMessages = 60000;
    const std::string source = "i word 0\n"
                               "j word 0\n"
                               "  while j < 10\n"
                               "    copy 0, i\n"
                               "    while i < 6000\n"
                               "      disp \"line %u\", i\n"
                               "      add 1, i\n"
                               "    endwhile\n"
                               "    dialog \"batch\"\n"
                               "    add 1, j\n"
                               "  endwhile\n"
                               "  stop\n";
    for (auto _ : state) {
        ImmediateHost host(lk::bench::BootedSimBoard());
        state.SetIterationTime(RunScript(source, host));
        if (!host.ok || host.texts != kMessages) {
            state.SkipWithError("the run did not finish with every message");
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(TextMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Values stored to a binary file from StoreBlocks of 47, each acknowledged by the run thread.
void StoredValues(benchmark::State& state) {
    const std::string source = "v word 0\n"
                               "k word 0\n"
                               "  fopenw \"values.bin\"\n"
                               "  bufcfg 4700\n"
                               "  while k < 30\n"
                               "    bufopenw 0\n"
                               "    copy 0, v\n"
                               "    while v < 4700\n"
                               "      bufwrite 0, v\n"
                               "      add 1, v\n"
                               "    endwhile\n"
                               "    buftofile 0, \"%d\"\n"
                               "    add 1, k\n"
                               "  endwhile\n"
                               "  fclose\n"
                               "  stop\n";
    std::uintmax_t values = 0;
    for (auto _ : state) {
        ImmediateHost host(lk::bench::BootedSimBoard());
        state.SetIterationTime(RunScript(source, host));
        values += fs::file_size(kFolder / "values.bin") / 2;
        if (!host.ok || fs::file_size(kFolder / "values.bin") != 2 * 30 * 4700) {
            state.SkipWithError("the run did not store every value");
        }
    }
    state.counters["values/s"] =
        benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
}
BENCHMARK(StoredValues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading back a full trace of 0x20000 entries, 2048 at a time, as the viewer's Save does.
void FullTraceRead(benchmark::State& state) {
    const std::string source = "i word 0\n"
                               "j word 0\n"
                               "  logon\n"
                               "  while j < 3\n"
                               "    copy 0, i\n"
                               "    while i < 50000\n"
                               "      write 1, *$11, 1\n"
                               "      add 1, i\n"
                               "    endwhile\n"
                               "    add 1, j\n"
                               "  endwhile\n"
                               "  logoff\n"
                               "  stop\n";
    ImmediateHost host(lk::bench::BootedSimBoard());
    RunScript(source, host);
    lk::CLK3100Brd& board = lk::bench::BootedSimBoard();
    std::vector<lk::TraceEntry> entries;
    for (auto _ : state) {
        entries.clear();
        for (std::uint32_t start = 0; start < 0x20000; start += 2048) {
            if (!board.ReadTrace(start, 2048, entries)) {
                state.SkipWithError("trace read failed");
                break;
            }
        }
        if (entries.size() != 0x20000) {
            state.SkipWithError("the trace was not full");
        }
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(FullTraceRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
