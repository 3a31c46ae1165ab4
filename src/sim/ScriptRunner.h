// The board's script support, owned by the board: the script and trace frames of the firmware,
// and the board thread that runs the interpreter.
//
// Firmware handlers run under the kit's lock; the board thread takes it for all it shares.
//
// - The table takes 4096 commands and the stop the download closes with; a longer download
//   does not start but reports error 1 at command 4097. An initial value outside data memory
//   makes the start report error 3 at command 0.
// - A new download or start while a script runs ends that run first (ScriptEnd, aborted), so
//   a board left waiting by a host that gave up serves the next run. An abort that comes
//   before the board thread took the start still aborts that run, at command 0.
// - Each start clears the trace and turns logging off; a reset stops the run without a word
//   and forgets the script and the trace. Replies nobody waits for are dropped.
#pragma once

#include "sim/BoardLink.h"
#include "sim/CommandParser.h"
#include "sim/ScriptInterpreter.h"
#include "sim/ScriptProgram.h"
#include "sim/ScriptServices.h"
#include "sim/ScriptTrace.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace lk::sim {

class Board;
class Firmware;

class ScriptRunner : private ScriptServices {
public:
    ScriptRunner(Board& board, Firmware& firmware, BoardLink& link);
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Stops a run without a word to the host and ends the board thread. Call without the lock.
    void ShutDown();
    // Board reset, under the lock: the script, its run and its trace are gone.
    void Reset();

    // Test access, under the lock.
    bool Running() const;
    const ScriptTrace& Trace() const;

private:
    void DefineCommands(Firmware& firmware);
    void Start();
    // Asks a run in progress to stop; it then reports ScriptEnd (aborted).
    void Abort();
    void Reply(AwaitedReply reply, std::uint32_t value);
    void FileData(CommandParser::Params params, bool last);
    void SendTrace(Firmware& firmware, std::uint32_t start, std::uint16_t count);
    void Main();
    void Finish(std::unique_lock<std::mutex>& lock, const ScriptInterpreter::Ending& ending);

    // ScriptServices, on the board thread.
    bool StopRequested() const override;
    void Send(std::span<const std::uint8_t> message) override;
    std::uint32_t SendAndWait(std::span<const std::uint8_t> message, AwaitedReply reply) override;
    std::size_t RequestFileData(std::span<std::uint16_t> into, bool& ended) override;
    std::uint16_t ReadRegister(std::uint8_t header, std::uint8_t address, int bytes,
                               std::uint32_t timestampUs) override;
    void WriteRegister(std::uint8_t header, std::uint8_t address, std::uint16_t value, int bytes,
                       std::uint32_t timestampUs) override;
    void SetLogging(bool on) override;
    void SetPortDirection(int port, std::uint16_t word) override;
    void SetPortOutput(int port, std::uint16_t word) override;
    std::uint16_t PortInput(int port) override;
    void WaitUntil(TimePoint until) override;
    // With the lock held: sends, and throws ScriptStopped instead when the run must stop.
    TimePoint SendLocked(std::unique_lock<std::mutex>& lock, std::span<const std::uint8_t> bytes);
    void Record(std::uint8_t header, bool isRead, std::uint8_t address, std::uint16_t value,
                int bytes, std::uint32_t timestampUs);

    Board& board_;
    BoardLink& link_;
    ScriptProgram program_;
    ScriptTrace trace_;
    // Made with the board thread, on the first start.
    std::unique_ptr<ScriptInterpreter> interpreter_;
    std::thread thread_;
    std::condition_variable wake_;

    // All below under the kit's lock; stop_ is also read without it.
    bool startPending_ = false;
    bool abortPending_ = false; // an abort that came before the board thread took the start
    bool running_ = false;
    bool quit_ = false;
    bool silent_ = false; // a stopped run says nothing (reset, shut-down)
    std::atomic<bool> stop_{false};
    bool logging_ = false;
    std::optional<AwaitedReply> awaited_;
    bool replied_ = false;
    std::uint32_t answer_ = 0;
    // File data being waited for.
    bool awaitingFileData_ = false;
    std::span<std::uint16_t> fileInto_;
    std::size_t fileGot_ = 0;
    bool fileEnded_ = false;
};

} // namespace lk::sim
