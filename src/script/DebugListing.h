// The compiler's debug listing "debug_file.txt": command table, string table and label table
// of the last compile, written by the script compiler for every compile.
#pragma once

#include "script/CompileTables.h"

#include <filesystem>
#include <string>

namespace lk::script {

inline constexpr const char* kDebugListingFileName = "debug_file.txt";

std::string FormatDebugListing(const CompileTables& tables);

// Creates or empties the file and writes the listing; false when it cannot be written.
bool WriteDebugListing(const CompileTables& tables, const std::filesystem::path& path);

} // namespace lk::script
