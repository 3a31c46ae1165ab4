/*
 * Keeps a direction word and an output word for each of ports 1 and 2, reaching array slots by
 * subtracting one from the port number. Setters refuse any other number. Direction and Output read
 * it as 0, and Input reads it as 0xFFFF.
 */
#include "sim/Ports.h"

namespace lk::sim {

bool Ports::Valid(int port) {
    return port >= 1 && port <= kCount;
}

bool Ports::SetDirection(int port, std::uint16_t word) {
    if (!Valid(port)) {
        return false;
    }
    ports_[port - 1].direction = word;
    return true;
}

bool Ports::SetOutput(int port, std::uint16_t word, std::uint16_t& falling) {
    falling = 0;
    if (!Valid(port)) {
        return false;
    }
    Port& p = ports_[port - 1];
    const std::uint16_t outputs = static_cast<std::uint16_t>(~p.direction);
    // With direction 0x00F0 the output bits are 0xFF0F, so an old output of 0x0003 and a new word
    // of 0x0001 give falling 0x0002.
    falling = static_cast<std::uint16_t>(p.output & ~word & outputs);
    p.output = word;
    return true;
}

std::uint16_t Ports::Direction(int port) const {
    return Valid(port) ? ports_[port - 1].direction : 0;
}

std::uint16_t Ports::Output(int port) const {
    return Valid(port) ? ports_[port - 1].output : 0;
}

std::uint16_t Ports::Input(int port) const {
    if (!Valid(port)) {
        return 0xFFFF;
    }
    const Port& p = ports_[port - 1];
    return static_cast<std::uint16_t>((p.output & ~p.direction) | p.direction);
}

void Ports::Reset() {
    ports_ = {};
}

} // namespace lk::sim
