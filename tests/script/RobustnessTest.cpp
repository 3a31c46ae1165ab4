// Hostile input gets compile errors, never a crash: binary garbage, huge lines, deep
// unterminated nesting, open quotes.
#include "ScriptTestSupport.h"
#include "script/ScriptLines.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace lk::script::test {
namespace {

// scratch_ is declared before compiler_, so the scratch folder is the current directory before the
// compiler is built and is left only after the compiler is destroyed.
class Robustness : public testing::Test {
protected:
    // Compiles and walks everything the page would read; returns the number of errors.
    std::size_t CompileAndWalk(const std::string& text) {
        CompileText(compiler_, text);
        const auto errors = AllErrors(compiler_);
        for (const std::string& error : errors) {
            // rfind with position 0 returns 0 only when the error text begins with "Line ". Each
            // error must also end in CR LF.
            EXPECT_EQ(error.rfind("Line ", 0), 0u) << error;
            EXPECT_EQ(error.substr(error.size() - 2), "\r\n");
        }
        // The walks' results are thrown away here. They only have to run through the compiled
        // tables without crashing.
        AllCommandImages(compiler_);
        AllInitialValues(compiler_);
        return errors.size();
    }

    ScratchDirectory scratch_;
    ScriptCompiler compiler_;
};

TEST_F(Robustness, BinaryGarbage) {
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string text(20000, '\0');
        for (char& c : text) {
            // Each byte takes the low 8 bits of a 32-bit draw, so NUL and high-bit bytes occur as
            // well.
            c = static_cast<char>(random());
        }
        CompileAndWalk(text);
    }
}

TEST_F(Robustness, GarbageMadeOfLanguageCharacters) {
    // Dense in tokens the parser acts on: brackets, signs, quotes, operators, names.
    const std::string alphabet = "ab_X19$#*\"[]+-<>=!&|^;:,/ \n\tifendwhileelseifwordbuffer";
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        for (int i = 0; i < 5000; ++i) {
            // The appended keyword letters make runs like "if", "while" and "word" likely, which
            // drives the parser into its block and declaration paths.
            text += alphabet[random() % alphabet.size()];
        }
        CompileAndWalk(text);
    }
}

TEST_F(Robustness, HugeLines) {
    std::string text = "x word\n copy " + std::string(100000, '9') + ", x\n";
    text += " disp \"" + std::string(50000, 'q') + "\n";
    text += "L" + std::string(5000, 'a') + " cls\n";
    text += std::string(30000, '[') + "\n";
    // The test only requires that some error is raised. The loop after it checks that no entry in
    // the string table is longer than kMaxStringLength, even for the 50000-character open literal.
    EXPECT_GT(CompileAndWalk(text), 0u);
    for (const std::string& s : compiler_.Tables().strings) {
        EXPECT_LE(s.size(), kMaxStringLength);
    }
}

TEST_F(Robustness, TenThousandNestedIfs) {
    std::string text = "x word\n";
    for (int i = 0; i < 10000; ++i) {
        text += " if x == 1\n";
    }
    // Each unclosed if gives exactly one error. The same compiler then recompiles the extended
    // text, since CompileText releases it first.
    EXPECT_EQ(CompileAndWalk(text), 10000u);
    for (int i = 0; i < 10000; ++i) {
        text += " endif\n";
    }
    EXPECT_EQ(CompileAndWalk(text), 0u);
    // With every if closed, the whole text yields exactly 10000 command images.
    EXPECT_EQ(AllCommandImages(compiler_).size(), 10000u);
}

TEST_F(Robustness, TenThousandElseifsInOneBlock) {
    std::string text = "x word\n if x == 0\n";
    for (int i = 1; i <= 10000; ++i) {
        // Each round adds an elseif followed by an else inside the one block, and this is expected
        // to compile with no errors at all.
        text += " elseif x == 1\n else\n";
    }
    text += " endif\n";
    EXPECT_EQ(CompileAndWalk(text), 0u);
}

TEST_F(Robustness, TenThousandClosersAndElses) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        // No block is ever opened. The three stray lines of each round together give one error,
        // for 10000 errors in all.
        text += " endwhile\n else\n elseif 1 = 1\n";
    }
    EXPECT_EQ(CompileAndWalk(text), 10000u);
}

TEST_F(Robustness, UnterminatedStrings) {
    // An open quote is not an error: the literal runs to the end of the line. The third line adds
    // both "a" and an empty open literal, so the table holds four strings.
    EXPECT_EQ(CompileAndWalk(" disp \"abc\n disp \"\n fopenr \"a\", \"\n"), 0u);
    ASSERT_EQ(compiler_.Tables().strings.size(), 4u);
    EXPECT_EQ(compiler_.Tables().strings[0], "abc");
    EXPECT_EQ(compiler_.Tables().strings[1], "");
}

TEST_F(Robustness, TooManyLinesAreRefused) {
    std::string text;
    // 100 lines past the limit still give a single error, naming the first line that is refused.
    // The command table stops at exactly kMaxScriptLines.
    for (std::size_t i = 0; i < kMaxScriptLines + 100; ++i) {
        text += " cls\n";
    }
    CompileText(compiler_, text);
    const auto errors = AllErrors(compiler_);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Line 65537: Error script too large\r\n");
    EXPECT_EQ(compiler_.Tables().commands.size(), kMaxScriptLines);
}

TEST_F(Robustness, FullTablesAreRefused) {
    const auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) {
            out += piece;
        }
        return out;
    };
    // Each case repeats one line until a table overflows: 1000 declarations of 250 words each, or
    // 30000 lines of six empty strings, which is 180000 strings. The test expects a "too large"
    // error while both tables stay within kMaxTableRecords.
    const struct {
        const char* name;
        std::string line;
        int lines;
    } cases[] = {
        {"word lists", "T word" + repeat(" 1", 250), 1000},
        {"strings", " disp" + repeat(" \"\"", 6), 30000}, // six operands a line at most
    };
    for (const auto& c : cases) {
        CompileText(compiler_, repeat(c.line + "\n", c.lines));
        const auto errors = AllErrors(compiler_);
        const auto tooLarge = std::find_if(errors.begin(), errors.end(), [](const auto& e) {
            return e.find("Error script too large") != std::string::npos;
        });
        EXPECT_NE(tooLarge, errors.end()) << c.name;
        EXPECT_LE(compiler_.Tables().labels.size(), kMaxTableRecords) << c.name;
        EXPECT_LE(compiler_.Tables().strings.size(), kMaxTableRecords) << c.name;
    }
}

TEST_F(Robustness, AbsurdDeclarations) {
    // Sizes and indexes sit at the top of the 32-bit range, and the constant goes beyond it. Only
    // the absence of a crash is checked; the number of errors is not.
    CompileAndWalk("B buffer 4294967295\nW word 4294967295 4294967295\nC const 99999999999\n"
                   " copy W, B[4294967295]\n copy B[C], W[C+]\n");
}

} // namespace
} // namespace lk::script::test
