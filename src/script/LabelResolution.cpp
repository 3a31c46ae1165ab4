/*
 * Resolves the name operands of compiled commands against the label table. ResolveNames builds one
 * NameIndex from the labels, then rewrites each operand of each command in place. Only command,
 * variable, constant and signed labels can be found, and Initbuf labels never are. A name with no
 * label leaves kUnresolved in the operand's value, or in its extra for an element index.
 */
#include "script/CompilerPasses.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace lk::script {
namespace {

struct Resolved {
    OperandKind kind;
    std::int32_t value;
};

class NameIndex {
public:
    // The first label of each name that a name operand may refer to.
    explicit NameIndex(const std::vector<LabelRecord>& labels) {
        first_.reserve(labels.size());
        for (const LabelRecord& label : labels) {
            if (label.kind == LabelKind::Command || label.kind == LabelKind::Variable ||
                label.kind == LabelKind::Constant || label.kind == LabelKind::Signed) {
                // try_emplace keeps the entry already there, so on a duplicate name the first
                // label wins. The keys are views of the labels' names and the values point into
                // labels, so that vector must outlive the index and must not change while the
                // index is in use.
                first_.try_emplace(label.name, &label);
            }
        }
    }

    std::optional<Resolved> Find(std::string_view name) const {
        const auto found = first_.find(name);
        if (found == first_.end()) {
            return std::nullopt;
        }
        const LabelRecord& label = *found->second;
        switch (label.kind) {
        case LabelKind::Command:
            return Resolved{OperandKind::Label, label.commandLocation};
        case LabelKind::Variable:
            return Resolved{OperandKind::Variable, label.location};
        default: // Constant, Signed
            return Resolved{OperandKind::Constant, label.value};
        }
    }

private:
    std::unordered_map<std::string_view, const LabelRecord*> first_;
};

void ResolveOperand(Operand& operand, const NameIndex& names) {
    switch (operand.kind) {
    case OperandKind::Variable:
    case OperandKind::StarName:
    case OperandKind::HashName: {
        const auto found = names.Find(operand.refName);
        if (!found) {
            operand.value = kUnresolved;
            return;
        }
        operand.value = found->value;
        // A *name becomes a register reference and a #name a constant, whatever the label's kind.
        // A plain variable name takes the label's kind, for example Label for a command label.
        operand.kind = operand.kind == OperandKind::StarName   ? OperandKind::RegisterRef
                       : operand.kind == OperandKind::HashName ? OperandKind::Constant
                                                               : found->kind;
        return;
    }
    // The sum is taken in uint32_t, so it wraps instead of overflowing as a signed int. For
    // example, a variable at location 10 with index 3 becomes a plain Variable operand with value
    // 13.
    case OperandKind::ConstIndexElement: {
        const auto found = names.Find(operand.refName);
        if (!found) {
            operand.value = kUnresolved;
            return;
        }
        // The index is folded into the value; the descriptor of the plain kind has no extra.
        operand.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(found->value) +
                                                  static_cast<std::uint32_t>(operand.extra));
        operand.extra = 0;
        operand.kind = found->kind;
        return;
    }
    case OperandKind::Element:
    case OperandKind::ElementPlus:
    case OperandKind::ElementMinus: {
        // Element operands keep their kind. The base and the index resolve separately, so one of
        // them can be kUnresolved while the other is found.
        const auto base = names.Find(operand.refName);
        const auto index = names.Find(operand.indexName);
        operand.value = base ? base->value : kUnresolved;
        operand.extra = index ? index->value : kUnresolved;
        return;
    }
    default:
        return;
    }
}

} // namespace

void ResolveNames(std::vector<CommandRecord>& commands, const std::vector<LabelRecord>& labels) {
    const NameIndex names(labels);
    for (CommandRecord& command : commands) {
        for (Operand& operand : command.operands) {
            ResolveOperand(operand, names);
        }
    }
}

} // namespace lk::script
