#include "sim/ScriptProgram.h"

#include <algorithm>

namespace lk::sim {

ScriptProgram::ScriptProgram() : initialData_(kDataBufferWords, 0) {
    commands_.reserve(kCommandTableRecords);
}

void ScriptProgram::Clear() {
    commands_.clear();
    std::fill(initialData_.begin(), initialData_.end(), 0);
    tooLarge_ = false;
    badInitialValue_ = false;
}

void ScriptProgram::Append(const CommandWords& command) {
    if (commands_.size() == kCommandTableRecords) {
        tooLarge_ = true;
        return;
    }
    commands_.push_back(command);
}

void ScriptProgram::SetInitialValue(std::uint16_t location, std::uint16_t value) {
    if (location >= initialData_.size()) {
        badInitialValue_ = true;
        return;
    }
    initialData_[location] = value;
}

std::optional<ScriptProgram::Refusal> ScriptProgram::Problem() const {
    // A table that overflowed would run a script cut short: it does not start at all, and the
    // host hears the first command index that did not fit.
    if (tooLarge_) {
        return Refusal{RunError::PcOutOfRange, static_cast<std::uint16_t>(kCommandTableRecords)};
    }
    if (badInitialValue_) {
        return Refusal{RunError::DataIndex, 0};
    }
    return std::nullopt;
}

} // namespace lk::sim
