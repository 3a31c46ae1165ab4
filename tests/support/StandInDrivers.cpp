#include "support/StandInDrivers.h"

#include "board/CLK3100Brd.h"
#include "link/DriverProviders.h"
#include "link/SimDriver.h"

#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

namespace lk::test {

void* StandInLibFtdiFunction(const char* name) {
    // The library handle is kept open, so the returned address stays usable.
    void* library = dlopen(kStandInLibFtdi, RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void SleepUntilBytesQueued(CLK3100Brd& board, unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::uint32_t queued = 0;
    // Polls each millisecond; a failed queue query counts as nothing queued.
    while (std::chrono::steady_clock::now() < end &&
           !(board.Link().GetRxQueueLength(queued) && queued > 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void StartKitAndExchangeARegister(CLK3100Brd& board, const char* boardName) {
    ASSERT_TRUE(board.Link().Open());
    EXPECT_EQ(board.Link().ReadBoardName(), boardName);
    ASSERT_TRUE(board.BootFirmware());
    ASSERT_TRUE(board.Link().SetHighSpeed());
    ASSERT_TRUE(board.WriteRegister8(0x11, 0x5A, 1));
    std::uint8_t value = 0;
    ASSERT_TRUE(board.ReadRegister8(0xE1, value, 1));
    EXPECT_EQ(value, 0x5A);
}

DriverTable DriverNamed(std::string_view name) {
    DriverTable table;
    if (name == "libftdi") {
        using UseDriver = void (*)(const DriverTable*);
        auto useDriver =
            reinterpret_cast<UseDriver>(StandInLibFtdiFunction("lk_standin_use_driver"));
        EXPECT_NE(useDriver, nullptr) << dlerror();
        if (useDriver != nullptr) {
            useDriver(&SimDriverTable());
        }
        ProviderLibraries libraries;
        libraries.libftdi = kStandInLibFtdi;
        EXPECT_TRUE(LoadDriverProvider("libftdi", table, libraries));
        return table;
    }
    // A failed load is recorded with EXPECT, and the table is returned either way.
    EXPECT_TRUE(LoadDriverProvider(name, table));
    return table;
}

} // namespace lk::test
