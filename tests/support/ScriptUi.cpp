/*
 * Plays the user-interface thread and the script's dialogs for tests. The session's dispatcher
 * pushes calls onto a locked queue, and the test thread drains it with RunUntil. Each ScriptedView
 * dialog logs its text to shown, runs whileShown, then takes the front of answers.
 */
#include "support/ScriptUi.h"

#include <stdexcept>

namespace lk::test {

void UiQueue::Push(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Notified after the lock is released, so the woken thread can take the lock at once.
    ready_.notify_one();
}

bool UiQueue::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        std::function<void()> call;
        {
            std::unique_lock lock(mutex_);
            // The deadline is fixed before the loop, so limit bounds the whole run, not each wait.
            if (!ready_.wait_until(lock, deadline, [this] { return !calls_.empty(); })) {
                return false;
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // Run outside the lock, so a call may Push further calls without deadlocking.
        call();
    }
    return true;
}

bool UiQueue::WaitForCall(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, limit, [this] { return !calls_.empty(); });
}

DialogAnswer ScriptedView::Next() {
    if (whileShown) {
        whileShown();
    }
    if (answers.empty()) {
        throw std::runtime_error("a dialog was shown that the test did not answer");
    }
    DialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedView::ShowScriptMessage(const std::string& text) {
    shown.push_back("message: " + text);
    const DialogAnswer answer = Next();
    // Only a true bool counts as OK; Abort or a typed text reads as Cancel.
    return std::holds_alternative<bool>(answer) && std::get<bool>(answer);
}

script::YesNoAnswer ScriptedView::AskYesNo(const std::string& question) {
    shown.push_back("yesno: " + question);
    const DialogAnswer answer = Next();
    // A typed text also becomes Abort here, like an explicit Abort.
    if (!std::holds_alternative<bool>(answer)) {
        return script::YesNoAnswer::Abort;
    }
    return std::get<bool>(answer) ? script::YesNoAnswer::Yes : script::YesNoAnswer::No;
}

std::optional<std::string> ScriptedView::AskEntry(const std::string& prompt,
                                                  const std::string& text) {
    shown.push_back("entry: " + prompt + " [" + text + "]");
    const DialogAnswer answer = Next();
    if (const auto* typed = std::get_if<std::string>(&answer)) {
        return *typed;
    }
    return std::nullopt;
}

} // namespace lk::test
