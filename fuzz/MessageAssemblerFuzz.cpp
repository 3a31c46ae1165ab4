// The run thread's message assembler on any byte stream from the board.
#include "script/MessageAssembler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lk::script::MessageAssembler assembler;
    for (std::size_t i = 0; i < size; ++i) {
        const lk::script::FeedResult fed = assembler.Feed(data[i]);
        if (fed == lk::script::FeedResult::OversizedBlock) {
            // The run ends on a corrupted stream; the fuzzer goes on with a fresh one.
            assembler.Reset();
            continue;
        }
        if (fed == lk::script::FeedResult::Complete) {
            const lk::script::Message& message = assembler.message();
            const auto length =
                lk::script::MessageDataLength(static_cast<std::uint8_t>(message.code));
            // A finished message is one the board can send, with no more data than that code
            // allows.
            if (!length.has_value()) {
                std::abort();
            }
            message.Param();
            message.Value();
        }
    }
    return 0;
}
