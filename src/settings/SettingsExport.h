// The register settings as other programs take them: a script in the kit's own language that
// writes what Write All writes, in its order, and a CSV table of those registers. Used by the
// window's export commands and the command line's export-script.
#pragma once

#include "settings/RegisterSettings.h"

#include <optional>
#include <string>

namespace lk::settings {

// Script lines selecting the header, then one write per register with its name in a comment,
// and the synthesiser's settling delay after the dividers. No closing stop, so the lines can
// open a longer script. None when Write All could not write the dividers.
std::optional<std::string> ExportScript(const RegisterSettings& settings);

// "Address,Name,Value (hex),Header" and one row per register in Write All's order; none as above.
std::optional<std::string> ExportRegisterTable(const RegisterSettings& settings);

} // namespace lk::settings
