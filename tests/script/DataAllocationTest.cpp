// Data allocation: plain words first in reverse order, then buffers and word lists.
#include "script/CompilerPasses.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace lk::script {
namespace {

LabelRecord Label(const char* name, LabelKind kind, std::int32_t location, bool buffer = false) {
    LabelRecord label;
    label.name = name;
    label.kind = kind;
    label.location = location;
    label.isBuffer = buffer;
    return label;
}

TEST(AllocateData, PlainWordsFirstInReverseOrder) {
    // A word, B buffer 4, C word: C at 0, A at 1, B at 2..5.
    std::vector<LabelRecord> labels = {
        Label("A", LabelKind::Variable, 0), Label("B", LabelKind::Variable, 1, true),
        Label("C", LabelKind::Variable, 5), Label("L", LabelKind::Command, 0)};
    labels[3].commandLocation = 7;
    AllocateData(labels);
    EXPECT_EQ(labels[0].location, 1);
    EXPECT_EQ(labels[1].location, 2);
    EXPECT_EQ(labels[2].location, 0);
    EXPECT_EQ(labels[3].location, 0); // command labels keep theirs
    EXPECT_EQ(labels[3].commandLocation, 7);
}

TEST(AllocateData, WordListsStayTogether) {
    // T word 7 8 9, then X word: the list head is not a plain word.
    std::vector<LabelRecord> labels = {
        Label("T", LabelKind::Variable, 0), Label("", LabelKind::Initbuf, 1),
        Label("", LabelKind::Initbuf, 2), Label("X", LabelKind::Variable, 3)};
    AllocateData(labels);
    EXPECT_EQ(labels[3].location, 0);
    EXPECT_EQ(labels[0].location, 1);
    EXPECT_EQ(labels[1].location, 2);
    EXPECT_EQ(labels[2].location, 3);
}

// Random label tables as declarations make them (rising counter, every kind mixed in), and
// some with locations out of order; the fast result must equal the stepwise rule.
TEST(AllocateData, EqualsTheStepwiseRule) {
    std::mt19937 random(12345);
    const LabelKind kinds[] = {LabelKind::Variable, LabelKind::Variable, LabelKind::Initbuf,
                               LabelKind::Command,  LabelKind::Constant, LabelKind::Signed};
    for (int round = 0; round < 500; ++round) {
        std::vector<LabelRecord> labels;
        std::int32_t counter = 0;
        const int count = static_cast<int>(random() % 40);
        const bool shuffled = round % 5 == 0;
        for (int i = 0; i < count; ++i) {
            LabelRecord label =
                Label("n", kinds[random() % std::size(kinds)], counter, random() % 4 == 0);
            label.location = shuffled ? static_cast<std::int32_t>(random() % 20) - 3 : counter;
            counter += static_cast<std::int32_t>(random() % 3);
            labels.push_back(label);
        }
        std::vector<LabelRecord> expected = labels;
        AllocateDataStepwise(expected);
        AllocateData(labels);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            ASSERT_EQ(labels[i].location, expected[i].location)
                << "round " << round << " label " << i;
        }
    }
}

} // namespace
} // namespace lk::script
