// Why the kit could not be reached, one line per cause, and the optional trace of every driver
// call and frame (LK3100_LOG=debug). The link layer reports here; start-up code takes the
// causes for its error message's details. Every cause is also printed to stderr at once.
#pragma once

#include <string>
#include <vector>

namespace lk {

inline constexpr char kLogVariable[] = "LK3100_LOG";

// Records a cause and prints it to stderr. The first cause brings the driver choice with it.
void ReportCause(std::string line);
// The line naming the driver in force, told with the first cause of a failure.
void SetDriverChoice(std::string line);
// The causes reported since the last call, oldest first; the record is emptied.
std::vector<std::string> TakeCauses();

// While one lives, causes reported on its thread are held back; Release() reports them. For
// an attempt whose failure only matters when what follows it fails too.
class HeldCauses {
public:
    HeldCauses();
    ~HeldCauses();
    HeldCauses(const HeldCauses&) = delete;
    HeldCauses& operator=(const HeldCauses&) = delete;
    void Release();

private:
    friend void ReportCause(std::string line);
    HeldCauses* outer_;
    std::vector<std::string> lines_;
};

// True when LK3100_LOG is "debug" (read once).
bool DebugLogging();
// Prints one trace line to stderr; callers check DebugLogging() first so tracing costs
// nothing when it is off.
void DebugLine(const std::string& line);

} // namespace lk
