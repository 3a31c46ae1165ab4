// The waitable event the run thread sleeps on, and the way a driver signals it.
#include "link/Event.h"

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

TEST(Event, WaitEndsAtItsTimeOut) {
    Event event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(15));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

} // namespace
} // namespace lk
