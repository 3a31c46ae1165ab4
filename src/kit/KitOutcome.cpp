/*
 * Maps each kit failure to a single line of English that names the step that failed. Faces that
 * explain more than a fixed message can use it.
 */
#include "kit/KitOutcome.h"

namespace lk {

std::string_view DescribeFailure(KitFailure failure) {
    switch (failure) {
    // None has a text too, so a caller can describe any outcome without testing it first.
    case KitFailure::None:
        return "no failure";
    case KitFailure::DriverNotLoaded:
        return "the USB driver could not be loaded (LK3100_DRIVER)";
    case KitFailure::LinkNotOpened:
        return "no LK3100 board could be opened";
    case KitFailure::ProbeLinkFailed:
        return "the link failed while asking the board's boot loader";
    case KitFailure::ProbeStopped:
        return "the board's boot loader did not answer; press the reset button and retry";
    case KitFailure::FirmwareNotBooted:
        return "the firmware could not be loaded into the board";
    case KitFailure::EepromUnreadable:
        return "the board name could not be read from the bridge's EEPROM";
    case KitFailure::HighSpeedRefused:
        return "the link could not be switched to 3,000,000 baud";
    case KitFailure::VariantReadFailed:
        return "the device's variant register could not be read";
    case KitFailure::ClockNotSet:
        return "the Q-WIRE clock could not be set";
    case KitFailure::BoardInfoUnread:
        return "the board did not report its information";
    case KitFailure::UserAreaTooSmall:
        return "the bridge's EEPROM user area has no room for a board name";
    case KitFailure::UserAreaUnknown:
        return "the bridge's EEPROM user area could not be found or read";
    case KitFailure::NameNotWritten:
        return "the board name could not be written to the bridge's EEPROM";
    }
    // Every enumerator returns inside the switch; only a value outside the enumeration, such as
    // one cast from a stray byte, reaches this line.
    return "unknown failure";
}

} // namespace lk
