// What the script interpreter, on its own thread, needs from the board: host messages and
// replies, Q-Wire and port access, the trace switch, waiting. The script runner implements it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lk::sim {

// Thrown out of a service when the run has to stop (AbortScript, a reset, the kit going away).
struct ScriptStopped {};

enum class AwaitedReply { Resume, FileOpened, BlockAcknowledged, CloseAcknowledged };

class ScriptServices {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ScriptServices() = default;

    // True once the run has been told to stop; cheap enough to ask before every command.
    virtual bool StopRequested() const = 0;
    // A message to the host, paced by the line.
    virtual void Send(std::span<const std::uint8_t> message) = 0;
    // A message, then waits for the host's reply; returns its value (the answer of
    // ResumeScript, the count of ReportFileOpened, 0 for the acknowledgements).
    virtual std::uint32_t SendAndWait(std::span<const std::uint8_t> message,
                                      AwaitedReply reply) = 0;
    // Sends RequestFileData for into.size() values and waits for the file data frames. Returns
    // how many values arrived; `ended` is set when the host's file ran out first.
    virtual std::size_t RequestFileData(std::span<std::uint16_t> into, bool& ended) = 0;

    // Q-Wire access on a header, recorded in the trace while logging is on.
    virtual std::uint16_t ReadRegister(std::uint8_t header, std::uint8_t address, int bytes,
                                       std::uint32_t timestampUs) = 0;
    virtual void WriteRegister(std::uint8_t header, std::uint8_t address, std::uint16_t value,
                               int bytes, std::uint32_t timestampUs) = 0;
    virtual void SetLogging(bool on) = 0;

    virtual void SetPortDirection(int port, std::uint16_t word) = 0;
    virtual void SetPortOutput(int port, std::uint16_t word) = 0;
    virtual std::uint16_t PortInput(int port) = 0;

    // Returns at the time given, or throws ScriptStopped as soon as the run must stop.
    virtual void WaitUntil(TimePoint until) = 0;
};

} // namespace lk::sim
