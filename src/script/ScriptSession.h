// The script page without its widgets: Run and Abort, the results list, and the handling of
// every request a running script makes of the window. The Qt page binds its controls to it
// and implements ScriptView; tests drive it with a scripted view.
#pragma once

#include "script/ResultsList.h"
#include "script/ScriptRun.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace lk {
class CLK3100Brd;
}

namespace lk::script {

enum class YesNoAnswer { Yes, No, Abort };

// How a run that started on the board came to its end.
enum class RunEnd {
    Finished,     // the script ran to its stop
    Aborted,      // Abort, or a dialog answered with Cancel
    RunTimeError, // the board reported an error, a data file failed, or the host fell behind
    LinkFailed,   // the link failed while the run thread listened
};

// What the page shows and asks on behalf of a running script.
class ScriptView {
public:
    virtual ~ScriptView() = default;
    // A message box "Script Message-Script Paused" with OK and Cancel: true for OK.
    virtual bool ShowScriptMessage(const std::string& text) = 0;
    virtual YesNoAnswer AskYesNo(const std::string& question) = 0;
    // The value-entry dialog showing text: what the user typed, or none for Abort.
    virtual std::optional<std::string> AskEntry(const std::string& prompt,
                                                const std::string& text) = 0;
    // A message box with the caption "Error" and the stop icon.
    virtual void ShowError(const std::string& text) = 0;
    // A frame could not be sent: the communication error, then the program ends.
    virtual void CommunicationFailure() = 0;
    // The results list or the state of the controls changed.
    virtual void Refresh() = 0;
    // The program is closing: an abort then only stops the board and waits for nothing.
    virtual bool Closing() const { return false; }
    // The run is over and its data files are closed; called after its last results line.
    virtual void RunEnded(RunEnd /*how*/) {}
};

// Which of the page's controls are usable.
struct PageControls {
    bool running = false;         // Run reads "Abort"; the sheet's tabs and clock are disabled
    bool resultsEnabled = false;  // Clear Results and Save Results
    bool seeTraceEnabled = false; // See Trace...
};

class ScriptSession : public ScriptHost {
public:
    // Runs a call on the user-interface thread later. It must drop calls once the session is
    // gone (the Qt page gives itself as the call's context).
    using Dispatcher = std::function<void(std::function<void()>)>;

    ScriptSession(CLK3100Brd& board, ScriptView& view, Dispatcher toUiThread);
    ~ScriptSession() override;

    // Compiles the script and, when it has no errors, downloads and starts it.
    void Run(const std::string& scriptPath, const std::string& workingDirectory);
    // The Abort button: the board stops; its end report closes the run later.
    void Abort();
    void ClearResults();
    // A script was chosen: a fresh choice empties the list, a recent one keeps it.
    void ScriptChosen(bool emptyResults);

    // Queues a request of the run thread for the user-interface thread, in order.
    void Post(HostRequest request) override;
    // Carries out one request (user-interface thread). Output requests are counted as taken
    // when queued; every other request is acknowledged here first.
    void Handle(const HostRequest& request);

    // How the data files of later runs reach the disk (tests put a full disk here).
    void SetFileWrite(FileWrite write) { run_.SetFileWrite(std::move(write)); }

    // How many requests may wait for the window before the run thread is held back.
    static constexpr std::size_t kMaxPendingOutput = 8192;
    // Requests queued for the window and not yet taken; at kMaxPendingOutput the run thread
    // waits for the window.
    std::size_t PendingRequests() const;

    const ResultsList& results() const { return results_; }
    // Follows every line the results list takes (user-interface thread).
    void SetResultsObserver(ResultsList::LineObserver observer) {
        results_.SetLineObserver(std::move(observer));
    }
    // The data files the last run stored into.
    std::vector<std::string> StoredFiles() const { return run_.StoredFiles(); }
    const PageControls& controls() const { return controls_; }

private:
    struct Pending {
        unsigned generation = 0;
        HostRequest request;
    };
    static bool IsOutput(HostMessage message);
    // Makes a run thread still alive leave; whatever it queued is dropped.
    void StopRun();
    // Carries out every queued request, then refreshes the view once.
    void HandlePending();
    // While Abort waits for the board's end report: carries out the queued requests up to the
    // first that ends the run (showing no dialog of the aborted script), so that a run thread
    // waiting for this thread goes on. The rest stays queued.
    void ServeRunWhileAborting();
    // The run thread holds the board's end report, or waited out the link's time-out.
    void WaitUntilRunStopsReading();
    // The communication error, shown once however many requests run into the broken link.
    void CommunicationFailure();
    // After the run thread ended: a store file whose close lost values is the run's last line.
    void ReportStoreLostAtEnd();
    void Resume(std::uint16_t answer);
    void AskForEntry(const HostRequest& request);
    // The run thread has ended: back to Ready with the trace button as given.
    void EndRun(bool seeTrace);
    void ReleaseTables();

    CLK3100Brd& board_;
    ScriptView& view_;
    Dispatcher toUiThread_;
    ScriptRun run_;
    ResultsList results_;
    PageControls controls_;
    bool tablesHeld_ = false;
    bool aborted_ = false; // this run's dialogs are no longer shown
    bool communicationFailed_ = false;
    // Requests of a run thread that was stopped are dropped, not handled.
    std::atomic<unsigned> generation_{0};
    mutable std::mutex pendingMutex_;
    std::condition_variable pendingDrained_;
    std::deque<Pending> pending_;
    bool stopping_ = false;
};

} // namespace lk::script
