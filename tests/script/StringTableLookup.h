// A script string table for tests, in place of a compiled script's.
#pragma once

#include "script/ScriptText.h"

#include <memory>
#include <string>
#include <vector>

namespace lk::script {

// Looks up strings in a table the caller may still add to.
inline ScriptStringLookup StringTableLookup(std::shared_ptr<const std::vector<std::string>> table) {
    return [table = std::move(table)](std::size_t index) -> std::optional<std::string> {
        if (index >= table->size()) {
            return std::nullopt;
        }
        return (*table)[index];
    };
}

inline ScriptStringLookup StringTableLookup(std::vector<std::string> table) {
    return StringTableLookup(std::make_shared<const std::vector<std::string>>(std::move(table)));
}

} // namespace lk::script
