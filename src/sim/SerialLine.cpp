/*
 * Models both directions of the serial line as queues of bytes, each stamped with the time it
 * arrives, spaced by its baud. Host sends go to the board at the bridge baud, and board sends go
 * to the host at the board's baud. Each direction keeps the time its line is free, so a new send
 * queues behind the bytes already sent. Bytes reaching the host enter rx_ only if sent at the
 * bridge baud. NextEvent gives the caller the next arrival time to advance to.
 */
#include "sim/SerialLine.h"

#include <algorithm>

namespace lk::sim {
namespace {

// A start bit, 8 data bits and a stop bit.
constexpr std::int64_t kBitsPerByte = 10; // start, 8 data, stop
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

} // namespace

SerialLine::SerialLine(Pace pace) : pace_(pace) {}

void SerialLine::SetBridgeBaud(std::uint32_t baud) {
    bridgeBaud_ = baud;
}

std::uint32_t SerialLine::BridgeBaud() const {
    return bridgeBaud_;
}

Clock::duration SerialLine::ByteTime(std::uint32_t baud) const {
    // No pacing, or a baud of 0, makes every byte arrive at the moment it is sent.
    if (pace_ == Pace::Off || baud == 0) {
        return Clock::duration::zero();
    }
    // At 9600 baud: 10 * 1e9 / 9600 = 1,041,666 ns per byte, with the fraction truncated.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(kBitsPerByte * kNanosPerSecond / baud));
}

void SerialLine::Send(std::deque<Arrival>& queue, Clock::time_point& lineFree,
                      std::span<const std::uint8_t> bytes, Clock::time_point start,
                      std::uint32_t baud) {
    const Clock::duration byteTime = ByteTime(baud);
    // A send while the line is busy starts when the line frees; each byte arrives one byte time
    // after the previous one.
    Clock::time_point at = std::max(start, lineFree);
    for (const std::uint8_t byte : bytes) {
        at += byteTime;
        queue.push_back({byte, baud, at});
    }
    lineFree = at;
}

Clock::time_point SerialLine::HostSend(std::span<const std::uint8_t> bytes, Clock::time_point now,
                                       std::size_t buffered) {
    Send(toBoard_, toBoardFree_, bytes, now, bridgeBaud_);
    // The time at which only `buffered` bytes remain on the line; a buffered count of 0 gives the
    // time the line frees.
    return toBoardFree_ - ByteTime(bridgeBaud_) * static_cast<Clock::rep>(buffered);
}

Clock::time_point SerialLine::BoardSend(std::span<const std::uint8_t> bytes, Clock::time_point when,
                                        std::uint32_t boardBaud, std::size_t buffered) {
    Send(toHost_, toHostFree_, bytes, when, boardBaud);
    return toHostFree_ - ByteTime(boardBaud) * static_cast<Clock::rep>(buffered);
}

bool SerialLine::BoardBytesInFlight() const {
    return !toHost_.empty();
}

std::optional<Clock::time_point> SerialLine::NextAtBoard() const {
    if (toBoard_.empty()) {
        return std::nullopt;
    }
    return toBoard_.front().at;
}

std::optional<SerialLine::Arrival> SerialLine::TakeAtBoard(Clock::time_point now) {
    if (toBoard_.empty() || toBoard_.front().at > now) {
        return std::nullopt;
    }
    const Arrival arrival = toBoard_.front();
    toBoard_.pop_front();
    return arrival;
}

std::size_t SerialLine::DeliverToHost(Clock::time_point now) {
    std::size_t queued = 0;
    while (!toHost_.empty() && toHost_.front().at <= now) {
        // A byte sent at another baud is taken off the line but lost, and not counted.
        if (toHost_.front().baud == bridgeBaud_) {
            rx_.push_back(toHost_.front().byte);
            ++queued;
        }
        toHost_.pop_front();
    }
    return queued;
}

std::optional<Clock::time_point> SerialLine::NextEvent() const {
    std::optional<Clock::time_point> next = NextAtBoard();
    // The earlier of the two queue fronts.
    if (!toHost_.empty() && (!next || toHost_.front().at < *next)) {
        next = toHost_.front().at;
    }
    return next;
}

std::size_t SerialLine::RxLength() const {
    return rx_.size();
}

std::size_t SerialLine::ReadRx(std::uint8_t* data, std::size_t count) {
    const std::size_t taken = std::min(count, rx_.size());
    std::copy_n(rx_.begin(), taken, data);
    // Removes only the bytes handed out; the rest stay in order.
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(taken));
    return taken;
}

void SerialLine::PurgeRx() {
    rx_.clear();
}

void SerialLine::PurgeTx(Clock::time_point now) {
    // Bytes already due stay for the board to take; only the bytes still in flight are dropped.
    std::erase_if(toBoard_, [now](const Arrival& arrival) { return arrival.at > now; });
    // Frees the line now, unless it was already free earlier.
    toBoardFree_ = std::min(toBoardFree_, now);
}

} // namespace lk::sim
