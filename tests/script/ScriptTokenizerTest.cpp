// Tokens of a script line.
#include "script/ScriptTokenizer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lk::script {
namespace {

// Renders the tokens of a line as short words, for compact expectations.
std::string Describe(std::string_view line) {
    // The second constructor argument is passed as 0 and is not used anywhere else in these tests.
    ScriptTokenizer tokens(line, 0);
    std::string out;
    // The guard caps a line at 100 tokens. A tokenizer that never returns End then yields a
    // description ending in " ...endless", so the test fails instead of hanging.
    for (int guard = 0; guard < 100; ++guard) {
        const Token token = tokens.Next();
        std::string word;
        switch (token.type) {
        case TokenType::End:
            return out;
        case TokenType::Name:
            word = "name:" + std::string(token.text);
            break;
        case TokenType::Constant:
            word = "const:" + std::to_string(token.number);
            break;
        case TokenType::RegisterRef:
            word = "reg:" + std::to_string(token.number);
            break;
        case TokenType::StarName:
            word = "*" + std::string(token.text);
            break;
        case TokenType::HashName:
            word = "#" + std::string(token.text);
            break;
        case TokenType::String:
            word = "str:" + std::string(token.text);
            break;
        case TokenType::Operator:
            // An operator is described by the number of its condition. The cases show that single
            // and doubled forms share one value, e.g. "=" and "==" are both 0, and "&" and "&&"
            // are both 6.
            word = "op:" + std::to_string(static_cast<int>(token.condition));
            break;
        case TokenType::ConstIndex:
            word = "[" + std::to_string(token.number) + "]";
            break;
        case TokenType::IndexName:
            // An index by name keeps the element kind as a trailing sign, so "buf[i+]" is
            // described as "name:buf [i+]", and a plain "buf[i]" as "name:buf [i]".
            word = "[" + std::string(token.text) +
                   (token.elementKind == OperandKind::ElementPlus    ? "+"
                    : token.elementKind == OperandKind::ElementMinus ? "-"
                                                                     : "") +
                   "]";
            break;
        case TokenType::Sign:
            word = "sign";
            break;
        }
        // Words are joined by single spaces, with none before the first, so an empty line
        // describes as "".
        out += out.empty() ? word : " " + word;
    }
    return out + " ...endless";
}

// In the expectations, "$" alone reads as 0, and a constant index in hex or decimal reads the same
// ("[$10]" and "[16]" are both "[16]"). A ";" ends the line, while ",", ":", "(", ")", ".", "/"
// and "%" produce no token. A space after "[" turns the index into "[0]" followed by a separate
// name.
TEST(ScriptTokenizer, Tokens) {
    const struct {
        const char* line;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"x, _y1 :(z).", "name:x name:_y1 name:z"},
        {"12 $1F $ $ffffffff", "const:12 const:31 const:0 const:4294967295"},
        {"5abc", "const:5 name:abc"},
        {"#12 #$10 #name # *$12 *7 *reg *",
         "const:12 const:16 #name const:0 reg:18 reg:7 *reg reg:0"},
        {"\"a b;c\" x", "str:a b;c name:x"},
        {"\"open to the end", "str:open to the end"},
        {"\"\"", "str:"},
        {"= == ! != > < >= <=", "op:0 op:0 op:1 op:1 op:2 op:3 op:4 op:5"},
        {"& && | || ^ !& !| !^", "op:6 op:6 op:7 op:7 op:8 op:9 op:10 op:11"},
        {"a<b", "name:a op:3 name:b"},
        {"buf[i] buf[i+] buf[i-] buf[16] buf[$10]",
         "name:buf [i] name:buf [i+] name:buf [i-] name:buf [16] name:buf [16]"},
        {"buf[ i]", "name:buf [0] name:i"},
        {"-5 +x -", "sign sign sign"},
        {"-55", "sign const:5"},
        {"a ; b", "name:a"},
        {"x / y % z", "name:x name:y name:z"},
    };
    for (const auto& c : cases) {
        // The line is streamed with a failure so that the failing case can be told apart within
        // the table.
        EXPECT_EQ(Describe(c.line), c.tokens) << c.line;
    }
}

// Once End is returned, further calls keep returning End rather than reading past the line.
TEST(ScriptTokenizer, StaysAtTheEnd) {
    ScriptTokenizer tokens("x", 0);
    EXPECT_EQ(tokens.Next().type, TokenType::Name);
    EXPECT_EQ(tokens.Next().type, TokenType::End);
    EXPECT_EQ(tokens.Next().type, TokenType::End);
}

} // namespace
} // namespace lk::script
