// The outcome of one step of the kit session: nothing went wrong, or which step failed and
// why. The faces (window, command line) turn it into their own message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

enum class KitFailure : std::uint8_t {
    None,
    DriverNotLoaded,   // the driver LK3100_DRIVER names is unknown or would not load
    LinkNotOpened,     // no board answers to the kit's USB description, or it would not open
    ProbeLinkFailed,   // the driver failed to write or read the boot-loader probe
    ProbeStopped,      // the wait for the board's reset button was given up
    FirmwareNotBooted, // the firmware file could not be sent, or the firmware did not answer
    EepromUnreadable,  // the bridge's EEPROM user area, which holds the board name
    HighSpeedRefused,  // the link would not switch to 3,000,000 baud
    VariantReadFailed, // register $D2 on a header (see KitOutcome::header)
    ClockNotSet,       // the Q-WIRE clock command failed
    BoardInfoUnread,   // the board's information command failed
    UserAreaTooSmall,  // the EEPROM user area has no room for a name; nothing was written
    UserAreaUnknown,   // the EEPROM user area could not be located or read; nothing was written
    NameNotWritten,    // the EEPROM user area refused the name
};

struct KitOutcome {
    KitFailure failure = KitFailure::None;
    std::uint8_t header = 0; // the header of a failed register read, else 0
    // Why, one line each, as the link and board layers reported them: the driver in force, the
    // library that would not load, the open step and its status, the device node, the
    // firmware paths tried.
    std::vector<std::string> causes;

    bool Ok() const { return failure == KitFailure::None; }
    explicit operator bool() const { return Ok(); }
};

// One line naming the cause, for faces that say more than the window's fixed messages.
std::string_view DescribeFailure(KitFailure failure);

} // namespace lk
