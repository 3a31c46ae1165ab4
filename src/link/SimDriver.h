// The simulated kit as a driver provider: the 33 entry points backed by lk::sim::Kit. Opening
// by the board's description creates a kit configured from LK3100_SIM.
#pragma once

#include "link/D2xx.h"

#include <memory>

namespace lk {

namespace sim {
class Kit;
}

inline constexpr char kSimOptionsVariable[] = "LK3100_SIM";

const DriverTable& SimDriverTable();

// The kit opened most recently through the provider (tests inspect its devices), or null.
std::shared_ptr<sim::Kit> ActiveSimKit();

} // namespace lk
