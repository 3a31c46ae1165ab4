/*
 * Couples the run thread to the user-interface thread and drives the script page. Post queues each
 * request tagged with the current generation, acknowledges output at once and dispatches
 * HandlePending once per batch. Handle then carries out each request on the UI thread,
 * acknowledging every other kind before it shows a dialog or answers the board. Run compiles,
 * downloads and starts the run, and a run-ending request makes Handle wait for the thread, then
 * update the results and controls. StopRun raises the generation so that requests of a stopped
 * thread are dropped.
 */
#include "script/ScriptSession.h"

#include "board/CLK3100Brd.h"
#include "script/FormatText.h"
#include "script/ScriptCompilerApi.h"
#include "script/ScriptDownload.h"
#include "script/ScriptText.h"

#include <chrono>

namespace lk::script {

namespace {
constexpr char kUnableToOpen[] = "Error - Unable to open file";
constexpr char kScriptRunning[] = "Script running...";
constexpr char kScriptFinished[] = "Script finished";
constexpr char kUnableToStore[] = "Error: Unable to store data: ";
// How long Abort lets the run thread work between two looks at what it asked of the window.
constexpr int kAbortServeMs = 10;

// These are the three dialog requests, which Handle skips once the run was aborted or the link
// failed.
bool AsksTheUser(HostMessage message) {
    return message == HostMessage::MessageBox || message == HostMessage::MessageBoxYesNo ||
           message == HostMessage::MessageBoxEntry;
}
} // namespace

ScriptSession::ScriptSession(CLK3100Brd& board, ScriptView& view, Dispatcher toUiThread)
    : board_(board), view_(view), toUiThread_(std::move(toUiThread)), run_(board, *this) {}

ScriptSession::~ScriptSession() {
    StopRun();
    ReleaseTables();
}

// stopping_ is set under the lock and the waiters are woken, so a Post blocked on a full queue
// returns instead of holding the thread that Stop waits for.
void ScriptSession::StopRun() {
    {
        const std::lock_guard lock(pendingMutex_);
        stopping_ = true;
    }
    pendingDrained_.notify_all();
    run_.Stop();
    // The generation is raised after the thread has ended, so queued HandlePending calls drop
    // every request tagged earlier. The queue is then emptied and stopping_ cleared for the next
    // run's posts.
    ++generation_;
    const std::lock_guard lock(pendingMutex_);
    pending_.clear();
    stopping_ = false;
}

void ScriptSession::ReleaseTables() {
    // tablesHeld_ turns a second release into a no-op, since Run's error paths, End and the
    // destructor may all call this.
    if (tablesHeld_) {
        ReleaseScript();
        tablesHeld_ = false;
    }
}

bool ScriptSession::IsOutput(HostMessage message) {
    return message == HostMessage::AddText || message == HostMessage::Print ||
           message == HostMessage::Clear;
}

void ScriptSession::Post(HostRequest request) {
    const bool output = IsOutput(request.message);
    std::unique_lock lock(pendingMutex_);
    // Output asks nothing of the user: it is taken at once, so the thread reads on while the
    // window shows a whole batch at a time. Only a window far behind holds the thread back.
    pendingDrained_.wait(lock, [this] { return pending_.size() < kMaxPendingOutput || stopping_; });
    if (stopping_) {
        return; // the thread is being stopped: nobody will handle it
    }
    pending_.push_back({generation_, std::move(request)});
    // Only the push that makes the queue's size 1 dispatches HandlePending. Later pushes join that
    // batch, because HandlePending swaps again until it finds nothing: three requests posted
    // before the UI thread runs are carried out by one call.
    const bool startsBatch = pending_.size() == 1;
    lock.unlock();
    // Non-output requests are not acknowledged here; Handle acknowledges them on the UI thread, so
    // the run thread waits for the window.
    if (output) {
        run_.Acknowledge();
    }
    if (startsBatch) {
        toUiThread_([this] { HandlePending(); });
    }
}

std::size_t ScriptSession::PendingRequests() const {
    const std::lock_guard lock(pendingMutex_);
    return pending_.size();
}

void ScriptSession::HandlePending() {
    std::deque<Pending> batch;
    for (;;) {
        {
            const std::lock_guard lock(pendingMutex_);
            // The queue is taken whole under the lock and handled outside it, so the run thread
            // can keep posting while requests are carried out.
            batch.swap(pending_);
        }
        if (batch.empty()) {
            break;
        }
        pendingDrained_.notify_all();
        for (const Pending& next : batch) {
            // Requests of a run thread that was stopped are dropped.
            if (next.generation == generation_) {
                Handle(next.request);
            }
        }
        batch.clear();
    }
    view_.Refresh();
}

void ScriptSession::ServeRunWhileAborting() {
    std::deque<Pending> batch;
    {
        const std::lock_guard lock(pendingMutex_);
        batch.swap(pending_);
    }
    pendingDrained_.notify_all();
    // aborted_ is already set by Abort, so dialog requests served here are acknowledged but not
    // shown. For example, a queue of AddText, MessageBox, End adds the text, acknowledges the box
    // and puts End back.
    while (!batch.empty() && !EndsTheRun(batch.front().request.message)) {
        if (batch.front().generation == generation_) {
            Handle(batch.front().request);
        }
        batch.pop_front();
    }
    if (!batch.empty()) {
        // A HandlePending call is still queued for these (it was when the first of them came).
        const std::lock_guard lock(pendingMutex_);
        // The rest goes back at the front, ahead of anything posted meanwhile, so requests keep
        // the order they were posted in.
        pending_.insert(pending_.begin(), batch.begin(), batch.end());
    }
}

void ScriptSession::WaitUntilRunStopsReading() {
    // The wait runs in kAbortServeMs slices for up to kLinkTimeoutMs. Between slices the queue is
    // served, so a thread blocked on a dialog or a full queue can reach the end report. A time-out
    // is not reported.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkTimeoutMs);
    while (!run_.WaitUntilNotReading(kAbortServeMs) &&
           std::chrono::steady_clock::now() < deadline) {
        ServeRunWhileAborting();
    }
}

void ScriptSession::CommunicationFailure() {
    // communicationFailed_ is cleared only when Run starts a new run, so the view shows the
    // failure at most once per run.
    if (!communicationFailed_) {
        communicationFailed_ = true;
        view_.CommunicationFailure();
    }
}

void ScriptSession::ReportStoreLostAtEnd() {
    if (const auto name = run_.StoreLostAtEnd()) {
        results_.AddLine(kUnableToStore + FormatScriptText(*name, 0));
    }
}

void ScriptSession::ScriptChosen(bool emptyResults) {
    if (emptyResults) {
        results_.Clear();
    }
    controls_ = {};
    view_.Refresh();
}

void ScriptSession::ClearResults() {
    results_.Clear();
    controls_.resultsEnabled = false;
    view_.Refresh();
}

void ScriptSession::Run(const std::string& scriptPath, const std::string& workingDirectory) {
    // A thread still waiting for the board from an earlier run leaves first; whatever it
    // posted and was not handled yet is dropped.
    board_.Sleep(150);
    // StopRun comes before the tables are released and the results cleared, so no request of the
    // old thread reaches the new run.
    StopRun();
    ReleaseTables();
    results_.Clear();
    results_.ResetContinueLine();
    aborted_ = false;
    communicationFailed_ = false;

    if (!OpenScript(scriptPath)) {
        view_.ShowError(kUnableToOpen);
        view_.Refresh();
        return;
    }
    tablesHeld_ = true;
    CompileScript();
    // The call with true comes first and its result is unused. The loop then adds each error line
    // until none is left.
    NextCompileError(true);
    bool errors = false;
    while (const auto error = NextCompileError(false)) {
        results_.AddLine(*error);
        errors = true;
    }
    if (errors) {
        // Not running, results usable, no trace: the page is ready again, and the tables are
        // released.
        controls_ = {false, true, false};
        ReleaseTables();
        view_.Refresh();
        return;
    }
    switch (DownloadAndStart(board_)) {
    case DownloadResult::TooLarge:
        results_.AddUnchecked(kScriptTooLarge);
        controls_ = {false, true, false};
        ReleaseTables();
        view_.Refresh();
        return;
    case DownloadResult::LinkFailed:
        CommunicationFailure();
        return;
    case DownloadResult::Started:
        break;
    }
    results_.AddUnchecked(kScriptRunning);
    // Running, with results and trace disabled; the thread starts only after DownloadAndStart
    // reported the script started.
    controls_ = {true, false, false};
    run_.Start(workingDirectory);
    view_.Refresh();
}

void ScriptSession::Abort() {
    bool held = false;
    // If the board cannot be told to stop, only the failure is shown, and the controls stay as
    // they were.
    if (!board_.AbortScript()) {
        CommunicationFailure();
        return;
    }
    // aborted_ is set before the queue is served, so dialogs of this run are no longer shown.
    aborted_ = true;
    if (view_.Closing()) {
        // Nobody will look at the trace; the run thread is stopped with the page.
        controls_ = {false, true, false};
        return;
    }
    // The board's end report must be in the run thread's hands before the trace query drains
    // the receive queue, or the two would read the same bytes. Normally it comes at once, but
    // the thread may be waiting for this thread first (a dialog or a full output queue).
    board_.Sleep(1000);
    WaitUntilRunStopsReading();
    if (!board_.QueryTrace(held)) {
        CommunicationFailure();
        return;
    }
    // The page is usable again at once; the board's end report adds the line later.
    controls_ = {false, true, held};
    results_.MakeRoomForLine();
    view_.Refresh();
}

void ScriptSession::Resume(std::uint16_t answer) {
    if (!board_.ResumeScript(answer)) {
        CommunicationFailure();
    }
}

void ScriptSession::EndRun(bool seeTrace) {
    controls_ = {false, true, seeTrace};
}

void ScriptSession::AskForEntry(const HostRequest& request) {
    // A default text starting with "Error" is shown as output, and the board is resumed with 0
    // without a dialog.
    const std::string defaultText = FormatEntryValue(request.param, request.value);
    if (defaultText.starts_with("Error")) {
        results_.AddUnjoinedOutput(defaultText);
        Resume(0);
        return;
    }
    const std::string prompt = FormatScriptText(request.param, request.value);
    std::string text = defaultText;
    // AskAgain shows the error and reopens the dialog with what the user typed. Cancel, or an
    // Abort outcome from the parser, aborts the script.
    for (;;) {
        const auto typed = view_.AskEntry(prompt, text);
        if (!typed) {
            Abort();
            return;
        }
        const EntryOutcome outcome = ParseEntryValue(*typed);
        switch (outcome.kind) {
        case EntryOutcome::Kind::Accepted:
            Resume(outcome.word);
            return;
        case EntryOutcome::Kind::AskAgain:
            view_.ShowError(outcome.message);
            text = *typed;
            break;
        case EntryOutcome::Kind::Abort:
            view_.ShowError(outcome.message);
            Abort();
            return;
        }
    }
}

void ScriptSession::Handle(const HostRequest& request) {
    // Acknowledging first is needed for run-ending requests: the thread waits in PostAndWait for
    // this before closing its files and setting threadIdle_, so WaitIdle below would otherwise
    // never return.
    if (!IsOutput(request.message)) {
        run_.Acknowledge();
    }
    if (AsksTheUser(request.message) && (aborted_ || communicationFailed_)) {
        return; // the board was told to stop, or cannot be answered: nothing to ask
    }
    switch (request.message) {
    case HostMessage::AddText:
        results_.AddOutput(FormatScriptText(request.param, request.value));
        break;
    case HostMessage::Print:
        results_.AddLine(request.text);
        break;
    case HostMessage::Clear:
        results_.Clear();
        break;
    case HostMessage::MessageBox:
        if (view_.ShowScriptMessage(FormatScriptText(request.param, request.value))) {
            // OK resumes the board with 0; below, Yes answers 1 and No answers 0.
            Resume(0);
        } else {
            Abort();
        }
        break;
    case HostMessage::MessageBoxYesNo:
        switch (view_.AskYesNo(FormatScriptText(request.param, request.value))) {
        case YesNoAnswer::Yes:
            Resume(1);
            break;
        case YesNoAnswer::No:
            Resume(0);
            break;
        case YesNoAnswer::Abort:
            Abort();
            break;
        }
        break;
    case HostMessage::MessageBoxEntry:
        AskForEntry(request);
        break;
    case HostMessage::FClose:
        if (!board_.AcknowledgeClose()) {
            CommunicationFailure();
        }
        break;
    case HostMessage::End: {
        // Waiting until the thread has closed its files makes StoreLostAtEnd final. A failed trace
        // query returns without RunEnded or a refresh.
        run_.WaitIdle();
        bool held = false;
        if (!board_.QueryTrace(held)) {
            CommunicationFailure();
            return;
        }
        EndRun(held);
        // A param of 0 means the script finished; otherwise the value is a command index, which
        // CommandLine turns into a script line.
        results_.AddLine(request.param == 0
                             ? std::string(kScriptFinished)
                             : FormatText("Script aborted at line %u",
                                          static_cast<unsigned>(CommandLine(request.value))));
        ReportStoreLostAtEnd();
        ReleaseTables();
        view_.RunEnded(request.param == 0 ? RunEnd::Finished : RunEnd::Aborted);
        break;
    }
    case HostMessage::Error: {
        run_.WaitIdle();
        EndRun(false);
        const unsigned line = static_cast<unsigned>(CommandLine(request.value));
        const auto text = RunTimeErrorText(request.param, line, "");
        // When RunTimeErrorText has no text for this error number, a generic line with the number
        // and line is shown.
        results_.AddLine(text ? *text : FormatText("\r\nError %u at line %u", request.param, line));
        ReportStoreLostAtEnd();
        view_.RunEnded(RunEnd::RunTimeError);
        break;
    }
    case HostMessage::FOpenError:
        run_.WaitIdle();
        EndRun(false);
        results_.AddLine("Error: Unable to open file: " + FormatScriptText(request.param, 0));
        view_.RunEnded(RunEnd::RunTimeError);
        break;
    case HostMessage::FFormatError: {
        run_.WaitIdle();
        EndRun(false);
        // Here the value is the string index of the file's parse format; a missing string shows as
        // empty quotes.
        const std::optional<std::string> format = CompiledScriptStrings()(request.value);
        results_.AddLine("Error: Unable to read file: " + FormatScriptText(request.param, 0) +
                         ": its format \"" + format.value_or("") +
                         "\" is not one integer conversion (%d, %i, %u, %x, %X or %o)");
        view_.RunEnded(RunEnd::RunTimeError);
        break;
    }
    case HostMessage::FStoreError:
        run_.WaitIdle();
        // The board would go on producing data that nobody stores.
        if (!board_.AbortScript()) {
            CommunicationFailure();
            return;
        }
        EndRun(false);
        results_.AddLine(kUnableToStore + FormatScriptText(request.param, 0));
        view_.RunEnded(RunEnd::RunTimeError);
        break;
    case HostMessage::ThreadError:
        run_.WaitIdle();
        ReportStoreLostAtEnd();
        CommunicationFailure();
        view_.RunEnded(RunEnd::LinkFailed);
        return;
    case HostMessage::CorruptMessage:
        run_.WaitIdle();
        results_.AddLine(FormatText("Error: Corrupted message from the board: a block of %u "
                                    "values (it sends at most %u)",
                                    unsigned{request.value}, unsigned{kMaxStoreBlockValues}));
        ReportStoreLostAtEnd();
        CommunicationFailure();
        view_.RunEnded(RunEnd::LinkFailed);
        return;
    case HostMessage::MaxRxQueue:
        run_.WaitIdle();
        // The board is stopped as well, since the run thread no longer reads what it sends.
        if (!board_.AbortScript()) {
            CommunicationFailure();
            return;
        }
        EndRun(false);
        results_.AddLine("Error: Rx Queue is full");
        ReportStoreLostAtEnd();
        view_.RunEnded(RunEnd::RunTimeError);
        break;
    }
    // Output requests leave the refresh to HandlePending, which refreshes once per batch.
    if (!IsOutput(request.message)) {
        view_.Refresh();
    }
}

} // namespace lk::script
