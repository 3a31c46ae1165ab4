// The simulated bridge and serial line: EEPROM user area, boot loader, baud rates, pacing,
// read time-outs and the receive notifier.
#include "KitSupport.h"
#include "sim/TargetDevice.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace lk::sim {
namespace {

using test::Bytes;
using test::kBootBaud;
using test::kFirmwareBaud;
using test::kQuietMs;
using test::MakeKit;
using Ms = std::chrono::milliseconds;

const Bytes kOk{'O', 'K', '\r', '\n'};
const Bytes kProbe{'?'};

// Whole milliseconds since start, truncated by duration_cast.
Ms Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
}

// --- EEPROM user area ---

TEST(SimUserArea, HoldsTheNameWithATerminatingZero) {
    struct Case {
        const char* options;
        Bytes first;
    };
    // The area is filled with 0xEE first, so any byte the read leaves alone would show. The
    // 8-character name still has its terminating zero in the ninth byte, and an empty text gives
    // the default name.
    const Case cases[] = {
        {"name=ABC", {'A', 'B', 'C', 0, 0, 0, 0, 0, 0}},
        {"", {'S', 'I', 'M', 'K', 'I', 'T', 0, 0, 0}},
        {"name=ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto kit = MakeKit(std::string(c.options) + ",pace=off");
        ASSERT_EQ(kit->UserAreaSize(), 92u);
        Bytes area(92, 0xEE);
        std::uint32_t read = 0;
        ASSERT_TRUE(kit->ReadUserArea(area.data(), 92, read));
        EXPECT_EQ(read, 92u);
        EXPECT_EQ(Bytes(area.begin(), area.begin() + 9), c.first);
    }
}

// With ua=4 only ABCD is stored, with no terminating zero. The read reports 4 bytes and leaves the
// other four bytes of the buffer untouched.
TEST(SimUserArea, SmallAreaKeepsWhatFits) {
    const auto kit = MakeKit("ua=4,name=ABCDEF,pace=off");
    EXPECT_EQ(kit->UserAreaSize(), 4u);
    Bytes area(8, 0xEE);
    std::uint32_t read = 0;
    ASSERT_TRUE(kit->ReadUserArea(area.data(), 8, read));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(area, (Bytes{'A', 'B', 'C', 'D', 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(SimUserArea, WritesAreBoundedByTheArea) {
    const auto kit = MakeKit("ua=10,pace=off");
    const Bytes name{'N', 'E', 'W', 0, 0, 0, 0, 0};
    ASSERT_TRUE(kit->WriteUserArea(name.data(), 8));
    const Bytes tooLong(11, 'X');
    // Eleven bytes exceed ua=10, so the whole write is refused.
    EXPECT_FALSE(kit->WriteUserArea(tooLong.data(), 11));
    Bytes area(10);
    std::uint32_t read = 0;
    ASSERT_TRUE(kit->ReadUserArea(area.data(), 10, read));
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 8), name) << "a refused write changes nothing";
}

// --- boot loader ---

TEST(SimBootLoader, AnswersEveryProbe) {
    const auto kit = MakeKit("pace=off");
    // Three rounds show the loader keeps answering. The empty queue afterwards shows each probe
    // gives exactly the four bytes of OK\r\n.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk);
    }
    EXPECT_EQ(kit->RxQueueLength(), 0u);
    EXPECT_FALSE(kit->FirmwareRunning());
}

TEST(SimBootLoader, GoodImageStartsTheFirmware) {
    const auto kit = MakeKit("pace=off");
    test::BootFirmware(*kit);
    // Now at the firmware's rate: a probe is no longer a boot-loader command.
    kit->SetTimeouts(kQuietMs, kQuietMs);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), Bytes{});
    // A firmware frame now gets a two-byte answer, so the board is running the firmware.
    EXPECT_EQ(test::Exchange(*kit, {0x7E, 0x28}, 2), (Bytes{0x7E, 0x00}));
}

TEST(SimBootLoader, BadDownloadsLeaveTheBoardSilent) {
    // Each bad download differs from a good one in one place: the image's first byte, the header's
    // second byte or its last byte. The last case is a bare header announcing zero blocks.
    const std::string image = FirmwareImage();
    std::string wrongSignature = image;
    wrongSignature[0] = 'X';
    Bytes badMagic = test::Header(47);
    badMagic[1] = 0x3E;
    Bytes badTail = test::Header(47);
    badTail[15] = 0xFE;
    struct Case {
        const char* what;
        Bytes download;
    };
    const Case cases[] = {
        {"image without the signature", test::DownloadBytes(wrongSignature)},
        {"header magic wrong", test::DownloadBytes(image, badMagic)},
        {"header tail wrong", test::DownloadBytes(image, badTail)},
        {"no blocks", test::Header(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kit = MakeKit("pace=off");
        kit->SetTimeouts(kQuietMs, kQuietMs);
        EXPECT_EQ(test::Exchange(*kit, c.download, 4), Bytes{});
        EXPECT_FALSE(kit->FirmwareRunning());
        // After any bad download even a probe goes unanswered, until PressReset brings the boot
        // loader back.
        EXPECT_EQ(test::Exchange(*kit, kProbe, 4), Bytes{}) << "silent until reset";
        kit->PressReset();
        EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk);
    }
}

TEST(SimBootLoader, ImageIsTakenAcrossManyWrites) {
    const auto kit = MakeKit("pace=off");
    const Bytes download = test::DownloadBytes(FirmwareImage());
    // The first write carries the 16-byte header and 496 image bytes, so write boundaries don't
    // line up with block boundaries and the loader must gather each block across writes.
    for (std::size_t at = 0; at < download.size(); at += 512) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(512, download.size() - at));
        ASSERT_EQ(kit->Write(download.data() + at, n), n);
    }
    EXPECT_EQ(test::ReadAvailable(*kit, 4), kOk);
    EXPECT_TRUE(kit->FirmwareRunning());
}

TEST(SimBootLoader, ResetModeIsSilentUntilResetIsPressed) {
    const auto kit = MakeKit("boot=reset,pace=off");
    kit->SetTimeouts(kQuietMs, kQuietMs);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), Bytes{});
    kit->PressReset();
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk);
}

TEST(SimBootLoader, ResetAfterPressesResetByItself) {
    const auto start = std::chrono::steady_clock::now();
    // The clock starts before the kit is made, so the 200 ms lower bound holds however long
    // construction takes.
    const auto kit = MakeKit("boot=reset-after-200,pace=off");
    kit->SetTimeouts(kQuietMs, kQuietMs);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), Bytes{});
    Bytes answer;
    // Each probe waits kQuietMs for an answer. The 5 s limit makes a kit that never resets fail
    // instead of hang.
    while (answer.empty() && Since(start) < Ms(5000)) {
        answer = test::Exchange(*kit, kProbe, 4);
    }
    EXPECT_EQ(answer, kOk);
    EXPECT_GE(Since(start), Ms(200));
}

TEST(SimBootLoader, ResetDropsTheFirmware) {
    const auto kit = MakeKit("pace=off");
    test::BootFirmware(*kit);
    kit->PressReset();
    EXPECT_FALSE(kit->FirmwareRunning());
    // BootFirmware left the bridge at the firmware rate, so the host must return to the boot rate
    // for the probe to be heard.
    kit->SetBaudRate(kBootBaud);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk);
}

// --- baud rates ---

TEST(SimSerialLine, BytesAtTheWrongRateAreLost) {
    const auto kit = MakeKit("pace=off");
    kit->SetTimeouts(kQuietMs, kQuietMs);
    kit->SetBaudRate(kFirmwareBaud); // host too fast for the boot loader
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), Bytes{});
    kit->SetBaudRate(kBootBaud);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk);

    test::BootFirmware(*kit);
    kit->SetBaudRate(kBootBaud); // the host forgot to switch up: its frames are lost
    // As the later lines check, this frame sets register 0x11 of device 1 to 0x55 and is answered
    // with 0x7E; at the boot rate neither happens.
    EXPECT_EQ(test::Exchange(*kit, {0x7E, 0x02, 0x11, 0x55, 0x01}, 1), Bytes{});
    kit->SetBaudRate(kFirmwareBaud);
    EXPECT_EQ(kit->Device(1).Register(0x11), 0x00) << "the board never saw the write";
    EXPECT_EQ(test::Exchange(*kit, {0x7E, 0x02, 0x11, 0x55, 0x01}, 1), Bytes{0x7E});
    EXPECT_EQ(kit->Device(1).Register(0x11), 0x55);
}

TEST(SimSerialLine, BoardBytesAtTheWrongRateAreLost) {
    const auto kit = MakeKit("pace=line");
    // 250 probes (they fit the bridge's buffer, so Write returns at once) cross in about
    // 22 ms and their 1000 answer bytes take about 87 ms more; the host switches away at once,
    // so most of the answer reaches a bridge at the wrong rate.
    const Bytes probes(250, '?');
    ASSERT_EQ(kit->Write(probes.data(), 250), 250u);
    // The rate changes right after Write, while the answers are still crossing, so they reach a
    // bridge at the wrong rate. The 200 ms sleep outlasts the roughly 109 ms the whole exchange
    // takes.
    kit->SetBaudRate(kFirmwareBaud);
    std::this_thread::sleep_for(Ms(200));
    kit->SetBaudRate(kBootBaud);
    // Fewer than the 1000 answer bytes arrived intact, so some were lost.
    EXPECT_LT(kit->RxQueueLength(), 1000u);
    // Purging receive drops whatever arrived, so the next exchange reads only the fresh answer.
    kit->Purge(true, false);
    EXPECT_EQ(test::Exchange(*kit, kProbe, 4), kOk) << "back at the right rate";
}

// --- pacing and time-outs ---

TEST(SimSerialLine, PacedWriteTakesTheLineTime) {
    const auto kit = MakeKit("pace=line");
    const Bytes filler(1000, 0x00); // ignored by the boot loader
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kit->Write(filler.data(), 1000), 1000u);
    // The probe is answered only after the filler has crossed, so the elapsed time covers all 1001
    // bytes.
    ASSERT_EQ(test::Exchange(*kit, kProbe, 4), kOk);
    // 1001 bytes of 10 bits at 115200 baud take about 87 ms; only a lower bound is checked.
    EXPECT_GE(Since(start), Ms(80));
}

TEST(SimSerialLine, PacedFirmwareAnswerArrivesSoonAfterTheLastBlock) {
    const auto kit = MakeKit("pace=line");
    const Bytes download = test::DownloadBytes(FirmwareImage());
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < download.size(); at += 512) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(512, download.size() - at));
        ASSERT_EQ(kit->Write(download.data() + at, n), n);
    }
    EXPECT_GE(Since(start), Ms(1500)) << "24 kB at 115200 baud take about 2 s";
    // The host waits 150 ms after the last block and then expects the answer to be queued.
    std::this_thread::sleep_for(Ms(150));
    // At least three of the four answer bytes must be queued by then.
    EXPECT_GE(kit->RxQueueLength(), 3u);
    EXPECT_EQ(test::ReadAvailable(*kit, 4), kOk);
}

TEST(SimSerialLine, ReadWaitsForTheTimeOutAndReturnsWhatCame) {
    const auto kit = MakeKit("pace=off");
    // Six bytes are asked for but only four come, so Read waits out the whole 200 ms; the bound is
    // checked a little under that.
    kit->SetTimeouts(200, 200);
    ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    Bytes reply(6);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kit->Read(reply.data(), 6), 4u);
    EXPECT_GE(Since(start), Ms(190));
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), kOk);
}

TEST(SimSerialLine, ReadReturnsAsSoonAsTheBytesAreThere) {
    const auto kit = MakeKit("pace=line");
    kit->SetTimeouts(5000, 5000);
    ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(test::ReadAvailable(*kit, 4), kOk);
    // The 5 s time-out is far above the check, so passing shows Read returned once the four bytes
    // were there.
    EXPECT_LT(Since(start), Ms(4000));
}

TEST(SimSerialLine, QueueLengthAndPurge) {
    const auto kit = MakeKit("pace=off");
    ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    // Two probes queue two four-byte answers.
    EXPECT_EQ(kit->RxQueueLength(), 8u);
    kit->Purge(false, true);
    EXPECT_EQ(kit->RxQueueLength(), 8u) << "purging transmit leaves received bytes";
    kit->Purge(true, false);
    EXPECT_EQ(kit->RxQueueLength(), 0u);
}

TEST(SimSerialLine, NotifierFiresWhenBytesArrive) {
    for (const char* pace : {"pace=off", "pace=line"}) {
        SCOPED_TRACE(pace);
        const auto kit = MakeKit(pace);
        std::atomic<int> calls{0};
        // The lambda captures the local counter, which is destroyed at the end of each iteration,
        // before the kit.
        kit->SetRxNotifier([&] { ++calls; });
        ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
        // Nobody reads: the line's own clock must deliver the answer and call the notifier.
        const auto start = std::chrono::steady_clock::now();
        while (calls == 0 && Since(start) < Ms(2000)) {
            std::this_thread::sleep_for(Ms(1));
        }
        EXPECT_GT(calls.load(), 0);
        EXPECT_EQ(kit->RxQueueLength(), 4u);
        // Removed before calls goes out of scope, so no late delivery can touch it.
        kit->SetRxNotifier(nullptr);
    }
}

// The owner of the notifier's event destroys it once it has taken the notifier away: a call
// that had already begun must be over by then, and no later one may come.
TEST(SimSerialLine, ReplacedNotifierIsOverWhenTheReplaceReturns) {
    std::atomic<bool> entered{false}, replacing{false}, replaced{false};
    std::atomic<int> callsAfterReplace{0};
    auto kit = MakeKit("pace=line");
    // The notifier spins until the main thread starts replacing it, then yields 1000 more times.
    // If SetRxNotifier returned while this call still ran, replaced would already be true here and
    // the call would be counted.
    kit->SetRxNotifier([&] {
        entered = true;
        const auto start = std::chrono::steady_clock::now();
        while (!replacing && Since(start) < Ms(2000)) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 1000; ++i) { // the replace goes on meanwhile, unless it waits
            std::this_thread::yield();
        }
        if (replaced) {
            ++callsAfterReplace;
        }
    });
    ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    const auto start = std::chrono::steady_clock::now();
    // Waits, for up to 2 s, until the notifier is inside its call, so the replace below overlaps a
    // running call.
    while (!entered && Since(start) < Ms(2000)) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(entered);
    replacing = true;
    kit->SetRxNotifier(nullptr);
    replaced = true;
    kit.reset(); // its line clock, the notifier's thread, has ended
    EXPECT_EQ(callsAfterReplace.load(), 0);
}

TEST(SimSerialLine, OneThreadWritesWhileAnotherReads) {
    const auto kit = MakeKit("pace=line");
    constexpr int kProbes = 50;
    Bytes received;
    // One Read of 200 bytes must gather the answers to the 50 probes this thread writes meanwhile,
    // one by one.
    std::thread reader([&] {
        Bytes chunk(4 * kProbes);
        received.resize(kit->Read(chunk.data(), 4 * kProbes));
        std::copy_n(chunk.begin(), received.size(), received.begin());
    });
    for (int i = 0; i < kProbes; ++i) {
        ASSERT_EQ(kit->Write(kProbe.data(), 1), 1u);
    }
    reader.join();
    ASSERT_EQ(received.size(), 4u * kProbes);
    for (int i = 0; i < kProbes; ++i) {
        // Each probe's answer arrives whole and in order.
        EXPECT_EQ(Bytes(received.begin() + 4 * i, received.begin() + 4 * i + 4), kOk);
    }
}

} // namespace
} // namespace lk::sim
