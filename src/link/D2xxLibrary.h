// The vendor's bridge driver, loaded at run time by name and resolved entry point by entry
// point. Used by the driver factory; tests load stand-in libraries by path.
#pragma once

#include "link/D2xx.h"

namespace lk {

inline constexpr char kD2xxLibraryName[] = "libftd2xx.so";

// dlopen()s the library (a bare name goes through the loader's search path) and resolves the
// 33 names in order; false at the first one missing. The library stays loaded either way.
bool LoadD2xxLibrary(const char* library, DriverTable& table);

} // namespace lk
