/*
 * Answers hands out lines of the answers file until it runs out, then falls back to the terminal,
 * or to no answer when stdin is not one. ReadTerminalLine polls stdin in 100 ms steps so that
 * Ctrl+C is noticed while waiting.
 */
#include "cli/Answers.h"

#include "cli/Context.h"
#include "cli/Interrupt.h"

#include <cerrno>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace lk::cli {

Answers::Answers(const std::string& answersFile) : path_(answersFile) {
    // With no path, fileDone_ stays true and Next goes straight to the terminal.
    if (path_.empty()) {
        return;
    }
    file_.open(path_);
    if (!file_) {
        throw CommandFailure(kExitFileError, "cannot read the answers file " + path_);
    }
    fileDone_ = false;
}

std::optional<std::string> Answers::Next(const std::string& shown) {
    if (!fileDone_) {
        std::string answer;
        if (std::getline(file_, answer)) {
            ++line_;
            // Drops the CR of a file saved with CRLF line ends.
            if (!answer.empty() && answer.back() == '\r') {
                answer.pop_back();
            }
            source_ = path_ + ":" + std::to_string(line_);
            // Echoes the prompt and the file's answer to stderr, so the log shows where it came
            // from.
            std::cerr << shown << answer << "   (" << source_ << ")\n";
            return answer;
        }
        // Once the file is exhausted it is never read again.
        fileDone_ = true;
    }
    if (isatty(STDIN_FILENO) != 1) {
        return std::nullopt;
    }
    source_ = "terminal";
    // Flushes stdout first so earlier output appears before the prompt.
    std::cout.flush();
    std::cerr << shown << std::flush;
    return ReadTerminalLine();
}

std::optional<std::string> ReadTerminalLine() {
    std::string line;
    for (;;) {
        if (Interrupted()) {
            std::cerr << '\n';
            return std::nullopt;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // The 100 ms time-out brings the loop back to the Interrupted check even when nothing is
        // typed.
        const int ready = poll(&input, 1, 100);
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (ready <= 0) {
            continue;
        }
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of input gives no answer, even when part of a line was already typed.
        if (got <= 0) {
            return std::nullopt;
        }
        if (c == '\n') {
            return line;
        }
        // CR is dropped, so a line typed as CR LF comes back without it.
        if (c != '\r') {
            line += c;
        }
    }
}

} // namespace lk::cli
