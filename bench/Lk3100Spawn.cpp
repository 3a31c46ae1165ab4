/*
 * Runs lk3100 as a child process and watches it from outside. SpawnLk3100 starts it with stdin
 * from /dev/null and its output redirected, and WaitLk3100 reaps it for its exit status.
 * ThreadCpuSeconds reads each thread's CPU time from /proc, so it belongs before WaitLk3100, while
 * the process still exists.
 */
#include "Lk3100Spawn.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lk::bench {

pid_t SpawnLk3100(const std::vector<std::string>& arguments, const std::string& outFile,
                  const std::string& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     outFile.empty() ? "/dev/null" : outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errFile.empty() ? "/dev/null" : errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = LK3100_PROGRAM;
    // argv needs writable char pointers, so the arguments are copied, and the copies must live
    // until posix_spawn returns.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value; -1 then tells WaitLk3100 there is
    // nothing to wait for.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitLk3100(pid_t pid) {
    int status = 0;
    // A process ended by a signal rather than by exiting also gives -1.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
    std::map<std::string, double> seconds;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('(');
        // rfind for the closing parenthesis, since a thread name may itself contain one.
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(open + 1, close - open - 1);
        // After the name: state, then fields 4 to 13, then utime and stime.
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        double used = 0;
        // k is the field's position in the line, with the state at 3, so 14 and 15 are clock ticks
        // turned into seconds.
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k == 14 || k == 15) {
                used += std::stod(field) / ticks;
            }
        }
        // Threads with the same name are summed into one entry.
        seconds[name] += used;
    }
    return seconds;
}

} // namespace lk::bench
