// lk3100 run SCRIPT: compile, download and run a script on the kit through the script page's
// own session, serving its requests on the terminal: output texts on stdout as the results
// list shows them, questions answered from the answers file or the terminal. Ctrl+C aborts
// the script on the board and closes its files; a second Ctrl+C ends at once.
#include "cli/Answers.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/Interrupt.h"
#include "cli/ScriptCompile.h"
#include "cli/TraceOutput.h"
#include "script/ScriptSession.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace lk::cli {

namespace {

// How often the main thread takes the session's calls while output streams in.
constexpr auto kBatchInterval = std::chrono::milliseconds(5);

struct RunArguments {
    std::string script;
    std::string answers;
    std::string trace;
};

// The user-interface side of a run: a queue of the session's calls that the main thread
// works through, and the view that prints and asks on the terminal.
class TerminalRun : public script::ScriptView {
public:
    TerminalRun(CLK3100Brd& board, const std::string& answersFile)
        : answers_(answersFile), terminalOut_(isatty(STDOUT_FILENO) == 1),
          session_(board, *this, [this](std::function<void()> call) { Post(std::move(call)); }) {
        session_.SetResultsObserver(
            [this](const std::string& line, bool replacesLast) { Print(line, replacesLast); });
    }

    // Runs the script until its end; returns how it ended, or none when it never started.
    std::optional<script::RunEnd> Run(const std::string& script) {
        const std::filesystem::path path = std::filesystem::absolute(script);
        session_.Run(path.string(), path.parent_path().string() + "/");
        if (!session_.controls().running) {
            EndOutput();
            return communicationFailed_ ? std::optional(script::RunEnd::LinkFailed) : std::nullopt;
        }
        while (!end_) {
            std::deque<std::function<void()>> calls;
            {
                std::unique_lock lock(mutex_);
                posted_.wait_for(lock, std::chrono::milliseconds(50),
                                 [this] { return !calls_.empty(); });
                calls.swap(calls_);
            }
            const auto batchStart = std::chrono::steady_clock::now();
            for (const auto& call : calls) {
                call();
            }
            if (!calls.empty() && !end_) {
                // Let the next batch gather: one wake-up and one write for many lines, not one
                // for each of the 60,000 a second a script may print.
                std::this_thread::sleep_until(batchStart + kBatchInterval);
            }
            if (Interrupted() && !abortSent_ && !end_) {
                abortSent_ = true;
                std::cerr << "lk3100: aborting the script (Ctrl+C again ends at once)\n";
                session_.Abort();
            }
        }
        EndOutput();
        return end_;
    }

    bool TraceHeld() const { return session_.controls().seeTraceEnabled; }

    // --- ScriptView ---
    bool ShowScriptMessage(const std::string& text) override {
        Print("Script Message: " + text, false);
        return true;
    }
    script::YesNoAnswer AskYesNo(const std::string& question) override {
        for (;;) {
            const auto answer = Ask(question + " [yes/no/cancel]: ");
            if (!answer || *answer == "cancel") {
                return script::YesNoAnswer::Abort;
            }
            if (*answer == "yes" || *answer == "y") {
                return script::YesNoAnswer::Yes;
            }
            if (*answer == "no" || *answer == "n") {
                return script::YesNoAnswer::No;
            }
            std::cerr << "lk3100: " << answers_.Source() << ": answer yes, no or cancel, not \""
                      << *answer << "\"\n";
            if (!answers_.FromTerminal()) {
                return script::YesNoAnswer::Abort;
            }
        }
    }
    std::optional<std::string> AskEntry(const std::string& prompt,
                                        const std::string& text) override {
        const auto answer = Ask(prompt + " [" + text + "]: ");
        if (!answer || *answer == "cancel") {
            return std::nullopt;
        }
        // An empty answer keeps the value the dialog offers.
        return answer->empty() ? text : *answer;
    }
    void ShowError(const std::string& text) override {
        FlushOutput();
        std::cerr << "lk3100: " << text << '\n';
    }
    void CommunicationFailure() override {
        communicationFailed_ = true;
        end_ = script::RunEnd::LinkFailed;
    }
    // Once a batch: a pipe or a file sees the output while the script runs.
    void Refresh() override { std::cout.flush(); }
    void RunEnded(script::RunEnd how) override {
        if (!end_) {
            end_ = how;
        }
    }

private:
    void Post(std::function<void()> call) {
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        posted_.notify_one();
    }

    std::optional<std::string> Ask(const std::string& shown) {
        FlushOutput();
        auto answer = answers_.Next(shown);
        if (!answer) {
            if (Interrupted()) {
                abortSent_ = true; // the answer Abort aborts the script
            } else {
                std::cerr << "lk3100: the script asks a question and there is no answer left "
                             "and no terminal to ask; aborting the run\n";
            }
        }
        return answer;
    }

    // Output texts stream out as the results list takes them: a line stays open until the
    // next begins, since an output text may still be joined to it. Carriage returns and the
    // line breaks a text carries at its ends are the list's, not the terminal's.
    static std::string Cleaned(const std::string& line) {
        std::string text;
        text.reserve(line.size());
        for (const char c : line) {
            if (c != '\r') {
                text += c;
            }
        }
        const auto first = text.find_first_not_of('\n');
        if (first == std::string::npos) {
            return {};
        }
        text.erase(text.find_last_not_of('\n') + 1);
        text.erase(0, first);
        return text;
    }
    void Print(const std::string& line, bool replacesLast) {
        std::string text = Cleaned(line);
        if (replacesLast && lineOpen_ && text.starts_with(openText_)) {
            std::cout.write(text.data() + openText_.size(),
                            static_cast<std::streamsize>(text.size() - openText_.size()));
        } else {
            if (lineOpen_) {
                std::cout << '\n';
            }
            std::cout << text;
        }
        lineOpen_ = true;
        openText_ = std::move(text);
    }
    void EndOutput() {
        if (lineOpen_) {
            std::cout << '\n';
            lineOpen_ = false;
        }
        std::cout.flush();
    }
    void FlushOutput() {
        if (lineOpen_ && terminalOut_) {
            std::cout << '\n';
            lineOpen_ = false;
        }
        std::cout.flush();
    }

    Answers answers_;
    bool terminalOut_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
    std::optional<script::RunEnd> end_;
    bool abortSent_ = false;
    bool communicationFailed_ = false;
    bool lineOpen_ = false;
    std::string openText_; // the open line as printed
    script::ScriptSession session_;
};

void Run(Context& context, const RunArguments& arguments) {
    // Compile errors go to stderr where editors find them, before the kit is started.
    const CompileReport report = CompileScriptFile(arguments.script, {});
    for (const std::string& error : report.errors) {
        std::cerr << error << '\n';
    }
    if (!report.errors.empty()) {
        throw CommandFailure(kExitCompileError, {});
    }
    CLK3100Brd& board = context.Board();
    std::optional<script::RunEnd> end;
    bool traceHeld = false;
    {
        TerminalRun run(board, arguments.answers);
        end = run.Run(arguments.script);
        traceHeld = run.TraceHeld();
    }
    if (!end) {
        throw CommandFailure(kExitCompileError, "the script was not started");
    }
    if (*end == script::RunEnd::LinkFailed) {
        Context::CommunicationFailed();
    }
    if (!arguments.trace.empty()) {
        if (traceHeld) {
            SaveTraceFile(board, arguments.trace);
        } else {
            std::cerr << "lk3100: the board recorded no trace; " << arguments.trace
                      << " is not written\n";
        }
    }
    switch (*end) {
    case script::RunEnd::Finished:
        break;
    case script::RunEnd::Aborted:
        throw CommandFailure(kExitAborted, {});
    case script::RunEnd::RunTimeError:
        throw CommandFailure(kExitRunTimeError, {});
    case script::RunEnd::LinkFailed:
        break;
    }
}

void AddRun(CLI::App& app, Context& context) {
    auto arguments = std::make_shared<RunArguments>();
    CLI::App* command = app.add_subcommand(
        "run", "Compile, download and run a script; its output on stdout, its questions "
               "answered from --answers or the terminal; Ctrl+C aborts it on the board");
    command->add_option("SCRIPT", arguments->script, "the script file (.pes, .cbs)")->required();
    command->add_option("--answers", arguments->answers,
                        "answers to the script's questions, one a line: yes, no, cancel or a "
                        "value (an empty line keeps the value offered)");
    command->add_option("--trace", arguments->trace,
                        "after the run, save the board's trace to this file as the trace "
                        "viewer saves it");
    command->footer(ExitStatusHelp());
    context.QueueWhenGiven(*command, [&context, arguments] { Run(context, *arguments); });
}

} // namespace

LK_CLI_COMMAND("run", AddRun)

} // namespace lk::cli
