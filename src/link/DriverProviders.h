// The factory that fills a driver table from a provider chosen by name: "d2xx" (the vendor
// library), "libftdi" (the open-source driver), "sim" (the simulated kit). Called by
// CUSB::LoadDriver.
#pragma once

#include "link/D2xx.h"
#include "link/D2xxLibrary.h"
#include "link/LibFtdiDriver.h"

#include <string_view>

namespace lk {

inline constexpr char kDriverVariable[] = "LK3100_DRIVER";
inline constexpr char kDriverChoices[] = "d2xx, libftdi or sim";

// The libraries behind the two USB providers; tests point them at stand-ins.
struct ProviderLibraries {
    const char* d2xx = kD2xxLibraryName;
    const char* libftdi = kLibFtdiLibraryName;
};

// Fills table from the named provider; false (with the cause reported) for an unknown name
// or a provider that cannot load. Entry points it could not resolve stay empty.
bool LoadDriverProvider(std::string_view name, DriverTable& table,
                        const ProviderLibraries& libraries = {});

// Fills table from the provider LK3100_DRIVER names. Unset or empty: the vendor library when
// it loads, otherwise libftdi. The choice is kept for the causes of a later failure.
bool LoadSelectedDriver(DriverTable& table, const ProviderLibraries& libraries = {});

} // namespace lk
