// The kit without a window: owns the board object and takes it through the start-up one step
// at a time (open, boot-loader probe, firmware, board name, high speed, the variant register
// on both headers, the Q-WIRE clock), and writes the board name. Every step returns an outcome
// the caller turns into a message; the session shows nothing. The main sheet and the command
// line drive it.
#pragma once

#include "board/CLK3100Brd.h"
#include "kit/KitOutcome.h"
#include "kit/VariantChoice.h"
#include "link/UserNotifier.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace lk {

struct DriverTable;

// The Q-WIRE clock the start-up sets, in units of 100 kHz (5 MHz).
inline constexpr std::uint8_t kStartupQWireClock = 50;

// What the boot-loader probe needs from its caller while the board stays silent.
struct ResetWait {
    // Told once, when the board must be reset by hand.
    std::function<void()> resetNeeded;
    // Asked before each repeated probe; false gives up. Unset: probe until the board answers.
    std::function<bool()> keepWaiting;
};

class KitSession : private UserNotifier {
public:
    KitSession();
    ~KitSession() override;
    KitSession(const KitSession&) = delete;
    KitSession& operator=(const KitSession&) = delete;

    CLK3100Brd& Board() { return board_; }
    // Where the board layers' own messages (firmware download, EEPROM) go; may stay unset.
    void SetNotifier(UserNotifier* notifier) { notifier_ = notifier; }
    // The firmware download's progress bar; may stay unset.
    void SetBootProgress(BootProgress* progress) { board_.SetBootProgress(progress); }

    // A simulated kit that answers at once (pace=off) needs none of the protocol's waits for
    // the line: set before Open, this makes them a millisecond at most there. The real kit
    // keeps them.
    void ShortenWaitsForInstantKit() { shortenWaits_ = true; }

    // --- the start-up, in this order ---
    // Loads the driver (the given table, or the one LK3100_DRIVER names) and opens the link.
    KitOutcome Open(const DriverTable* driver = nullptr);
    // Probes the boot loader until it answers. May run on a thread of its own; nothing else
    // uses the board meanwhile.
    KitOutcome Probe(const ResetWait& wait);
    KitOutcome BootFirmware();
    // Stores the name from the EEPROM user area as the board's name (empty when unread).
    KitOutcome ReadBoardName();
    KitOutcome SetHighSpeed();
    // $D2 on header 1, then on header 2, then the variant choice. A failed read ends the
    // reading (the link is gone); the variant is still chosen from what was read.
    KitOutcome ReadVariantCodes();
    KitOutcome SetStartupClock();
    KitOutcome ReadBoardInfo(BoardInfo& info);
    // True when the board reports a memory card; false also when the exchange fails.
    bool QueryCard();

    // All the steps above in order, for a face that shows nothing between them; stops at the
    // first failure. Afterwards Info() and CardPresent() hold what the board reported.
    KitOutcome Start(const ResetWait& wait);

    const HeaderReading& Header(std::uint8_t header) const;
    std::uint8_t VariantCode() const { return variantCode_; }
    // The header the pages start on, from the same readings.
    std::uint8_t StartingHeader() const { return ChooseStartingHeader(headers_[0], headers_[1]); }
    const BoardInfo& Info() const { return info_; }
    bool CardPresent() const { return cardPresent_; }

    // Writes up to eight characters (zeros fill the rest) into the EEPROM user area and takes
    // them as the board's name, unless the user area is too small for a name or cannot be
    // found.
    KitOutcome WriteBoardName(std::string_view name);

private:
    void ShowStopMessage(std::string_view caption, std::string_view text) override;
    void RequestProgramEnd() override;

    CLK3100Brd board_;
    UserNotifier* notifier_ = nullptr;
    // Set when a board layer asked for the program's end (its message has been shown).
    std::atomic<bool> endRequested_{false};
    std::array<HeaderReading, 2> headers_{};
    std::uint8_t variantCode_ = kStandardVariant;
    BoardInfo info_;
    bool cardPresent_ = false;
    bool shortenWaits_ = false;
};

} // namespace lk
