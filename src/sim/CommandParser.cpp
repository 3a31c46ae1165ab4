/*
 * Rebuilds command frames one byte at a time: Idle waits for 0x7E, Code looks up the entry for the
 * next byte, and Params collects the fixed parameters plus any extra bytes the entry asks for.
 * When a frame is complete the parser resets and then calls the handler.
 */
#include "sim/CommandParser.h"

namespace lk::sim {

void CommandParser::Define(std::uint8_t code, Command command) {
    commands_[code] = std::move(command);
}

bool CommandParser::Defined(std::uint8_t code) const {
    return static_cast<bool>(commands_[code].handler);
}

void CommandParser::Restart() {
    state_ = State::Idle;
    current_ = nullptr;
    params_.clear();
}

void CommandParser::Feed(std::uint8_t byte) {
    switch (state_) {
    case State::Idle:
        if (byte == kFrameStart) {
            state_ = State::Code;
        }
        return;
    case State::Code:
        if (byte == kFrameStart) {
            return; // a fresh frame start
        }
        // An undefined code drops the frame, and the bytes that follow are then scanned for the
        // next 0x7E.
        if (!Defined(byte)) {
            state_ = State::Idle;
            return;
        }
        current_ = &commands_[byte];
        params_.clear();
        wanted_ = current_->paramCount;
        extraAdded_ = false;
        state_ = State::Params;
        // A command with zero parameters completes on its code byte.
        if (params_.size() == wanted_) {
            Collected();
        }
        return;
    case State::Params:
        // In this state every byte, 0x7E included, counts as a parameter.
        params_.push_back(byte);
        if (params_.size() == wanted_) {
            Collected();
        }
        return;
    }
}

void CommandParser::Collected() {
    // extraCount is asked only once, after the fixed parameters. For example, 2 fixed bytes and an
    // extra count of 5 give the handler 7 bytes.
    if (current_->extraCount && !extraAdded_) {
        extraAdded_ = true;
        const std::size_t extra = current_->extraCount(params_);
        if (extra > 0) {
            wanted_ += extra;
            return;
        }
    }
    const Command* command = current_;
    // The parameters are moved out before Restart clears params_, so the parser is back in Idle
    // while the handler runs.
    const std::vector<std::uint8_t> params = std::move(params_);
    Restart();
    command->handler(params);
}

} // namespace lk::sim
