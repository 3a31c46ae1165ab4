/*
 * Turns the split script lines into compile tables one line at a time. Parse records an optional
 * leading name as a Command label that points at the next command index, then looks up the keyword
 * and hands the rest of the line to a tokenizer. Word, buffer and const declarations rewrite the
 * label made last and take data words from a running counter; any other keyword appends a command
 * record with up to kMaxOperands operands. Errors go to the source errors with their line number.
 * A full label or string table sets a flag that makes ParseScript stop after the current line.
 */
#include "script/ScriptParser.h"

#include "opcodes/Conditions.h"
#include "script/FormatText.h"
#include "script/ScriptLines.h"
#include "script/ScriptTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace lk::script {
namespace {

class LineParser {
public:
    explicit LineParser(CompileTables& tables) : tables_(tables) {}

    void Parse(std::string_view line, int lineNumber);
    // True once a label or string could not be stored because its table is full.
    bool TooLarge() const { return tooLarge_; }

private:
    void AddSourceError(const char* format, std::string_view name = {});
    void CheckNameLength(std::string_view name, std::size_t limit);
    void ParseDeclaration(std::uint32_t opcode, ScriptTokenizer& tokens);
    void ParseCommand(std::size_t keywordIndex, ScriptTokenizer& tokens);
    // Stores one operand token; false when the token takes no position.
    bool StoreOperand(CommandRecord& command, int count, const Token& token,
                      std::uint32_t keywordOpcode);

    // The flag latches: once either table reaches kMaxTableRecords, every later check reports
    // full, even a check of the other table.
    bool Full(std::size_t tableSize) {
        tooLarge_ = tooLarge_ || tableSize >= kMaxTableRecords;
        return tooLarge_;
    }

    CompileTables& tables_;
    bool tooLarge_ = false;
    int line_ = 0;
    std::uint32_t dataCounter_ = 0; // unsigned: absurd buffer sizes wrap, never overflow
};

void LineParser::AddSourceError(const char* format, std::string_view name) {
    // The format is always given both the line number and the name; formats without %s simply
    // ignore the name.
    std::string message = FormatText(format, line_, std::string(name).c_str());
    tables_.sourceErrors.push_back(SourceError{line_, std::move(message)});
}

void LineParser::CheckNameLength(std::string_view name, std::size_t limit) {
    if (name.size() > limit) {
        AddSourceError("Line %d: Error name too long(%s)\r\n", name);
    }
}

void LineParser::Parse(std::string_view line, int lineNumber) {
    line_ = lineNumber;
    std::size_t pos = 0;
    // Only a line that starts with a letter or underscore has a label; a line that starts with a
    // space goes straight to the keyword search.
    if (!line.empty() && (IsLetter(line[0]) || line[0] == '_')) {
        while (pos < line.size() && IsNameCharacter(line[pos])) {
            ++pos;
        }
        const std::string_view name = line.substr(0, pos);
        CheckNameLength(name, kMaxLabelNameLength);
        if (Full(tables_.labels.size())) {
            return;
        }
        LabelRecord label;
        label.name = std::string(name);
        label.kind = LabelKind::Command;
        // The label takes the index the next command will get, so a label on a command line names
        // that command, and a label alone on a line names the command that follows.
        label.commandLocation = static_cast<std::int32_t>(tables_.commands.size());
        label.line = lineNumber;
        tables_.labels.push_back(std::move(label));
    }
    // Whatever stands between the label and the keyword is ignored.
    while (pos < line.size() && !IsLetter(line[pos])) {
        // A ';' before any letter ends the line, including the ';' that the comment rules put in
        // place of "//", "#" or a leading "/".
        if (line[pos] == ';') {
            return;
        }
        ++pos;
    }
    // A line holding only a label, or only non-letters, adds no command.
    if (pos >= line.size()) {
        return;
    }
    const std::size_t keywordIndex = FindKeyword(line.substr(pos));
    const Keyword& keyword = kKeywords[keywordIndex];
    ScriptTokenizer tokens(line, pos + keyword.name.size());
    if (keyword.opcode == kOpWord || keyword.opcode == kOpBuffer || keyword.opcode == kOpConst) {
        ParseDeclaration(keyword.opcode, tokens);
    } else {
        ParseCommand(keywordIndex, tokens);
    }
}

void LineParser::ParseDeclaration(std::uint32_t opcode, ScriptTokenizer& tokens) {
    if (tables_.labels.empty()) {
        AddSourceError("Line %d: Error declaration without a label\r\n");
        return;
    }
    // Declarations act on the label made last, normally the one that opens this line.
    const std::size_t labelIndex = tables_.labels.size() - 1;
    const Token first = tokens.Next();
    // signed_ only matters for word and buffer declarations; a const ignores it.
    const bool signed_ = first.type == TokenType::Sign;
    const auto firstValue = static_cast<std::int32_t>(first.DeclarationValue());
    LabelRecord& label = tables_.labels[labelIndex];
    if (opcode == kOpConst) {
        label.value = firstValue;
        label.kind = LabelKind::Constant;
        return;
    }
    label.kind = signed_ ? LabelKind::Signed : LabelKind::Variable;
    // A buffer takes DeclarationValue words from the counter. For example, a buffer of 10 declared
    // at counter 3 gets location 3, and the next declaration starts at 13.
    label.location = static_cast<std::int32_t>(dataCounter_);
    if (opcode == kOpBuffer) {
        label.isBuffer = true;
        label.value = 0;
        dataCounter_ += first.DeclarationValue();
        return;
    }
    label.isBuffer = false;
    // A word without a value gets -1, which InitialValueOf sends as 0xFFFF.
    label.value = first.type == TokenType::End ? -1 : firstValue;
    ++dataCounter_;
    if (first.type == TokenType::End) {
        return;
    }
    // Each further value becomes an unnamed Initbuf label, or a Signed one, at the next data word,
    // so a word with three values occupies counter, counter+1 and counter+2.
    for (Token token = tokens.Next(); token.type != TokenType::End; token = tokens.Next()) {
        if (Full(tables_.labels.size())) {
            return;
        }
        LabelRecord word;
        word.kind = token.type == TokenType::Sign ? LabelKind::Signed : LabelKind::Initbuf;
        word.location = static_cast<std::int32_t>(dataCounter_++);
        word.line = line_;
        word.value = static_cast<std::int32_t>(token.DeclarationValue());
        tables_.labels.push_back(std::move(word));
    }
}

void LineParser::ParseCommand(std::size_t keywordIndex, ScriptTokenizer& tokens) {
    const std::uint32_t keywordOpcode = kKeywords[keywordIndex].opcode;
    CommandRecord& command = tables_.commands.emplace_back();
    command.opcode = keywordOpcode;
    command.keywordIndex = keywordIndex;
    command.line = line_;
    int count = 0;
    // A command that fills all six positions keeps 12. Reaching End after count operands gives
    // 2*count+1, which also counts the EndOfParams word; two operands give 5.
    command.paramWordCount = 2 * static_cast<int>(kMaxOperands);
    // The loop counts stored operands, not tokens: index and operator tokens take no position, so
    // a command can consume more than six tokens.
    while (count < static_cast<int>(kMaxOperands)) {
        const Token token = tokens.Next();
        if (token.type == TokenType::End) {
            command.operands[static_cast<std::size_t>(count)].kind = OperandKind::EndOfParams;
            command.paramWordCount = 2 * count + 1;
            break;
        }
        if (StoreOperand(command, count, token, keywordOpcode)) {
            ++count;
        }
    }
    if (keywordOpcode == kOpElseIf) {
        // Slot for the test that block lowering moves out of the elseif.
        tables_.commands.emplace_back().opcode = 0;
    }
}

bool LineParser::StoreOperand(CommandRecord& command, int count, const Token& token,
                              std::uint32_t keywordOpcode) {
    Operand& operand = command.operands[static_cast<std::size_t>(count)];
    switch (token.type) {
    case TokenType::Constant:
        // A constant above 0xFFFF is split. Its low 16 bits go into value, and bits 16 to 23 move
        // to bits 4 to 11 of extra. For example, 0x12ABCD gives value 0xABCD and extra 0x120; bits
        // above 23 are lost.
        if (token.number > 0xFFFF) {
            operand.kind = OperandKind::LongConstant;
            operand.value = static_cast<std::int32_t>(token.number & 0xFFFF);
            operand.extra = static_cast<std::int32_t>((token.number & 0xFF0000) >> 12);
        } else {
            operand.kind = OperandKind::Constant;
            operand.value = static_cast<std::int32_t>(token.number);
        }
        return true;
    case TokenType::RegisterRef:
        operand.kind = OperandKind::RegisterRef;
        operand.value = static_cast<std::int32_t>(token.number);
        return true;
    case TokenType::Name:
    case TokenType::StarName:
    case TokenType::HashName:
        operand.kind = token.type == TokenType::Name       ? OperandKind::Variable
                       : token.type == TokenType::StarName ? OperandKind::StarName
                                                           : OperandKind::HashName;
        operand.value = 0;
        operand.refName = std::string(token.text);
        CheckNameLength(token.text, kMaxOperandNameLength);
        return true;
    case TokenType::String:
        operand.kind = OperandKind::String;
        // The operand holds the index the string takes in the table. On a full table the text is
        // not stored, and ParseScript stops after this line.
        operand.value = static_cast<std::int32_t>(tables_.strings.size());
        if (!Full(tables_.strings.size())) {
            tables_.strings.emplace_back(token.text.substr(0, kMaxStringLength));
        }
        return true;
    case TokenType::Sign:
        operand.kind = OperandKind::SignedValue;
        operand.value = static_cast<std::int32_t>(OperandKind::SignedValue);
        return true;
    case TokenType::ConstIndex:
    case TokenType::IndexName: {
        // A bracket changes the operand written just before it.
        if (count == 0) {
            AddSourceError("Line %d: Error index without a name\r\n");
            return false;
        }
        // The index changes the operand before it and takes no position of its own. For example, a
        // constant index of 3 after a name makes that operand ConstIndexElement with extra 3.
        Operand& base = command.operands[static_cast<std::size_t>(count - 1)];
        if (token.type == TokenType::ConstIndex) {
            base.kind = OperandKind::ConstIndexElement;
            base.extra = static_cast<std::int32_t>(token.number);
        } else {
            base.kind = token.elementKind;
            base.indexName = std::string(token.text);
            CheckNameLength(token.text, kMaxOperandNameLength);
        }
        return false;
    }
    case TokenType::Operator:
        // An operator sets the condition. For jump and call keywords it also replaces the
        // keyword's opcode with the conditional one; other keywords keep their opcode.
        command.condition = static_cast<int>(token.condition);
        if (keywordOpcode == kOpJump) {
            command.opcode = JumpCode(token.condition);
        } else if (keywordOpcode == kOpCall) {
            command.opcode = CallCode(token.condition);
        }
        return false;
    case TokenType::End:
        break;
    }
    return false;
}

} // namespace

CompileTables ParseScript(const std::vector<std::string>& lines) {
    CompileTables tables;
    // At most two records a line (an elseif and its slot); untouched capacity costs no time.
    tables.commands.reserve(2 * std::min(lines.size(), kMaxScriptLines) + 1);
    LineParser parser(tables);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        if (i >= kMaxScriptLines) {
            tables.sourceErrors.push_back(
                {lineNumber, FormatText("Line %d: Error script too large\r\n", lineNumber)});
            break;
        }
        parser.Parse(lines[i], lineNumber);
        // The check comes after Parse, so the line that filled a table may already have added some
        // of its records before the error is recorded.
        if (parser.TooLarge()) {
            tables.sourceErrors.push_back(
                {lineNumber, FormatText("Line %d: Error script too large\r\n", lineNumber)});
            break;
        }
    }
    return tables;
}

} // namespace lk::script
