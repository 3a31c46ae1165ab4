/*
 * Chooses and loads the driver provider that fills a DriverTable. The provider is named by
 * LK3100_DRIVER, or, when that is unset or empty, it is the vendor library with libftdi as the
 * fallback. Each failure's causes go to the diagnostics record. The file also checks a table for
 * completeness and turns a status number into its name.
 */
#include "link/DriverProviders.h"

#include "link/Diagnostics.h"
#include "link/SimDriver.h"

#include <cstdlib>
#include <iterator>
#include <string>

namespace lk {

// True only when every entry point listed by LK_D2XX_ENTRY_POINTS is non-null; a single null entry
// makes the whole table incomplete.
bool DriverTable::Complete() const {
    bool complete = true;
#define LK_D2XX_CHECK(name) complete = complete && (name) != nullptr;
    LK_D2XX_ENTRY_POINTS(LK_D2XX_CHECK)
#undef LK_D2XX_CHECK
    return complete;
}

const char* FtStatusName(FtStatus status) {
    static constexpr const char* kNames[] = {
        "FT_OK",
        "FT_INVALID_HANDLE",
        "FT_DEVICE_NOT_FOUND",
        "FT_DEVICE_NOT_OPENED",
        "FT_IO_ERROR",
        "FT_INSUFFICIENT_RESOURCES",
        "FT_INVALID_PARAMETER",
        "FT_INVALID_BAUD_RATE",
        "FT_DEVICE_NOT_OPENED_FOR_ERASE",
        "FT_DEVICE_NOT_OPENED_FOR_WRITE",
        "FT_FAILED_TO_WRITE_DEVICE",
        "FT_EEPROM_READ_FAILED",
        "FT_EEPROM_WRITE_FAILED",
        "FT_EEPROM_ERASE_FAILED",
        "FT_EEPROM_NOT_PRESENT",
        "FT_EEPROM_NOT_PROGRAMMED",
        "FT_INVALID_ARGS",
        "FT_NOT_SUPPORTED",
        "FT_OTHER_ERROR",
        "FT_DEVICE_LIST_NOT_READY",
    };
    // Status values index the table directly, e.g. 4 gives FT_IO_ERROR and 17 FT_NOT_SUPPORTED;
    // anything from 20 up gets the fallback text.
    return status < std::size(kNames) ? kNames[status] : "an unknown status";
}

bool LoadDriverProvider(std::string_view name, DriverTable& table,
                        const ProviderLibraries& libraries) {
    if (name == "d2xx") {
        return LoadD2xxLibrary(libraries.d2xx, table);
    }
    if (name == "libftdi") {
        return LoadLibFtdiProvider(libraries.libftdi, table);
    }
    if (name == "sim") {
        table = SimDriverTable();
        return true;
    }
    ReportCause(std::string(kDriverVariable) + "=" + std::string(name) + " is not a driver: use " +
                kDriverChoices);
    return false;
}

bool LoadSelectedDriver(DriverTable& table, const ProviderLibraries& libraries) {
    const char* variable = std::getenv(kDriverVariable);
    // An empty value counts as unset, so it takes the fallback order below rather than failing as
    // an unknown name.
    const std::string_view chosen = variable != nullptr ? variable : "";
    if (!chosen.empty()) {
        SetDriverChoice("driver: " + std::string(chosen) + " (" + kDriverVariable + ")");
        return LoadDriverProvider(chosen, table, libraries);
    }
    // The vendor library's absence is news only when libftdi fails as well.
    HeldCauses vendorFailure;
    SetDriverChoice(std::string("driver: d2xx (") + kDriverVariable + " unset)");
    if (LoadDriverProvider("d2xx", table, libraries)) {
        return true;
    }
    SetDriverChoice(std::string("driver: libftdi (") + kDriverVariable +
                    " unset, the vendor library did not load)");
    // Clears any entry points a partly loaded vendor library may have set, so a libftdi failure
    // leaves no vendor pointer behind in the table.
    table = DriverTable{};
    if (LoadDriverProvider("libftdi", table, libraries)) {
        return true;
    }
    // Both providers failed, so the held causes are reported now, the vendor's first and then
    // libftdi's; when libftdi loads, they go away with vendorFailure unreported.
    vendorFailure.Release();
    return false;
}

} // namespace lk
