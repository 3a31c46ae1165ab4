// How the window fares while the trace viewer saves a full trace (131,072 entries, some 17 MB of
// text) through its own Save button: the longest the GUI thread's event loop went without
// turning, the save's wall time and the file written. A traced script fills the board's trace
// first; the whole program runs offscreen, as a user would drive it, on the simulated kit at the
// link's pace (pace=line, 3,000,000 baud) or without it (pace=off).
#include "WindowBenchSupport.h"
#include "gui/CLS3100Sheet.h"
#include "gui/CMTrace.h"
#include "gui/CScript.h"
#include "gui/ProgramEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace lk {
namespace {

constexpr int kPollMs = 5;
// The event loop's heartbeat while the save runs: a gap is the longest time between two beats.
constexpr int kBeatMs = 1;
constexpr std::size_t kTraceEntries = 0x20000;
constexpr std::size_t kTraceFileHeaderLines = 5;
// Gives up on a run that does not get to its end (a broken build, not a slow save).
constexpr qint64 kGiveUpMs = 120000;

struct Measured {
    qint64 longestGapMs = -1;
    double saveSeconds = 0;
    qint64 fileBytes = 0;
    std::size_t entries = 0;
    std::string failure;
};

std::size_t LinesOf(const QString& path) {
    std::ifstream in(path.toStdString());
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

Measured SaveFullTrace(const QString& tracePath) {
    Measured measured;
    CLS3100Sheet sheet;
    QElapsedTimer sinceStart;
    sinceStart.start();
    bool started = false;
    bool viewerAsked = false;
    bool saved = false;

    // The heartbeat, a timer of its own: the poll below is busy inside the save.
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(kBeatMs);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        measured.longestGapMs = std::max(measured.longestGapMs, sinceBeat.elapsed());
        sinceBeat.start();
    });

    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (sinceStart.elapsed() > kGiveUpMs) {
            measured.failure = "the run did not get to its end";
            poll.stop();
            RequestProgramEnd();
            return;
        }
        auto* page = sheet.findChild<CScript*>();
        if (!started) {
            if (sheet.Running() && page != nullptr) {
                sheet.Tabs().setCurrentWidget(page);
                page->findChild<QAbstractButton*>(QStringLiteral("selectScriptButton"))->click();
                page->findChild<QAbstractButton*>(QStringLiteral("runButton"))->click();
                started = true;
            }
            return;
        }
        auto* seeTrace = page->findChild<QAbstractButton*>(QStringLiteral("seeTraceButton"));
        auto* viewer = qobject_cast<CMTrace*>(QApplication::activeModalWidget());
        if (viewer == nullptr) {
            if (saved) {
                poll.stop();
                RequestProgramEnd();
            } else if (seeTrace->isEnabled() && !viewerAsked) {
                // The viewer runs modally: clicked from a handler of its own, so that this poll
                // goes on inside it.
                viewerAsked = true;
                QTimer::singleShot(0, seeTrace, [seeTrace] { seeTrace->click(); });
            }
            return;
        }
        if (saved) {
            return; // the viewer is closing
        }
        saved = true;
        QElapsedTimer saving;
        sinceBeat.start();
        beat.start();
        saving.start();
        viewer->findChild<QAbstractButton*>(QStringLiteral("saveButton"))->click();
        measured.saveSeconds = static_cast<double>(saving.elapsed()) / 1000.0;
        // The beat the save may have held up is part of it.
        measured.longestGapMs = std::max(measured.longestGapMs, sinceBeat.elapsed());
        beat.stop();
        viewer->findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
    });
    poll.start();
    bench::RunProgram(sheet);

    QFile file(tracePath);
    measured.fileBytes = file.size();
    const std::size_t lines = LinesOf(tracePath);
    measured.entries = lines > kTraceFileHeaderLines ? lines - kTraceFileHeaderLines : 0;
    if (measured.failure.empty() && !saved) {
        measured.failure = "the trace viewer never opened";
    }
    return measured;
}

// Argument 0: pace=off, 1: pace=line.
void BM_TraceViewerSavesFullTrace(benchmark::State& state) {
    bench::OffscreenApplication();
    const bool paced = state.range(0) != 0;
    QTemporaryDir folder;
    bench::PrepareProgram(folder, paced ? "pace=line" : "pace=off");
    const QString script = QStringLiteral(LK_EXAMPLES_FOLDER "/full_trace.pes");
    const QString trace = folder.filePath(QStringLiteral("trace.txt"));
    bench::OkBoxes boxes;
    bench::ChosenFiles dialogs(script, trace);
    Measured measured;
    {
        const bench::StandIns standIns(boxes, dialogs);
        for (auto _ : state) {
            QFile::remove(trace);
            measured = SaveFullTrace(trace);
        }
    }
    if (!measured.failure.empty()) {
        state.SkipWithError(measured.failure.c_str());
        return;
    }
    if (!boxes.shown.empty()) {
        state.SkipWithError(("a message was shown: " + boxes.shown.front()).c_str());
        return;
    }
    if (measured.entries != kTraceEntries) {
        state.SkipWithError(
            ("the file holds " + std::to_string(measured.entries) + " entries, not the whole trace")
                .c_str());
        return;
    }
    state.counters["longest_gap_ms"] = static_cast<double>(measured.longestGapMs);
    state.counters["save_s"] = measured.saveSeconds;
    state.counters["file_mb"] = static_cast<double>(measured.fileBytes) / 1e6;
    state.counters["entries"] = static_cast<double>(measured.entries);
}
BENCHMARK(BM_TraceViewerSavesFullTrace)
    ->ArgName("paced")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace lk

BENCHMARK_MAIN();
