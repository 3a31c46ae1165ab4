/*
 * Produces compile error messages lazily from the finished tables. Each Next call resumes from
 * three cursors: first the source errors in stored order, then the first fault of each label, then
 * the first fault of each command, and none once all are spent. The constructor links each label
 * to the next label with the same name, so no search is needed per label. Rewind resets the
 * cursors so the same messages come again from the start, as long as the tables are unchanged.
 */
#include "script/CompileErrors.h"

#include "script/FormatText.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace lk::script {
namespace {

// Marks a label in nextSameName_ that has no later label of the same name.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Operand kinds whose value is filled in from a looked-up name, so kUnresolved in one of them
// means the lookup failed.
bool IsNamedKind(OperandKind kind) {
    switch (kind) {
    case OperandKind::StarName:
    case OperandKind::HashName:
    case OperandKind::ConstIndexElement:
    case OperandKind::Variable:
    case OperandKind::Element:
    case OperandKind::ElementPlus:
    case OperandKind::ElementMinus:
        return true;
    default:
        return false;
    }
}

bool IsElement(OperandKind kind) {
    return kind == OperandKind::Element || kind == OperandKind::ElementPlus ||
           kind == OperandKind::ElementMinus;
}

constexpr const char* kUnsignedMessage =
    "Line %d: Error in parameter.  NB - constants are unsigned\r\n";

} // namespace

CompileErrorWalk::CompileErrorWalk(const CompileTables& tables)
    : tables_(&tables), nextSameName_(tables.labels.size(), kNone) {
    std::unordered_map<std::string_view, std::size_t> laterByName;
    // Scanning from the end keeps, for each name, the nearest later index seen so far, so each
    // label links to the next label of its name. For names A, B, A, A at 0 to 3, the links are 0
    // to 2 and 2 to 3, and labels 1 and 3 have none.
    for (std::size_t i = tables.labels.size(); i-- > 0;) {
        const std::string_view name = tables.labels[i].name;
        const auto found = laterByName.find(name);
        if (found != laterByName.end()) {
            nextSameName_[i] = found->second;
            found->second = i;
        } else {
            laterByName.emplace(name, i);
        }
    }
}

void CompileErrorWalk::Rewind() {
    sourceCursor_ = 0;
    labelCursor_ = 0;
    commandCursor_ = 0;
}

std::optional<std::string> CompileErrorWalk::Next() {
    // A default-constructed walk has no tables and yields nothing.
    if (tables_ == nullptr) {
        return std::nullopt;
    }
    if (sourceCursor_ < tables_->sourceErrors.size()) {
        return tables_->sourceErrors[sourceCursor_++].message;
    }
    // Labels and commands with no fault are skipped within one call. The cursor moves on before
    // the check, so the next call resumes after the item just reported.
    while (labelCursor_ < tables_->labels.size()) {
        auto message = LabelError(labelCursor_++);
        if (message) {
            return message;
        }
    }
    while (commandCursor_ < tables_->commands.size()) {
        auto message = CommandError(tables_->commands[commandCursor_++]);
        if (message) {
            return message;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CompileErrorWalk::LabelError(std::size_t index) const {
    const LabelRecord& label = tables_->labels[index];
    if (label.kind == LabelKind::Signed) {
        return FormatText("Line %d: Error variables are unsigned\r\n", label.line);
    }
    // A label reports at most one duplicate, the next label of its name. A name used three times
    // therefore gives two messages, at the lines of the second and third uses. Initbuf labels
    // never report, though another label's report can still name one.
    if (label.kind == LabelKind::Initbuf || nextSameName_[index] == kNone) {
        return std::nullopt;
    }
    const LabelRecord& duplicate = tables_->labels[nextSameName_[index]];
    return FormatText("Line %d: Error duplicate label(%s)\r\n", duplicate.line,
                      duplicate.name.c_str());
}

std::optional<std::string> CompileErrorWalk::CommandError(const CommandRecord& command) const {
    const int line = command.line;
    switch (command.opcode) {
    case kOpUnrecognised:
        return FormatText("Line %d: Error unrecognised command\r\n", line);
    // Lowering rewrites the opcode of each matched opener and rewrites or removes each matched
    // closer, so any of these still here had no partner.
    case kOpIf:
    case kOpWhile:
        return FormatText("Line %d: Error if/while without matching endif/endwhile\r\n", line);
    case kOpEndIf:
    case kOpEndWhile:
        return FormatText("Line %d: Error endif/endwhile without matching if/while\r\n", line);
    default:
        break;
    }
    const Keyword& keyword = kKeywords[command.keywordIndex];
    // Jumps made by an operator or by block lowering, and reserved slots, are not checked.
    if (command.opcode != keyword.opcode) {
        return std::nullopt;
    }
    // Two words per operand plus the end marker, so 5 words give 2 operands; the count is capped
    // at the size of the operand array.
    const int count = std::min(command.OperandCount(), static_cast<int>(kMaxOperands));
    const auto operandAt = [&](int i) -> const Operand& {
        return command.operands[static_cast<std::size_t>(i)];
    };
    // A signed operand is reported before a wrong count. Missing positions that are all optional
    // are no error, and a count above the maximum is never reported here.
    if (count != keyword.maxParams) {
        for (int i = 0; i < count; ++i) {
            if (operandAt(i).kind == OperandKind::SignedValue) {
                return FormatText(kUnsignedMessage, line);
            }
        }
        for (int i = count; i < keyword.maxParams; ++i) {
            if ((keyword.operandMasks[static_cast<std::size_t>(i)] & kOptionalOperand) == 0) {
                const std::string name(keyword.name);
                if (keyword.minParams == keyword.maxParams) {
                    return FormatText("Line %d: Error %s requires %d parameters\r\n", line,
                                      name.c_str(), keyword.maxParams);
                }
                return FormatText("Line %d: Error %s requires between %d and %d parameters\r\n",
                                  line, name.c_str(), keyword.minParams, keyword.maxParams);
            }
        }
    }
    // The checks run in a fixed order for each operand, and the first failing check ends the
    // command, so a command gives at most one message.
    for (int i = 0; i < count; ++i) {
        const Operand& operand = operandAt(i);
        if (IsNamedKind(operand.kind) && operand.value == kUnresolved) {
            return FormatText("Line %d: Error unresolved label(%s)\r\n", line,
                              operand.refName.c_str());
        }
        if (operand.extra == kUnresolved) {
            return FormatText("Line %d: Error unresolved label(%s)\r\n", line,
                              operand.indexName.c_str());
        }
        if (operand.kind == OperandKind::SignedValue) {
            return FormatText(kUnsignedMessage, line);
        }
        // Only the first three positions have masks; any later position is checked against mask 0.
        const std::uint32_t mask = i < 3 ? keyword.operandMasks[static_cast<std::size_t>(i)] : 0;
        if (!MaskAllows(mask, operand.kind)) {
            const std::string name(keyword.name);
            return FormatText("Line %d: Error Parameter type not allowed in %s command\r\n", line,
                              name.c_str());
        }
        if (IsElement(operand.kind) && (operand.extra < 0 || operand.extra > kMaxIndexLocation)) {
            return FormatText("Line %d: Error array index stored at bad location.  Allocate "
                              "array indices first\r\n",
                              line);
        }
    }
    return std::nullopt;
}

} // namespace lk::script
