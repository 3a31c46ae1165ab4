// The run thread of a script: it listens to the board for the whole run, serves the data-file
// requests itself and hands everything that needs the window to a ScriptHost, waiting until
// the window side has taken each request. Owned by the script page; tests drive it directly.
#pragma once

#include "link/Event.h"
#include "script/DataFiles.h"
#include "script/MessageAssembler.h"
#include "script/RxByteReader.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lk {
class CLK3100Brd;
}

namespace lk::script {

// What the run thread asks the window side to do.
enum class HostMessage {
    AddText,         // param: string index, value
    Print,           // text: a line of the run thread's own
    Clear,           // empty the results list
    MessageBox,      // param: string index, value; answer with ResumeScript or abort
    MessageBoxYesNo, // as MessageBox
    MessageBoxEntry, // as MessageBox
    FOpenError,      // param: string index of the file name; the run has ended
    FStoreError,     // param: string index of the file name; the run has ended
    FClose,          // the data files are closed; answer with AcknowledgeClose
    End,             // param: 0 finished, 1 aborted; value: command index
    Error,           // param: run-time error number; value: command index
    FFormatError,    // param: string index of the file name; value: of its parse format;
                     // the run has ended
    ThreadError,     // the link failed while receiving or sending; the run has ended
    MaxRxQueue,      // the host fell too far behind the board
    CorruptMessage,  // value: the count of a store block larger than the board can send;
                     // the run has ended
};

// Whether the run thread has ended when it posts this request.
bool EndsTheRun(HostMessage message);

struct HostRequest {
    HostMessage message{};
    std::uint8_t param = 0;
    std::uint16_t value = 0;
    std::string text;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Hands the request over without waiting (the GUI queues a call into its thread). The
    // handler's first step is ScriptRun::Acknowledge(). Called on the run thread.
    virtual void Post(HostRequest request) = 0;
};

class ScriptRun {
public:
    ScriptRun(CLK3100Brd& board, ScriptHost& host);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Starts the thread for a script just started on the board. Data files are found relative
    // to workingDirectory. A thread still alive is stopped first.
    void Start(std::string workingDirectory);
    // Makes a thread still alive leave, and waits until it has closed its files.
    void Stop();
    // The window side has taken the current request.
    void Acknowledge() { hostHandled_.Set(); }
    // Waits until the thread has ended and closed its files.
    void WaitIdle();
    // Waits, at most timeoutMs, until the thread no longer reads the link: it has ended, or
    // it waits for the window to take the request that ends the run.
    bool WaitUntilNotReading(int timeoutMs) { return notReading_.Wait(timeoutMs); }
    // After WaitIdle: the string index of the store file's name when closing it at the end of
    // the run lost values that no request had reported yet.
    std::optional<std::uint8_t> StoreLostAtEnd() const { return storeLostAtEnd_; }
    // How the data files reach the disk (tests put a full disk here); for runs started later.
    void SetFileWrite(FileWrite write) { fileWrite_ = std::move(write); }
    // The data files the last run opened for storing (known once its thread has ended).
    std::vector<std::string> StoredFiles() const;

private:
    void Run(std::string workingDirectory);
    void Receive(DataFileService& files);
    // Carries out one message; false when it ends the run.
    bool Handle(const Message& message, DataFileService& files);
    void PostAndWait(HostMessage message, std::uint8_t param = 0, std::uint16_t value = 0,
                     std::string text = {});
    // Reports a failed store and tells whether the run goes on.
    bool Stored(bool written);
    // Reports a frame the link did not take and tells whether the run goes on.
    bool Sent(bool sent);

    CLK3100Brd& board_;
    ScriptHost& host_;
    RxByteReader reader_;
    MessageAssembler assembler_;
    Event rxEvent_{false};
    Event hostHandled_{true};
    Event threadIdle_{true};
    Event notReading_{true};
    std::atomic<int> stopRequested_{0};
    std::vector<std::uint16_t> blockValues_;
    std::uint8_t storeFileName_ = 0;
    bool storeLossReported_ = false;
    std::optional<std::uint8_t> storeLostAtEnd_;
    FileWrite fileWrite_;
    mutable std::mutex storedMutex_;
    std::vector<std::string> storedFiles_;
    std::thread thread_;
};

} // namespace lk::script
