// Blocks pair up like brackets: a closer closes the innermost opener still open before it, and
// inner blocks are lowered before the blocks around them. The endif records that lowering
// removes are only marked during the pass and squeezed out at its end, so deep nesting costs
// no repeated shifting; targets and labels are then renumbered as if each had been removed
// at once (a target at a removed endif names the command after it).
#include "opcodes/Conditions.h"
#include "script/CompilerPasses.h"

#include <cstdint>
#include <span>

namespace lk::script {
namespace {

// An if block still open during the scan. The else and elseif records met at its own level
// are the ranges [elseBegin, end) and [elseIfBegin, end) of the pass's shared lists: inner
// blocks append after them and give their entries back when they close.
struct OpenBlock {
    std::size_t start;
    std::size_t elseBegin;
    std::size_t elseIfBegin;
};

struct BlockParts {
    std::span<const std::size_t> elses;
    std::span<const std::size_t> elseIfs;
};

Condition ConditionOf(const CommandRecord& command) {
    return static_cast<Condition>(command.condition % kConditionCount);
}

void SetLabelOperand(Operand& operand, std::size_t target) {
    operand.kind = OperandKind::Label;
    operand.value = static_cast<std::int32_t>(target);
}

// A test written with one operand compares it with 0; the third position becomes the target.
void PrepareTest(CommandRecord& opener) {
    if (opener.operands[1].kind == OperandKind::EndOfParams) {
        opener.condition = static_cast<int>(Condition::NotEqual);
        opener.operands[1].kind = OperandKind::Constant;
        opener.operands[1].value = 0;
        opener.paramWordCount = 4;
    }
    opener.operands[2].kind = OperandKind::Label;
}

void SetNegatedTest(CommandRecord& opener, std::size_t target) {
    opener.opcode = NegatedJumpCode(ConditionOf(opener));
    opener.operands[2].value = static_cast<std::int32_t>(target);
}

void MakeJump(CommandRecord& command, std::size_t target) {
    command.opcode = kOpJump;
    SetLabelOperand(command.operands[0], target);
}

// Lowers the if block opened at start and closed by the endif at end, which the caller
// removes. Each elseif in turn hands its test on as a new if closed by the same endif; the
// last link of the chain takes the last else after it.
void LowerIfBlock(std::vector<CommandRecord>& commands, std::size_t start, BlockParts block,
                  std::size_t end) {
    std::size_t nextElseIf = 0; // both lists rise, and so does start
    for (;;) {
        PrepareTest(commands[start]);
        while (nextElseIf < block.elseIfs.size() && block.elseIfs[nextElseIf] <= start) {
            ++nextElseIf;
        }
        if (nextElseIf < block.elseIfs.size()) {
            // The elseif's test moves into its reserved slot as a new if; the elseif itself
            // jumps to the end of the whole block.
            const std::size_t f = block.elseIfs[nextElseIf];
            commands[f + 1] = commands[f];
            commands[f + 1].opcode = kOpIf;
            MakeJump(commands[f], end);
            commands[f].paramWordCount = 2;
            SetNegatedTest(commands[start], f + 1);
            start = f + 1;
            continue;
        }
        if (!block.elses.empty() && block.elses.back() > start) {
            const std::size_t g = block.elses.back();
            SetNegatedTest(commands[start], g + 1);
            MakeJump(commands[g], end);
        } else {
            SetNegatedTest(commands[start], end);
        }
        return;
    }
}

// Index of each old command position after the removed ones are squeezed out; a removed
// position maps to the command that followed it.
std::vector<std::int32_t> Renumbering(const std::vector<bool>& removed) {
    std::vector<std::int32_t> newIndex(removed.size() + 1);
    std::int32_t kept = 0;
    for (std::size_t i = 0; i < removed.size(); ++i) {
        newIndex[i] = kept;
        if (!removed[i]) {
            ++kept;
        }
    }
    newIndex[removed.size()] = kept;
    return newIndex;
}

std::int32_t Renumber(const std::vector<std::int32_t>& newIndex, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= newIndex.size()) {
        return index;
    }
    return newIndex[static_cast<std::size_t>(index)];
}

void RemoveMarked(std::vector<CommandRecord>& commands, std::vector<LabelRecord>& labels,
                  const std::vector<bool>& removed) {
    const std::vector<std::int32_t> newIndex = Renumbering(removed);
    // Before names are resolved, every Label operand is a target set by lowering.
    for (CommandRecord& command : commands) {
        for (Operand& operand : command.operands) {
            if (operand.kind == OperandKind::Label) {
                operand.value = Renumber(newIndex, operand.value);
            }
        }
    }
    for (LabelRecord& label : labels) {
        label.commandLocation = Renumber(newIndex, label.commandLocation);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!removed[i]) {
            if (kept != i) {
                commands[kept] = std::move(commands[i]);
            }
            ++kept;
        }
    }
    commands.resize(kept);
}

} // namespace

void LowerIfBlocks(std::vector<CommandRecord>& commands, std::vector<LabelRecord>& labels) {
    std::vector<OpenBlock> open;
    std::vector<std::size_t> elses;
    std::vector<std::size_t> elseIfs;
    std::vector<bool> removed(commands.size(), false);
    bool anyRemoved = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        switch (commands[i].opcode) {
        case kOpIf:
            open.push_back(OpenBlock{i, elses.size(), elseIfs.size()});
            break;
        case kOpElse:
            if (!open.empty()) {
                elses.push_back(i);
            }
            break;
        case kOpElseIf:
            if (!open.empty()) {
                elseIfs.push_back(i);
            }
            break;
        case kOpEndIf:
            if (!open.empty()) {
                const OpenBlock block = open.back();
                open.pop_back();
                LowerIfBlock(commands, block.start,
                             BlockParts{std::span(elses).subspan(block.elseBegin),
                                        std::span(elseIfs).subspan(block.elseIfBegin)},
                             i);
                elses.resize(block.elseBegin);
                elseIfs.resize(block.elseIfBegin);
                removed[i] = true;
                anyRemoved = true;
            }
            break;
        default:
            break;
        }
    }
    if (anyRemoved) {
        RemoveMarked(commands, labels, removed);
    }
}

void LowerWhileBlocks(std::vector<CommandRecord>& commands) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].opcode == kOpWhile) {
            open.push_back(i);
        } else if (commands[i].opcode == kOpEndWhile && !open.empty()) {
            const std::size_t start = open.back();
            open.pop_back();
            CommandRecord& opener = commands[start];
            PrepareTest(opener);
            SetNegatedTest(opener, i + 1);
            // The bottom repeats the test and jumps back to the body while it holds.
            const int line = commands[i].line;
            commands[i] = opener;
            commands[i].line = line;
            commands[i].opcode = JumpCode(ConditionOf(opener));
            commands[i].operands[2].value = static_cast<std::int32_t>(start + 1);
        }
    }
}

} // namespace lk::script
