/*
 * ParseVcd checks value change dump text against the format's grammar in two passes over one
 * whitespace token stream: declarations up to $enddefinitions, then the simulation section of time
 * marks, dump blocks and value changes. Tokens supplies the words, and UntilEnd gathers the body
 * of a keyword through its closing $end. A stack of open $scope names gives each variable its
 * dotted full name. Each change is checked against the variables declared in the first pass. The
 * first violation sets the error and ends parsing, and the dump keeps whatever was gathered before
 * it.
 */
#include "VcdChecker.h"

#include <cctype>
#include <optional>
#include <set>
#include <sstream>

namespace lk::analysis::testing {

namespace {

// Splits the text at whitespace by stream extraction, so every token it yields is non-empty; Next
// gives nullopt once the text is used up.
class Tokens {
public:
    explicit Tokens(const std::string& text) : in_(text) {}
    std::optional<std::string> Next() {
        std::string token;
        if (in_ >> token) {
            return token;
        }
        return std::nullopt;
    }

private:
    std::istringstream in_;
};

// The words up to "$end"; none when the text ends first.
std::optional<std::vector<std::string>> UntilEnd(Tokens& tokens) {
    std::vector<std::string> words;
    // The closing "$end" is consumed here too, so the caller resumes right after it.
    while (auto token = tokens.Next()) {
        if (*token == "$end") {
            return words;
        }
        words.push_back(*token);
    }
    // Kept apart from an empty vector, which is a valid body such as "$upscope $end".
    return std::nullopt;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        // The cast keeps bytes above 127 from reaching isdigit as negative values.
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

bool IsIdentifier(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        // Only printable ASCII without the space is accepted, so "!" or "a#" pass, but a control
        // byte fails.
        if (c < 33 || c > 126) {
            return false;
        }
    }
    return true;
}

const std::set<std::string> kVarTypes = {
    "event", "integer", "parameter", "real",   "realtime", "reg",  "supply0", "supply1", "time",
    "tri",   "triand",  "trior",     "trireg", "tri0",     "tri1", "wand",    "wire",    "wor"};
const std::set<std::string> kScopeTypes = {"begin", "fork", "function", "module", "task"};

// The words are joined first, so "10 ns" and "10ns" are judged alike.
bool ValidTimescale(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& w : words) {
        joined += w;
    }
    // Longer prefixes are tried first: "100ps" matches "100" with unit "ps", whereas trying "1"
    // first would leave "00ps" and fail. Only the first matching prefix is judged, so "1000ns"
    // leaves "0ns" and fails.
    for (const char* number : {"100", "10", "1"}) {
        const std::string n(number);
        if (joined.rfind(n, 0) == 0) {
            const std::string unit = joined.substr(n.size());
            return unit == "s" || unit == "ms" || unit == "us" || unit == "ns" || unit == "ps" ||
                   unit == "fs";
        }
    }
    return false;
}

} // namespace

VcdDump ParseVcd(const std::string& text) {
    VcdDump dump;
    Tokens tokens(text);
    std::vector<std::string> scopes;
    // Setting the error and returning a copy of the partial dump lets each check end parsing with
    // one return statement.
    const auto fail = [&dump](std::string message) {
        dump.error = std::move(message);
        return dump;
    };
    // Declarations.
    bool definitionsEnded = false;
    while (!definitionsEnded) {
        const auto token = tokens.Next();
        if (!token) {
            return fail("no $enddefinitions");
        }
        // Every body is read through its $end before the keyword is judged, so a missing $end is
        // reported even for an unknown keyword.
        const auto words = UntilEnd(tokens);
        if (!words) {
            return fail(*token + " without $end");
        }
        if (*token == "$comment" || *token == "$date" || *token == "$version") {
            continue;
        }
        if (*token == "$timescale") {
            // A non-empty timescale means one was already read, which is how a second $timescale
            // is caught.
            if (!ValidTimescale(*words) || !dump.timescale.empty()) {
                return fail("bad or repeated $timescale");
            }
            for (const auto& w : *words) {
                dump.timescale += w;
            }
        } else if (*token == "$scope") {
            // "$scope module qwire $end" pushes "qwire"; the scope type must be one of
            // kScopeTypes.
            if (words->size() != 2 || kScopeTypes.count((*words)[0]) == 0) {
                return fail("bad $scope");
            }
            scopes.push_back((*words)[1]);
        } else if (*token == "$upscope") {
            if (!words->empty() || scopes.empty()) {
                return fail("bad $upscope");
            }
            scopes.pop_back();
        } else if (*token == "$var") {
            const auto& w = *words;
            // The words are type, width, identifier and reference, with an optional fifth word
            // that is ignored. The digit check runs before stoi so it never sees a sign or a
            // letter, and a variable is accepted only inside a scope.
            if ((w.size() != 4 && w.size() != 5) || kVarTypes.count(w[0]) == 0 || !IsNumber(w[1]) ||
                std::stoi(w[1]) < 1 || !IsIdentifier(w[2]) || scopes.empty()) {
                return fail("bad $var");
            }
            if (dump.variables.count(w[2]) != 0) {
                return fail("identifier declared twice: " + w[2]);
            }
            // With scopes "top" and "qwire" and reference "data", this builds "top.qwire.data".
            std::string name;
            for (const auto& s : scopes) {
                name += s + ".";
            }
            dump.variables[w[2]] = {w[0], std::stoi(w[1]), name + w[3]};
        } else if (*token == "$enddefinitions") {
            // Every $scope must be closed by an $upscope before the definitions end.
            if (!words->empty() || !scopes.empty()) {
                return fail("bad $enddefinitions");
            }
            definitionsEnded = true;
        } else {
            return fail("unknown declaration " + *token);
        }
    }
    if (dump.timescale.empty()) {
        return fail("no $timescale");
    }
    // Simulation.
    std::optional<std::uint64_t> time;
    bool inDumpBlock = false;
    // A value may be shorter than its variable's width: "b1" for an 8-bit variable is accepted,
    // but "b101" for a 2-bit one is not.
    const auto change = [&](const std::string& id, const std::string& value) -> bool {
        const auto var = dump.variables.find(id);
        if (var == dump.variables.end() || !time) {
            return false;
        }
        if (static_cast<int>(value.size()) > var->second.width) {
            return false;
        }
        for (const char c : value) {
            if (std::string("01xzXZ").find(c) == std::string::npos) {
                return false;
            }
        }
        dump.changes.push_back({*time, id, value});
        return true;
    };
    while (auto token = tokens.Next()) {
        const std::string& t = *token;
        // These four keywords open a block that a bare $end closes, and blocks cannot nest.
        if (t == "$dumpvars" || t == "$dumpall" || t == "$dumpon" || t == "$dumpoff") {
            if (inDumpBlock) {
                return fail("nested " + t);
            }
            inDumpBlock = true;
        } else if (t == "$end") {
            if (!inDumpBlock) {
                return fail("$end outside a block");
            }
            inDumpBlock = false;
        } else if (t == "$comment") {
            if (!UntilEnd(tokens)) {
                return fail("$comment without $end");
            }
        } else if (t[0] == '#') {
            const std::string digits = t.substr(1);
            if (!IsNumber(digits) || inDumpBlock) {
                return fail("bad time " + t);
            }
            const std::uint64_t next = std::stoull(digits);
            if (time && next <= *time) {
                return fail("time does not increase at " + t);
            }
            time = next;
        } else if (t[0] == 'b' || t[0] == 'B') {
            const auto id = tokens.Next();
            if (!id || t.size() < 2 || !change(*id, t.substr(1))) {
                return fail("bad vector change " + t);
            }
        } else if (std::string("01xzXZ").find(t[0]) != std::string::npos) {
            const std::string id = t.substr(1);
            const auto var = dump.variables.find(id);
            if (var == dump.variables.end() || var->second.width != 1 ||
                !change(id, t.substr(0, 1))) {
                return fail("bad scalar change " + t);
            }
        } else {
            // Keywords not handled above, such as a $var after $enddefinitions, also end here.
            return fail("unexpected " + t);
        }
    }
    // A dump block still open when the text ends is an error, even if every change in it was
    // valid.
    if (inDumpBlock) {
        return fail("block without $end");
    }
    return dump;
}

} // namespace lk::analysis::testing
