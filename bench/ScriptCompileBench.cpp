// Compile time of large generated scripts: a full 4096-command script (the board's limit) and
// a 16,384-line one, to show that compile time grows with the script and not faster. Each
// iteration opens, compiles (debug listing included) and releases, as the script page does.
#include "GeneratedScripts.h"
#include "script/ScriptCompiler.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ScriptFile {
public:
    explicit ScriptFile(const std::string& text)
        : previous_(std::filesystem::current_path()),
          folder_(std::filesystem::temp_directory_path() / "lk-script-compile-bench") {
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_); // the debug listing lands here
        std::ofstream(folder_ / "bench.pes", std::ios::binary) << text;
    }
    ~ScriptFile() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        std::filesystem::remove_all(folder_, error);
    }
    std::filesystem::path Path() const { return folder_ / "bench.pes"; }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

void RunCompile(benchmark::State& state, const std::string& text) {
    const ScriptFile file(text);
    lk::script::ScriptCompiler compiler;
    for (auto _ : state) {
        compiler.Release();
        if (!compiler.Open(file.Path())) {
            state.SkipWithError("cannot open the generated script");
            return;
        }
        compiler.Compile();
        benchmark::DoNotOptimize(compiler.Tables().commands.data());
    }
    state.counters["commands"] = static_cast<double>(compiler.Tables().commands.size());
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    if (compiler.NextCompileError(false)) {
        state.SkipWithError("the generated script does not compile cleanly");
    }
}

void BM_Compile4096Commands(benchmark::State& state) {
    RunCompile(state, lk::bench::Script4096Commands());
}

void BM_Compile16384Lines(benchmark::State& state) {
    RunCompile(state, lk::bench::Script16384Lines());
}

BENCHMARK(BM_Compile4096Commands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile16384Lines)->Unit(benchmark::kMillisecond);

} // namespace
