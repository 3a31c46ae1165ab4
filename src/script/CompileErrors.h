// Walks the finished compile tables and yields the compile-time error messages one at a time:
// source faults first, then labels, then commands. Used by the script compiler.
#pragma once

#include "script/CompileTables.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lk::script {

class CompileErrorWalk {
public:
    CompileErrorWalk() = default;
    // The tables must outlive the walk and stay unchanged while it is used.
    explicit CompileErrorWalk(const CompileTables& tables);

    // The next message (each ends with "\r\n"), or none when every error has been given.
    std::optional<std::string> Next();
    void Rewind();

private:
    std::optional<std::string> LabelError(std::size_t index) const;
    std::optional<std::string> CommandError(const CommandRecord& command) const;

    const CompileTables* tables_ = nullptr;
    std::vector<std::size_t> nextSameName_; // per label: the first later label of its name
    std::size_t sourceCursor_ = 0;
    std::size_t labelCursor_ = 0;
    std::size_t commandCursor_ = 0;
};

} // namespace lk::script
