// The factory that fills a driver table from a provider chosen by name: "d2xx" (the vendor
// library), "sim" (the simulated kit). Called by CUSB::LoadDriver.
#pragma once

#include "link/D2xx.h"

#include <string_view>

namespace lk {

inline constexpr char kDriverVariable[] = "LK3100_DRIVER";
inline constexpr char kDefaultDriver[] = "d2xx";

// Fills table from the named provider; false for an unknown name or a provider that cannot
// load. Entry points it could not resolve stay empty.
bool LoadDriverProvider(std::string_view name, DriverTable& table);

// The provider name in force: LK3100_DRIVER, or the vendor library when unset or empty.
std::string_view SelectedDriverName();

} // namespace lk
