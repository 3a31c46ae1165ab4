// Turns the board's byte stream during a script run into whole messages: a frame start, a
// message code, and the data bytes that code carries. Bytes that form no message are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lk::script {

// Board-to-host message codes of a running script.
enum class BoardMessage : std::uint8_t {
    OpenReadFile = 5,
    OpenStoreFile = 6,
    ClearOutput = 7,
    AddText = 8,
    StoreValue = 9,
    ShowMessage = 10,
    RequestFileData = 11,
    ScriptEnd = 12,
    ScriptError = 13,
    StoreBlock = 24,
    AskYesNo = 25,
    AskEntry = 26,
    CloseFiles = 56,
};

// The data length a code carries, or nothing when the code is not a message. A StoreBlock's
// length grows once its count has arrived.
std::optional<std::size_t> MessageDataLength(std::uint8_t code);

// The board assembles a message in 98 data bytes, so a StoreBlock carries at most 47 values.
// A larger count can only be a corrupted byte; taking it would swallow the messages after it.
inline constexpr std::uint16_t kMaxStoreBlockValues = 47;

struct Message {
    BoardMessage code{};
    std::vector<std::uint8_t> data;

    // data[0], and the 16-bit value of data[1..2], as most messages carry them.
    std::uint8_t Param() const { return data.empty() ? 0 : data[0]; }
    std::uint16_t Value() const {
        return data.size() < 3 ? 0 : static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    }
};

enum class FeedResult {
    Pending,        // no message completed
    Complete,       // message() holds a whole message
    OversizedBlock, // a StoreBlock announced more values than the board can send: the stream
                    // is corrupted; message() holds its 3 header bytes
};

class MessageAssembler {
public:
    // What this byte did; a message stays in message() until the next byte.
    FeedResult Feed(std::uint8_t byte);
    const Message& message() const { return message_; }
    void Reset() { state_ = State::Idle; }

private:
    enum class State { Idle, Code, Data };
    State state_ = State::Idle;
    std::size_t expected_ = 0;
    Message message_;
};

} // namespace lk::script
