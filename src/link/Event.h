// A waitable event (manual or auto reset) whose record is the one the bridge driver signals
// on Linux, so the run thread can hand it to SetRxEvent and sleep on it.
#pragma once

#include <atomic>
#include <pthread.h>

namespace lk {

// Layout the Linux bridge driver expects behind FT_SetEventNotification's pointer.
struct FtEventHandle {
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    int signalled;
};

class Event {
public:
    explicit Event(bool manualReset = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits until set or until timeoutMs passed (negative: no limit). True when set; an
    // auto-reset event is cleared by the wait that took it. Once the record went to a driver,
    // a bare wake-up of the condition counts as set too: the vendor's driver signals the
    // condition without touching the flag, and waiting on to the time-out would add it to
    // every round trip. Its waiters re-check their queue, so a spurious wake-up costs a look.
    bool Wait(int timeoutMs);

    // The record to pass to the driver's event notification.
    FtEventHandle* DriverHandle() {
        handedToDriver_ = true;
        return &handle_;
    }

    // What a driver does when its event condition occurs.
    static void Signal(FtEventHandle* handle);

private:
    FtEventHandle handle_;
    bool manualReset_;
    std::atomic<bool> handedToDriver_ = false;
};

} // namespace lk
