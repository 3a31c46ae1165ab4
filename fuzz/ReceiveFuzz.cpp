// The run thread's receive path: what the board sends during a run, read from the link,
// assembled into messages and carried out (texts, dialogs, files, errors, the end), with a
// window side that takes each request at once.
#include "FuzzSupport.h"
#include "board/CLK3100Brd.h"
#include "script/ScriptRun.h"
#include "support/ScriptedDriver.h"

#include <chrono>
#include <thread>

namespace {

class AcceptingHost : public lk::script::ScriptHost {
public:
    void Post(lk::script::HostRequest) override {
        if (run != nullptr) {
            run->Acknowledge();
        }
    }
    lk::script::ScriptRun* run = nullptr;
};

bool ReceiveQueueEmpty() {
    auto& driver = lk::test::Scripted();
    const std::lock_guard lock(driver.mutex);
    return driver.rx.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& driver = lk::test::Scripted();
    driver.Reset();
    driver.acceptAnyWrite = true;
    lk::CLK3100Brd board;
    board.SetSleepFunction([](unsigned) {});
    if (!board.Link().LoadDriver(lk::test::ScriptedDriver::Table()) || !board.Link().Open()) {
        return 0;
    }
    driver.Preload(lk::test::Bytes(data, data + size));
    AcceptingHost host;
    {
        lk::script::ScriptRun run(board, host);
        host.run = &run;
        run.Start(lk::fuzz::ScratchFolder().string() + "/");
        // Bounded: a run that stops reading (it ended, or waits on the window) leaves bytes.
        for (int i = 0; i < 2000 && !ReceiveQueueEmpty() && !run.WaitUntilNotReading(0); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        run.Stop();
    }
    board.Link().Close();
    return 0;
}
