#include "script/ResultsList.h"

#include "script/ScriptText.h"

namespace lk::script {

void ResultsList::AddOutput(std::string text) {
    const bool continues = StripLineContinuation(text);
    if (continueLine_ && !lines_.empty()) {
        text.insert(0, lines_.back());
        lines_.pop_back();
    }
    continueLine_ = continues;
    AddLine(std::move(text));
}

void ResultsList::AddUnjoinedOutput(std::string text) {
    if (StripLineContinuation(text)) {
        continueLine_ = true;
    }
    AddLine(std::move(text));
}

void ResultsList::AddLine(std::string text) {
    MakeRoomForLine();
    lines_.push_back(std::move(text));
}

void ResultsList::AddUnchecked(std::string text) {
    lines_.push_back(std::move(text));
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
