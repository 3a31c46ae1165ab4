// Where the firmware file is looked for, and the cause that names every path tried.
#include "board/FirmwareSearch.h"

#include "link/Diagnostics.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

class FirmwareSearch : public ::testing::Test {
protected:
    // Creates three empty folders under a root named after the process id, so runs in separate
    // processes do not collide. Causes left by earlier tests are discarded.
    void SetUp() override {
        for (const char* folder : {"program", "installed", "user"}) {
            fs::create_directories(root / folder);
        }
        // The first place is the override path and starts empty, meaning no override.
        places = {"", (root / "program").string(), (root / "installed").string(),
                  (root / "user").string()};
        TakeCauses();
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Put(const std::string& folder) {
        const fs::path file = root / folder / "LF310026.bin";
        std::ofstream(file) << "image";
        return file.string();
    }

    fs::path root = fs::temp_directory_path() / ("lk-firmware-" + std::to_string(getpid()));
    FirmwarePlaces places;
};

// Each file put in a place that comes earlier in the candidate order takes over: user, then
// installed, then beside the program, then the named override.
TEST_F(FirmwareSearch, FirstPlaceHoldingTheFileWins) {
    const std::string user = Put("user");
    EXPECT_EQ(FindFirmware(FirmwareCandidates(places)), user);
    const std::string installed = Put("installed");
    EXPECT_EQ(FindFirmware(FirmwareCandidates(places)), installed);
    const std::string beside = Put("program");
    EXPECT_EQ(FindFirmware(FirmwareCandidates(places)), beside);
    // The override names a file under "user" with ".named" added, so it can only be found through
    // the variable.
    places.variable = Put("user") + ".named";
    std::ofstream(places.variable) << "image";
    EXPECT_EQ(FindFirmware(FirmwareCandidates(places)), places.variable);
    EXPECT_TRUE(TakeCauses().empty());
}

TEST_F(FirmwareSearch, MissingEverywhereNamesEveryPathTried) {
    places.variable = (root / "named.bin").string();
    const auto candidates = FirmwareCandidates(places);
    ASSERT_EQ(candidates.size(), 4u);
    // When no file is found, the first candidate is returned, and a cause lists all four paths in
    // the order they were tried.
    EXPECT_EQ(FindFirmware(candidates), candidates.front());
    const auto causes = TakeCauses();
    ASSERT_FALSE(causes.empty());
    EXPECT_EQ(causes.back(), "firmware file LF310026.bin not found; tried " + candidates[0] + ", " +
                                 candidates[1] + ", " + candidates[2] + ", " + candidates[3]);
    EXPECT_EQ(candidates[1], (root / "program" / "LF310026.bin").string());
    EXPECT_EQ(candidates[3], (root / "user" / "LF310026.bin").string());
}

} // namespace
} // namespace lk
