// How fast the script page absorbs a script that prints in a tight loop, with the simulated
// kit at the link's own pace (3,000,000 baud): lines per second taken into the results list,
// whether the receive queue ever overflowed, and the longest the window went without its
// event loop turning, and the share of one core the GUI thread spends while the script prints.
// The whole program runs, offscreen, as a user would drive it.
#include "WindowBenchSupport.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CScript.h"
#include "gui/ProgramEnd.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>

namespace lk {
namespace {

constexpr qint64 kRunMs = 10000;
constexpr int kPollMs = 5;

// CPU time the calling thread has used so far.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Measured {
    double lines = 0;
    double seconds = 0;
    double guiCpuSeconds = 0;
    qint64 longestGapMs = 0;
    bool queueFull = false;
};

Measured RunPrintLoop() {
    Measured measured;
    CLS3100Sheet sheet;
    CScript* page = sheet.findChild<CScript*>();
    QElapsedTimer running;
    QElapsedTimer sinceTick;
    unsigned lastValue = 0;
    double cpuAtStart = 0;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) {
            measured.longestGapMs = std::max(measured.longestGapMs, sinceTick.elapsed());
        }
        sinceTick.start();
        if (!running.isValid()) {
            if (sheet.Running()) {
                sheet.Tabs().setCurrentWidget(page);
                page->findChild<QAbstractButton*>(QStringLiteral("selectScriptButton"))->click();
                page->findChild<QAbstractButton*>(QStringLiteral("runButton"))->click();
                running.start();
                cpuAtStart = ThreadCpuSeconds();
                sinceTick.invalidate();
            }
            return;
        }
        // Only the last row, by reference: a copy every poll would load the thread measured.
        const QStringList& rows = page->ResultRows();
        if (!rows.isEmpty()) {
            const QString& last = rows.back();
            if (last == QStringLiteral("Error: Rx Queue is full")) {
                measured.queueFull = true;
            }
            bool number = false;
            const unsigned value = last.toUInt(&number);
            if (number) {
                // The script counts in 16 bits; a poll sees far fewer than 65536 new lines.
                measured.lines += static_cast<std::uint16_t>(value - lastValue);
                lastValue = value;
            }
        }
        if (running.elapsed() >= kRunMs || measured.queueFull) {
            measured.seconds = static_cast<double>(running.elapsed()) / 1000.0;
            measured.guiCpuSeconds = ThreadCpuSeconds() - cpuAtStart;
            poll.stop();
            RequestProgramEnd();
        }
    });
    poll.start();
    bench::RunProgram(sheet);
    return measured;
}

void BM_ScriptPagePrintLoop(benchmark::State& state) {
    bench::OffscreenApplication();
    QTemporaryDir folder;
    bench::PrepareProgram(folder, "pace=line");
    const QString script = folder.filePath(QStringLiteral("print_loop.pes"));
    std::ofstream(script.toStdString()) << "i word 0\n"
                                           "loop add 1, i\n"
                                           "  disp \"%u\", i\n"
                                           "  jmp loop\n";
    bench::OkBoxes boxes;
    bench::ChosenFiles dialogs(script, {});
    Measured measured;
    {
        const bench::StandIns standIns(boxes, dialogs);
        for (auto _ : state) {
            measured = RunPrintLoop();
        }
    }
    if (measured.seconds > 0) {
        state.counters["lines_per_s"] = measured.lines / measured.seconds;
        // The GUI thread's CPU time over the run's wall time: 1 is one whole core.
        state.counters["gui_cpu_share"] = measured.guiCpuSeconds / measured.seconds;
    }
    state.counters["lines"] = measured.lines;
    state.counters["longest_gap_ms"] = static_cast<double>(measured.longestGapMs);
    state.counters["rx_queue_full"] = measured.queueFull ? 1 : 0;
    state.counters["seconds"] = measured.seconds;
}
BENCHMARK(BM_ScriptPagePrintLoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace lk

BENCHMARK_MAIN();
