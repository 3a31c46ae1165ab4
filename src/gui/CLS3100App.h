// The program's run: one main sheet, run modally; the program ends when it closes. Called by
// main once the Qt application object exists.
#pragma once

namespace lk {

class CLS3100App {
public:
    // Returns the program's exit code, always 0.
    int Run();
};

} // namespace lk
