/*
 * Builds the waitable event from a condition variable, a mutex and a flag laid out as
 * FtEventHandle. Set and Signal raise the flag and wake every waiter, Reset lowers it, and Wait
 * sleeps against a monotonic deadline.
 */
#include "link/Event.h"

#include <cerrno>
#include <ctime>

namespace lk {

Event::Event(bool manualReset) : manualReset_(manualReset) {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // The condition times out on the monotonic clock, so a change to the wall clock cannot move
    // Wait's deadline.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&handle_.condition, &attributes);
    pthread_condattr_destroy(&attributes);
    pthread_mutex_init(&handle_.mutex, nullptr);
    handle_.signalled = 0;
}

Event::~Event() {
    pthread_cond_destroy(&handle_.condition);
    pthread_mutex_destroy(&handle_.mutex);
}

void Event::Signal(FtEventHandle* handle) {
    pthread_mutex_lock(&handle->mutex);
    handle->signalled = 1;
    pthread_cond_broadcast(&handle->condition);
    pthread_mutex_unlock(&handle->mutex);
}

void Event::Set() {
    Signal(&handle_);
}

void Event::Reset() {
    pthread_mutex_lock(&handle_.mutex);
    handle_.signalled = 0;
    pthread_mutex_unlock(&handle_.mutex);
}

bool Event::Wait(int timeoutMs) {
    timespec deadline{};
    if (timeoutMs >= 0) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        // e.g. timeoutMs 1500 at 7.7 s adds 1 s and 500,000,000 ns, giving 8 s plus 1,200,000,000
        // ns; the carry below turns that into 9.2 s.
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000L;
        if (deadline.tv_nsec >= 1'000'000'000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000L;
        }
    }
    pthread_mutex_lock(&handle_.mutex);
    int result = 0;
    bool woken = false;
    while (!handle_.signalled && result != ETIMEDOUT && !woken) {
        result = timeoutMs < 0
                     ? pthread_cond_wait(&handle_.condition, &handle_.mutex)
                     : pthread_cond_timedwait(&handle_.condition, &handle_.mutex, &deadline);
        // A wake-up with the flag still down ends the wait only after DriverHandle was called;
        // before that the loop goes back to sleep, so spurious wake-ups are ignored.
        woken = handedToDriver_ && result == 0;
    }
    const bool taken = handle_.signalled != 0 || woken;
    if (taken && !manualReset_) {
        handle_.signalled = 0;
    }
    pthread_mutex_unlock(&handle_.mutex);
    return taken;
}

} // namespace lk
