/*
 * Holds the keyword table the compiler and the simulated interpreter share, plus a lookup that
 * tests rows in order. The lookup lowers only the script text, so every name in the table is
 * written in lower case. A match needs only a prefix, so table order settles which of two
 * overlapping keywords wins.
 */
#include "opcodes/Keywords.h"

#include "opcodes/Opcodes.h"

namespace lk {

// A longer keyword must stand before any shorter keyword that is a prefix of it. For example,
// "filerc r1" fails filercs at the space and matches filerc before filer is tried. Likewise
// dialogyesno and dialogentry precede dialog, and portr, portw and portc precede port.
const std::array<Keyword, kKeywordCount + 1> kKeywords = {{
    {"read", kOpRead, 3, 3, {0x0001, 0x000C, 0x003F}},
    {"write", kOpWrite, 3, 3, {0x000E, 0x0001, 0x003F}},
    {"fopenr", kOpFileOpenRead, 3, 2, {0x0040, 0x0040, 0x803C}},
    {"fopenw", kOpFileOpenWrite, 3, 1, {0x0040, 0x883F, 0x803F}},
    {"filercs", kOpFileReadToRegister, 2, 2, {0x0001, 0x003F, 0}},
    {"filerc", kOpFileReadCount, 1, 1, {0x003D, 0, 0}},
    {"filer", kOpFileRead, 1, 1, {0x003D, 0, 0}},
    {"filew", kOpFileWrite, 2, 1, {0x0040, 0x803F, 0}},
    {"fclose", kOpFileClose, 0, 0, {0, 0, 0}},
    {"disp", kOpDisplay, 2, 1, {0x0040, 0x803F, 0}},
    {"dialogyesno", kOpDialogYesNo, 2, 2, {0x0040, 0x003C, 0}},
    {"dialogentry", kOpDialogEntry, 2, 2, {0x0040, 0x003C, 0}},
    {"dialog", kOpDialog, 2, 1, {0x0040, 0x803F, 0}},
    {"cls", kOpClearScreen, 0, 0, {0, 0, 0}},
    {"word", kOpWord, 1, 1, {0, 0, 0}},
    {"const", kOpConst, 1, 1, {0, 0, 0}},
    {"buffer", kOpBuffer, 1, 1, {0, 0, 0}},
    {"copy", kOpCopy, 2, 2, {0x003F, 0x003D, 0}},
    {"add", kOpAdd, 2, 2, {0x003F, 0x003C, 0}},
    {"sub", kOpSub, 2, 2, {0x003F, 0x003C, 0}},
    {"and", kOpAnd, 2, 2, {0x003F, 0x003C, 0}},
    {"or", kOpOr, 2, 2, {0x003F, 0x003C, 0}},
    {"xor", kOpXor, 2, 2, {0x003F, 0x003C, 0}},
    {"jmpc", kOpJump, 3, 3, {0x003F, 0x003F, 0x0080}},
    {"jsrc", kOpCall, 3, 3, {0x003F, 0x003F, 0x0080}},
    {"jmp", kOpJump, 1, 1, {0x0080, 0, 0}},
    {"jsr", kOpCall, 1, 1, {0x0080, 0, 0}},
    {"return", kOpReturn, 0, 0, {0, 0, 0}},
    {"djnz", kOpDecrementJumpNotZero, 2, 2, {0, 0, 0}},
    {"if", kOpIf, 2, 2, {0x003F, 0x003F, 0x0080}},
    {"endif", kOpEndIf, 0, 0, {0, 0, 0}},
    {"while", kOpWhile, 2, 2, {0x003F, 0x003F, 0x0080}},
    {"endwhile", kOpEndWhile, 0, 0, {0, 0, 0}},
    {"elseif", kOpElseIf, 2, 2, {0x003F, 0x003F, 0x0080}},
    {"else", kOpElse, 0, 0, {0, 0, 0}},
    {"device", kOpDevice, 1, 1, {0x003F, 0, 0}},
    {"delay", kOpDelay, 1, 1, {0x003F, 0, 0}},
    {"microdelay", kOpMicroDelay, 1, 1, {0x003F, 0, 0}},
    {"register", kOpRegister, 3, 3, {0x003E, 0x0002, 0x003F}},
    {"lsr", kOpShiftRightLogical, 2, 2, {0x003F, 0x003C, 0}},
    {"lsl", kOpShiftLeftLogical, 2, 2, {0x003F, 0x003C, 0}},
    {"asr", kOpShiftRightArithmetic, 2, 2, {0x003F, 0x003C, 0}},
    {"asl", kOpShiftLeftArithmetic, 2, 2, {0x003F, 0x003C, 0}},
    {"portr", kOpPortRead, 1, 1, {0x003F, 0, 0}},
    {"portw", kOpPortWrite, 1, 1, {0x003F, 0, 0}},
    {"portc", kOpPortConfig, 1, 1, {0x003F, 0, 0}},
    {"port", kOpPort, 1, 1, {0x003F, 0, 0}},
    {"ones", kOpOnes, 2, 2, {0x003F, 0x003C, 0}},
    {"waitfile", kOpWaitFile, 1, 1, {0x003F, 0, 0}},
    {"setvect", kOpSetVector, 2, 2, {0x003E, 0x0080, 0}},
    {"intson", kOpInterruptsOn, 0, 0, {0, 0, 0}},
    {"intsoff", kOpInterruptsOff, 0, 0, {0, 0, 0}},
    {"rfi", kOpReturnFromInterrupt, 0, 0, {0, 0, 0}},
    {"logon", kOpLogOn, 0, 0, {0, 0, 0}},
    {"logoff", kOpLogOff, 0, 0, {0, 0, 0}},
    {"bufcfg", kOpBufferConfig, 2, 1, {0x083F, 0x883F, 0}},
    {"bufopenr", kOpBufferOpenRead, 2, 1, {0x003F, 0x803C, 0}},
    {"bufopenw", kOpBufferOpenWrite, 2, 1, {0x003F, 0x803C, 0}},
    {"bufread", kOpBufferRead, 3, 2, {0x003F, 0x003D, 0x803F}},
    {"bufwrite", kOpBufferWrite, 3, 2, {0x003F, 0x003D, 0x803F}},
    {"buftofile", kOpBufferToFile, 2, 2, {0x003F, 0x0040, 0}},
    {"filetobuf", kOpFileToBuffer, 1, 1, {0x003F, 0, 0}},
    {"getdevice", kOpGetDevice, 1, 1, {0x003D, 0, 0}},
    {"getport", kOpGetPort, 1, 1, {0x003D, 0, 0}},
    {"settimer", kOpSetTimer, 1, 1, {0x003F, 0, 0}},
    {"starttimer", kOpStartTimer, 0, 0, {0, 0, 0}},
    {"stoptimer", kOpStopTimer, 0, 0, {0, 0, 0}},
    {"gettime", kOpGetTime, 1, 1, {0x003D, 0, 0}},
    {"settime", kOpSetTime, 1, 1, {0x003F, 0, 0}},
    {"waituplink", kOpWaitUplink, 1, 1, {0x003F, 0, 0}},
    {"stop", kOpStop, 0, 0, {0, 0, 0}},
    {"", kOpUnrecognised, 0, 0, {0, 0, 0}},
}};

namespace {

// Lowers ASCII A to Z only; any other byte is compared unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the first keyword.size() characters are compared, so text continuing straight after the
// keyword still matches, for example "reader" finds read.
bool StartsWithIgnoringCase(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (Lower(text[i]) != keyword[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// The loop stops before the terminating row. That row is returned by its index, never found by
// matching, so any text that starts with no keyword maps to kOpUnrecognised.
std::size_t FindKeyword(std::string_view text) {
    for (std::size_t row = 0; row < kKeywordCount; ++row) {
        if (StartsWithIgnoringCase(text, kKeywords[row].name)) {
            return row;
        }
    }
    return kUnrecognisedKeyword;
}

} // namespace lk
