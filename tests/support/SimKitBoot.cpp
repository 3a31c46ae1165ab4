/*
 * Loads the driver (the link's own or the given table), then opens the link and takes the active
 * simulated kit. It then runs the boot-loader probe, boots the firmware and goes to high speed.
 */
#include "support/SimKitBoot.h"

#include "board/BootLoader.h"
#include "link/SimDriver.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace lk::test {

namespace {

void OpenAndBoot(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit) {
    // ASSERT_* returns only from this helper; the failure still marks the running test.
    ASSERT_TRUE(board.Link().Open());
    kit = ActiveSimKit();
    ASSERT_NE(kit, nullptr);
    std::atomic<int> stop{0};
    std::vector<BootReport> reports;
    RunBootLoaderProbe(board, stop, [&](BootReport r) { reports.push_back(r); });
    ASSERT_EQ(reports, std::vector<BootReport>{BootReport::LoaderReady});
    ASSERT_TRUE(board.BootFirmware());
    ASSERT_TRUE(board.Link().SetHighSpeed());
}

} // namespace

void OpenAndBootSimKit(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit) {
    ASSERT_TRUE(board.Link().LoadDriver());
    OpenAndBoot(board, kit);
}

void OpenAndBootSimKit(CLK3100Brd& board, std::shared_ptr<sim::Kit>& kit,
                       const DriverTable& driver) {
    ASSERT_TRUE(board.Link().LoadDriver(driver));
    OpenAndBoot(board, kit);
}

} // namespace lk::test
