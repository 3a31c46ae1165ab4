// Parsing of the LK3100_SIM option text.
#include "sim/Kit.h"

#include <gtest/gtest.h>

namespace lk::sim {
namespace {

struct GoodCase {
    const char* text;
    Options expected;
};

// Default options with one change applied, so each case lists only what its text alters.
Options With(void (*change)(Options&)) {
    Options options;
    change(options);
    return options;
}

// EXPECT is non-fatal, so every field that differs is reported, resetAfterMs included.
void ExpectSame(const Options& actual, const Options& expected) {
    EXPECT_EQ(actual.header1, expected.header1);
    EXPECT_EQ(actual.header2, expected.header2);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.userAreaSize, expected.userAreaSize);
    EXPECT_EQ(actual.boot, expected.boot);
    EXPECT_EQ(actual.resetAfterMs, expected.resetAfterMs);
    EXPECT_EQ(actual.card, expected.card);
    EXPECT_EQ(actual.pace, expected.pace);
}

TEST(SimOptions, DefaultsMatchTheDocumentedKit) {
    const Options options;
    EXPECT_EQ(options.header1, Variant::Standard);
    EXPECT_EQ(options.header2, Variant::None);
    EXPECT_EQ(options.name, "SIMKIT");
    EXPECT_EQ(options.userAreaSize, 92u);
    EXPECT_EQ(options.boot, BootMode::Ready);
    EXPECT_FALSE(options.card);
    EXPECT_EQ(options.pace, Pace::Line);
}

TEST(SimOptions, GoodTextsGiveTheirOptions) {
    // An empty text, boot=ready, card=no and pace=line all give the defaults.
    const GoodCase cases[] = {
        {"", Options{}},
        {"header1=plus4", With([](Options& o) { o.header1 = Variant::Plus4; })},
        {"header1=none,header2=plus16", With([](Options& o) {
             o.header1 = Variant::None;
             o.header2 = Variant::Plus16;
         })},
        {"header2=standard", With([](Options& o) { o.header2 = Variant::Standard; })},
        {"name=BENCH01", With([](Options& o) { o.name = "BENCH01"; })},
        {"name=ABCDEFGH", With([](Options& o) { o.name = "ABCDEFGH"; })},
        {"name=", With([](Options& o) { o.name = ""; })},
        {"ua=4", With([](Options& o) { o.userAreaSize = 4; })},
        {"ua=0", With([](Options& o) { o.userAreaSize = 0; })},
        {"boot=reset", With([](Options& o) { o.boot = BootMode::Reset; })},
        {"boot=reset-after-500", With([](Options& o) {
             o.boot = BootMode::ResetAfter;
             o.resetAfterMs = 500;
         })},
        {"boot=ready", Options{}},
        {"card=yes", With([](Options& o) { o.card = true; })},
        {"card=no", Options{}},
        {"pace=off", With([](Options& o) { o.pace = Pace::Off; })},
        {"pace=line", Options{}},
        {" pace = off , card=yes,", With([](Options& o) {
             o.pace = Pace::Off;
             o.card = true;
         })},
        {"name=A,name=B", With([](Options& o) { o.name = "B"; })},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        Options options;
        // The expected options hold the default name, so a successful parse must reset every field
        // its text leaves out, not only set the ones it names.
        options.name = "previous";
        std::string error;
        ASSERT_TRUE(ParseOptions(c.text, options, error)) << error;
        ExpectSame(options, c.expected);
    }
}

struct BadCase {
    const char* text;
    const char* mentions; // the message must name the key and value
};

TEST(SimOptions, BadTextsFailWithAMessageNamingTheItem) {
    const BadCase cases[] = {
        {"colour=red", "colour=red"},
        {"header1=plus8", "header1=plus8"},
        {"header2=", "header2="},
        {"name=NINECHARS", "name=NINECHARS"},
        {"ua=-1", "ua=-1"},
        {"ua=12x", "ua=12x"},
        {"ua=", "ua="},
        {"ua=99999999999", "ua=99999999999"},
        {"ua=1025", "ua=1025"},
        {"boot=later", "boot=later"},
        {"boot=reset-after-", "boot=reset-after-"},
        {"boot=reset-after-5s", "boot=reset-after-5s"},
        {"card=maybe", "card=maybe"},
        {"pace=fast", "pace=fast"},
        {"pace", "\"pace\""},
        {"pace=off,header1", "\"header1\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Options options;
        // The name is set to KEPT so the test can see that a failed parse changed nothing.
        options.name = "KEPT";
        std::string error;
        EXPECT_FALSE(ParseOptions(c.text, options, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_NE(error.find("LK3100_SIM"), std::string::npos) << error;
        EXPECT_EQ(options.name, "KEPT") << "a failed parse must leave the options alone";
    }
}

} // namespace
} // namespace lk::sim
