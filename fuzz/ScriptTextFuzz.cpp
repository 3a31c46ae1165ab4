// The script-text formatter on any script string and value: what disp, dialogs and text data
// files show, and the entry dialog's default text.
#include "script/ScriptText.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::uint16_t value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    lk::script::FormatScriptString(text, value);
    lk::script::FormatEntryString(text, value);
    std::string line(text);
    lk::script::StripLineContinuation(line);
    return 0;
}
