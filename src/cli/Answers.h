// Where a running script's questions get their answers on the command line: first the
// answers file, one answer a line (yes, no, cancel, or a value), then the terminal when stdin
// is one. With neither, there is no answer and the run is aborted.
#pragma once

#include <fstream>
#include <optional>
#include <string>

namespace lk::cli {

class Answers {
public:
    // Throws a file failure when the answers file cannot be read; empty path: none.
    explicit Answers(const std::string& answersFile);

    // The next answer for the question, or none when there is none to be had (no answers
    // left and no terminal, end of input, or Ctrl+C). Shown is the prompt on the terminal.
    std::optional<std::string> Next(const std::string& shown);
    // Where the last answer came from, for messages: "answers.txt:3" or "terminal".
    const std::string& Source() const { return source_; }
    bool FromTerminal() const { return source_ == "terminal"; }

private:
    std::string path_;
    std::ifstream file_;
    int line_ = 0;
    bool fileDone_ = true;
    std::string source_;
};

// Reads one line from stdin; none at end of input or when Ctrl+C arrives meanwhile.
std::optional<std::string> ReadTerminalLine();

} // namespace lk::cli
