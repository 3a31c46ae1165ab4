#include "gui/GuiCallQueue.h"

#include <QElapsedTimer>

namespace lk {

namespace {
// How long one turn may run calls before the event loop gets its turn.
constexpr qint64 kTurnMs = 5;
// The least time from one turn to the next: a worker posting call after call then has them
// run a batch at a time instead of one wake-up each.
constexpr qint64 kTurnGapMs = 4;
} // namespace

GuiCallQueue::GuiCallQueue(QObject* parent) : QObject(parent) {
    // A real zero timer, not a posted event: it lets input and painting in between turns.
    continuation_.setSingleShot(true);
    continuation_.setInterval(0);
    connect(&continuation_, &QTimer::timeout, this, &GuiCallQueue::Drain);
}

void GuiCallQueue::Post(std::function<void()> call) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        wake = !armed_;
        armed_ = true;
    }
    if (wake) {
        // Dropped by Qt if the queue is gone by then.
        QMetaObject::invokeMethod(this, &GuiCallQueue::Wake, Qt::QueuedConnection);
    }
}

void GuiCallQueue::Wake() {
    const qint64 since = lastTurn_.isValid() ? lastTurn_.elapsed() : kTurnGapMs;
    if (since >= kTurnGapMs) {
        Drain();
    } else {
        continuation_.start(static_cast<int>(kTurnGapMs - since));
    }
}

void GuiCallQueue::Drain() {
    QElapsedTimer turn;
    turn.start();
    lastTurn_.start();
    for (;;) {
        std::function<void()> call;
        {
            // An empty queue ends the turn at once: waiting for the worker's next call would
            // only spend the GUI thread's time.
            std::lock_guard lock(mutex_);
            if (calls_.empty()) {
                armed_ = false;
                return;
            }
            if (turn.elapsed() >= kTurnMs) {
                continuation_.start(0);
                return;
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // A call that opens a dialog runs a loop of its own; the timer drains in there.
        continuation_.start(0);
        call();
        continuation_.stop();
    }
}

} // namespace lk
