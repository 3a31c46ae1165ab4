// What every lk3100 subcommand shares: the options that choose the kit, the kit session
// (started when a command first needs it, once per process, so chained commands share one
// boot), the queue of work in command-line order, output as text or JSON, and exit codes.
#pragma once

#include "kit/KitSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace lk::cli {

// The exit statuses of lk3100, as --help lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitCompileError = 1, // the script did not compile
    kExitUsage = 2,        // bad arguments: a usage message on stderr
    kExitLinkFailure = 3,  // the kit could not be started or stopped answering
    kExitAborted = 4,      // the script was aborted (Ctrl+C, Cancel, no answer left)
    kExitRunTimeError = 5, // the script stopped with a run-time error
    kExitFileError = 6,    // a file could not be read or written, or a system request failed
};
// The table of exit statuses for the help text.
std::string ExitStatusHelp();

// Ends the command with a message on stderr and the exit status.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // --driver, --firmware, --sim, --wait-reset, --json on the application.
    void AddSharedOptions(CLI::App& app);
    // Work of a command, run after the whole command line has parsed, in the order given.
    void Queue(std::function<void()> work) { work_.push_back(std::move(work)); }
    // Queues the work whenever the command appears on the command line.
    void QueueWhenGiven(CLI::App& command, std::function<void()> work);
    // Runs the queued work; returns the status of the last command that set one.
    int RunQueued();
    // A command's outcome other than success, without ending the commands after it.
    void SetExitStatus(int status) { exitStatus_ = status; }

    // The started kit; starts it on first use. Throws CommandFailure when it cannot start.
    KitSession& Kit();
    CLK3100Brd& Board() { return Kit().Board(); }
    // The communication failure of a board command: ends the program.
    [[noreturn]] static void CommunicationFailed();

    bool Json() const { return json_; }
    // One JSON document per command, on one line (JSON Lines when commands are chained).
    static void PrintJson(const nlohmann::json& document);
    // True when stderr is a terminal: progress is shown there.
    static bool ProgressOnTerminal();

private:
    void ApplyEnvironment() const;

    std::vector<std::function<void()>> work_;
    int exitStatus_ = kExitOk;
    std::unique_ptr<KitSession> kit_;
    std::unique_ptr<UserNotifier> notifier_;
    std::unique_ptr<BootProgress> progress_;
    std::string driver_;
    std::string firmware_;
    std::string sim_;
    double waitResetSeconds_ = 30;
    bool json_ = false;
};

// The header option of the register commands: 1 or 2.
void AddHeaderOption(CLI::App& command, std::uint8_t& header);

} // namespace lk::cli
