/*
 * Finds the firmware file. Places come from the environment and the executable's own path; each
 * non-empty place becomes a candidate path, in a fixed order, and the first readable candidate is
 * chosen.
 */
#include "board/FirmwareSearch.h"

#include "board/CLK3100Brd.h"
#include "link/Diagnostics.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace lk {

namespace {

std::string ProgramFolder() {
    std::array<char, 4096> executable{};
    // readlink does not add a terminator, so only the returned length is used. When it fails, or
    // the path has no slash, the folder is "."; "/usr/bin/prog" gives "/usr/bin".
    const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size() - 1);
    const std::string path =
        length > 0 ? std::string(executable.data(), static_cast<std::size_t>(length)) : "";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string UserDataFolder() {
    // Only an absolute XDG_DATA_HOME is used. Otherwise HOME is used, and with no HOME the folder
    // is empty, which FirmwareCandidates skips.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return std::string(data) + "/ls5520kt";
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.local/share/ls5520kt" : "";
}

} // namespace

FirmwarePlaces CurrentFirmwarePlaces() {
    FirmwarePlaces places;
    // A variable that is set but empty gives an empty entry, which is skipped later.
    if (const char* path = std::getenv(kFirmwareVariable); path != nullptr) {
        places.variable = path;
    }
    places.programFolder = ProgramFolder();
    places.installedFolder = LK_INSTALLED_DATA_FOLDER;
    places.userFolder = UserDataFolder();
    return places;
}

std::vector<std::string> FirmwareCandidates(const FirmwarePlaces& places) {
    std::vector<std::string> candidates;
    if (!places.variable.empty()) {
        candidates.push_back(places.variable);
    }
    for (const std::string* folder :
         {&places.programFolder, &places.installedFolder, &places.userFolder}) {
        if (!folder->empty()) {
            // Every folder gets the same file name appended, in the order variable, program,
            // installed, user.
            candidates.push_back(*folder + "/" + kFirmwareFileName);
        }
    }
    return candidates;
}

std::string FindFirmware(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        // access with R_OK asks whether the file is readable, checked with the process's real user
        // and group ids.
        if (access(path.c_str(), R_OK) == 0) {
            return path;
        }
    }
    std::string tried;
    for (const std::string& path : candidates) {
        tried += (tried.empty() ? "" : ", ") + path;
    }
    ReportCause(std::string("firmware file ") + kFirmwareFileName + " not found; tried " + tried);
    // With no readable file, the first candidate is returned so that opening it fails later; an
    // empty list gives an empty path.
    return candidates.empty() ? std::string() : candidates.front();
}

} // namespace lk
