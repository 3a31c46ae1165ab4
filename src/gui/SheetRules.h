// The main sheet's rules that need no window: texts, device variant, title, Q-WIRE clock table.
// Used by the sheet, its dialogs and pages; tests check them directly.
#pragma once

#include "kit/KitSession.h"
#include "kit/VariantChoice.h"

#include <array>
#include <cstdint>
#include <string>

namespace lk {

inline constexpr char kSheetCaption[] = "LS5520KT Evaluation Kit Software";
inline constexpr char kErrorCaption[] = "Error";
inline constexpr char kOpenConnectionError[] =
    "Error - Unable to open connection to LK3100 kit\nPlease check connections and retry";
inline constexpr char kCommunicationError[] =
    "Error - Unable to communicate with LK3100 kit\nCheck connections and restart the program";

// The title index of a variant's page set (1 standard, 2 and 3 the Plus variants).
std::uint8_t TitleIndexOf(std::uint8_t variantCode);

// The sheet's caption followed, when the board has a name, by that name.
std::string SheetTitle(const std::string& boardName);

struct QWireClock {
    const char* sheetText;   // the sheet's selector
    const char* optionsText; // the Options dialog's list
    std::uint8_t value;      // what SetQWireClock carries, in units of 100 kHz
};

inline constexpr std::array<QWireClock, 7> kQWireClocks = {{
    {"100KHz", "100KHz", 1},
    {"500KHz", "500KHz", 5},
    {"1MHz", "1 MHz", 10},
    {"2MHz", "2 MHz", 20},
    {"4MHz", "4 MHz", 40},
    {"5MHz", "5 MHz", 50},
    {"10MHz", "10 MHz", 100},
}};
// Start-up sets the board to 5 MHz; the sheet's selector and the Options dialog start there.
inline constexpr int kOptionsClockStartIndex = 5;
inline constexpr int kStartupClockIndex = 5;
static_assert(kQWireClocks[kStartupClockIndex].value == kStartupQWireClock);

} // namespace lk
