#include "script/ScriptRun.h"

#include "board/CLK3100Brd.h"
#include "script/DataFiles.h"

namespace lk::script {

namespace {

// How long the thread sleeps on the receive event when nothing is waiting.
constexpr int kIdleWaitMs = 10;

std::uint32_t BigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

bool EndsTheRun(HostMessage message) {
    switch (message) {
    case HostMessage::FOpenError:
    case HostMessage::FStoreError:
    case HostMessage::End:
    case HostMessage::Error:
    case HostMessage::ThreadError:
    case HostMessage::MaxRxQueue:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    Stop();
    reader_.Reset();
    assembler_.Reset();
    {
        const std::lock_guard lock(storedMutex_);
        storedFiles_.clear();
    }
    stopRequested_ = 0;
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
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void ScriptRun::Run(std::string workingDirectory) {
    std::vector<std::string> stored;
    {
        DataFileService files(std::move(workingDirectory));
        if (board_.Link().SetRxEvent(kFtEventRxChar, rxEvent_.DriverHandle()) != kFtOk) {
            PostAndWait(HostMessage::ThreadError);
        } else {
            Receive(files);
        }
        stored = files.StoredPaths();
    } // the data files close here, each the way it was opened
    {
        const std::lock_guard lock(storedMutex_);
        storedFiles_ = std::move(stored);
    }
    notReading_.Set();
    threadIdle_.Set();
}

void ScriptRun::Receive(DataFileService& files) {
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
            if (assembler_.Feed(byte) && !Handle(assembler_.message(), files)) {
                return;
            }
            break;
        }
    }
}

bool ScriptRun::Stored(bool written) {
    // Values that did not reach the file must not go unnoticed: the run ends with a message.
    if (!written) {
        PostAndWait(HostMessage::FStoreError, storeFileName_);
    }
    return written;
}

void ScriptRun::PostAndWait(HostMessage message, std::uint8_t param, std::uint16_t value,
                            std::string text) {
    if (EndsTheRun(message)) {
        notReading_.Set();
    }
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
        std::uint32_t count = 0;
        std::string report;
        if (!files.OpenReadFile(param, message.data[1], count, report)) {
            PostAndWait(HostMessage::FOpenError, param);
            return false;
        }
        PostAndWait(HostMessage::Print, 0, 0, std::move(report));
        board_.ReportFileOpened(count);
        return true;
    }
    case BoardMessage::OpenStoreFile:
        if (!files.OpenStoreFile(param, BigEndian(&message.data[1], 3), message.data[4])) {
            PostAndWait(HostMessage::FOpenError, param);
            return false;
        }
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
        if (files.ReadFileOpen()) {
            files.RequestFileData(BigEndian(message.data.data(), 4),
                                  [this](std::span<const std::uint16_t> block, bool fileEnded) {
                                      board_.SendFileData(block, fileEnded);
                                  });
        }
        return true;
    case BoardMessage::ScriptEnd:
        PostAndWait(HostMessage::End, param, value);
        return false;
    case BoardMessage::ScriptError:
        PostAndWait(HostMessage::Error, param, value);
        return false;
    case BoardMessage::StoreBlock: {
        board_.AcknowledgeBlock();
        blockValues_.resize(value);
        for (std::size_t i = 0; i < value; ++i) {
            blockValues_[i] = static_cast<std::uint16_t>(BigEndian(&message.data[3 + 2 * i], 2));
        }
        return Stored(files.StoreValues(param, blockValues_));
    }
    case BoardMessage::CloseFiles: {
        const bool finished = files.CloseFiles();
        PostAndWait(HostMessage::FClose);
        return Stored(finished);
    }
    }
    return true;
}

} // namespace lk::script
