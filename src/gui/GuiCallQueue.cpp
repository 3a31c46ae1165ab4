#include "gui/GuiCallQueue.h"

#include <QElapsedTimer>
#include <chrono>

namespace lk {

namespace {
// How long one turn may run calls before the event loop gets its turn.
constexpr qint64 kTurnMs = 5;
// How long a turn waits for the next call of a worker that is still busy.
constexpr auto kNextCallWait = std::chrono::microseconds(200);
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
        QMetaObject::invokeMethod(this, &GuiCallQueue::Drain, Qt::QueuedConnection);
    } else {
        arrived_.notify_one();
    }
}

void GuiCallQueue::Drain() {
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        std::function<void()> call;
        {
            std::unique_lock lock(mutex_);
            if (calls_.empty() && turn.elapsed() < kTurnMs) {
                arrived_.wait_for(lock, kNextCallWait, [this] { return !calls_.empty(); });
            }
            if (calls_.empty()) {
                armed_ = false;
                return;
            }
            if (turn.elapsed() >= kTurnMs) {
                continuation_.start();
                return;
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // A call that opens a dialog runs a loop of its own; the timer drains in there.
        continuation_.start();
        call();
        continuation_.stop();
    }
}

} // namespace lk
