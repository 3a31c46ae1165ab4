/*
 * Formats printf-style text into a std::string. Both public functions start a va_list and hand it
 * to one helper. The helper first tries a 256-byte stack buffer and, only when the text is longer,
 * formats a second time straight into the string.
 */
#include "script/FormatText.h"

#include <cstdarg>
#include <cstdio>

namespace lk::script {
namespace {

void AppendFormatV(std::string& out, const char* format, std::va_list args) {
    char small[256];
    std::va_list copy;
    // vsnprintf uses up the va_list it gets, so the first pass works on a copy and args stays
    // usable for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) {
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
        return;
    }
    const std::size_t start = out.size();
    // The extra byte holds the NUL that vsnprintf always writes, and the resize below drops it.
    // For example, 300 characters grow the string by 301, then trim it back to 300.
    out.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data() + start, static_cast<std::size_t>(length) + 1, format, args);
    out.resize(start + static_cast<std::size_t>(length));
}

} // namespace

void AppendFormat(std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
}

std::string FormatText(const char* format, ...) {
    std::string out;
    std::va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
    return out;
}

} // namespace lk::script
