/*
 * Carries out the board's request/reply commands over the USB link. Every request goes through
 * SendRequest. If an earlier reply went wrong, SendRequest first waits kLateReplyWaitMs; it then
 * drains the receive queue and writes the whole frame at once. Replies are read one waiting byte
 * at a time. A read that does not complete, or a byte that is not the one expected, calls
 * ReplyBrokeOff, so the next request pays the wait. Register accesses go to the access observer
 * whether they succeed or not, and the reset sequence waits through the replaceable sleep
 * function.
 */
#include "board/CLK3100Brd.h"

#include "board/FirmwareSearch.h"
#include "link/UserNotifier.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace lk {

using namespace command;

namespace {

// Frames carry 16-bit words most significant byte first; for 0x1234, High gives 0x12 and Low gives
// 0x34.
constexpr std::uint8_t High(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint8_t Low(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFF);
}

} // namespace

// The default sleep blocks the calling thread; SetSleepFunction can replace it.
CLK3100Brd::CLK3100Brd()
    : sleep_([](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

// The link gets the same notifier, so its own failures are reported to the same place.
void CLK3100Brd::SetNotifier(UserNotifier* notifier) {
    notifier_ = notifier;
    link_.SetNotifier(notifier);
}

void CLK3100Brd::DrainInput() {
    std::uint8_t byte = 0;
    std::uint32_t received = 0;
    // Uses the form with false, where ReceiveByte passes true, one byte at a time, and stops at
    // the first read that does not complete.
    while (link_.Read(&byte, received, 1, false) == ReadResult::ReadComplete) {
    }
}

bool CLK3100Brd::SendRequest(const std::uint8_t* request, std::uint32_t count) {
    // The flag is cleared before sleeping, so only the first request after a broken reply pays the
    // 100 ms.
    if (replyMayFollow_) {
        // The board may still be answering an earlier request; a reply only just late for
        // its time-out would otherwise be read as this request's reply.
        replyMayFollow_ = false;
        Sleep(kLateReplyWaitMs);
    }
    DrainInput();
    // Only WriteDone counts as sent; a failed write does not set replyMayFollow_.
    return link_.Write(request, count, false) == WriteResult::WriteDone;
}

bool CLK3100Brd::ReceiveByte(std::uint8_t& byte) {
    std::uint32_t received = 0;
    if (link_.Read(&byte, received, 1, true) != ReadResult::ReadComplete) {
        // Whatever part of the reply did not arrive may still come, so the next request must wait
        // and drain.
        ReplyBrokeOff();
        return false;
    }
    return true;
}

bool CLK3100Brd::ExpectByte(std::uint8_t expected) {
    std::uint8_t byte = 0;
    if (!ReceiveByte(byte)) {
        return false;
    }
    if (byte != expected) {
        // An unexpected byte means the rest of some other reply may still be arriving, so it is
        // treated like a break.
        ReplyBrokeOff();
        return false;
    }
    return true;
}

bool CLK3100Brd::Acknowledged(const std::uint8_t* request, std::uint32_t count) {
    // The && order means nothing is read when the write failed.
    return SendRequest(request, count) && ExpectByte(kFrameStart);
}

// Frame 0x7E, 2, address, data, header; the access is reported whether or not the acknowledgement
// came.
bool CLK3100Brd::WriteRegister8(std::uint8_t address, std::uint8_t data, std::uint8_t header) {
    const std::uint8_t request[] = {kFrameStart, kWriteRegister8, address, data, header};
    const bool done = Acknowledged(request, sizeof request);
    ReportAccess({header, true, address, data, 8, done});
    return done;
}

// For data 0x1234 the frame is 0x7E, 3, address, 0x12, 0x34, header.
bool CLK3100Brd::WriteRegister16(std::uint8_t address, std::uint16_t data, std::uint8_t header) {
    const std::uint8_t request[] = {kFrameStart, kWriteRegister16, address,
                                    High(data),  Low(data),        header};
    const bool done = Acknowledged(request, sizeof request);
    ReportAccess({header, true, address, data, 16, done});
    return done;
}

// The reply is 0x7E, 0x13, value. The caller's data changes only when all three bytes arrived,
// while the observer gets the local value, which is 0 unless it was read.
bool CLK3100Brd::ReadRegister8(std::uint8_t address, std::uint8_t& data, std::uint8_t header) {
    const std::uint8_t request[] = {kFrameStart, kReadRegister8, address, header};
    std::uint8_t value = 0;
    const bool done = SendRequest(request, sizeof request) && ExpectByte(kFrameStart) &&
                      ExpectByte(kReplyRegister8) && ReceiveByte(value);
    if (done) {
        data = value;
    }
    ReportAccess({header, false, address, value, 8, done});
    return done;
}

bool CLK3100Brd::ReadRegister16(std::uint8_t address, std::uint16_t& data, std::uint8_t header) {
    const bool done = ReceiveRegister16(address, data, header);
    ReportAccess({header, false, address, data, 16, done});
    return done;
}

// The reply is 0x7E, 0x14, then the high and low bytes.
bool CLK3100Brd::ReceiveRegister16(std::uint8_t address, std::uint16_t& data, std::uint8_t header) {
    const std::uint8_t request[] = {kFrameStart, kReadRegister16, address, header};
    if (!SendRequest(request, sizeof request) || !ExpectByte(kFrameStart) ||
        !ExpectByte(kReplyRegister16)) {
        return false;
    }
    // The value is built up as its bytes arrive.
    data = 0;
    std::uint8_t byte = 0;
    if (!ReceiveByte(byte)) {
        return false;
    }
    // High byte first: bytes 0x12 then 0x34 give 0x1200, then 0x1234; if the second read fails,
    // data keeps 0x1200.
    data = static_cast<std::uint16_t>(byte << 8);
    if (!ReceiveByte(byte)) {
        return false;
    }
    data = static_cast<std::uint16_t>(data | byte);
    return true;
}

// With no observer set, the access is simply not reported.
void CLK3100Brd::ReportAccess(const RegisterAccess& access) const {
    if (accessObserver_) {
        accessObserver_(access);
    }
}

// The reply is 0x7E, 0x0F, then the fields in declaration order, each most significant byte first:
// 1+1+1+2+4+4+1 = 14 bytes.
bool CLK3100Brd::GetBoardInfo(BoardInfo& info) {
    const std::uint8_t request[] = {kFrameStart, kGetBoardInfo};
    if (!SendRequest(request, sizeof request) || !ExpectByte(kFrameStart) ||
        !ExpectByte(kReplyBoardInfo)) {
        return false;
    }
    // Each field is stored as soon as its bytes are in; a reply that stops part-way leaves
    // the earlier fields filled.
    const auto receive = [this](auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < sizeof(Field); ++i) {
            std::uint8_t byte = 0;
            if (!ReceiveByte(byte)) {
                return false;
            }
            // For a 16-bit field, bytes 0x02 then 0x00 give 0x0200, or 512; a 32-bit accumulator
            // holds the widest field.
            value = (value << 8) | byte;
        }
        field = static_cast<Field>(value);
        return true;
    };
    // The chain stops at the first field whose bytes do not all arrive.
    return receive(info.firstByte) && receive(info.firmwareMajor) && receive(info.firmwareMinor) &&
           receive(info.commandBufferSize) && receive(info.dataBufferSize) &&
           receive(info.fileBufferSize) && receive(info.lastByte);
}

bool CLK3100Brd::SetQWireClock(std::uint8_t value) {
    const std::uint8_t request[] = {kFrameStart, kSetQWireClock, value};
    return Acknowledged(request, sizeof request);
}

bool CLK3100Brd::SetPortDirection(std::uint8_t port, std::uint16_t word) {
    const std::uint8_t request[] = {kFrameStart, kSetPortDirection, port, High(word), Low(word)};
    return Acknowledged(request, sizeof request);
}

bool CLK3100Brd::SetPortOutput(std::uint8_t port, std::uint16_t word) {
    const std::uint8_t request[] = {kFrameStart, kSetPortOutput, port, High(word), Low(word)};
    return Acknowledged(request, sizeof request);
}

// A whole answer with a byte other than kCardPresent returns false without marking the reply
// broken.
bool CLK3100Brd::QueryCapability() {
    const std::uint8_t request[] = {kFrameStart, kQueryCapability};
    // Any second byte is a whole answer; only 0x20 says a card is there.
    std::uint8_t answer = 0;
    return Acknowledged(request, sizeof request) && ReceiveByte(answer) && answer == kCardPresent;
}

bool CLK3100Brd::SetHeaderMultiplex(std::uint8_t flag) {
    const std::uint8_t request[] = {kFrameStart, kSetHeaderMultiplex, flag};
    return Acknowledged(request, sizeof request);
}

bool CLK3100Brd::HardwareReset(std::uint8_t header) {
    struct ResetLine {
        std::uint8_t port;
        std::uint16_t direction;
        std::uint16_t bit;
    };
    // Header 2 uses port 1 with bit 0x0100; any other header uses port 2 with bit 0x0001.
    const ResetLine line =
        header == 2 ? ResetLine{1, 0xFEF0, 0x0100} : ResetLine{2, 0x1C7E, 0x0001};
    // Sets the direction, drives the bit high, then low. The first failing request ends the
    // sequence and leaves the line as it was at that point.
    if (!SetPortDirection(line.port, line.direction) || !SetPortOutput(line.port, line.bit) ||
        !SetPortOutput(line.port, 0)) {
        return false;
    }
    // The line stays low for 200 ms before it is driven high again.
    Sleep(200);
    return SetPortOutput(line.port, line.bit);
}

std::string CLK3100Brd::FirmwarePath() {
    return FindFirmware(FirmwareCandidates(CurrentFirmwarePlaces()));
}

} // namespace lk
