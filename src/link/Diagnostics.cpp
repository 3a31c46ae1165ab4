/*
 * Gathers reasons for failure: each reported cause goes to stderr and to a shared list that
 * TakeCauses empties. A HeldCauses object on the current thread diverts causes into its own buffer
 * until Release passes them on. The stored driver choice line is recorded ahead of the first cause
 * in an empty list.
 */
#include "link/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace lk {

namespace {

// Guards the cause list, the driver choice and the stderr lines written from here.
std::mutex g_mutex;
std::vector<std::string> g_causes;
std::string g_driverChoice;
// Each thread's innermost holder; outer_ links holders into a stack.
thread_local HeldCauses* t_held = nullptr;

void Record(std::string line) {
    std::fprintf(stderr, "lk3100: %s\n", line.c_str());
    g_causes.push_back(std::move(line));
}

} // namespace

// Held lines skip the lock and stderr, and appear only once released.
void ReportCause(std::string line) {
    if (t_held != nullptr) {
        t_held->lines_.push_back(std::move(line));
        return;
    }
    const std::lock_guard lock(g_mutex);
    // The driver choice precedes the first cause, and again after each TakeCauses empties the
    // list.
    if (g_causes.empty() && !g_driverChoice.empty()) {
        Record(g_driverChoice);
    }
    Record(std::move(line));
}

void SetDriverChoice(std::string line) {
    const std::lock_guard lock(g_mutex);
    g_driverChoice = std::move(line);
}

// Holders nest: each one saves the previous holder and becomes the current one.
HeldCauses::HeldCauses() : outer_(t_held) {
    t_held = this;
}

// Restores the outer holder. Lines never released are dropped with the object.
HeldCauses::~HeldCauses() {
    t_held = outer_;
}

// Points t_held at the outer holder during the loop, so lines move up one level (or to the global
// list) instead of back into this holder.
void HeldCauses::Release() {
    t_held = outer_;
    for (auto& line : std::exchange(lines_, {})) {
        ReportCause(std::move(line));
    }
    t_held = this;
}

std::vector<std::string> TakeCauses() {
    const std::lock_guard lock(g_mutex);
    return std::exchange(g_causes, {});
}

bool DebugLogging() {
    // The environment is read once, on first use; changing the variable afterwards has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv(kLogVariable);
        return value != nullptr && std::string_view(value) == "debug";
    }();
    return enabled;
}

void DebugLine(const std::string& line) {
    const std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "lk3100 debug: %s\n", line.c_str());
}

} // namespace lk
