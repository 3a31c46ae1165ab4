/*
 * Keeps the results as a deque of at most kMaxLines lines, dropping lines from the front and
 * counting each drop in firstLineNumber_. Every addition ends in Push, which tells the observer.
 * When StripLineContinuation reports a removed marker, continueLine_ is set, and the next
 * AddOutput takes the last line back out and puts it in front of the new text.
 */
#include "script/ResultsList.h"

#include "script/ScriptText.h"

namespace lk::script {

void ResultsList::AddOutput(std::string text) {
    const bool continues = StripLineContinuation(text);
    // A join needs a line to append to, so after Clear a pending join simply starts a new line.
    const bool joins = continueLine_ && !lines_.empty();
    if (joins) {
        // The line is popped before MakeRoomForLine, so joining onto the last line of a full
        // 500-line list leaves 499 lines and drops nothing.
        text.insert(0, lines_.back());
        lines_.pop_back();
    }
    continueLine_ = continues;
    MakeRoomForLine();
    Push(std::move(text), joins);
}

void ResultsList::AddUnjoinedOutput(std::string text) {
    if (StripLineContinuation(text)) {
        continueLine_ = true;
    }
    AddLine(std::move(text));
}

void ResultsList::AddLine(std::string text) {
    MakeRoomForLine();
    Push(std::move(text), false);
}

void ResultsList::AddUnchecked(std::string text) {
    Push(std::move(text), false);
}

void ResultsList::Push(std::string text, bool replacesLast) {
    lines_.push_back(std::move(text));
    if (observer_) {
        observer_(lines_.back(), replacesLast);
    }
}

void ResultsList::MakeRoomForLine() {
    while (lines_.size() >= kMaxLines) {
        lines_.pop_front();
        ++firstLineNumber_;
    }
}

void ResultsList::Clear() {
    lines_.clear();
    firstLineNumber_ = 0;
    ++clearCount_;
}

} // namespace lk::script
