/*
 * Runs a worker thread for one script run that reads the board's link byte by byte, assembles the
 * bytes into messages and carries each one out. Data-file requests are served on the thread
 * itself, while output, dialogs and end reports are posted to the ScriptHost, and the thread then
 * blocks on hostHandled_ until Acknowledge or Stop sets it. Start resets threadIdle_ and
 * notReading_ before launching Run, and Run sets them again only after closing the files and
 * publishing the stored paths. Stop stores its request before releasing hostHandled_, and
 * PostAndWait relies on that order.
 */
#include "script/ScriptRun.h"

#include "board/CLK3100Brd.h"
#include "script/DataFiles.h"

namespace lk::script {

namespace {

// How long the thread sleeps on the receive event when nothing is waiting.
constexpr int kIdleWaitMs = 10;

// Joins count bytes, most significant first: the bytes 0x01 0x02 0x03 give 0x010203 (66051), and a
// count of zero gives 0.
std::uint32_t BigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

} // namespace

// These are the requests after which the thread leaves Receive without reading more bytes, so
// PostAndWait can set notReading_ before it waits for the window.
bool EndsTheRun(HostMessage message) {
    switch (message) {
    case HostMessage::FOpenError:
    case HostMessage::FFormatError:
    case HostMessage::FStoreError:
    case HostMessage::End:
    case HostMessage::Error:
    case HostMessage::ThreadError:
    case HostMessage::MaxRxQueue:
    case HostMessage::CorruptMessage:
        return true;
    default:
        return false;
    }
}

ScriptRun::ScriptRun(CLK3100Brd& board, ScriptHost& host)
    : board_(board), host_(host), reader_(board.Link()) {
    threadIdle_.Set();
    notReading_.Set();
    hostHandled_.Set();
}

ScriptRun::~ScriptRun() {
    Stop();
    // The driver must not signal the event after it is gone.
    board_.Link().SetRxEvent(0, nullptr);
}

void ScriptRun::Start(std::string workingDirectory) {
    // The thread of an earlier run is stopped and joined first, so two threads never read the link
    // together.
    Stop();
    reader_.Reset();
    assembler_.Reset();
    {
        const std::lock_guard lock(storedMutex_);
        storedFiles_.clear();
    }
    stopRequested_ = 0;
    storeFileName_ = 0;
    storeLossReported_ = false;
    storeLostAtEnd_.reset();
    // Both events are reset before the thread exists, so a late reset cannot undo the Set at the
    // end of Run.
    threadIdle_.Reset();
    notReading_.Reset();
    thread_ = std::thread(&ScriptRun::Run, this, std::move(workingDirectory));
}

std::vector<std::string> ScriptRun::StoredFiles() const {
    const std::lock_guard lock(storedMutex_);
    return storedFiles_;
}

void ScriptRun::Stop() {
    stopRequested_ = 1;
    hostHandled_.Set();
    WaitIdle();
}

void ScriptRun::WaitIdle() {
    threadIdle_.Wait(-1);
    // The join is skipped when called on the run thread itself. After a first join, joinable is
    // false, so later calls only wait on the event.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void ScriptRun::Run(std::string workingDirectory) {
    std::vector<std::string> stored;
    {
        DataFileService files(std::move(workingDirectory), CompiledScriptStrings(), fileWrite_);
        // Without the driver's receive event the thread could not wait for bytes, so the run ends
        // with ThreadError before any byte is read.
        if (board_.Link().SetRxEvent(kFtEventRxChar, rxEvent_.DriverHandle()) != kFtOk) {
            PostAndWait(HostMessage::ThreadError);
        } else {
            Receive(files);
        }
        // The data files close here, each the way it was opened. The request that ended the
        // run is already posted; its handler waits for this thread and reports a loss.
        if (!files.CloseFiles() && !storeLossReported_) {
            storeLostAtEnd_ = storeFileName_;
        }
        stored = files.StoredPaths();
    }
    {
        const std::lock_guard lock(storedMutex_);
        storedFiles_ = std::move(stored);
    }
    // The events are set last, after storedFiles_ and storeLostAtEnd_ are written, so a WaitIdle
    // caller reads their final values.
    notReading_.Set();
    threadIdle_.Set();
}

void ScriptRun::Receive(DataFileService& files) {
    // The stop request is checked before each read. When no byte is waiting, the timed wait on
    // rxEvent_ means a stop goes unseen for only about kIdleWaitMs, even if the driver never
    // signals.
    while (stopRequested_ == 0) {
        std::uint8_t byte = 0;
        switch (reader_.Next(byte)) {
        case RxByteReader::Result::ThreadError:
            PostAndWait(HostMessage::ThreadError);
            return;
        case RxByteReader::Result::MaxRxQueue:
            PostAndWait(HostMessage::MaxRxQueue);
            return;
        case RxByteReader::Result::NoByte:
            rxEvent_.Wait(kIdleWaitMs);
            break;
        case RxByteReader::Result::Byte:
            switch (assembler_.Feed(byte)) {
            case FeedResult::Pending:
                break;
            case FeedResult::Complete:
                if (!Handle(assembler_.message(), files)) {
                    return;
                }
                break;
            case FeedResult::OversizedBlock:
                PostAndWait(HostMessage::CorruptMessage, 0, assembler_.message().Value());
                return;
            }
            break;
        }
    }
}

bool ScriptRun::Stored(bool written) {
    // Values that did not reach the file must not go unnoticed: the run ends with a message.
    if (!written) {
        storeLossReported_ = true;
        PostAndWait(HostMessage::FStoreError, storeFileName_);
    }
    return written;
}

bool ScriptRun::Sent(bool sent) {
    // A board left waiting for a frame that never came would stall the run without a word.
    if (!sent) {
        PostAndWait(HostMessage::ThreadError);
    }
    return sent;
}

void ScriptRun::PostAndWait(HostMessage message, std::uint8_t param, std::uint16_t value,
                            std::string text) {
    if (EndsTheRun(message)) {
        // This is set before the wait, so Abort, waiting in WaitUntilNotReading, learns that the
        // thread holds its last request even before the window has taken it.
        notReading_.Set();
    }
    // The reset comes before Post because the window may acknowledge before Post returns. A reset
    // after Post would wipe that acknowledgement and leave the thread waiting for good.
    hostHandled_.Reset();
    // A stop that signalled the event just before this reset must not be lost: it set the
    // request first, so it is seen here.
    if (stopRequested_ != 0) {
        return;
    }
    host_.Post({message, param, value, std::move(text)});
    hostHandled_.Wait(-1);
}

bool ScriptRun::Handle(const Message& message, DataFileService& files) {
    const std::uint8_t param = message.Param();
    const std::uint16_t value = message.Value();
    switch (message.code) {
    case BoardMessage::OpenReadFile: {
        // Opening closes the files open so far; a store file that lost values says so first.
        if (!Stored(files.CloseFiles())) {
            return false;
        }
        std::uint32_t count = 0;
        std::string report;
        // When the open fails because the service refused the format, FFormatError carries
        // data[1], the string index of the parse format. Any other failure is reported as an open
        // error.
        if (!files.OpenReadFile(param, message.data[1], count, report)) {
            if (files.FormatRefused()) {
                PostAndWait(HostMessage::FFormatError, param, message.data[1]);
            } else {
                PostAndWait(HostMessage::FOpenError, param);
            }
            return false;
        }
        PostAndWait(HostMessage::Print, 0, 0, std::move(report));
        return Sent(board_.ReportFileOpened(count));
    }
    case BoardMessage::OpenStoreFile:
        if (!Stored(files.CloseFiles())) {
            return false;
        }
        // The three bytes after the name index form a 24-bit big-endian number, and data[4] is
        // passed as it stands.
        if (!files.OpenStoreFile(param, BigEndian(&message.data[1], 3), message.data[4])) {
            PostAndWait(HostMessage::FOpenError, param);
            return false;
        }
        // This is set only after a successful open, so a later loss names the file that really
        // lost values.
        storeFileName_ = param;
        return true;
    case BoardMessage::ClearOutput:
        PostAndWait(HostMessage::Clear);
        return true;
    case BoardMessage::AddText:
        PostAndWait(HostMessage::AddText, param, value);
        return true;
    case BoardMessage::StoreValue:
        return Stored(files.StoreValue(param, value));
    case BoardMessage::ShowMessage:
        PostAndWait(HostMessage::MessageBox, param, value);
        return true;
    case BoardMessage::AskYesNo:
        PostAndWait(HostMessage::MessageBoxYesNo, param, value);
        return true;
    case BoardMessage::AskEntry:
        PostAndWait(HostMessage::MessageBoxEntry, param, value);
        return true;
    case BoardMessage::RequestFileData:
        // The first four data bytes form a 32-bit big-endian number. Each block the service
        // produces is sent to the board, and a failed send ends the run with ThreadError.
        return Sent(
            files.RequestFileData(BigEndian(message.data.data(), 4),
                                  [this](std::span<const std::uint16_t> block, bool fileEnded) {
                                      return board_.SendFileData(block, fileEnded);
                                  }));
    case BoardMessage::ScriptEnd:
        PostAndWait(HostMessage::End, param, value);
        return false;
    case BoardMessage::ScriptError:
        PostAndWait(HostMessage::Error, param, value);
        return false;
    case BoardMessage::StoreBlock: {
        if (!Sent(board_.AcknowledgeBlock())) {
            return false;
        }
        // The values start at data[3], two bytes each. With a value of 2, data[3..4] and
        // data[5..6] become two words, and the bytes 0x12 0x34 give 0x1234.
        blockValues_.resize(value);
        for (std::size_t i = 0; i < value; ++i) {
            blockValues_[i] = static_cast<std::uint16_t>(BigEndian(&message.data[3 + 2 * i], 2));
        }
        return Stored(files.StoreValues(param, blockValues_));
    }
    case BoardMessage::CloseFiles: {
        // The files are closed and FClose is posted before any loss is reported, so the window
        // acknowledges the close first.
        const bool finished = files.CloseFiles();
        PostAndWait(HostMessage::FClose);
        return Stored(finished);
    }
    }
    return true;
}

} // namespace lk::script
