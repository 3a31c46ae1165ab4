// How code on a board thread of its own (the script interpreter) reaches the kit: the kit's
// lock and the line towards the host. The kit implements it for the board.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>

namespace lk::sim {

class BoardLink {
public:
    virtual ~BoardLink() = default;

    // Guards the board, its devices, its firmware state and the line.
    virtual std::mutex& Mutex() = 0;
    // With `lock` held on Mutex(): sends the bytes towards the host now, at the board's rate,
    // and lets the host see what has arrived (the lock may be released and retaken meanwhile,
    // so host frames may be handled). Returns the time until which the sender should pause,
    // with the lock released, to stay no more than a small buffer ahead of the line.
    virtual std::chrono::steady_clock::time_point
    SendFromBoard(std::unique_lock<std::mutex>& lock, std::span<const std::uint8_t> bytes) = 0;
};

} // namespace lk::sim
