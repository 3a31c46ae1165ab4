// The main sheet's rules that need no window: texts, device variant, title, Q-WIRE clock table.
// Used by the sheet, its dialogs and pages; tests check them directly.
#pragma once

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

// The device register whose bits 2 and 4 name the variant.
inline constexpr std::uint8_t kVariantRegister = 0xD2;
inline constexpr std::uint8_t kStandardVariant = 0;
inline constexpr std::uint8_t kPlus4Variant = 4;
inline constexpr std::uint8_t kPlus16Variant = 16;

// Keeps bits 2 and 4 of a variant register value; both bits together count as standard.
std::uint8_t NormaliseVariantCode(std::uint8_t value);
// The variant of the fitted device; header 1 wins when both headers report a Plus variant.
std::uint8_t ChooseVariantCode(std::uint8_t header1Code, std::uint8_t header2Code);
bool IsPlusVariant(std::uint8_t variantCode);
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

} // namespace lk
