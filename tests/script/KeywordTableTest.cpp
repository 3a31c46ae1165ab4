// The shared keyword table and condition-code tables.
#include "opcodes/Conditions.h"
#include "opcodes/Keywords.h"
#include "opcodes/Opcodes.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace lk {
namespace {

// Checks the keyword table and the condition-code helpers. kKeywords holds the keywords in search
// order and then one empty terminator row at kUnrecognisedKeyword. FindKeyword returns the first
// row whose name starts the text, ignoring case, or the terminator. Sample rows pin opcodes,
// parameter counts and operand masks; the condition tests tie each condition to its jump, call and
// negated jump codes and to ConditionHolds.
TEST(KeywordTable, HasSeventyOneKeywordsAndTheTerminator) {
    EXPECT_EQ(kKeywords.size(), 72u);
    EXPECT_EQ(kKeywords[kUnrecognisedKeyword].name, "");
    EXPECT_EQ(kKeywords[kUnrecognisedKeyword].opcode, 100u);
    EXPECT_EQ(kKeywords[0].name, "read");
    EXPECT_EQ(kKeywords[70].name, "stop");
    std::set<std::string_view> names;
    // Each real row has a unique name and at most 3 parameters, with minParams no greater than
    // maxParams.
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        EXPECT_TRUE(names.insert(kKeywords[i].name).second) << kKeywords[i].name;
        EXPECT_LE(kKeywords[i].minParams, kKeywords[i].maxParams) << kKeywords[i].name;
        EXPECT_LE(kKeywords[i].maxParams, 3) << kKeywords[i].name;
    }
}

// Since the first match wins, a name that is a prefix of a later name would catch every text meant
// for the later one.
TEST(KeywordTable, NoKeywordIsHiddenBehindAnEarlierPrefix) {
    // Every keyword must be reachable: no earlier row may be a prefix of it.
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        EXPECT_EQ(FindKeyword(kKeywords[i].name), i) << kKeywords[i].name;
    }
}

struct KeywordRow {
    const char* name;
    std::uint32_t opcode;
    int minParams;
    int maxParams;
    std::uint32_t mask1, mask2, mask3;
};

void PrintTo(const KeywordRow& c, std::ostream* os) {
    *os << c.name;
}

class KeywordRowTest : public testing::TestWithParam<KeywordRow> {};

// Each sample is found through FindKeyword, so a wrong lookup fails these checks too.
TEST_P(KeywordRowTest, MatchesTheLanguage) {
    const KeywordRow& row = GetParam();
    const Keyword& keyword = kKeywords[FindKeyword(row.name)];
    EXPECT_EQ(keyword.name, row.name);
    EXPECT_EQ(keyword.opcode, row.opcode);
    EXPECT_EQ(keyword.minParams, row.minParams);
    EXPECT_EQ(keyword.maxParams, row.maxParams);
    EXPECT_EQ(keyword.operandMasks[0], row.mask1);
    EXPECT_EQ(keyword.operandMasks[1], row.mask2);
    EXPECT_EQ(keyword.operandMasks[2], row.mask3);
}

INSTANTIATE_TEST_SUITE_P(Samples, KeywordRowTest,
                         testing::Values(KeywordRow{"write", 0x02, 3, 3, 0x000E, 0x0001, 0x003F},
                                         KeywordRow{"fopenw", 0x04, 1, 3, 0x0040, 0x883F, 0x803F},
                                         KeywordRow{"filercs", 0x4F, 2, 2, 0x0001, 0x003F, 0},
                                         KeywordRow{"djnz", 0x36, 2, 2, 0, 0, 0},
                                         KeywordRow{"register", 0x39, 3, 3, 0x003E, 0x0002, 0x003F},
                                         KeywordRow{"setvect", 0x47, 2, 2, 0x003E, 0x0080, 0},
                                         KeywordRow{"bufcfg", 0x50, 1, 2, 0x083F, 0x883F, 0},
                                         KeywordRow{"bufwrite", 0x54, 2, 3, 0x003F, 0x003D, 0x803F},
                                         KeywordRow{"elseif", 0x1009, 2, 2, 0x003F, 0x003F, 0x0080},
                                         KeywordRow{"waituplink", 0x5D, 1, 1, 0x003F, 0, 0},
                                         KeywordRow{"fclose", 0x62, 0, 0, 0, 0, 0}),
                         ::lk::test::PrintedCaseName());

// Only the start of the text is compared, so "copyall x" finds copy, while "co" and the empty text
// match no row. "filer x" shows the order: filercs and filerc come before filer.
TEST(FindKeyword, MatchesByPrefixIgnoringCaseInTableOrder) {
    const struct {
        const char* text;
        const char* keyword;
    } cases[] = {
        {"copyall x", "copy"},      {"COPY", "copy"},           {"Add", "add"},
        {"filercs *1", "filercs"},  {"filerc x", "filerc"},     {"filer x", "filer"},
        {"elseif a", "elseif"},     {"else", "else"},           {"jmpc a", "jmpc"},
        {"jmp x", "jmp"},           {"settimer 1", "settimer"}, {"settime 1", "settime"},
        {"stoptimer", "stoptimer"}, {"stop", "stop"},           {"dialogyesno", "dialogyesno"},
        {"dialogx", "dialog"},      {"portw", "portw"},         {"port 1", "port"},
        {"wordy", "word"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kKeywords[FindKeyword(c.text)].name, c.keyword) << c.text;
    }
    EXPECT_EQ(FindKeyword("frobnicate"), kUnrecognisedKeyword);
    EXPECT_EQ(FindKeyword("co"), kUnrecognisedKeyword);
    EXPECT_EQ(FindKeyword(""), kUnrecognisedKeyword);
}

// Each code must also lead back to its condition through ConditionOfJumpCode or
// ConditionOfCallCode.
TEST(Conditions, CodeTablesPerCondition) {
    const struct {
        Condition condition;
        std::uint16_t jump, call, negated;
    } rows[] = {
        {Condition::Equal, 0x15, 0x22, 0x16},        {Condition::NotEqual, 0x16, 0x23, 0x15},
        {Condition::Greater, 0x17, 0x24, 0x1A},      {Condition::Less, 0x18, 0x25, 0x19},
        {Condition::GreaterEqual, 0x19, 0x26, 0x18}, {Condition::LessEqual, 0x1A, 0x27, 0x17},
        {Condition::And, 0x1B, 0x28, 0x1E},          {Condition::Or, 0x1C, 0x29, 0x1F},
        {Condition::Xor, 0x1D, 0x30, 0x20},          {Condition::NotAnd, 0x1E, 0x31, 0x1B},
        {Condition::NotOr, 0x1F, 0x32, 0x1C},        {Condition::NotXor, 0x20, 0x33, 0x1D},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(JumpCode(row.condition), row.jump);
        EXPECT_EQ(CallCode(row.condition), row.call);
        EXPECT_EQ(NegatedJumpCode(row.condition), row.negated);
        EXPECT_EQ(ConditionOfJumpCode(row.jump), row.condition);
        EXPECT_EQ(ConditionOfCallCode(row.call), row.condition);
        // The negated code is the jump code of the opposite condition.
        const auto opposite = ConditionOfJumpCode(row.negated);
        ASSERT_TRUE(opposite.has_value());
        for (const std::uint16_t a : {0, 1, 2, 0x8000, 0xFFFF}) {
            for (const std::uint16_t b : {0, 1, 2, 0x8000, 0xFFFF}) {
                EXPECT_NE(ConditionHolds(row.condition, a, b), ConditionHolds(*opposite, a, b));
            }
        }
    }
    // 0x14 and 0x2A belong to no condition.
    EXPECT_FALSE(ConditionOfJumpCode(0x14).has_value());
    EXPECT_FALSE(ConditionOfCallCode(0x2A).has_value());
}

// Operands compare as unsigned 16-bit, so 0x8000 is greater than 1; And holds when the two share a
// set bit, NotXor when they are equal.
TEST(Conditions, ComparisonsAreUnsigned16Bit) {
    EXPECT_TRUE(ConditionHolds(Condition::Greater, 0x8000, 1));
    EXPECT_TRUE(ConditionHolds(Condition::LessEqual, 5, 5));
    EXPECT_FALSE(ConditionHolds(Condition::Less, 5, 5));
    EXPECT_TRUE(ConditionHolds(Condition::And, 0x0F, 0x01));
    EXPECT_FALSE(ConditionHolds(Condition::And, 0x0F, 0x10));
    EXPECT_TRUE(ConditionHolds(Condition::NotXor, 7, 7));
}

// The kind takes the low 4 bits and the extra the 12 above them: (11, 0x010) gives 0x010 << 4 |
// 0xB = 0x010B.
TEST(OperandDescriptor, PacksKindAndTwelveBitExtra) {
    EXPECT_EQ(OperandDescriptor(3, 2), 0x0023);
    EXPECT_EQ(OperandDescriptor(11, 0x010), 0x010B);
    EXPECT_EQ(OperandDescriptor(9, 0), 0x0009);
    // 0x1389 << 4 is 0x13890; its low 16 bits, 0x3890, with kind 3 give 0x3893.
    EXPECT_EQ(OperandDescriptor(3, 0x1389), 0x3893); // only 12 bits of the extra fit
    EXPECT_EQ(DescriptorKind(0x010B), OperandKind::LongConstant);
    EXPECT_EQ(DescriptorExtra(0x0023), 2);
    // 0x003C admits Element but not Constant, and even the all-ones mask 0xFFFF does not admit
    // StarName.
    EXPECT_TRUE(MaskAllows(0x003C, OperandKind::Element));
    EXPECT_FALSE(MaskAllows(0x003C, OperandKind::Constant));
    EXPECT_FALSE(MaskAllows(0xFFFF, OperandKind::StarName));
}

} // namespace
} // namespace lk
