// printf-style formatting into a std::string, for the compiler's messages and debug listing.
#pragma once

#include <string>

namespace lk::script {

// Appends the formatted text to out.
__attribute__((format(printf, 2, 3))) void AppendFormat(std::string& out, const char* format, ...);

__attribute__((format(printf, 1, 2))) std::string FormatText(const char* format, ...);

} // namespace lk::script
