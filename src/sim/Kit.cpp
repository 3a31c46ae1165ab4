// The bridge chip: ties the serial line, the board and the EEPROM user area together, keeps
// the line's clock running on a thread of its own and tells the driver when bytes arrive.
#include "sim/Kit.h"

#include "sim/Board.h"
#include "sim/BoardSizes.h"
#include "sim/SerialLine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <vector>

namespace lk::sim {
namespace {

constexpr std::size_t kNameBytes = 8;
// Bytes the bridge holds before Write has to wait for the line.
constexpr std::size_t kTransmitBuffer = 256;
constexpr std::uint32_t kDefaultTimeoutMs = 5000;
// The clock hands bytes to the host in batches, as the bridge's USB packets do, rather than
// waking for every byte in flight (3.3 us apart at 3 Mbaud).
constexpr auto kDeliveryInterval = std::chrono::microseconds(250);

} // namespace

struct Kit::State : BoardOutput, BoardLink {
    explicit State(const Options& opts)
        : options(opts), line(opts.pace), board(opts, *this), userArea(opts.userAreaSize, 0) {
        std::copy_n(options.name.begin(),
                    std::min({options.name.size(), kNameBytes, userArea.size()}), userArea.begin());
        if (options.boot == BootMode::ResetAfter) {
            resetAt = Clock::now() + std::chrono::milliseconds(options.resetAfterMs);
        }
    }

    // Board bytes leave at the board's current rate, from the time of the byte it answers.
    void Send(std::span<const std::uint8_t> bytes) override {
        line.BoardSend(bytes, boardTime, board.Baud());
    }

    std::mutex& Mutex() override { return mutex; }

    // The board thread's bytes leave now; the host sees those that have crossed at once.
    Clock::time_point SendFromBoard(std::unique_lock<std::mutex>& lock,
                                    std::span<const std::uint8_t> bytes) override {
        const bool lineWasIdle = !line.BoardBytesInFlight();
        const auto now = Clock::now();
        Clock::time_point paceUntil = line.BoardSend(bytes, now, board.Baud(), kBoardSendBuffer);
        // Once the buffer is full the board waits until it is three quarters empty, not just
        // for room for the next message: one long sleep instead of one per message.
        if (paceUntil > now) {
            const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / board.Baud());
            paceUntil += byteTime * static_cast<long>(kBoardSendBuffer * 3 / 4);
        }
        if (lineWasIdle) {
            // The clock, and any reader, has a new arrival to wait for.
            changed.notify_all();
            arrived.notify_all();
        }
        // On a paced line the clock delivers in batches; without pacing the bytes are there now.
        if (options.pace == Pace::Off) {
            Settle(lock);
        }
        return paceUntil;
    }

    // Runs the board over every byte and reset due by `now`, in time order. Returns how many
    // bytes reached the host's receive queue.
    std::size_t Advance(Clock::time_point now) {
        for (;;) {
            const auto nextByte = line.NextAtBoard();
            if (resetAt && *resetAt <= now && (!nextByte || *resetAt <= *nextByte)) {
                boardTime = *resetAt;
                resetAt.reset();
                board.PressReset();
                continue;
            }
            const auto arrival = line.TakeAtBoard(now);
            if (!arrival) {
                break;
            }
            boardTime = arrival->at;
            // A byte sent at another rate than the board listens at is garbage to it.
            if (arrival->baud == board.Baud()) {
                board.Feed(arrival->byte, *this);
            }
        }
        return line.DeliverToHost(now);
    }

    // Advances to now and, if bytes arrived, wakes the readers and calls the notifier with
    // the lock released (it may call back into the kit).
    void Settle(std::unique_lock<std::mutex>& lock) {
        if (Advance(Clock::now()) == 0) {
            return;
        }
        lock.unlock();
        arrived.notify_all();
        {
            const std::lock_guard calling(notifierMutex);
            if (notifier) {
                notifier();
            }
        }
        lock.lock();
    }

    std::optional<Clock::time_point> NextWake() const {
        auto next = line.NextEvent();
        if (resetAt && (!next || *resetAt < *next)) {
            next = resetAt;
        }
        return next;
    }

    // The line's clock: delivers bytes when they have crossed the line, even while nobody
    // reads, so the notifier fires on time.
    void RunClock() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            Settle(lock);
            const auto settled = Clock::now();
            if (stopping) {
                break;
            }
            if (const auto next = NextWake()) {
                changed.wait_until(lock, std::max(*next, settled + kDeliveryInterval));
            } else {
                changed.wait(lock);
            }
        }
    }

    const Options options;
    std::mutex mutex;
    // The clock waits on `changed` (new arrivals scheduled, or stopping); readers on `arrived`
    // (bytes reached the host). Kept apart so deliveries do not wake the clock again.
    std::condition_variable changed;
    std::condition_variable arrived;
    SerialLine line;
    Board board;
    std::vector<std::uint8_t> userArea;
    std::uint32_t readTimeoutMs = kDefaultTimeoutMs;
    // Held while the notifier runs, so that once SetRxNotifier has replaced it the old one is
    // never called again (it signals an event its owner is free to destroy). Taken without
    // `mutex`, which the notifier may take.
    std::mutex notifierMutex;
    std::function<void()> notifier;
    std::optional<Clock::time_point> resetAt;
    Clock::time_point boardTime{};
    bool stopping = false;
    std::thread clock;
};

Kit::Kit(const Options& options) : state_(std::make_unique<State>(options)) {
    state_->clock = std::thread([this] {
        // Named so that measurements can tell the model's threads from the host's.
        pthread_setname_np(pthread_self(), "sim-line");
        state_->RunClock();
    });
}

Kit::~Kit() {
    // The board thread first: it may still call into the line and the notifier.
    state_->board.scripts().ShutDown();
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->clock.join();
}

const Options& Kit::options() const {
    return state_->options;
}

void Kit::SetBaudRate(std::uint32_t baud) {
    std::unique_lock lock(state_->mutex);
    state_->Settle(lock); // bytes already across arrive at the old rate
    state_->line.SetBridgeBaud(baud);
}

std::uint32_t Kit::BaudRate() const {
    std::lock_guard lock(state_->mutex);
    return state_->line.BridgeBaud();
}

// The board always drains the line, so a write never runs into its time-out; only the
// read time-out matters.
void Kit::SetTimeouts(std::uint32_t readMs, std::uint32_t /*writeMs*/) {
    std::lock_guard lock(state_->mutex);
    state_->readTimeoutMs = readMs;
}

std::uint32_t Kit::Write(const std::uint8_t* data, std::uint32_t count) {
    if (data == nullptr || count == 0) {
        return 0;
    }
    Clock::time_point onLine;
    {
        std::unique_lock lock(state_->mutex);
        state_->Settle(lock);
        onLine = state_->line.HostSend({data, count}, Clock::now(), kTransmitBuffer);
        state_->Settle(lock); // with pace=off the board answers at once
    }
    // The clock, and any reader, has new arrivals to wait for.
    state_->changed.notify_all();
    state_->arrived.notify_all();
    if (state_->options.pace == Pace::Line) {
        std::this_thread::sleep_until(onLine);
    }
    return count;
}

std::uint32_t Kit::Read(std::uint8_t* data, std::uint32_t count) {
    if (data == nullptr) {
        return 0;
    }
    std::unique_lock lock(state_->mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(state_->readTimeoutMs);
    std::uint32_t got = 0;
    for (;;) {
        state_->Settle(lock);
        got += static_cast<std::uint32_t>(state_->line.ReadRx(data + got, count - got));
        if (got == count || Clock::now() >= deadline) {
            return got;
        }
        auto wake = deadline;
        if (const auto next = state_->NextWake(); next && *next < wake) {
            wake = *next;
        }
        state_->arrived.wait_until(lock, wake);
    }
}

std::uint32_t Kit::RxQueueLength() {
    std::unique_lock lock(state_->mutex);
    state_->Settle(lock);
    return static_cast<std::uint32_t>(state_->line.RxLength());
}

void Kit::Purge(bool rx, bool tx) {
    std::unique_lock lock(state_->mutex);
    state_->Settle(lock);
    if (rx) {
        state_->line.PurgeRx();
    }
    if (tx) {
        state_->line.PurgeTx(Clock::now());
    }
}

void Kit::SetRxNotifier(std::function<void()> notifier) {
    const std::lock_guard lock(state_->notifierMutex);
    state_->notifier = std::move(notifier);
}

std::uint32_t Kit::UserAreaSize() const {
    return static_cast<std::uint32_t>(state_->userArea.size()); // fixed at construction
}

bool Kit::ReadUserArea(std::uint8_t* data, std::uint32_t count, std::uint32_t& read) {
    read = 0;
    if (data == nullptr) {
        return false;
    }
    std::lock_guard lock(state_->mutex);
    read = std::min<std::uint32_t>(count, UserAreaSize());
    std::copy_n(state_->userArea.begin(), read, data);
    return true;
}

bool Kit::WriteUserArea(const std::uint8_t* data, std::uint32_t count) {
    if ((data == nullptr && count > 0) || count > UserAreaSize()) {
        return false;
    }
    std::lock_guard lock(state_->mutex);
    std::copy_n(data, count, state_->userArea.begin());
    return true;
}

TargetDevice& Kit::Device(int header) {
    std::lock_guard lock(state_->mutex);
    return state_->board.Device(header);
}

bool Kit::FirmwareRunning() const {
    std::unique_lock lock(state_->mutex);
    state_->Settle(lock);
    return state_->board.FirmwareRunning();
}

void Kit::PressReset(std::span<const std::uint8_t> lineNoise) {
    {
        std::unique_lock lock(state_->mutex);
        state_->Settle(lock);
        state_->resetAt.reset(); // a pending self-reset would undo what follows this press
        state_->boardTime = Clock::now();
        state_->board.PressReset();
        if (!lineNoise.empty()) {
            state_->Send(lineNoise);
            state_->Settle(lock);
        }
    }
    // The clock has new arrivals to deliver.
    state_->changed.notify_all();
}

std::uint8_t Kit::QWireClockValue() const {
    std::lock_guard lock(state_->mutex);
    return state_->board.QWireClock();
}

bool Kit::HeaderMultiplex() const {
    std::lock_guard lock(state_->mutex);
    return state_->board.HeaderMultiplex();
}

bool Kit::ScriptRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->board.scripts().Running();
}

std::size_t Kit::TraceSize() const {
    std::lock_guard lock(state_->mutex);
    return state_->board.scripts().Trace().Size();
}

} // namespace lk::sim
