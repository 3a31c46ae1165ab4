#include "board/BootLoader.h"

#include "board/CLK3100Brd.h"
#include "link/UserNotifier.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace lk {

namespace {

enum class ProbeAnswer { Ready, Silent, Failed };

// The most bytes one round takes from the receive queue; a line full of noise still leaves
// room for the stop flag between rounds.
constexpr int kMaxBytesPerRound = 256;

// Finds the loader's answer in whatever the rounds gather. A stray byte on the line (a board
// reset often leaves one) would put every later fixed-size read out of step, so the bytes are
// looked at as one stream: the last four seen are compared after each new one.
class AnswerWatch {
public:
    bool Take(std::uint8_t byte) {
        std::copy(std::begin(seen_) + 1, std::end(seen_), std::begin(seen_));
        seen_[sizeof seen_ - 1] = byte;
        if (filled_ < sizeof seen_) {
            ++filled_;
        }
        return filled_ == sizeof seen_ &&
               std::memcmp(seen_, kBootLoaderAnswer, sizeof kBootLoaderAnswer) == 0;
    }

private:
    std::uint8_t seen_[sizeof kBootLoaderAnswer] = {};
    std::size_t filled_ = 0;
};

// Writes '?', waits, and looks at what came back without waiting for more.
ProbeAnswer Probe(CLK3100Brd& board, AnswerWatch& watch) {
    const std::uint8_t probe = kBootProbe;
    if (board.Link().Write(&probe, 1, false) != WriteResult::WriteDone) {
        return ProbeAnswer::Failed;
    }
    board.Sleep(300);
    for (int taken = 0; taken < kMaxBytesPerRound; ++taken) {
        std::uint8_t byte = 0;
        std::uint32_t received = 0;
        const ReadResult result = board.Link().Read(&byte, received, 1, false);
        if (result == ReadResult::ReadFailed) {
            return ProbeAnswer::Failed;
        }
        if (result != ReadResult::ReadComplete) {
            break;
        }
        if (watch.Take(byte)) {
            return ProbeAnswer::Ready;
        }
    }
    return ProbeAnswer::Silent;
}

constexpr const char* kLoadFailed = "Unable to load the firmware...";
constexpr const char* kAnswerBad = "Error - Unable to load the firmware...";

} // namespace

void RunBootLoaderProbe(CLK3100Brd& board, const std::atomic<int>& stop,
                        const std::function<void(BootReport)>& report) {
    RunBootLoaderProbe(
        board, [&stop] { return stop.load() == 0; }, report);
}

void RunBootLoaderProbe(CLK3100Brd& board, const std::function<bool()>& keepProbing,
                        const std::function<void(BootReport)>& report) {
    board.Sleep(100);
    board.DrainInput();
    AnswerWatch watch;
    ProbeAnswer answer = Probe(board, watch);
    if (answer == ProbeAnswer::Silent) {
        report(BootReport::DisplayDialog);
        while (answer == ProbeAnswer::Silent) {
            if (!keepProbing()) {
                return;
            }
            answer = Probe(board, watch);
        }
    }
    report(answer == ProbeAnswer::Ready ? BootReport::LoaderReady : BootReport::ThreadError);
}

FirmwareHeader::FirmwareHeader(std::uint16_t blockCount)
    : bytes{0xDA,
            0x3F,
            static_cast<std::uint8_t>(blockCount & 0xFF),
            static_cast<std::uint8_t>(blockCount >> 8),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0xFF,
            0xFF,
            0xFF,
            0xFF} {}

void CLK3100Brd::AdvanceProgress() {
    if (progressPosition_ < 100) {
        progressPosition_ += 10;
        if (progress_ != nullptr) {
            progress_->SetPosition(progressPosition_);
        }
    }
}

bool CLK3100Brd::DownloadFirmware(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    const std::streamoff length = file.tellg();
    file.seekg(0);
    const std::uint64_t blocks =
        (static_cast<std::uint64_t>(std::max<std::streamoff>(length, 0)) + kFirmwareBlockSize - 1) /
        kFirmwareBlockSize;
    // The header counts blocks in 16 bits: a larger file cannot be announced truthfully.
    if (length <= 0 || blocks > 0xFFFF) {
        return false;
    }
    // Blocks between two progress steps; with fewer than 20 blocks the bar never steps.
    const long stepEvery = static_cast<long>(blocks) / 10 - 1;
    long counted = 0;
    const auto countBlock = [&] {
        if (++counted == stepEvery) {
            counted = 0;
            AdvanceProgress();
        }
    };

    std::uint64_t remaining = static_cast<std::uint64_t>(length);
    std::vector<std::uint8_t> block(kFirmwareBlockSize);
    const auto readBlock = [&] {
        const auto size =
            static_cast<std::streamsize>(std::min<std::uint64_t>(remaining, kFirmwareBlockSize));
        std::fill(block.begin(), block.end(), 0);
        file.read(reinterpret_cast<char*>(block.data()), size);
        if (file.gcount() != size) {
            return false;
        }
        remaining -= static_cast<std::uint64_t>(size);
        return true;
    };

    if (!readBlock()) {
        return false;
    }
    countBlock();
    const FirmwareHeader header(static_cast<std::uint16_t>(blocks));
    if (link_.Write(header.bytes, FirmwareHeader::kSize, false) != WriteResult::WriteDone) {
        return false;
    }
    while (remaining > 0) {
        if (link_.Write(block.data(), kFirmwareBlockSize, false) != WriteResult::WriteDone) {
            return false;
        }
        countBlock();
        if (!readBlock()) {
            return false;
        }
    }
    return link_.Write(block.data(), kFirmwareBlockSize, false) == WriteResult::WriteDone;
}

bool CLK3100Brd::BootFirmware() {
    const auto tell = [this](const char* caption, const char* text) {
        if (notifier_ != nullptr) {
            notifier_->ShowStopMessage(caption, text);
        }
    };
    const std::string path = FirmwarePath();

    // Only a check that the bridge's EEPROM answers; the contents are not used.
    char manufacturer[100] = {}, manufacturerId[100] = {}, description[300] = {}, serial[100] = {};
    FtProgramData eeprom;
    eeprom.manufacturer = manufacturer;
    eeprom.manufacturerId = manufacturerId;
    eeprom.description = description;
    eeprom.serialNumber = serial;
    if (link_.ReadEepromData(eeprom) != 0) {
        tell("TEST BOOT", "Error reading the EEPROM of the FTDI");
    }

    progressPosition_ = 0;
    if (progress_ != nullptr) {
        progress_->Open();
        progress_->SetPosition(0);
    }
    if (!DownloadFirmware(path)) {
        tell("Error", kLoadFailed);
        return false;
    }
    Sleep(150);
    std::uint8_t answer[3] = {};
    std::uint32_t received = 0;
    if (link_.Read(answer, received, sizeof answer, false) != ReadResult::ReadComplete ||
        answer[0] != 'O' || answer[1] != 'K') {
        tell("Error", kAnswerBad);
        return false;
    }
    progressPosition_ = 100;
    if (progress_ != nullptr) {
        progress_->SetPosition(100);
        progress_->Close();
    }
    Sleep(600);
    return true;
}

} // namespace lk
