/*
 * Writes the fuzz bytes to the scratch folder and opens them through DataFileService as file 0
 * with format string 1. It then drains every block and aborts if the total number of values
 * differs from the count the open reported.
 */
#include "DataFileFuzz.h"

#include "FuzzSupport.h"
#include "script/DataFiles.h"

#include <cstdlib>

namespace lk::fuzz {

void ReadDataFile(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
    WriteScratchFile(fileName, data, size);
    const std::string strings[] = {fileName, "%d"};
    lk::script::DataFileService files(ScratchFolder().string() + "/",
                                      [&](std::size_t index) -> std::optional<std::string> {
                                          if (index < std::size(strings)) {
                                              return strings[index];
                                          }
                                          return std::nullopt;
                                      });
    std::uint32_t count = 0;
    std::string report;
    if (!files.OpenReadFile(0, 1, count, report)) {
        return;
    }
    std::uint32_t received = 0;
    // Each block only adds its size to the tally and returns true.
    files.RequestFileData(0, [&](std::span<const std::uint16_t> values, bool) {
        received += static_cast<std::uint32_t>(values.size());
        return true;
    });
    // The file holds exactly the values its opening counted.
    if (received != count) {
        std::abort();
    }
    files.CloseFiles();
}

} // namespace lk::fuzz
