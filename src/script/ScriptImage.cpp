/*
 * Turns parsed command and label records into board words. Word 0 holds the opcode, and operand i
 * uses words 1+2i (the descriptor built from its kind and extra) and 2+2i (the low 16 bits of its
 * value). So operand 0 lands in words 1 and 2, and operand 5 in words 11 and 12.
 */
#include "script/ScriptImage.h"

namespace lk::script {

CommandImage MakeCommandImage(const CommandRecord& command) {
    CommandImage image;
    image.words[0] = static_cast<std::uint16_t>(command.opcode);
    for (std::size_t i = 0; i < kMaxOperands; ++i) {
        const Operand& operand = command.operands[i];
        image.words[1 + 2 * i] =
            OperandDescriptor(static_cast<std::int32_t>(operand.kind), operand.extra);
        image.words[2 + 2 * i] = static_cast<std::uint16_t>(operand.value);
    }
    return image;
}

CommandImage ClosingStopImage() {
    CommandImage image;
    image.words[0] = kOpStop;
    return image;
}

std::optional<InitialValue> InitialValueOf(const LabelRecord& label) {
    if ((label.kind != LabelKind::Variable && label.kind != LabelKind::Initbuf) ||
        label.value == 0) {
        return std::nullopt;
    }
    return InitialValue{static_cast<std::uint16_t>(label.location),
                        static_cast<std::uint16_t>(label.value)};
}

} // namespace lk::script
