// Reads the tokens of one script line after its keyword: names, numbers, register and
// immediate forms, texts, operators, index brackets and signs. Used by the script parser.
#pragma once

#include "opcodes/Conditions.h"
#include "opcodes/Opcodes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lk::script {

enum class TokenType {
    End,         // ";" or the end of the line
    Name,        // letters, digits and "_"
    Constant,    // decimal, "$" hexadecimal, or "#" and a number
    RegisterRef, // "*" and a number
    StarName,    // "*name"
    HashName,    // "#name"
    String,      // a text in double quotes
    Operator,    // a comparison; sets the command's condition
    ConstIndex,  // "[n": the constant index of the operand before it
    IndexName,   // "[i", "[i+" or "[i-": the index word of the operand before it
    Sign,        // "+" or "-" and the character after it
};

struct Token {
    TokenType type = TokenType::End;
    std::uint32_t number = 0; // Constant, RegisterRef, ConstIndex
    std::string_view text;    // the name, index name or quoted text
    Condition condition = Condition::Equal;
    OperandKind elementKind =
        OperandKind::Element; // IndexName: Element, ElementPlus or ElementMinus

    // The number a declaration takes from this token: other tokens count as 0.
    std::uint32_t DeclarationValue() const {
        return type == TokenType::Constant || type == TokenType::RegisterRef ||
                       type == TokenType::ConstIndex
                   ? number
                   : 0;
    }
};

bool IsLetter(char c);
bool IsNameCharacter(char c); // letter, digit or "_"

class ScriptTokenizer {
public:
    ScriptTokenizer(std::string_view line, std::size_t position) : line_(line), pos_(position) {}

    // The next token; End once ";" or the end of the line is reached, and ever after.
    Token Next();

private:
    char At(std::size_t i) const { return i < line_.size() ? line_[i] : '\0'; }
    std::string_view ReadName();
    std::uint32_t ReadNumber(); // decimal, or "$" and hex digits; no digits give 0
    Token ReadOperator();
    Token ReadBracket();

    std::string_view line_;
    std::size_t pos_;
};

} // namespace lk::script
