// The waitable event the run thread sleeps on, and the way a driver signals it.
#include "link/Event.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace lk {
namespace {

TEST(Event, AutoResetIsTakenByOneWait) {
    Event event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event event(true);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, DriverSignalWakesAWaiterOnAnotherThread) {
    Event event;
    std::thread driver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Event::Signal(event.DriverHandle());
    });
    EXPECT_TRUE(event.Wait(-1));
    driver.join();
}

// The vendor's driver only signals the condition; it never sets the flag.
void SignalConditionOnly(FtEventHandle* handle) {
    pthread_mutex_lock(&handle->mutex);
    pthread_cond_broadcast(&handle->condition);
    pthread_mutex_unlock(&handle->mutex);
}

// Signals like such a driver, once a millisecond, until the waiter is back.
bool WaitWhileConditionIsSignalled(Event& event, FtEventHandle* handle, int timeoutMs) {
    std::atomic<bool> back = false;
    std::thread driver([&] {
        while (!back) {
            SignalConditionOnly(handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool taken = event.Wait(timeoutMs);
    back = true;
    driver.join();
    return taken;
}

TEST(Event, ConditionSignalAloneWakesAnEventHandedToADriver) {
    Event event;
    FtEventHandle* handle = event.DriverHandle();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitWhileConditionIsSignalled(event, handle, 20'000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Event, WaitEndsAtItsTimeOut) {
    Event event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(15));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

} // namespace
} // namespace lk
