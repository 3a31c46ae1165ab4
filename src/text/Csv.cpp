/*
 * Quotes a field only when it needs quoting and doubles each quote inside it: a"b becomes "a""b".
 */
#include "text/Csv.h"

namespace lk::text {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

} // namespace lk::text
