// Carries calls from a worker thread into the GUI thread without starving the window: calls
// are queued, and one wake-up at a time is posted, a few milliseconds at least after the last
// turn, so calls arriving fast run in batches. A turn runs the queued calls for at most a few
// milliseconds before it gives the event loop its turn, so input and painting go on while a
// script prints as fast as the link allows. The script page hands its
// run thread's requests through one.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>

namespace lk {

class GuiCallQueue : public QObject {
    Q_OBJECT
public:
    explicit GuiCallQueue(QObject* parent = nullptr);

    // Any thread. Calls still queued when the queue is destroyed are dropped.
    void Post(std::function<void()> call);

private:
    void Wake();
    void Drain();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    // A wake-up is posted or the timer runs: Post need not post another.
    bool armed_ = false;
    QTimer continuation_;
    QElapsedTimer lastTurn_;
};

} // namespace lk
