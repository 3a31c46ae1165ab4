/*
 * Runs the program given by LK3100_PROGRAM as a child with stdin on /dev/null and stdout and
 * stderr on pipes, and collects both streams into a ProcessResult. Pump is the only reader.
 * WaitForOutput and Finish call it in 20 ms steps against their own deadlines, and Finish reaps
 * the child once both pipes close. The destructor kills and reaps any child that Finish left
 * unreported.
 */
#include "Lk3100Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk::test {

Lk3100Process::Lk3100Process(const std::vector<std::string>& arguments, const std::string& folder) {
    int outPipe[2];
    int errPipe[2];
    // On failure no child starts, so Pump finds no pipes and Finish returns exitStatus -1.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        std::string program = LK3100_PROGRAM;
        argv.push_back(program.data());
        // execv takes writable char pointers, so the arguments are copied.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Without closing the parent's write ends, read never returns 0 and Finish would run to its
    // limit.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
}

Lk3100Process::~Lk3100Process() {
    if (pid_ > 0 && result_.exitStatus == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        close(out_);
    }
    if (err_ >= 0) {
        close(err_);
    }
}

bool Lk3100Process::Pump(int waitMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (out_ < 0 && err_ < 0) {
        return false;
    }
    // A timeout or poll error counts as still open, so callers go on to test their deadlines.
    if (poll(fds, 2, waitMs) <= 0) {
        return true;
    }
    // POLLHUP lets the last read see 0 and close the pipe, while EINTR leaves it open for the next
    // call.
    const auto drain = [](int& fd, short events, std::string& into) {
        if (fd < 0 || (events & (POLLIN | POLLHUP)) == 0) {
            return;
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(fd);
            fd = -1;
        }
    };
    drain(out_, fds[0].revents, result_.out);
    drain(err_, fds[1].revents, result_.err);
    return true;
}

bool Lk3100Process::WaitForOutput(const std::function<bool(const std::string&)>& seen,
                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!seen(result_.out)) {
        if (std::chrono::steady_clock::now() > deadline || !Pump(20)) {
            return seen(result_.out);
        }
    }
    return true;
}

void Lk3100Process::Signal(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

ProcessResult Lk3100Process::Finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Pump(20)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // pid_ is cleared so the destructor skips this child, and exitStatus stays -1.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return result_;
        }
    }
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
        // A death by signal maps to 128 plus the signal number, as shells do: SIGKILL (9) gives
        // 137.
        result_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result_;
}

ProcessResult RunLk3100(const std::vector<std::string>& arguments, const std::string& folder) {
    return Lk3100Process(arguments, folder).Finish();
}

} // namespace lk::test
