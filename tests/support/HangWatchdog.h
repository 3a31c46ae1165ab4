// Bounds a step that could hang (a thread that never ends, a join that never returns): when
// the step is not over in time, the test program says which step hung and ends at once with a
// failure, since the hung step still uses the test's objects. Used instead of relying on
// CTest's time-out, which reports nothing about the cause.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace lk::test {

class HangWatchdog {
public:
    HangWatchdog() = default;
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;
    ~HangWatchdog() { Disarm(); }

    // The step named `what` starts now and must be over within `limit`.
    void Arm(std::chrono::milliseconds limit, std::string what) {
        Disarm();
        armed_ = true;
        thread_ = std::thread([this, limit, what = std::move(what)] {
            std::unique_lock lock(mutex_);
            if (!over_.wait_for(lock, limit, [this] { return !armed_; })) {
                std::fprintf(stderr, "FAILED: %s did not finish within %lld ms: it hangs\n",
                             what.c_str(), static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }

    // The step is over.
    void Disarm() {
        {
            const std::lock_guard lock(mutex_);
            armed_ = false;
        }
        over_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool armed_ = false;
    std::thread thread_;
};

} // namespace lk::test
