// The libftdi1 provider of the driver table: the open-source bridge driver, loaded at run time,
// with a reader thread that keeps the receive queue and wakes the run thread's receive event.
// It detaches the kernel's serial driver from the bridge while open and gives it back on close.
// Used by the driver factory; tests load a stand-in library by path.
#pragma once

#include "link/D2xx.h"

namespace lk {

inline constexpr char kLibFtdiLibraryName[] = "libftdi1.so.2";

// dlopen()s libftdi1 and fills the table with the provider's entry points. False (with the
// cause reported) when the library or one of its functions is missing.
bool LoadLibFtdiProvider(const char* library, DriverTable& table);

} // namespace lk
