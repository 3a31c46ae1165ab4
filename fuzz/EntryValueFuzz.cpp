// The entry dialog's parser on any typed text: a value is accepted, asked for again or the run
// is aborted, and only an accepted value carries a word.
#include "FuzzSupport.h"
#include "script/ScriptText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lk::script::EntryOutcome outcome =
        lk::script::ParseEntryValue(lk::fuzz::AsText(data, size));
    const bool accepted = outcome.kind == lk::script::EntryOutcome::Kind::Accepted;
    // Accepted values need no message; refused ones always explain themselves.
    if (accepted != outcome.message.empty()) {
        std::abort();
    }
    return 0;
}
