/*
 * Runs the board's start-up as separate steps. Each step returns a KitOutcome, and a failure
 * carries the causes gathered for it. The session sits between the board layers and an optional
 * outer notifier: it passes their messages on and records any request to end the program. Start
 * chains the steps in their required order and stops at the first failure.
 */
#include "kit/KitSession.h"

#include "board/BootLoader.h"
#include "link/Diagnostics.h"
#include "link/SimDriver.h"
#include "sim/Kit.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace lk {

namespace {

// The causes the lower layers reported for this failure go with it.
KitOutcome Failed(KitFailure failure, std::uint8_t header = 0) {
    // Collects the causes when the failure is built, so each outcome carries the reports from its
    // own step.
    return {failure, header, TakeCauses()};
}

} // namespace

KitSession::KitSession() {
    // Board-layer messages come here first, so that RequestProgramEnd can record them before
    // passing them on.
    board_.SetNotifier(this);
}

KitSession::~KitSession() {
    // Unhooks the session so the board cannot call into it once it is destroyed.
    board_.SetNotifier(nullptr);
}

void KitSession::ShowStopMessage(std::string_view caption, std::string_view text) {
    if (notifier_ != nullptr) {
        notifier_->ShowStopMessage(caption, text);
    }
}

void KitSession::RequestProgramEnd() {
    endRequested_ = true;
    if (notifier_ != nullptr) {
        notifier_->RequestProgramEnd();
    }
}

KitOutcome KitSession::Open(const DriverTable* driver) {
    const bool loaded =
        driver != nullptr ? board_.Link().LoadDriver(*driver) : board_.Link().LoadDriver();
    if (!loaded) {
        return Failed(KitFailure::DriverNotLoaded);
    }
    if (!board_.Link().Open()) {
        return Failed(KitFailure::LinkNotOpened);
    }
    const std::shared_ptr<sim::Kit> simulated = ActiveSimKit();
    // Only a simulated kit with pacing off gets the shortened sleep. A 500 ms wait becomes 1 ms,
    // and a wait of 0 stays 0.
    if (shortenWaits_ && simulated != nullptr && simulated->options().pace == sim::Pace::Off) {
        board_.SetSleepFunction([](unsigned milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 1U)));
        });
    }
    return {};
}

KitOutcome KitSession::Probe(const ResetWait& wait) {
    // Stays ProbeStopped unless a report changes it, so a probe that gives up because keepWaiting
    // said no returns this.
    KitOutcome outcome = Failed(KitFailure::ProbeStopped);
    RunBootLoaderProbe(
        board_, [&wait] { return !wait.keepWaiting || wait.keepWaiting(); },
        [&](BootReport report) {
            switch (report) {
            case BootReport::DisplayDialog:
                if (wait.resetNeeded) {
                    wait.resetNeeded();
                }
                break;
            case BootReport::LoaderReady:
                outcome = {};
                break;
            case BootReport::ThreadError:
                outcome = Failed(KitFailure::ProbeLinkFailed);
                break;
            }
        });
    return outcome;
}

KitOutcome KitSession::BootFirmware() {
    return board_.BootFirmware() ? KitOutcome{} : Failed(KitFailure::FirmwareNotBooted);
}

KitOutcome KitSession::ReadBoardName() {
    // Cleared first so that only a program-end request made during this read counts as an
    // unreadable EEPROM.
    endRequested_ = false;
    board_.SetBoardName(board_.Link().ReadBoardName());
    return endRequested_ ? Failed(KitFailure::EepromUnreadable) : KitOutcome{};
}

KitOutcome KitSession::SetHighSpeed() {
    return board_.Link().SetHighSpeed() ? KitOutcome{} : Failed(KitFailure::HighSpeedRefused);
}

KitOutcome KitSession::ReadVariantCodes() {
    // Cleared so that readings from an earlier start cannot outlive a failed read.
    headers_ = {};
    KitOutcome outcome;
    for (std::uint8_t header = 1; header <= 2; ++header) {
        HeaderReading& reading = headers_[header - 1];
        if (!board_.ReadRegister8(kVariantRegister, reading.value, header)) {
            reading.value = 0;
            outcome = Failed(KitFailure::VariantReadFailed, header);
            // A failure on header 1 leaves header 2 unread, with its read flag still false.
            break;
        }
        reading.read = true;
        reading.code = NormaliseVariantCode(reading.value);
    }
    // Runs even after a failure, on whatever readings there are.
    variantCode_ = ChooseVariant(headers_[0], headers_[1]);
    return outcome;
}

const HeaderReading& KitSession::Header(std::uint8_t header) const {
    // Header 0 is treated as 1, and any header above 2 as 2.
    return headers_[std::clamp<std::uint8_t>(header, 1, 2) - 1];
}

KitOutcome KitSession::SetStartupClock() {
    return board_.SetQWireClock(kStartupQWireClock) ? KitOutcome{}
                                                    : Failed(KitFailure::ClockNotSet);
}

KitOutcome KitSession::ReadBoardInfo(BoardInfo& info) {
    return board_.GetBoardInfo(info) ? KitOutcome{} : Failed(KitFailure::BoardInfoUnread);
}

bool KitSession::QueryCard() {
    return board_.QueryCapability();
}

KitOutcome KitSession::Start(const ResetWait& wait) {
    const std::function<KitOutcome()> steps[] = {
        [this] { return Open(); },
        [this, &wait] { return Probe(wait); },
        [this] { return BootFirmware(); },
        [this] { return ReadBoardName(); },
        [this] { return SetHighSpeed(); },
        [this] { return ReadVariantCodes(); },
        [this] { return SetStartupClock(); },
        [this] { return ReadBoardInfo(info_); },
    };
    for (const auto& step : steps) {
        if (KitOutcome outcome = step(); !outcome) {
            return outcome;
        }
    }
    // The card is queried only after every step has succeeded; a failed query leaves Start
    // successful, with no card reported.
    cardPresent_ = QueryCard();
    return {};
}

KitOutcome KitSession::WriteBoardName(std::string_view name) {
    std::uint32_t size = 0;
    // A nonzero status from the link means the user area could not be sized.
    if (board_.Link().GetUserAreaSize(size) != 0) {
        return Failed(KitFailure::UserAreaUnknown);
    }
    if (size < kBoardNameLength) {
        return Failed(KitFailure::UserAreaTooSmall);
    }
    std::array<std::uint8_t, kBoardNameLength> block{};
    // A name longer than the block is cut short; a shorter one leaves zeros after it.
    std::copy_n(name.begin(), std::min(name.size(), block.size()), block.begin());
    const bool written = board_.Link().WriteUserArea(block.data(), kBoardNameLength) == 0;
    // The name is taken as the board's before the write result is checked, so it changes even when
    // NameNotWritten comes back.
    board_.SetBoardName(std::string(name));
    return written ? KitOutcome{} : Failed(KitFailure::NameNotWritten);
}

} // namespace lk
