#include "gui/WorkWithProgress.h"

#include "gui/ProgramEnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

namespace lk {

namespace {

// Work shorter than this shows no dialog at all.
constexpr int kShowAfterMs = 300;
constexpr int kUpdateMs = 50;

bool running = false;

} // namespace

bool RunWithProgress(QWidget* parent, const QString& label, int steps,
                     const std::function<void(WorkProgress&)>& work) {
    // The window stays answering: a second command must not reach the board meanwhile.
    if (running) {
        return false;
    }
    running = true;
    WorkProgress progress;
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, steps, parent);
    dialog.setObjectName(QStringLiteral("workProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(kShowAfterMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled,
                     [&progress] { progress.cancelled = true; });
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] { dialog.setValue(progress.done); });
    update.start(kUpdateMs);

    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work(progress);
        finished = true;
        // Wakes the loop below.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
    // A loop of its own rather than a QEventLoop: a requested program end stops every event
    // loop, and the work must still be waited for.
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (ProgramEndRequested()) {
            progress.cancelled = true;
        }
    }
    worker.join();
    update.stop();
    running = false;
    return true;
}

} // namespace lk
