// The script page's results list without its widget: at most 500 lines, and the "\c" rule
// that joins a script's output texts into one line. The script page binds its list to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace lk::script {

class ResultsList {
public:
    static constexpr std::size_t kMaxLines = 500;

    // Told of every line as it is added; replacesLast when it is the last line with a joined
    // output text appended. Faces that stream the results (the command line) follow it.
    using LineObserver = std::function<void(const std::string& line, bool replacesLast)>;
    void SetLineObserver(LineObserver observer) { observer_ = std::move(observer); }

    // A script output text: a trailing "\c" is removed and makes the next output join this line;
    // a text that follows such a line is joined to the last line.
    void AddOutput(std::string text);
    // The entry dialog's error text: always a new line, but a trailing "\c" still makes the next
    // output join it.
    void AddUnjoinedOutput(std::string text);
    // Any other line: it neither joins nor changes whether the next output joins.
    void AddLine(std::string text);
    // The lines that bypass the 500-line check.
    void AddUnchecked(std::string text);
    // Removes the first line while the list is full, as before any checked addition.
    void MakeRoomForLine();
    void Clear();
    // Each run starts with no pending join.
    void ResetContinueLine() { continueLine_ = false; }

    bool continueLine() const { return continueLine_; }
    const std::deque<std::string>& lines() const { return lines_; }

    // What lets a view follow the list by its changes instead of copying it whole: the number
    // of the first line (lines dropped from the front since the last Clear) and the number of
    // Clears. Only the last line is ever rewritten (a joined output).
    std::uint64_t firstLineNumber() const { return firstLineNumber_; }
    std::uint64_t clearCount() const { return clearCount_; }

private:
    void Push(std::string text, bool replacesLast);

    std::deque<std::string> lines_;
    LineObserver observer_;
    bool continueLine_ = false;
    std::uint64_t firstLineNumber_ = 0;
    std::uint64_t clearCount_ = 0;
};

} // namespace lk::script
