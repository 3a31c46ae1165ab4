#include "GeneratedScripts.h"

namespace lk::bench {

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

} // namespace

std::string Script4096Commands() {
    // 273 chunks of 15 commands and the final stop: 4096 commands.
    return GenerateScript(273, 0);
}

std::string Script16384Lines() {
    const int chunks = (16384 - HeaderLines() - 1) / kChunkLines;
    const int padding = 16384 - HeaderLines() - 1 - chunks * kChunkLines;
    return GenerateScript(chunks, padding);
}

} // namespace lk::bench
