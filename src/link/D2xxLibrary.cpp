/*
 * Loads the shared driver library with dlopen and fills a DriverTable by looking up each entry
 * point with dlsym, reporting the first failure.
 */
#include "link/D2xxLibrary.h"

#include "link/Diagnostics.h"

#include <dlfcn.h>
#include <string>

namespace lk {

bool LoadD2xxLibrary(const char* library, DriverTable& table) {
    // RTLD_NOW binds the library's own symbols at load time, and RTLD_LOCAL keeps them out of the
    // global symbol scope. The handle is never closed, so resolved pointers stay valid.
    void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        ReportCause(std::string("driver d2xx: ") + dlerror());
        return false;
    }
    // A missing name stops the resolution there; the names before it stay resolved.
#define LK_D2XX_RESOLVE(name)                                                                      \
    table.name = reinterpret_cast<name##_t>(dlsym(module, #name));                                 \
    if (table.name == nullptr) {                                                                   \
        ReportCause(std::string("driver d2xx: ") + library + " lacks " #name);                     \
        return false;                                                                              \
    }
    // Expands to 33 lookups in list order. A missing name returns at once: earlier members stay
    // filled, and later members keep whatever the table held before.
    LK_D2XX_ENTRY_POINTS(LK_D2XX_RESOLVE)
#undef LK_D2XX_RESOLVE
    return true;
}

} // namespace lk
