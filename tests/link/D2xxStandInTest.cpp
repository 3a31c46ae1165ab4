// The vendor-library provider, loaded through dlopen() from stand-in libraries the build
// makes: one complete (backed by the simulated kit), one lacking an entry point.
#include "board/CLK3100Brd.h"
#include "link/D2xxLibrary.h"
#include "support/StandInDrivers.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace lk {
namespace {

TEST(D2xxProvider, LoadsByNameAndDrivesTheKit) {
    // The test runs with the complete stand-in's folder on the loader's search path.
    setenv("LK3100_DRIVER", "d2xx", 1);
    setenv("LK3100_SIM", "pace=off,name=STANDIN", 1);
    setenv("LK3100_FIRMWARE", LK_SIM_FIRMWARE, 1);
    CLK3100Brd board;
    board.SetSleepFunction([](unsigned) {});
    ASSERT_TRUE(board.Link().LoadDriver());
    test::StartKitAndExchangeARegister(board, "STANDIN");
}

TEST(D2xxProvider, LibraryLackingAnEntryPointFailsTheLoad) {
    DriverTable table;
    EXPECT_FALSE(LoadD2xxLibrary(LK_STANDIN_INCOMPLETE, table));
    // Resolution stops at the missing name; the names before it were resolved.
    EXPECT_NE(table.FT_GetLibraryVersion, nullptr);
    EXPECT_EQ(table.FT_CyclePort, nullptr);
    EXPECT_EQ(table.FT_EE_Read, nullptr);
}

TEST(D2xxProvider, CompleteLibraryResolvesAllEntryPoints) {
    DriverTable table;
    EXPECT_TRUE(LoadD2xxLibrary(kD2xxLibraryName, table));
    EXPECT_TRUE(table.Complete());
}

} // namespace
} // namespace lk
