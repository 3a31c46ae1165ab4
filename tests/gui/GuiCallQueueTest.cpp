// The call queue between a worker thread and the GUI thread: calls run in order on the GUI
// thread, the event loop keeps turning while a worker posts without pause, and calls still
// queued when the queue goes are dropped.
#include "gui/GuiCallQueue.h"

#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace lk::test {
namespace {

TEST(GuiCallQueue, RunsCallsInOrderOnTheGuiThreadAndKeepsTheLoopTurning) {
    EnsureApplication();
    GuiCallQueue queue;
    std::vector<int> seen;
    bool onGuiThread = true;
    std::atomic<bool> stop{false};
    constexpr int kCalls = 200000;
    std::thread worker([&] {
        for (int i = 0; i < kCalls && !stop; ++i) {
            queue.Post([&, i] {
                onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
                seen.push_back(i);
            });
        }
    });
    // A timer that must keep firing while the worker floods the queue.
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
        ++ticks;
    });
    tick.start(1);
    QElapsedTimer total;
    total.start();
    while (static_cast<int>(seen.size()) < kCalls && total.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    stop = true;
    worker.join();
    ASSERT_EQ(static_cast<int>(seen.size()), kCalls);
    bool inOrder = true;
    for (int i = 0; i < kCalls; ++i) {
        inOrder = inOrder && seen[static_cast<std::size_t>(i)] == i;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(onGuiThread);
    EXPECT_GT(ticks, 0);
    // A turn runs calls for a few milliseconds only; the margin is for a loaded machine.
    EXPECT_LT(longestGapMs, 500);
}

TEST(GuiCallQueue, CallsLeftWhenTheQueueGoesAreDropped) {
    EnsureApplication();
    int ran = 0;
    {
        GuiCallQueue queue;
        std::thread([&] {
            for (int i = 0; i < 10; ++i) {
                queue.Post([&] { ++ran; });
            }
        }).join();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace lk::test
