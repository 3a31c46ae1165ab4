// The passes that finish a compile after parsing: data allocation, lowering of if/while
// blocks into jumps, and name resolution. Called by the script compiler in this order.
#pragma once

#include "script/CompileTables.h"

#include <vector>

namespace lk::script {

// Moves plain data words (not buffers, not the head of a word list) to locations 0 upwards in
// reverse order of declaration, shifting every other data label up past them.
void AllocateData(std::vector<LabelRecord>& labels);

// The same result computed one word at a time, as the rule is stated: each plain word in turn
// takes location 0 and every non-command label below it moves up by one. Used for label tables
// whose plain words do not have rising locations, and by tests as the reference.
void AllocateDataStepwise(std::vector<LabelRecord>& labels);

// Lowers if/elseif/else/endif into conditional and unconditional jumps, inner blocks first;
// removes each lowered endif and moves later command labels down past it.
void LowerIfBlocks(std::vector<CommandRecord>& commands, std::vector<LabelRecord>& labels);

// Lowers while/endwhile: a negated test at the top, the condition's jump back at the bottom.
void LowerWhileBlocks(std::vector<CommandRecord>& commands);

// Replaces every name operand by its label's location, value or command index (value -1 and
// kind unchanged when the name is not found).
void ResolveNames(std::vector<CommandRecord>& commands, const std::vector<LabelRecord>& labels);

} // namespace lk::script
