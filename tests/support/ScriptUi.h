// A stand-in for the script page's window in tests: a queue that plays the user-interface
// thread, and a view that answers the script's dialogs from a list and records what it showed.
#pragma once

#include "script/ScriptSession.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace lk::test {

// Calls queued for the user-interface thread; the test thread runs them.
class UiQueue {
public:
    void Push(std::function<void()> call);
    // Runs queued calls until done() holds; false when the time ran out first.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until a call is queued, without running it; false when the time ran out first.
    bool WaitForCall(std::chrono::milliseconds limit = std::chrono::seconds(10));
    script::ScriptSession::Dispatcher Dispatcher() {
        return [this](std::function<void()> call) { Push(std::move(call)); };
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> calls_;
};

// An answer for the next dialog: OK/Yes true, Cancel/No false, Abort, or a typed entry text.
struct Abort {};
using DialogAnswer = std::variant<bool, Abort, std::string>;

class ScriptedView : public script::ScriptView {
public:
    bool ShowScriptMessage(const std::string& text) override;
    script::YesNoAnswer AskYesNo(const std::string& question) override;
    std::optional<std::string> AskEntry(const std::string& prompt,
                                        const std::string& text) override;
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void CommunicationFailure() override { ++communicationFailures; }
    void Refresh() override { ++refreshes; }

    std::deque<DialogAnswer> answers;
    // Runs while a dialog is up, before it is answered (what happens meanwhile elsewhere).
    std::function<void()> whileShown;
    std::vector<std::string> shown;  // every dialog's text, prefixed by its kind
    std::vector<std::string> errors; // error boxes
    int communicationFailures = 0;
    int refreshes = 0;

private:
    DialogAnswer Next();
};

} // namespace lk::test
