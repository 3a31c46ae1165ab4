/*
 * Boots one simulated kit and shares it for the rest of the program. The static's initializer sets
 * the sim environment, stubs out sleeping, loads and opens the link, and waits for the boot
 * loader. It then boots the firmware and switches the link to high speed, aborting at the first
 * failure.
 */
#include "BenchSupport.h"

#include "board/BootLoader.h"

#include <atomic>
#include <cstdlib>

namespace lk::bench {

CLK3100Brd& BootedSimBoard() {
    static lk::CLK3100Brd* board = [] {
        setenv("LK3100_DRIVER", "sim", 1);
        setenv("LK3100_SIM", "pace=off", 1);
        setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
        auto* b = new lk::CLK3100Brd;
        b->SetSleepFunction([](unsigned) {});
        std::atomic<int> stop{0};
        bool ready = false;
        if (!b->Link().LoadDriver() || !b->Link().Open()) {
            std::abort();
        }
        lk::RunBootLoaderProbe(*b, stop,
                               [&](lk::BootReport r) { ready = r == lk::BootReport::LoaderReady; });
        if (!ready || !b->BootFirmware() || !b->Link().SetHighSpeed()) {
            std::abort();
        }
        return b;
    }();
    return *board;
}

} // namespace lk::bench
