// The boot-loader probe the start-up's boot thread runs: asks the board's boot loader whether
// it is listening, and keeps asking after telling the user to press reset.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace lk {

class CLK3100Brd;

enum class BootReport {
    LoaderReady,   // the firmware can be sent
    DisplayDialog, // the board must be reset by hand
    ThreadError,   // a link operation failed
};

inline constexpr std::uint8_t kBootProbe = 0x3F; // '?'
inline constexpr std::uint8_t kBootLoaderAnswer[] = {'O', 'K', '\r', '\n'};

// Reports LoaderReady or ThreadError at most once and DisplayDialog at most once before it;
// reports nothing when it stops because stop became non-zero.
void RunBootLoaderProbe(CLK3100Brd& board, const std::atomic<int>& stop,
                        const std::function<void(BootReport)>& report);
// The same, asking keepProbing before each repeated probe instead of reading a flag.
void RunBootLoaderProbe(CLK3100Brd& board, const std::function<bool()>& keepProbing,
                        const std::function<void(BootReport)>& report);

// The 16-byte header sent before the firmware blocks.
struct FirmwareHeader {
    static constexpr std::uint32_t kSize = 16;
    std::uint8_t bytes[kSize];
    explicit FirmwareHeader(std::uint16_t blockCount);
};

inline constexpr std::uint32_t kFirmwareBlockSize = 512;

} // namespace lk
