/*
 * Runs downloaded scripts on a board thread, fed by the host's firmware frames. The frame handlers
 * fill the program, request starts and aborts, and deliver replies, file data and trace reads.
 * Main sleeps on wake_ until a start is pending, loads the interpreter, runs it with the link
 * mutex released, then reports how it ended through Finish. While it runs, the interpreter calls
 * back through the ScriptServices methods, each of which takes the same mutex again. The blocking
 * ones wait on wake_, which the handlers notify, and throw ScriptStopped once stop_ is set.
 */
#include "sim/ScriptRunner.h"

#include "sim/Board.h"
#include "sim/Firmware.h"

#include <algorithm>
#include <pthread.h>
#include <vector>

namespace lk::sim {
namespace {

// Seven 16-bit words: the code, then the three descriptor/value pairs of a CommandWords.
constexpr std::size_t kCommandBytes = 14;
// Data location, then its initial value.
constexpr std::size_t kInitialValueBytes = 4;
// Only the first word, the answer, is read from these bytes.
constexpr std::size_t kResumeBytes = 6;
// One 32-bit count, read with Long.
constexpr std::size_t kFileOpenedBytes = 4;
// Fixed part only; the values that follow are sized by the extra-length function given with the
// command.
constexpr std::size_t kFileDataCountBytes = 2;
// A 32-bit starting age, then a 16-bit entry count.
constexpr std::size_t kReadTraceBytes = 6;

// Two words, the high one first.
std::uint32_t Long(CommandParser::Params params, std::size_t at) {
    // Words are read at byte offsets, so words 0x0001 at 0 and 0x0002 at 2 give 0x00010002.
    return std::uint32_t{CommandParser::Word(params, at)} << 16 |
           CommandParser::Word(params, at + 2);
}

// Word i comes from bytes 2i and 2i+1, which keeps the wire order of code, then pairs.
CommandWords Command(CommandParser::Params params) {
    CommandWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = CommandParser::Word(params, 2 * i);
    }
    return words;
}

} // namespace

// trace_ is sized here, but its ring memory is only taken on the first record.
ScriptRunner::ScriptRunner(Board& board, Firmware& firmware, BoardLink& link)
    : board_(board), link_(link), trace_(kTraceEntries) {
    DefineCommands(firmware);
}

// The board thread's lambda uses this object, so it is joined before any member is destroyed.
ScriptRunner::~ScriptRunner() {
    ShutDown();
}

void ScriptRunner::DefineCommands(Firmware& firmware) {
    firmware.Define(kDownloadFirstCommand, kCommandBytes, [this](CommandParser::Params p) {
        Abort(); // a new script replaces one still running
        program_.Clear();
        // Clear also drops the tooLarge_ and badInitialValue_ marks left by the previous download.
        program_.Append(Command(p));
    });
    // Once the table is full, further records only set the too-large mark, which Problem reports
    // at start.
    firmware.Define(kDownloadCommand, kCommandBytes,
                    [this](CommandParser::Params p) { program_.Append(Command(p)); });
    firmware.Define(kDownloadInitialValue, kInitialValueBytes, [this](CommandParser::Params p) {
        program_.SetInitialValue(CommandParser::Word(p, 0), CommandParser::Word(p, 2));
    });
    firmware.Define(kStartScript, 0, [this](CommandParser::Params) { Start(); });
    firmware.Define(kAbortScript, 0, [this](CommandParser::Params) { Abort(); });
    // Dropped unless SendAndWait is waiting for a Resume.
    firmware.Define(kResumeScript, kResumeBytes, [this](CommandParser::Params p) {
        Reply(AwaitedReply::Resume, CommandParser::Word(p, 0));
    });
    firmware.Define(kReportFileOpened, kFileOpenedBytes, [this](CommandParser::Params p) {
        Reply(AwaitedReply::FileOpened, Long(p, 0));
    });
    firmware.Define(kAcknowledgeBlock, 0,
                    [this](CommandParser::Params) { Reply(AwaitedReply::BlockAcknowledged, 0); });
    firmware.Define(kAcknowledgeClose, 0,
                    [this](CommandParser::Params) { Reply(AwaitedReply::CloseAcknowledged, 0); });
    for (const std::uint8_t code : {kSendFileData, kSendFileDataShort}) {
        // The first word counts the bytes of values that follow.
        firmware.Define(
            code,
            CommandParser::Command{
                kFileDataCountBytes,
                [this, code](CommandParser::Params p) { FileData(p, code == kSendFileDataShort); },
                [](CommandParser::Params p) -> std::size_t { return CommandParser::Word(p, 0); },
            });
    }
    firmware.Define(kQueryTrace, 0, [this, &firmware](CommandParser::Params) {
        // Answers only whether any entry is held, not how many.
        const std::uint8_t held = trace_.Size() > 0 ? kTraceHeld : kTraceNone;
        const std::uint8_t reply[] = {kFrameStart, held};
        firmware.Output().Send(reply);
    });
    firmware.Define(kReadTrace, kReadTraceBytes, [this, &firmware](CommandParser::Params p) {
        SendTrace(firmware, Long(p, 0), CommandParser::Word(p, 4));
    });
}

void ScriptRunner::Start() {
    // The thread and interpreter are made on the first start only; later starts reuse them through
    // Main's loop.
    if (!thread_.joinable()) {
        interpreter_ = std::make_unique<ScriptInterpreter>();
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "sim-board");
            Main();
        });
    }
    if (running_) {
        // Main sees startPending_ again right after this run's Finish and begins the new run.
        stop_ = true; // the run in progress ends before the new one starts
    }
    startPending_ = true;
    // A pending abort from before this start must not cancel it.
    abortPending_ = false;
    wake_.notify_all();
}

void ScriptRunner::Abort() {
    // With neither a run nor a pending start, an abort does nothing.
    if (running_) {
        stop_ = true;
        wake_.notify_all();
    } else if (startPending_) {
        abortPending_ = true; // the board thread has not picked the start up yet
    }
}

void ScriptRunner::Reset() {
    if (running_) {
        stop_ = true;
        // The run then ends through Finish without any message to the host.
        silent_ = true;
    }
    startPending_ = false;
    abortPending_ = false;
    // Stops the ending run from recording into the trace cleared below.
    logging_ = false;
    program_.Clear();
    trace_.Clear();
    wake_.notify_all();
}

void ScriptRunner::ShutDown() {
    {
        // The mutex is taken here, so ShutDown must not be called while holding it. The flags are
        // set under it so Main's wait predicate cannot miss quit_.
        std::lock_guard lock(link_.Mutex());
        quit_ = true;
        stop_ = true;
        silent_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool ScriptRunner::Running() const {
    // A start the board thread has not yet taken counts as running.
    return running_ || startPending_;
}

const ScriptTrace& ScriptRunner::Trace() const {
    return trace_;
}

void ScriptRunner::Reply(AwaitedReply reply, std::uint32_t value) {
    if (awaited_ != reply) {
        return; // nothing waits for it
    }
    answer_ = value;
    // replied_ rather than answer_ marks the arrival, since an answer of 0 is valid.
    replied_ = true;
    wake_.notify_all();
}

void ScriptRunner::FileData(CommandParser::Params params, bool last) {
    if (!awaitingFileData_) {
        return;
    }
    // The count word is not a value: 8 parameter bytes give (8 - 2) / 2 = 3 values.
    const std::size_t values = (params.size() - kFileDataCountBytes) / 2;
    // Values beyond the room left are dropped; with 10 slots and 8 filled, only 2 of 3 are kept.
    const std::size_t taken = std::min(values, fileInto_.size() - fileGot_);
    for (std::size_t i = 0; i < taken; ++i) {
        fileInto_[fileGot_ + i] = CommandParser::Word(params, kFileDataCountBytes + 2 * i);
    }
    fileGot_ += taken;
    // Once a last block has arrived, the file stays ended for this request.
    fileEnded_ = fileEnded_ || last;
    wake_.notify_all();
}

void ScriptRunner::SendTrace(Firmware& firmware, std::uint32_t start, std::uint16_t count) {
    // Widened so that a start near 2^32 plus the count cannot wrap around.
    const std::uint64_t wantedEnd = std::uint64_t{start} + count;
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(wantedEnd, trace_.Size()));
    std::vector<std::uint8_t> reply;
    // Each entry is a frame of its own; a start at or past end sends no entries.
    for (std::size_t age = start; age < end; ++age) {
        reply.push_back(kFrameStart);
        reply.push_back(kTraceEntry);
        ScriptTrace::AppendWire(trace_.At(age), reply);
    }
    // With 5 entries held, start 3 and count 4 send ages 3 and 4, then this TraceNone frame. A
    // request that stays within the held entries gets no end marker.
    if (wantedEnd > trace_.Size()) {
        reply.insert(reply.end(), {kFrameStart, kTraceNone});
    }
    // Only a count of 0 inside the held range leaves the reply empty, and then nothing is sent.
    if (!reply.empty()) {
        firmware.Output().Send(reply);
    }
}

// The board thread: waits for a start, runs the script with the lock released, reports the end.
void ScriptRunner::Main() {
    // The lock is held throughout, except while the interpreter runs.
    std::unique_lock lock(link_.Mutex());
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || startPending_; });
        if (quit_) {
            return;
        }
        startPending_ = false;
        running_ = true;
        // An abort that came before this point makes the run stop at its first check.
        stop_ = abortPending_;
        abortPending_ = false;
        silent_ = false;
        logging_ = false;
        trace_.Clear();
        // A refused download ends as a failure at once, without loading the interpreter.
        if (const auto problem = program_.Problem()) {
            Finish(lock, {ScriptInterpreter::Ending::Kind::Failed, problem->error,
                          problem->commandIndex});
            continue;
        }
        // Loaded under the lock, so no download frame can change program_ mid-load.
        interpreter_->Load(program_);
        // Released so that replies, aborts and file data can be handled while the script blocks in
        // a service.
        lock.unlock();
        const ScriptInterpreter::Ending ending = interpreter_->Run(*this);
        lock.lock();
        Finish(lock, ending);
    }
}

void ScriptRunner::Finish(std::unique_lock<std::mutex>& lock,
                          const ScriptInterpreter::Ending& ending) {
    // A reply or file block that arrives after the run ended finds nothing waiting and is dropped.
    awaited_.reset();
    awaitingFileData_ = false;
    running_ = false;
    if (silent_) {
        return;
    }
    using Kind = ScriptInterpreter::Ending::Kind;
    // A failure sends ScriptError with its RunError code; otherwise ScriptEnd with aborted or
    // finished.
    const std::uint8_t code = ending.kind == Kind::Failed ? kScriptError : kScriptEnd;
    const std::uint8_t detail = ending.kind == Kind::Failed
                                    ? static_cast<std::uint8_t>(ending.error)
                                : ending.kind == Kind::Aborted ? kEndAborted
                                                               : kEndFinished;
    // The command index goes out high byte first, e.g. 0x0102 as 0x01, 0x02.
    const std::uint8_t message[] = {kFrameStart, code, detail,
                                    static_cast<std::uint8_t>(ending.commandIndex >> 8),
                                    static_cast<std::uint8_t>(ending.commandIndex)};
    link_.SendFromBoard(lock, message);
}

// --- services, on the board thread ---

bool ScriptRunner::StopRequested() const {
    // A relaxed load is enough for polling, since every blocking wait re-reads stop_ under the
    // lock.
    return stop_.load(std::memory_order_relaxed);
}

ScriptServices::TimePoint ScriptRunner::SendLocked(std::unique_lock<std::mutex>& lock,
                                                   std::span<const std::uint8_t> bytes) {
    // Checked under the lock, so once a run is told to stop it sends nothing more to the host.
    if (stop_) {
        throw ScriptStopped{};
    }
    return link_.SendFromBoard(lock, bytes);
}

void ScriptRunner::Send(std::span<const std::uint8_t> message) {
    TimePoint paceUntil;
    {
        std::unique_lock lock(link_.Mutex());
        paceUntil = SendLocked(lock, message);
    }
    // A board cannot send faster than its line: wait for it, but hold nothing meanwhile.
    if (paceUntil > std::chrono::steady_clock::now()) {
        std::this_thread::sleep_until(paceUntil);
    }
}

std::uint32_t ScriptRunner::SendAndWait(std::span<const std::uint8_t> message, AwaitedReply reply) {
    std::unique_lock lock(link_.Mutex());
    // Waiting before the message leaves: the host may answer before the send returns.
    awaited_ = reply;
    replied_ = false;
    SendLocked(lock, message);
    // Abort, Reset and ShutDown notify wake_ after setting stop_, so this wait ends either way.
    wake_.wait(lock, [this] { return replied_ || stop_; });
    awaited_.reset();
    // A reply that arrived along with a stop is still returned.
    if (!replied_) {
        throw ScriptStopped{};
    }
    return answer_;
}

std::size_t ScriptRunner::RequestFileData(std::span<std::uint16_t> into, bool& ended) {
    const auto count = static_cast<std::uint32_t>(into.size());
    // The requested count goes out as 32 bits, high byte first.
    const std::uint8_t message[] = {kFrameStart,
                                    kRequestFileData,
                                    static_cast<std::uint8_t>(count >> 24),
                                    static_cast<std::uint8_t>(count >> 16),
                                    static_cast<std::uint8_t>(count >> 8),
                                    static_cast<std::uint8_t>(count)};
    std::unique_lock lock(link_.Mutex());
    // Set before the request goes out, so file data arriving right after it is accepted.
    awaitingFileData_ = true;
    fileInto_ = into;
    fileGot_ = 0;
    fileEnded_ = false;
    SendLocked(lock, message);
    const auto arrived = [this] { return fileGot_ == fileInto_.size() || fileEnded_; };
    // An empty into is already complete (0 of 0), so the call returns 0 without waiting.
    wake_.wait(lock, [&] { return arrived() || stop_; });
    awaitingFileData_ = false;
    // Data that fully arrived is returned even if a stop came at the same time.
    if (!arrived()) {
        throw ScriptStopped{};
    }
    ended = fileEnded_;
    return fileGot_;
}

// Called with the lock already held by ReadRegister or WriteRegister.
void ScriptRunner::Record(std::uint8_t header, bool isRead, std::uint8_t address,
                          std::uint16_t value, int bytes, std::uint32_t timestampUs) {
    if (logging_) {
        // A one-byte access moves only the low byte.
        if (bytes == 1) {
            // e.g. a one-byte read returning 0x1234 is recorded as 0x34.
            value &= 0xFF;
        }
        // Each service call is one access, so accessCount and accessNumber are both 1.
        trace_.Record({header, static_cast<std::uint8_t>(isRead ? 1 : 0), address, value,
                       static_cast<std::uint8_t>(bytes), 1, 1, timestampUs});
    }
}

std::uint16_t ScriptRunner::ReadRegister(std::uint8_t header, std::uint8_t address, int bytes,
                                         std::uint32_t timestampUs) {
    // Board state is shared with the firmware handlers and Reset, which run under the same mutex.
    std::lock_guard lock(link_.Mutex());
    const std::uint16_t value = board_.ReadRegister(header, address, bytes);
    Record(header, true, address, value, bytes, timestampUs);
    return value;
}

void ScriptRunner::WriteRegister(std::uint8_t header, std::uint8_t address, std::uint16_t value,
                                 int bytes, std::uint32_t timestampUs) {
    std::lock_guard lock(link_.Mutex());
    board_.WriteRegister(header, address, value, bytes);
    Record(header, false, address, value, bytes, timestampUs);
}

void ScriptRunner::SetLogging(bool on) {
    std::lock_guard lock(link_.Mutex());
    logging_ = on;
}

void ScriptRunner::SetPortDirection(int port, std::uint16_t word) {
    std::lock_guard lock(link_.Mutex());
    board_.SetPortDirection(port, word);
}

void ScriptRunner::SetPortOutput(int port, std::uint16_t word) {
    std::lock_guard lock(link_.Mutex());
    board_.SetPortOutput(port, word);
}

std::uint16_t ScriptRunner::PortInput(int port) {
    std::lock_guard lock(link_.Mutex());
    return board_.ports().Input(port);
}

void ScriptRunner::WaitUntil(TimePoint until) {
    std::unique_lock lock(link_.Mutex());
    // The predicate result is true only when stop_ ended the wait; a timeout returns false and the
    // script carries on.
    if (wake_.wait_until(lock, until, [this] { return stop_.load(); })) {
        throw ScriptStopped{};
    }
}

} // namespace lk::sim
