// Compile time of large generated scripts: a full 4096-command script (the board's limit) and
// a 16,384-line one, to show that compile time grows with the script and not faster. Each
// iteration opens, compiles (debug listing included) and releases, as the script page does.
#include "script/ScriptCompiler.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kWords = 32;
constexpr int kChunkLines = 15;

// Declarations, then chunks of labels, if/elseif/else blocks, while loops and plain commands
// (15 lines and 15 commands each), padded with cls to the wanted line count, then stop.
std::string GenerateScript(int chunks, int paddingLines) {
    std::string text = "; generated benchmark script\n";
    for (int w = 0; w < kWords; ++w) {
        text += "v" + std::to_string(w) + " word " + std::to_string(w * 7) + "\n";
    }
    text += "i word 0\nbuf buffer 64\n";
    for (int k = 0; k < chunks; ++k) {
        const std::string a = "v" + std::to_string(k % kWords);
        const std::string b = "v" + std::to_string((k * 7 + 3) % kWords);
        const std::string label = "L" + std::to_string(k);
        text += label + ": copy " + std::to_string(k) + ", " + a + "\n";
        text += " if " + a + " == " + std::to_string(k % 100) + "\n";
        text += "  add 1, " + b + "\n";
        text += " elseif " + a + " > $3\n";
        text += "  disp \"value of " + b + " is %d\", " + b + "\n";
        text += " else\n";
        text += "  sub buf[i+], " + b + "\n";
        text += " endif\n";
        text += " while " + a + " < 10\n";
        text += "  add 1, " + a + "\n";
        text += "  jmpc " + a + " = 5, " + label + "\n";
        text += " endwhile\n";
        text += " write " + b + ", *$12, 1\n";
        text += " read *$13, buf[i], 1\n";
        text += " jsr " + label + "\n";
    }
    for (int p = 0; p < paddingLines; ++p) {
        text += " cls\n";
    }
    text += " stop\n";
    return text;
}

int HeaderLines() {
    return 1 + kWords + 2;
}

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
    // 273 chunks of 15 commands and the final stop: 4096 commands.
    RunCompile(state, GenerateScript(273, 0));
}

void BM_Compile16384Lines(benchmark::State& state) {
    const int chunks = (16384 - HeaderLines() - 1) / kChunkLines;
    const int padding = 16384 - HeaderLines() - 1 - chunks * kChunkLines;
    RunCompile(state, GenerateScript(chunks, padding));
}

BENCHMARK(BM_Compile4096Commands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile16384Lines)->Unit(benchmark::kMillisecond);

} // namespace
