/*
 * Places data labels so that each plain word in turn takes location 0 and lifts every non-command
 * label below it by one. AllocateDataStepwise applies this literally with one pass over all labels
 * per word. AllocateData reaches the same locations in a single pass when the plain words'
 * locations are strictly rising and non-negative; otherwise it falls back to the stepwise form.
 */
#include "script/CompilerPasses.h"

#include <algorithm>
#include <cstdint>

namespace lk::script {
namespace {

bool IsPlainWord(const std::vector<LabelRecord>& labels, std::size_t i) {
    const LabelRecord& label = labels[i];
    // A variable directly followed by an Initbuf record heads a word list and is not plain. The
    // last label can never head one.
    const bool startsList = i + 1 < labels.size() && labels[i + 1].kind == LabelKind::Initbuf;
    return label.kind == LabelKind::Variable && !label.isBuffer && !startsList;
}

// Adds in unsigned arithmetic, so a shift past the largest int32 wraps instead of overflowing a
// signed value.
std::int32_t AddWrapping(std::int32_t location, std::size_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(location) +
                                     static_cast<std::uint32_t>(count));
}

} // namespace

void AllocateDataStepwise(std::vector<LabelRecord>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!IsPlainWord(labels, i)) {
            continue;
        }
        const std::int32_t moved = labels[i].location;
        for (LabelRecord& other : labels) {
            if (other.kind != LabelKind::Command && other.location < moved) {
                other.location = AddWrapping(other.location, 1);
            }
        }
        labels[i].location = 0;
    }
}

void AllocateData(std::vector<LabelRecord>& labels) {
    std::vector<std::size_t> plain;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (IsPlainWord(labels, i)) {
            plain.push_back(i);
        }
    }
    std::vector<std::int32_t> plainLocations;
    plainLocations.reserve(plain.size());
    for (const std::size_t i : plain) {
        plainLocations.push_back(labels[i].location);
    }
    // With rising, non-negative locations each plain word still stands at its own location
    // when its turn comes, so a label at x ends up moved by the number of plain words above x.
    const bool rising = (plainLocations.empty() || plainLocations.front() >= 0) &&
                        std::adjacent_find(plainLocations.begin(), plainLocations.end(),
                                           std::greater_equal<>()) == plainLocations.end();
    // With greater_equal, adjacent_find stops at any pair that does not strictly rise, so two
    // plain words at one location also take the stepwise path.
    if (!rising) {
        AllocateDataStepwise(labels);
        return;
    }
    std::vector<bool> isPlain(labels.size(), false);
    for (std::size_t n = 0; n < plain.size(); ++n) {
        isPlain[plain[n]] = true;
        labels[plain[n]].location = static_cast<std::int32_t>(plain.size() - 1 - n);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        LabelRecord& label = labels[i];
        if (isPlain[i] || label.kind == LabelKind::Command) {
            continue;
        }
        // Counts the plain locations strictly above this label's. With plain words at 5 and 7, a
        // label at 6 moves by 1 to 7 and a label at 3 moves by 2 to 5.
        const auto above = static_cast<std::size_t>(
            plainLocations.end() -
            std::upper_bound(plainLocations.begin(), plainLocations.end(), label.location));
        label.location = AddWrapping(label.location, above);
    }
}

} // namespace lk::script
