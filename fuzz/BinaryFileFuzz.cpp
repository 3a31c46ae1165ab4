// The binary data file reader on any file content.
#include "DataFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lk::fuzz::ReadDataFile("values.bin", data, size);
    return 0;
}
