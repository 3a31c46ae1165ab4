// The board's boot loader: answers the host's probe, takes the firmware header and blocks,
// and checks the image. The board feeds it every byte while no firmware runs.
#pragma once

#include "sim/BoardOutput.h"

#include <cstdint>
#include <vector>

namespace lk::sim {

class BootLoader {
public:
    // A silent loader ignores everything until Restart.
    explicit BootLoader(bool silent);

    // Takes one byte from the host. Returns true once a good firmware image is complete.
    bool Feed(std::uint8_t byte, BoardOutput& out);
    void Restart();
    bool Silent() const;

private:
    enum class State { Silent, Waiting, Header, Blocks };

    void Halt();

    State state_;
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> image_;
    std::size_t imageSize_ = 0;
};

// The answer of the boot loader to a probe, and of the firmware when it starts.
inline constexpr std::uint8_t kReadyAnswer[] = {'O', 'K', '\r', '\n'};

} // namespace lk::sim
