// The serial line between the USB bridge and the board: bytes in flight in both directions
// with the time each one takes at its baud rate, and the host's receive queue. The kit drives
// it under its own lock; the line itself is not thread-safe.
#pragma once

#include "sim/Kit.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace lk::sim {

using Clock = std::chrono::steady_clock;

class SerialLine {
public:
    explicit SerialLine(Pace pace);

    void SetBridgeBaud(std::uint32_t baud);
    std::uint32_t BridgeBaud() const;

    // Puts host bytes on the line at the bridge's baud rate. Returns the time at which no more
    // than `buffered` of them are still waiting for the line.
    Clock::time_point HostSend(std::span<const std::uint8_t> bytes, Clock::time_point now,
                               std::size_t buffered);
    // Puts board bytes on the line at the board's baud rate, starting no earlier than `when`.
    // Returns the time at which no more than `buffered` of the board's bytes wait for the line.
    Clock::time_point BoardSend(std::span<const std::uint8_t> bytes, Clock::time_point when,
                                std::uint32_t boardBaud, std::size_t buffered = 0);
    // Whether board bytes are still crossing the line.
    bool BoardBytesInFlight() const;

    struct Arrival {
        std::uint8_t byte;
        std::uint32_t baud; // the rate it was sent at
        Clock::time_point at;
    };
    // When the next host byte reaches the board, if one is on its way.
    std::optional<Clock::time_point> NextAtBoard() const;
    // Takes the next host byte that has reached the board by `now`.
    std::optional<Arrival> TakeAtBoard(Clock::time_point now);
    // Moves board bytes that have crossed the line by `now` into the receive queue; those
    // sent at another rate than the bridge's are lost. Returns how many were queued.
    std::size_t DeliverToHost(Clock::time_point now);
    // The earliest time at which anything on the line arrives.
    std::optional<Clock::time_point> NextEvent() const;

    std::size_t RxLength() const;
    std::size_t ReadRx(std::uint8_t* data, std::size_t count);
    void PurgeRx();
    // Drops host bytes that have not yet reached the board.
    void PurgeTx(Clock::time_point now);

private:
    Clock::duration ByteTime(std::uint32_t baud) const;
    void Send(std::deque<Arrival>& queue, Clock::time_point& lineFree,
              std::span<const std::uint8_t> bytes, Clock::time_point start, std::uint32_t baud);

    Pace pace_;
    std::uint32_t bridgeBaud_ = 9600; // the bridge's rate before anyone sets it
    std::deque<Arrival> toBoard_;
    std::deque<Arrival> toHost_;
    Clock::time_point toBoardFree_{};
    Clock::time_point toHostFree_{};
    std::deque<std::uint8_t> rx_;
};

} // namespace lk::sim
