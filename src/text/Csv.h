// Comma-separated values as spreadsheets read them: the trace exports, the register table and
// the bus log all write their fields through here, so they quote alike.
#pragma once

#include <string>

namespace lk::text {

// The text as one CSV field: in double quotes, with its quotes doubled, when it holds a comma,
// a quote, a carriage return or a line feed; unchanged otherwise.
std::string CsvField(const std::string& text);

} // namespace lk::text
