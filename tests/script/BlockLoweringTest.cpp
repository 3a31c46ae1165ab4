// Block lowering through compiled scripts: deep nesting, labels inside blocks, long chains.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace lk::script::test {
namespace {

class BlockLowering : public testing::Test {
protected:
    ScratchDirectory scratch_;
    ScriptCompiler compiler_;
};

TEST_F(BlockLowering, LabelsAfterARemovedEndifMoveDown) {
    CompileText(compiler_, "x word\n if x\n  cls\nin: cls\n endif\nafter: cls\n jmp in\n"
                           " jmp after\n");
    EXPECT_TRUE(AllErrors(compiler_).empty());
    const auto images = AllCommandImages(compiler_);
    ASSERT_EQ(images.size(), 6u);
    // in names command 2; after named command 4 before the endif went, 3 now.
    EXPECT_EQ(images[4].words[2], 2);
    EXPECT_EQ(images[5].words[2], 3);
    EXPECT_EQ(images[0].words[6], 3); // the test jumps to the command after the block
}

TEST_F(BlockLowering, DeepNestingLowersEveryBlock) {
    constexpr int kDepth = 300;
    std::string text = "x word\n";
    for (int i = 0; i < kDepth; ++i) {
        text += i % 2 ? " while x\n" : " if x\n";
    }
    text += " cls\n";
    for (int i = kDepth - 1; i >= 0; --i) {
        text += i % 2 ? " endwhile\n" : " endif\n";
    }
    text += " stop\n";
    CompileText(compiler_, text);
    EXPECT_TRUE(AllErrors(compiler_).empty());
    const auto images = AllCommandImages(compiler_);
    // Openers, cls, one jump back per while, stop.
    ASSERT_EQ(images.size(), static_cast<std::size_t>(kDepth + 1 + kDepth / 2 + 1));
    for (int i = 0; i < kDepth; ++i) {
        EXPECT_EQ(images[static_cast<std::size_t>(i)].words[0], 0x15) << i; // x == 0: skip
    }
    // The outermost if jumps past everything to the stop.
    EXPECT_EQ(images[0].words[6], images.size() - 1);
    EXPECT_EQ(images.back().words[0], 0x35);
}

TEST_F(BlockLowering, LongElseifChainJumpsToTheEnd) {
    constexpr int kBranches = 50;
    std::string text = "x word\n if x == 0\n  cls\n";
    for (int i = 1; i < kBranches; ++i) {
        text += " elseif x == " + std::to_string(i) + "\n  cls\n";
    }
    text += " else\n  cls\n endif\n stop\n";
    CompileText(compiler_, text);
    EXPECT_TRUE(AllErrors(compiler_).empty());
    const auto images = AllCommandImages(compiler_);
    // Per branch: test, body, jump; the else body; stop.
    ASSERT_EQ(images.size(), static_cast<std::size_t>(3 * kBranches + 2));
    const std::uint16_t end = static_cast<std::uint16_t>(images.size() - 1);
    for (int i = 0; i < kBranches; ++i) {
        const auto& test = images[3 * static_cast<std::size_t>(i)];
        EXPECT_EQ(test.words[0], 0x16);
        EXPECT_EQ(test.words[4], i);
        EXPECT_EQ(test.words[6], 3 * i + 3); // false: the next test, or the else body
        EXPECT_EQ(images[static_cast<std::size_t>(3 * i + 2)].words[0], 0x14);
        EXPECT_EQ(images[static_cast<std::size_t>(3 * i + 2)].words[2], end);
    }
}

} // namespace
} // namespace lk::script::test
