// The board's script interpreter, command by command: compiled scripts run on the simulated
// kit and everything the board sends is checked byte for byte.
#include "ScriptSupport.h"
#include "sim/TargetDevice.h"

#include <string>

namespace lk::sim {
namespace {

using test::AddText;
using test::Bytes;
using test::Concat;
using test::Finished;
using test::RunError;

class ScriptCommands : public test::ScriptTest {};

TEST_F(ScriptCommands, OutputMessages) {
    struct Case {
        const char* script;
        Bytes expected;
    };
    // AddText takes a string index and a value, and Finished takes the index where the run ended.
    // That index is one past the last command, or the stop command in the fifth case; cls sends
    // its own two-byte frame, and a comment-only script ends at 0.
    const Case cases[] = {
        {"  disp \"hello\"\n", Concat({AddText(0, 0), Finished(1)})},
        {"  disp \"v=%d\", 1234\n", Concat({AddText(0, 1234), Finished(1)})},
        {"X word 517\n  disp \"x=%u\", X\n", Concat({AddText(0, 517), Finished(1)})},
        {"  cls\n  disp \"a\"\n  disp \"b\", $7E7E\n",
         Concat({{0x7E, 0x07}, AddText(0, 0), AddText(1, 0x7E7E), Finished(3)})},
        {"  disp \"a\"\n  stop\n  disp \"never\"\n", Concat({AddText(0, 0), Finished(1)})},
        {"; nothing but a comment\n", Finished(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ExpectRun(c.script, c.expected);
    }
}

TEST_F(ScriptCommands, Arithmetic) {
    struct Case {
        const char* command; // applied to X
        std::uint16_t before;
        std::uint16_t after;
    };
    // Arithmetic wraps at 16 bits: 0xFFFE + 3 gives 1. asr fills from the sign bit, so shifting
    // 0x8000 by 20 gives 0xFFFF, while a logical shift of 16 gives 0. ones counts set bits, and
    // $F0F1 has 4 + 4 + 1 = 9. T[2] is the third word, 33.
    const Case cases[] = {
        {"copy 77, X", 5, 77},           {"add 3, X", 0xFFFE, 0x0001},
        {"sub 5, X", 3, 0xFFFE},         {"and $0FF0, X", 0x1234, 0x0230},
        {"or $000F, X", 0x1230, 0x123F}, {"xor $FFFF, X", 0x00FF, 0xFF00},
        {"lsr 4, X", 0x8421, 0x0842},    {"lsl 4, X", 0x8421, 0x4210},
        {"asr 4, X", 0x8420, 0xF842},    {"asr 20, X", 0x8000, 0xFFFF},
        {"asl 1, X", 0x4001, 0x8002},    {"lsr 16, X", 0xFFFF, 0},
        {"lsl 16, X", 0xFFFF, 0},        {"ones $F0F1, X", 0, 9},
        {"ones X, X", 0xFFFF, 16},       {"add Y, X", 10, 10 + 300},
        {"copy T[2], X", 0, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string script =
            test::Fill("X word {}\nY word 300\nT word 11 22 33\n  {}\n  disp \"%u\", X\n",
                       {std::to_string(c.before), c.command});
        ExpectRun(script, Concat({AddText(0, c.after), Finished(2)}));
    }
}

TEST_F(ScriptCommands, ElementOperandsStepTheirIndex) {
    // T[I+] reads T[I] then steps I; T[J-] steps J down; the index moves once per operand.
    ExpectRun("T word 5 6 7\nI word 1\nJ word 2\n"
              "  copy T[I+], A\n  disp \"%u\", A\n  disp \"%u\", I\n"
              "  add 100, T[J-]\n  disp \"%u\", T[2]\n  disp \"%u\", J\n"
              "A word 0\n",
              Concat({AddText(0, 6), AddText(1, 2), AddText(2, 107), AddText(3, 1), Finished(6)}));
}

// 0x8000 > 1 holds, so the comparison is not signed. &, | and ^ hold when their result is nonzero,
// and the ! forms negate that. jsrc gives the same output as jmpc, because the yes branch runs to
// the end without returning.
TEST_F(ScriptCommands, EveryConditionComparesUnsigned) {
    struct Case {
        const char* op;
        std::uint16_t a;
        std::uint16_t b;
        bool holds;
    };
    const Case cases[] = {
        {"==", 7, 7, true},         {"==", 7, 8, false},        {"!=", 7, 8, true},
        {"!=", 7, 7, false},        {">", 0x8000, 1, true},     {">", 1, 0x8000, false},
        {"<", 1, 0x8000, true},     {"<", 2, 2, false},         {">=", 2, 2, true},
        {">=", 1, 2, false},        {"<=", 2, 2, true},         {"<=", 0xFFFF, 2, false},
        {"&", 0x0F0, 0x010, true},  {"&", 0x0F0, 0x00F, false}, {"|", 0, 4, true},
        {"|", 0, 0, false},         {"^", 5, 4, true},          {"^", 5, 5, false},
        {"!&", 0x0F0, 0x00F, true}, {"!&", 1, 1, false},        {"!|", 0, 0, true},
        {"!|", 0, 1, false},        {"!^", 5, 5, true},         {"!^", 5, 4, false},
    };
    for (const Case& c : cases) {
        for (const char* jump : {"jmpc", "jsrc"}) {
            SCOPED_TRACE(testing::Message() << jump << " " << c.a << " " << c.op << " " << c.b);
            // Strings: 0 "no", 1 "yes". Commands: 0 jump, 1 disp no, 2 stop, 3 disp yes, 4 stop.
            const std::string script =
                test::Fill("A word {}\nB word {}\n  {} A {} B, yes\n  disp \"no\"\n  stop\n"
                           "yes disp \"yes\"\n",
                           {std::to_string(c.a), std::to_string(c.b), jump, c.op});
            ExpectRun(script, c.holds ? Concat({AddText(1, 0), Finished(4)})
                                      : Concat({AddText(0, 0), Finished(2)}));
        }
    }
}

TEST_F(ScriptCommands, BlocksAndLoops) {
    ExpectRun("I word 0\n"
              "  while I < 3\n"
              "    if I == 1\n      disp \"one\"\n    else\n      disp \"i=%u\", I\n    endif\n"
              "    add 1, I\n"
              "  endwhile\n"
              "  disp \"end %u\", I\n",
              Concat({AddText(1, 0), AddText(0, 0), AddText(1, 2), AddText(2, 3), Finished(8)}));
}

// The output order, in a then in b then back, shows each return goes to the command after its own
// jsr.
TEST_F(ScriptCommands, SubroutinesReturnInOrder) {
    // Commands: 0 jsr a, 1 disp back, 2 stop, 3 disp in-a, 4 jsr b, 5 return, 6 disp in-b,
    // 7 return.
    ExpectRun("  jsr a\n  disp \"back\"\n  stop\n"
              "a disp \"in a\"\n  jsr b\n  return\n"
              "b disp \"in b\"\n  return\n",
              Concat({AddText(1, 0), AddText(2, 0), AddText(0, 0), Finished(2)}));
}

TEST_F(ScriptCommands, CallStackHoldsThirtyTwoReturns) {
    struct Case {
        int depth;
        Bytes expected;
    };
    // Commands: 0 jsr down, 1 disp, 2 stop, 3 add, 4 jmpc, 5 jsr down, 6 return.
    const Case cases[] = {
        {32, Concat({AddText(0, 32), Finished(2)})},
        {33, RunError(4, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // For depth 32, the first jsr and 31 recursive ones leave 32 returns pending when D
        // reaches 32 and jmpc leaves the recursion. For 33, the jsr at command 5 that would push a
        // 33rd return fails with error 4.
        ExpectRun(test::Fill("D word 0\n  jsr down\n  disp \"depth %u\", D\n  stop\n"
                             "down add 1, D\n  jmpc D >= {}, back\n  jsr down\nback return\n",
                             {std::to_string(c.depth)}),
                  c.expected);
    }
}

TEST_F(ScriptCommands, RunTimeErrorsNameTheCommand) {
    struct Case {
        const char* what;
        const char* script;
        Bytes expected;
    };
    // RunError takes an error code and the index of the failing command. waituplink accepts 4096
    // but not 4097. bufcfg 10, 2 makes buffers 0 and 1 only. 40000 twice is more than the 65536 of
    // StaticBufferSizes allows.
    const Case cases[] = {
        {"return without a call", "  disp \"a\"\n  return\n",
         Concat({AddText(0, 0), RunError(5, 1)})},
        {"element beyond data memory", "B buffer 2\nI word 5000\n  copy B[I], X\nX word 0\n",
         RunError(3, 0)},
        {"element written beyond data memory", "B buffer 2\nI word 4095\n  copy 1, B[I]\n",
         RunError(3, 0)},
        {"filer with no file open", "  disp \"a\"\n  filer X\nX word 0\n",
         Concat({AddText(0, 0), RunError(10, 1)})},
        {"waituplink above the buffer", "  waituplink 4096\n  waituplink 4097\n", RunError(19, 1)},
        {"static buffers too large", "  bufcfg 40000, 2\n", RunError(13, 0)},
        {"static buffers of size 0", "  bufcfg 0\n", RunError(14, 0)},
        {"no such static buffer", "  bufcfg 10, 2\n  bufopenr 2\n", RunError(14, 1)},
        {"static buffers not configured", "  bufopenw 0\n", RunError(14, 0)},
        {"write past a static buffer", "X word 1\n  bufcfg 1\n  bufopenw 0\n  bufwrite 0, X, 2\n",
         RunError(15, 2)},
        {"read past a static buffer", "X word 1\n  bufcfg 4\n  bufopenr 0\n  bufread 0, X\n",
         RunError(16, 2)},
        {"read a buffer open for writing", "X word 1\n  bufcfg 4\n  bufopenw 0\n  bufread 0, X\n",
         RunError(17, 2)},
        {"write a buffer open for reading", "X word 1\n  bufcfg 4\n  bufopenr 0\n  bufwrite 0, X\n",
         RunError(18, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRun(c.script, c.expected);
    }
}

TEST_F(ScriptCommands, StaticBufferSizes) {
    struct Case {
        const char* layout;
        std::uint16_t size; // as bufopenw reports it
    };
    const Case cases[] = {
        {"bufcfg 100, 3\n  bufopenw 2, N", 100},
        {"bufcfg 65536\n  bufopenw 0, N", 0xFFFF}, // the whole file memory, saturated
        {"bufcfg 21845, 3\n  bufopenw 2, N", 21845},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ExpectRun(test::Fill("N word 0\n  {}\n  disp \"%u\", N\n", {c.layout}),
                  Concat({AddText(0, c.size), Finished(3)}));
    }
}

TEST_F(ScriptCommands, StartWithoutADownloadRunsPastTheEnd) {
    // With no table downloaded the interpreter runs past the end at once: error 1 at command 0.
    Send(test::WordFrame(test::kStartScriptCode, {}));
    Expect(RunError(1, 0));
    ExpectQuiet();
}

TEST_F(ScriptCommands, ErrorsOfRawCommandTables) {
    struct Case {
        const char* what;
        std::vector<std::array<std::uint16_t, 7>> commands;
        Bytes expected;
    };
    constexpr std::uint16_t kEnd = 0x0009;
    // The lone command in the third case has nothing after it, so the run ends with error 1 at
    // index 1 instead of finishing.
    const Case cases[] = {
        {"jump beyond the table", {{0x14, 0x0007, 3, kEnd, 0, 0, 0}}, RunError(9, 0)},
        {"call beyond the table",
         {{0x07, 0x0006, 0, kEnd, 0, 0, 0}, {0x21, 0x0007, 2, kEnd, 0, 0, 0}},
         Concat({AddText(0, 0), RunError(9, 1)})},
        {"running past the end",
         {{0x07, 0x0006, 4, kEnd, 0, 0, 0}},
         Concat({AddText(4, 0), RunError(1, 1)})},
        {"djnz has no meaning on the board",
         {{0x36, 0x0002, 0, 0x0007, 0, kEnd, 0}},
         RunError(2, 0)},
        {"a code no keyword has",
         {{0x07, 0x0006, 0, kEnd, 0, 0, 0}, {0x63, kEnd, 0, 0, 0, 0, 0}},
         Concat({AddText(0, 0), RunError(2, 1)})},
        {"a directive code", {{0x1000, 0x0002, 0, 0x0001, 0, 0x0007, 0}}, RunError(2, 0)},
        {"a constant as destination", {{0x0A, 0x0001, 5, 0x0001, 6, kEnd, 0}}, RunError(2, 0)},
        {"a variable beyond data memory",
         {{0x0A, 0x0001, 5, 0x0002, 4096, kEnd, 0}},
         RunError(3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            const auto& w = c.commands[i];
            // Each row is sent as seven raw words, the first in a frame with code 8 and every
            // later one with code 9, before the start frame runs the table.
            Send(test::WordFrame(i == 0 ? 8 : 9, {w[0], w[1], w[2], w[3], w[4], w[5], w[6]}));
        }
        Send(test::WordFrame(test::kStartScriptCode, {}));
        Expect(c.expected);
        ExpectQuiet();
    }
}

TEST_F(ScriptCommands, RegistersReachTheCurrentDevice) {
    // On device 1, reading *$E1 returns the 0x5A written to *$11, and 0x1234 + 9 gives 0x123D. The
    // write on device 2 leaves device 1's register 0x11 at 0x5A, as both the last disp and the
    // checks after the run show.
    ExpectRun("X word 0\n"
              "  write $5A, *$11, 1\n"
              "  read *$E1, X, 1\n  disp \"%x\", X\n"
              "  write $1234, *$17, 2\n  read *$17, X, 2\n  disp \"%x\", X\n"
              "  copy 9, *$12\n  add *$12, X\n  disp \"%x\", X\n"
              "  device 2\n  write $33, *$11, 1\n  getdevice X\n  disp \"%u\", X\n"
              "  device 1\n  read *$11, X, 1\n  disp \"%x\", X\n",
              Concat({AddText(0, 0x5A), AddText(1, 0x1234), AddText(2, 0x123D), AddText(3, 2),
                      AddText(4, 0x5A), Finished(16)}));
    EXPECT_EQ(kit_->Device(1).Register(0x11), 0x5A);
    EXPECT_EQ(kit_->Device(1).Register(0x17), 0x1234);
    EXPECT_EQ(kit_->Device(1).Register(0x12), 9);
    EXPECT_EQ(kit_->Device(2).Register(0x11), 0x33);
}

TEST_F(ScriptCommands, PortsAndTheResetLine) {
    // Port 2 bit 0 is header 1's reset line: a falling edge restores the power-on values.
    ExpectRun(
        "X word 0\n"
        "  write $44, *$11, 1\n"
        "  port 2\n  portc $1C7E\n  portw 1\n"
        "  portr X\n  disp \"%x\", X\n"
        "  read *$11, X, 1\n  disp \"%x\", X\n"
        "  portw 0\n  portw 1\n"
        "  read *$11, X, 1\n  disp \"%x\", X\n"
        "  getport X\n  disp \"%u\", X\n",
        Concat({AddText(0, 0x1C7F), AddText(1, 0x44), AddText(2, 0), AddText(3, 2), Finished(14)}));
}

TEST_F(ScriptCommands, TimeAndCommandsWithoutEffect) {
    // settime starts the millisecond clock at its value; a short delay moves it on.
    ExpectRun("T word 0\n"
              "  settime 1000\n  delay 20\n  microdelay 50\n  gettime T\n"
              "  jmpc T < 1020, bad\n  jmpc T > 30000, bad\n"
              "  settimer 10\n  starttimer\n  stoptimer\n  intson\n  intsoff\n"
              "  register 1, 2, 3\n  setvect 1, bad\n  rfi\n  waitfile 10\n"
              "  disp \"ok\"\n  stop\nbad disp \"bad %u\", T\n",
              Concat({AddText(0, 0), Finished(16)}));
}

} // namespace
} // namespace lk::sim
