// Where the board's firmware file is looked for, in order: LK3100_FIRMWARE, beside the program,
// the installed data folder, the user's data folder. Called by CLK3100Brd::FirmwarePath.
#pragma once

#include <string>
#include <vector>

namespace lk {

struct FirmwarePlaces {
    std::string variable;        // LK3100_FIRMWARE, or empty
    std::string programFolder;   // folder of the running executable
    std::string installedFolder; // <prefix>/share/ls5520kt
    std::string userFolder;      // $XDG_DATA_HOME/ls5520kt, else ~/.local/share/ls5520kt
};

// The places of this process.
FirmwarePlaces CurrentFirmwarePlaces();

// The paths to try, in order.
std::vector<std::string> FirmwareCandidates(const FirmwarePlaces& places);

// The first candidate that is a readable file. When none is, reports a cause naming every
// path tried and returns the first one, so that the download fails as it would have.
std::string FindFirmware(const std::vector<std::string>& candidates);

} // namespace lk
