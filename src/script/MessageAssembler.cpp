/*
 * Assembles board messages byte by byte with a three-state machine. Idle waits for the 0x7E frame
 * start, Code looks up the data length of the code byte, and Data collects that many bytes. A
 * StoreBlock gets its full length only once its 3-byte header has arrived.
 */
#include "script/MessageAssembler.h"

namespace lk::script {

namespace {
constexpr std::uint8_t kFrameStart = 0x7E;
constexpr std::size_t kStoreBlockHeader = 3;
} // namespace

std::optional<std::size_t> MessageDataLength(std::uint8_t code) {
    switch (static_cast<BoardMessage>(code)) {
    case BoardMessage::OpenReadFile:
        return 2;
    case BoardMessage::OpenStoreFile:
        return 5;
    case BoardMessage::ClearOutput:
    case BoardMessage::CloseFiles:
        return 0;
    case BoardMessage::RequestFileData:
        return 4;
    case BoardMessage::AddText:
    case BoardMessage::StoreValue:
    case BoardMessage::ShowMessage:
    case BoardMessage::ScriptEnd:
    case BoardMessage::ScriptError:
    case BoardMessage::StoreBlock:
    case BoardMessage::AskYesNo:
    case BoardMessage::AskEntry:
        return 3;
    }
    // Any byte that is not one of the listed codes ends up here, including values that fall
    // between them.
    return std::nullopt;
}

FeedResult MessageAssembler::Feed(std::uint8_t byte) {
    switch (state_) {
    case State::Idle:
        if (byte == kFrameStart) {
            state_ = State::Code;
        }
        return FeedResult::Pending;
    case State::Code: {
        if (byte == kFrameStart) {
            return FeedResult::Pending; // a new frame starts
        }
        const auto length = MessageDataLength(byte);
        // An unknown code drops the frame, and the assembler waits for the next frame start.
        if (!length) {
            state_ = State::Idle;
            return FeedResult::Pending;
        }
        message_.code = static_cast<BoardMessage>(byte);
        // From here on, message() no longer holds the previous message.
        message_.data.clear();
        expected_ = *length;
        if (expected_ == 0) {
            state_ = State::Idle;
            return FeedResult::Complete;
        }
        state_ = State::Data;
        return FeedResult::Pending;
    }
    case State::Data:
        message_.data.push_back(byte);
        // A block's values follow its 3-byte header.
        if (message_.code == BoardMessage::StoreBlock &&
            message_.data.size() == kStoreBlockHeader) {
            // A count over the limit drops back to Idle rather than waiting for bytes that would
            // swallow the following messages.
            if (message_.Value() > kMaxStoreBlockValues) {
                state_ = State::Idle;
                return FeedResult::OversizedBlock;
            }
            // For example, a count of 4 sets expected_ to 3 + 2*4 = 11 data bytes.
            expected_ = kStoreBlockHeader + 2 * std::size_t{message_.Value()};
        }
        if (message_.data.size() == expected_) {
            state_ = State::Idle;
            return FeedResult::Complete;
        }
        return FeedResult::Pending;
    }
    return FeedResult::Pending;
}

} // namespace lk::script
