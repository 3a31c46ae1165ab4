// Runs a long piece of work (reading or saving the board's trace) on a worker thread while the
// window keeps painting and a progress dialog over it offers Cancel. The trace viewer runs its
// reads and saves through it.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace lk {

struct WorkProgress {
    std::atomic<int> done{0};           // steps done so far, written by the work
    std::atomic<bool> cancelled{false}; // set by Cancel; the work stops at its next step
};

// Runs work on a worker thread and returns once it has returned. Meanwhile the event loop turns;
// a progress dialog over parent (range 0..steps) shows when the work takes longer than a
// moment. False, without running anything, while another such work runs.
bool RunWithProgress(QWidget* parent, const QString& label, int steps,
                     const std::function<void(WorkProgress&)>& work);

} // namespace lk
