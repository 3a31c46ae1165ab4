#include "link/DriverProviders.h"

#include "link/D2xxLibrary.h"
#include "link/SimDriver.h"

#include <cstdlib>

namespace lk {

bool DriverTable::Complete() const {
    bool complete = true;
#define LK_D2XX_CHECK(name) complete = complete && name != nullptr;
    LK_D2XX_ENTRY_POINTS(LK_D2XX_CHECK)
#undef LK_D2XX_CHECK
    return complete;
}

std::string_view SelectedDriverName() {
    const char* name = std::getenv(kDriverVariable);
    return name != nullptr && *name != '\0' ? std::string_view(name)
                                            : std::string_view(kDefaultDriver);
}

bool LoadDriverProvider(std::string_view name, DriverTable& table) {
    if (name == "d2xx") {
        return LoadD2xxLibrary(kD2xxLibraryName, table);
    }
    if (name == "sim") {
        table = SimDriverTable();
        return true;
    }
    return false;
}

} // namespace lk
