// The script compiler on any source text: every pass, the error walk and both image walks.
#include "FuzzSupport.h"
#include "script/ScriptCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = lk::fuzz::WriteScratchFile("script.pes", data, size);
    lk::script::ScriptCompiler compiler;
    if (!compiler.Open(path)) {
        return 0;
    }
    compiler.Compile();
    // Each walk begins with a call given true and steps on with calls given false until one
    // returns false.
    compiler.NextCompileError(true);
    while (compiler.NextCompileError(false)) {
    }
    lk::script::CommandImage image;
    compiler.NextCommandImage(true, image);
    // i counts the images taken so far, so each image is paired with its own command line.
    for (std::size_t i = 0; compiler.NextCommandImage(false, image); ++i) {
        compiler.CommandLine(i);
    }
    lk::script::InitialValue value;
    compiler.NextInitialValue(true, value);
    while (compiler.NextInitialValue(false, value)) {
    }
    // Four fixed indices are asked for, whatever number of strings the script holds.
    for (std::size_t i = 0; i < 4; ++i) {
        compiler.ScriptString(i);
    }
    compiler.Release();
    return 0;
}
