// A strict reader of value change dumps for the tests: it refuses anything outside the
// format's grammar (unknown keywords, missing $end, undeclared or reused identifiers, values
// wider than their signal, time going backwards) and gives the changes it read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lk::analysis::testing {

struct VcdVariable {
    std::string type;
    int width = 0;
    std::string name; // with its scopes: "qwire.data"
};

struct VcdChange {
    std::uint64_t time = 0;
    std::string id;
    std::string value; // scalar: "0", "1", "x", "z"; vector: its binary digits
};

struct VcdDump {
    std::string timescale;
    std::map<std::string, VcdVariable> variables; // by identifier
    std::vector<VcdChange> changes;               // in file order, $dumpvars included
    std::string error;                            // empty when the dump follows the grammar
};

VcdDump ParseVcd(const std::string& text);

} // namespace lk::analysis::testing
