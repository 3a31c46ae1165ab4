// lk3100 run as a separate process, as a shell or a test sequencer runs it: arguments, the
// simulated kit's environment, stdin from a file or nothing, stdout and stderr collected.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lk::test {

struct ProcessResult {
    int exitStatus = -1; // -1 when it did not end by itself in time
    std::string out;
    std::string err;
};

class Lk3100Process {
public:
    // Starts lk3100 with the arguments in folder, stdin from /dev/null.
    Lk3100Process(const std::vector<std::string>& arguments, const std::string& folder);
    ~Lk3100Process();
    Lk3100Process(const Lk3100Process&) = delete;
    Lk3100Process& operator=(const Lk3100Process&) = delete;

    // Collects output until seen(stdout) holds or the time is up; false when it did not.
    bool WaitForOutput(const std::function<bool(const std::string& out)>& seen,
                       std::chrono::milliseconds limit);
    void Signal(int signal);
    // Collects output until the process ends (or the limit passes: it is then killed).
    ProcessResult Finish(std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    // Reads what is there, waiting at most waitMs; false once both pipes are closed.
    bool Pump(int waitMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    ProcessResult result_;
};

// Runs lk3100 to its end.
ProcessResult RunLk3100(const std::vector<std::string>& arguments, const std::string& folder);

} // namespace lk::test
