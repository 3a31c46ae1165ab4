/*
 * Splits one script line into tokens on demand. Each Next call starts at pos_, passes over
 * separators, and dispatches on the first character to a reader that moves pos_ past what it
 * consumed. The returned text views into the line, so the line must outlive every token. A ';' or
 * the end of the line parks pos_ at the end, so text after ';' is never read.
 */
#include "script/ScriptTokenizer.h"

namespace lk::script {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but 0-9, a-f and A-F, including the '\0' that At returns past the end,
// which stops the hex loop in ReadNumber.
int HexDigit(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsOperatorCharacter(char c) {
    switch (c) {
    case '<':
    case '>':
    case '=':
    case '!':
    case '&':
    case '|':
    case '^':
        return true;
    default:
        return false;
    }
}

// Any of these is consumed after any operator character, so "<&" reads as Less and "&&" as And.
bool IsOperatorSecond(char c) {
    return c == '=' || c == '&' || c == '|' || c == '^';
}

bool StartsNumber(char c) {
    return IsDigit(c) || c == '$';
}

Token MakeToken(TokenType type, std::uint32_t number = 0, std::string_view text = {}) {
    Token token;
    token.type = type;
    token.number = number;
    token.text = text;
    return token;
}

} // namespace

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameCharacter(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

std::string_view ScriptTokenizer::ReadName() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && IsNameCharacter(line_[pos_])) {
        ++pos_;
    }
    return line_.substr(start, pos_ - start);
}

std::uint32_t ScriptTokenizer::ReadNumber() {
    std::uint32_t number = 0; // unsigned: too many digits wrap, they never overflow
    // A "$" with no hex digits after it gives 0; "$1F" gives 31 and leaves pos_ after the F.
    if (At(pos_) == '$') {
        ++pos_;
        for (int digit = HexDigit(At(pos_)); digit >= 0; digit = HexDigit(At(pos_))) {
            number = number * 16u + static_cast<std::uint32_t>(digit);
            ++pos_;
        }
        return number;
    }
    while (IsDigit(At(pos_))) {
        number = number * 10u + static_cast<std::uint32_t>(At(pos_) - '0');
        ++pos_;
    }
    return number;
}

Token ScriptTokenizer::ReadOperator() {
    Token token;
    token.type = TokenType::Operator;
    const char first = At(pos_++);
    // A character outside the set is left in place: "<>" gives Less here and Greater on the next
    // call.
    const char second = IsOperatorSecond(At(pos_)) ? At(pos_++) : '\0';
    switch (first) {
    case '<':
        token.condition = second == '=' ? Condition::LessEqual : Condition::Less;
        break;
    case '>':
        token.condition = second == '=' ? Condition::GreaterEqual : Condition::Greater;
        break;
    case '!':
        // "!^" gives NotXor; a lone "!" or "!=" gives NotEqual.
        token.condition = second == '&'   ? Condition::NotAnd
                          : second == '|' ? Condition::NotOr
                          : second == '^' ? Condition::NotXor
                                          : Condition::NotEqual;
        break;
    case '&':
        token.condition = Condition::And;
        break;
    case '|':
        token.condition = Condition::Or;
        break;
    case '^':
        token.condition = Condition::Xor;
        break;
    default: // "=" and "=="
        token.condition = Condition::Equal;
        break;
    }
    return token;
}

Token ScriptTokenizer::ReadBracket() {
    Token token;
    // The ']' is not consumed here; Next skips it as a separator. A '[' followed by neither a name
    // nor a number gives ConstIndex 0.
    ++pos_; // "["
    if (IsLetter(At(pos_)) || At(pos_) == '_') {
        token.type = TokenType::IndexName;
        token.text = ReadName();
        if (At(pos_) == '+') {
            token.elementKind = OperandKind::ElementPlus;
            ++pos_;
        } else if (At(pos_) == '-') {
            token.elementKind = OperandKind::ElementMinus;
            ++pos_;
        }
        return token;
    }
    token.type = TokenType::ConstIndex;
    token.number = ReadNumber();
    return token;
}

Token ScriptTokenizer::Next() {
    while (pos_ < line_.size()) {
        const char c = line_[pos_];
        if (c == ';') {
            break;
        }
        if (IsLetter(c) || c == '_') {
            return MakeToken(TokenType::Name, 0, ReadName());
        }
        if (StartsNumber(c)) {
            return MakeToken(TokenType::Constant, ReadNumber());
        }
        // "#12" gives Constant 12 and "*3" gives RegisterRef 3; a bare "#" or "*" gives 0.
        if (c == '#' || c == '*') {
            ++pos_;
            const bool hash = c == '#';
            if (IsLetter(At(pos_)) || At(pos_) == '_') {
                return MakeToken(hash ? TokenType::HashName : TokenType::StarName, 0, ReadName());
            }
            return MakeToken(hash ? TokenType::Constant : TokenType::RegisterRef, ReadNumber());
        }
        if (c == '"') {
            // Without a closing quote the text runs to the end of the line, ';' included.
            const std::size_t start = ++pos_;
            while (pos_ < line_.size() && line_[pos_] != '"') {
                ++pos_;
            }
            const Token token = MakeToken(TokenType::String, 0, line_.substr(start, pos_ - start));
            if (pos_ < line_.size()) {
                ++pos_; // the closing quote
            }
            return token;
        }
        if (IsOperatorCharacter(c)) {
            return ReadOperator();
        }
        if (c == '[') {
            return ReadBracket();
        }
        if (c == '+' || c == '-') {
            // The character after the sign is consumed with it, whatever it is.
            pos_ += pos_ + 1 < line_.size() ? 2 : 1;
            return MakeToken(TokenType::Sign);
        }
        ++pos_; // a separator
    }
    pos_ = line_.size();
    return Token{};
}

} // namespace lk::script
