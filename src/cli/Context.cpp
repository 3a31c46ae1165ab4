/*
 * Holds what every lk3100 subcommand shares. Options are parsed into members, and ApplyEnvironment
 * writes them into the environment just before the one KitSession is built. QueueWhenGiven defers
 * each command's work so that RunQueued runs it after parsing, in command-line order. Kit() builds
 * and starts the session on first use, with a stderr notifier and, when stderr is a terminal, a
 * progress line; if the start fails it throws CommandFailure with kExitLinkFailure. Text goes to
 * stdout, and JSON goes there as one line per document.
 */
#include "cli/Context.h"

#include "cli/Interrupt.h"
#include "link/SimDriver.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace lk::cli {

namespace {

constexpr char kDriverVariable[] = "LK3100_DRIVER";

// Messages of the board layers go to stderr; the command's outcome decides the exit.
class StderrNotifier : public UserNotifier {
public:
    // The first argument is dropped; only the text is printed, with the same "lk3100: " prefix as
    // the tool's other messages.
    void ShowStopMessage(std::string_view, std::string_view text) override {
        std::cerr << "lk3100: " << text << '\n';
    }
    // Left empty, so the process is not ended from here.
    void RequestProgramEnd() override {}
};

// The firmware download's progress, drawn on one terminal line.
class TerminalBootProgress : public BootProgress {
public:
    // Open draws 0% at once, and Close ends the line so that later stderr output starts on a fresh
    // line.
    void Open() override { Draw(0); }
    void SetPosition(int position) override { Draw(position); }
    void Close() override { std::cerr << '\n'; }

private:
    // The leading \r returns to the start of the line, so each call overwrites the previous
    // percentage in place.
    static void Draw(int position) {
        std::cerr << "\rLoading the firmware... " << position << "%" << std::flush;
    }
};

} // namespace

// Mirrors the ExitCode values 0 to 6 in Context.h; a change to a code needs the matching change
// here.
std::string ExitStatusHelp() {
    return "Exit status:\n"
           "  0  success; a script ran to its end\n"
           "  1  the script did not compile (errors on stderr as SCRIPT:LINE: message)\n"
           "  2  bad arguments or refused input\n"
           "  3  the kit could not be started, or a board command failed\n"
           "  4  the script was aborted (Ctrl+C, Cancel, or no answer left)\n"
           "  5  the script stopped with a run-time error\n"
           "  6  a file could not be read or written, or the system refused a request\n";
}

Context::Context() = default;
Context::~Context() = default;

// Values land in the members while parsing, before any queued work runs. --wait-reset is limited
// to 0 through 86400 seconds, and the help shows the member's default of 30.
void Context::AddSharedOptions(CLI::App& app) {
    app.add_option("--driver", driver_,
                   "USB driver: d2xx (the vendor library), libftdi (libftdi1) or sim (the "
                   "simulated kit); overrides LK3100_DRIVER");
    app.add_option("--firmware", firmware_,
                   "firmware file to boot the board with; "
                   "overrides LK3100_FIRMWARE");
    app.add_option("--sim", sim_,
                   "simulated kit options key=value,... (header1, header2, name, ua, boot, card, "
                   "pace); overrides LK3100_SIM and implies --driver sim unless it is given");
    app.add_option("--wait-reset", waitResetSeconds_,
                   "seconds to keep asking a silent board while its reset button is awaited")
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    app.add_flag("--json", json_, "machine-readable output (one JSON document per command)");
}

// Only options that were given overwrite the environment; empty ones leave any existing variable
// as it was. --sim sets the driver to sim only when --driver is absent, and an explicit --driver
// is written afterwards, so "--sim x --driver d2xx" ends with d2xx.
void Context::ApplyEnvironment() const {
    if (!sim_.empty()) {
        setenv(kSimOptionsVariable, sim_.c_str(), 1);
        if (driver_.empty()) {
            setenv(kDriverVariable, "sim", 1);
        }
    }
    if (!driver_.empty()) {
        setenv(kDriverVariable, driver_.c_str(), 1);
    }
    if (!firmware_.empty()) {
        setenv(kFirmwareVariable, firmware_.c_str(), 1);
    }
}

// CLI11 calls the callback when this subcommand was given. The callback only queues the work, so
// nothing touches the kit while parsing. The lambda captures this, so the Context must outlive the
// app's callbacks.
void Context::QueueWhenGiven(CLI::App& command, std::function<void()> work) {
    command.callback([this, work = std::move(work)] { Queue(work); });
}

// Runs the work in queue order. A CommandFailure thrown by one item leaves this loop, and the
// items after it do not run. The status stays kExitOk unless some work called SetExitStatus.
int Context::RunQueued() {
    for (const auto& work : work_) {
        work();
    }
    return exitStatus_;
}

// Later calls return the session built by the first call, so chained commands share one boot.
KitSession& Context::Kit() {
    if (kit_ != nullptr) {
        return *kit_;
    }
    ApplyEnvironment();
    kit_ = std::make_unique<KitSession>();
    notifier_ = std::make_unique<StderrNotifier>();
    kit_->SetNotifier(notifier_.get());
    // The progress line is attached only for a terminal, so \r redraws never fill a redirected
    // log.
    if (ProgressOnTerminal()) {
        progress_ = std::make_unique<TerminalBootProgress>();
        kit_->SetBootProgress(progress_.get());
    }
    kit_->ShortenWaitsForInstantKit();

    // Converts the double seconds to steady_clock ticks. With 30, the deadline is now plus 30 s;
    // with 0, the deadline is already reached and the keep-asking check is false at once.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(waitResetSeconds_));
    // The first callable shows the prompt, and the second one says whether to keep probing: it
    // turns false once Ctrl+C arrives or the deadline passes.
    const ResetWait wait{
        [] { std::cerr << "Press the reset button on the LK3100 board" << std::endl; },
        [deadline] { return !Interrupted() && std::chrono::steady_clock::now() < deadline; }};
    const KitOutcome outcome = kit_->Start(wait);
    if (!outcome) {
        std::string message = "cannot start the kit: ";
        message += DescribeFailure(outcome.failure);
        // An interrupted probe replaces the whole message, but a header suffix can still follow.
        if (outcome.failure == KitFailure::ProbeStopped && Interrupted()) {
            message = "interrupted while waiting for the board's reset button";
        }
        // A nonzero header is appended, e.g. " (header 2)".
        if (outcome.header != 0) {
            message += " (header " + std::to_string(outcome.header) + ")";
        }
        throw CommandFailure(kExitLinkFailure, message);
    }
    return *kit_;
}

void Context::CommunicationFailed() {
    throw CommandFailure(kExitLinkFailure, "Error - Unable to communicate with LK3100 kit\n"
                                           "Check connections and restart the program");
}

void Context::PrintJson(const nlohmann::json& document) {
    // Board names and script texts are bytes, not always UTF-8: such bytes print as U+FFFD.
    std::cout << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// isatty returns 1 only for a terminal.
bool Context::ProgressOnTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

// IsMember rejects any header other than 1 or 2 while parsing.
void AddHeaderOption(CLI::App& command, std::uint8_t& header) {
    command.add_option("--header", header, "the Q-WIRE header that carries the device")
        ->check(CLI::IsMember({1, 2}))
        ->default_str("1"); // a byte would show as a character
}

} // namespace lk::cli
