// Data files of a running script: kinds by name, storing and reading text, binary and wave
// files, the folder of a store file, and the blocks sent for a file-data request.
#include "DataFileFixture.h"
#include "StringTableLookup.h"
#include "script/WaveFormat.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace lk::script {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<std::uint16_t>;

// Tests DataFileService, which keeps one store file and one read file for a running script, takes
// their names and formats from a string table, and sends read values in blocks. A store file's
// kind comes from its name: text lines formatted by a script string, big-endian 16-bit binary
// words, or little-endian 16-bit PCM wave samples whose header gets the real count when the file
// is finished. Opening a read file finishes an open store file, and so do CloseFiles and the
// service going out of scope. Each test makes a service with MakeService, registers names and
// formats with AddString, and fetches what a request sends with Request.
TEST(DataFileKindTest, DecidedByNameAfterTheFirstCharacter) {
    // Matching is case-sensitive and starts after the first character, so ".wav" or ".bin" alone
    // is text. ".wav" anywhere later wins over ".bin", as "x.bin.wav" and "x.wav.txt" show, and
    // any other name, the empty one included, is text.
    const std::vector<std::pair<std::string, DataFileKind>> cases = {
        {"x.wav", DataFileKind::Wave},       {"x.wav.txt", DataFileKind::Wave},
        {"x.bin.wav", DataFileKind::Wave},   {"a.wave", DataFileKind::Wave},
        {"x.WAV", DataFileKind::Text},       {".wav", DataFileKind::Text},
        {"x.bin", DataFileKind::Binary},     {"x.binary", DataFileKind::Binary},
        {"x.BIN", DataFileKind::Text},       {".bin", DataFileKind::Text},
        {"data.txt", DataFileKind::Text},    {"", DataFileKind::Text},
        {"out\\a.bin", DataFileKind::Binary}};
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(DataFileKindOf(name), kind) << name;
    }
}

TEST_F(DataFileTest, BackslashesAreFolderSeparators) {
    // PathOf turns each backslash of the script name into '/' and puts the result under the
    // fixture's folder_.
    EXPECT_EQ(MakeService().PathOf("out\\sub\\data.txt"), folder_.string() + "/out/sub/data.txt");
}

// The file name picks the kind, channels matters for the wave cases, and report is the exact text
// OpenReadFile hands back.
struct RoundTripCase {
    std::string name;
    unsigned channels;
    std::string report;
};

// Prints the file name and channel count, so the two wave cases print differently.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name << " " << c.channels;
}

class StoreThenReadTest : public DataFileTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(StoreThenReadTest, ValuesComeBackInOrder) {
    // The values include 0x7FFF, 0x8000 and the top of the range, so each kind must keep all 16
    // bits unchanged.
    const Values stored = {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 0x1234};
    const std::size_t name = AddString(GetParam().name);
    const std::size_t format = AddString("%u");
    DataFileService service = MakeService();
    ASSERT_TRUE(service.OpenStoreFile(name, 8000, GetParam().channels));
    EXPECT_TRUE(service.StoreFileOpen());
    // The first four values go through StoreValues and the last three through StoreValue, so both
    // store paths write into one file in order.
    EXPECT_TRUE(service.StoreValues(format, std::span(stored).first(4)));
    for (const std::uint16_t value : std::span(stored).subspan(4)) {
        EXPECT_TRUE(service.StoreValue(format, value));
    }
    std::uint32_t count = 0;
    std::string report;
    // Opening the same name for reading also finishes the store file, as the StoreFileOpen check
    // below confirms.
    ASSERT_TRUE(service.OpenReadFile(name, format, count, report));
    EXPECT_FALSE(service.StoreFileOpen());
    EXPECT_TRUE(service.ReadFileOpen());
    EXPECT_EQ(count, stored.size());
    EXPECT_EQ(report, GetParam().report);
    // A request for 0 values sends the whole file.
    const Sent sent = Request(service, 0);
    EXPECT_EQ(sent.values, stored);
    EXPECT_TRUE(service.CloseFiles());
    EXPECT_FALSE(service.ReadFileOpen());
}

// Seven values report as "7 words", "7 data" or "7 samples"; wave files also report the rate given
// to OpenStoreFile and mono or stereo.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreThenReadTest,
    testing::Values(
        RoundTripCase{"values.bin", 1, "Opened binary file, 7 words \n"},
        RoundTripCase{"values.txt", 1, "Opened text file, 7 data \n"},
        RoundTripCase{"values.wav", 1, "Opened wav file, sample rate 8000 ,mono,  7 samples \n"},
        RoundTripCase{"values.wav", 2, "Opened wav file, sample rate 8000 ,stereo,  7 samples \n"}),
    ::lk::test::PrintedCaseName());

// 0x1234 is written as bytes 12 34, high byte first. A rate and channel count of 0 are accepted
// for this binary name, though they are refused for a wave name further down.
TEST_F(DataFileTest, BinaryValuesAreBigEndianAndALastByteCounts) {
    DataFileService service = MakeService();
    const std::size_t name = AddString("raw.bin");
    ASSERT_TRUE(service.OpenStoreFile(name, 0, 0));
    service.StoreValues(0, Values{0x1234, 0xABCD});
    service.CloseFiles();
    EXPECT_EQ(ReadBytes("raw.bin"), (Bytes{0x12, 0x34, 0xAB, 0xCD}));

    // Three bytes hold one and a half words: the lone last byte becomes the high byte of a second
    // word with low byte 0, so count is 2 and the values are 0x0102 and 0x0300.
    WriteBytes("odd.bin", {0x01, 0x02, 0x03});
    std::uint32_t count = 0;
    std::string report;
    ASSERT_TRUE(service.OpenReadFile(AddString("odd.bin"), 0, count, report));
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(report, "Opened binary file, 2 words \n");
    EXPECT_EQ(Request(service, 0).values, (Values{0x0102, 0x0300}));
}

// Both the one-level "out" and the two-level "a\b" folders are created; the second OpenStoreFile
// succeeds while the first store file is still open.
TEST_F(DataFileTest, StoreFileFolderIsCreatedWithItsParents) {
    DataFileService service = MakeService();
    ASSERT_TRUE(service.OpenStoreFile(AddString("out\\data.txt"), 0, 0));
    ASSERT_TRUE(service.OpenStoreFile(AddString("a\\b\\c.bin"), 0, 0));
    service.CloseFiles();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "out" / "data.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "a" / "b" / "c.bin"));
}

// The name string is formatted like a stored line before use, here with its %d filled by 0, giving
// run0.bin.
TEST_F(DataFileTest, FileNamesAreFormattedScriptTexts) {
    DataFileService service = MakeService();
    ASSERT_TRUE(service.OpenStoreFile(AddString("run%d.bin"), 0, 0));
    service.CloseFiles();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "run0.bin"));
}

// ';' starts a comment, lines left empty or blank are dropped, leading tabs and spaces and the
// '\r' of "\r\n" are ignored, "abc" does not parse and is skipped, and the last line counts
// without a newline, leaving 12, 34, -1, 70000 and 99.
TEST_F(DataFileTest, TextLinesDropCommentsBlanksAndEmptyLines) {
    const std::string text = "12 ; first value\n    ; only a comment\n\n\t  34\r\n  -1  \n"
                             "70000\nabc\n   \n99";
    WriteBytes("in.txt", Bytes(text.begin(), text.end()));
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    ASSERT_TRUE(service.OpenReadFile(AddString("in.txt"), AddString("%d"), count, report));
    EXPECT_EQ(count, 5U);
    // Values keep their low 16 bits: 70000 is 0x11170.
    EXPECT_EQ(Request(service, 0).values, (Values{12, 34, 0xFFFF, 0x1170, 99}));
}

// Each store formats the value with the given script string and ends the line; 0xFFFE under %d
// prints as -2, a signed 16-bit view.
TEST_F(DataFileTest, TextStoreFormatsEachValueAsAScriptLine) {
    DataFileService service = MakeService();
    const std::size_t name = AddString("out.txt");
    ASSERT_TRUE(service.OpenStoreFile(name, 0, 0));
    service.StoreValue(AddString("%d"), 0xFFFE);
    // The "\c" at the end of the format leaves out the line end, so both values of this call run
    // together as "v=a,v=b,".
    service.StoreValues(AddString("v=%x,\\c"), Values{10, 11});
    // A %s specifier cannot format a number, so the file gets an error line naming the format
    // string instead of a value.
    service.StoreValue(AddString("\tend %s"), 1);
    // String 999 is not in the table, so an error line for a missing string is written in place of
    // the value.
    service.StoreValue(999, 1);
    service.CloseFiles();
    EXPECT_EQ(ReadText("out.txt"),
              "-2\nv=a,v=b,Error: Invalid type specifier in string '\tend %s'\n"
              "Error: Attempt to reference non-existent string\n");
}

// With no read file a request sends no block at all, and with no store file StoreValue and
// CloseFiles still report success.
TEST_F(DataFileTest, RequestsAndStoresWithoutAnOpenFileAreIgnored) {
    DataFileService service = MakeService();
    EXPECT_TRUE(Request(service, 5).blocks.empty());
    EXPECT_TRUE(service.StoreValue(AddString("%d"), 1));
    EXPECT_TRUE(service.CloseFiles());
}

// Each failing open below returns false and leaves nothing open, so a later good open still works.
TEST_F(DataFileTest, OpenFailuresLeaveNoFileOpen) {
    // A folder named folder.bin makes the path exist without being a regular file.
    std::filesystem::create_directories(folder_ / "folder.bin");
    WriteBytes("ok.txt", {'1', '\n'});
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    const std::size_t digits = AddString("%d");
    EXPECT_FALSE(service.OpenReadFile(AddString("missing.bin"), digits, count, report));
    EXPECT_FALSE(service.OpenReadFile(AddString("folder.bin"), digits, count, report));
    // 99 is a string index past the table; it stands for the name here and for the format two
    // calls on.
    EXPECT_FALSE(service.OpenReadFile(99, digits, count, report));
    // A text file read through a %s format is refused.
    EXPECT_FALSE(service.OpenReadFile(AddString("ok.txt"), AddString("%s"), count, report));
    EXPECT_FALSE(service.OpenReadFile(AddString("ok.txt"), 99, count, report));
    EXPECT_FALSE(service.ReadFileOpen());
    EXPECT_FALSE(service.OpenStoreFile(AddString("folder.bin"), 0, 0));
    EXPECT_FALSE(service.OpenStoreFile(99, 0, 0));
    EXPECT_FALSE(service.OpenStoreFile(AddString("ok.txt\\x.bin"), 0, 0)); // a file as folder
    // For a wave name a zero rate, zero channels, three channels and a rate of 0x1000000 are each
    // refused.
    for (const auto& [rate, channels] : std::vector<std::pair<std::uint32_t, unsigned>>{
             {0, 1}, {8000, 0}, {8000, 3}, {0x1000000, 1}}) {
        EXPECT_FALSE(service.OpenStoreFile(AddString("bad.wav"), rate, channels));
    }
    EXPECT_FALSE(service.StoreFileOpen());
    EXPECT_TRUE(service.OpenReadFile(AddString("ok.txt"), digits, count, report));
    EXPECT_EQ(count, 1U);
}

// The 18-byte fmt record makes the header kWaveHeaderSize, 46 bytes. Three 16-bit values make a
// data size of 6 and a RIFF size of 38 + 6 = 44, the file length less 8; the byte rate is 44100 ×
// 2 channels × 2 bytes = 176400 with block size 4, and samples are little-endian, so 0x1234 is
// stored as 34 12.
TEST_F(DataFileTest, WaveHeaderIsWrittenWithTheRealCountWhenFinished) {
    const Bytes expected = {'R', 'I', 'F',  'F',  38 + 6, 0,    0,    0,    'W',  'A', 'V',
                            'E', 'f', 'm',  't',  ' ',    18,   0,    0,    0,    1,   0,
                            2,   0,   0x44, 0xAC, 0,      0,    0x10, 0xB1, 0x02, 0, // 44100, x4
                            4,   0,   16,   0,    0,      0,    'd',  'a',  't',  'a', 6,
                            0,   0,   0,    0x34, 0x12,   0xFF, 0xFF, 0x00, 0x80};
    // count is in values, not frames: 3 values × 2 bytes give the data size of 6.
    const WaveHeader header = MakeWaveHeader(44100, 2, 3);
    EXPECT_EQ(Bytes(header.begin(), header.end()),
              Bytes(expected.begin(), expected.begin() + kWaveHeaderSize));
    // Runs once with CloseFiles and once leaving the service to go out of scope; both runs must
    // leave the same bytes with the real count of 3.
    for (const bool closeExplicitly : {true, false}) {
        {
            DataFileService service = MakeService();
            ASSERT_TRUE(service.OpenStoreFile(AddString("s.wav"), 44100, 2));
            service.StoreValues(0, Values{0x1234, 0xFFFF, 0x8000});
            if (closeExplicitly) {
                EXPECT_TRUE(service.CloseFiles());
            }
        } // the run's end closes it the same way
        EXPECT_EQ(ReadBytes("s.wav"), expected) << closeExplicitly;
    }
}

// With a count of 10 and mono, the RIFF size is 38 + 10 × 2 = 58, the data size at byte 42 is 20,
// the byte rate at bytes 28 and 29 is 8000 × 2 = 16000, and the block size at byte 32 is 2.
TEST_F(DataFileTest, UnfinishedWaveHeaderStandsForTenValues) {
    const WaveHeader header = MakeWaveHeader(8000, 1, 10);
    EXPECT_EQ(header[4], 58);
    EXPECT_EQ(header[42], 20);
    EXPECT_EQ(header[28] | header[29] << 8, 16000); // bytes per second, mono
    EXPECT_EQ(header[32], 2);
}

// The one stored value must be on disk with a data size of 2 once OpenReadFile returns, without
// any CloseFiles.
TEST_F(DataFileTest, OpeningAReadFileFinishesTheStoreFile) {
    WriteBytes("in.bin", {0, 1});
    DataFileService service = MakeService();
    ASSERT_TRUE(service.OpenStoreFile(AddString("s.wav"), 100, 1));
    service.StoreValue(0, 7);
    std::uint32_t count = 0;
    std::string report;
    ASSERT_TRUE(service.OpenReadFile(AddString("in.bin"), 0, count, report));
    const Bytes wave = ReadBytes("s.wav");
    ASSERT_EQ(wave.size(), kWaveHeaderSize + 2);
    EXPECT_EQ(wave[42], 2);
}

// A wave file put together field by field, so each test can spoil one field.
struct WaveParts {
    std::string riff = "RIFF";
    std::string form = "WAVE";
    // formatSize is the size written in the chunk header and may differ from the 16 bytes always
    // written plus extraFormat.
    std::uint32_t formatSize = 16;
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 1000;
    std::uint16_t blockSize = 2;
    std::uint16_t bits = 16;
    Bytes extraFormat;  // beyond the 16-byte record
    Bytes chunksBefore; // whole chunks between "fmt " and "data"
    // False drops the whole "fmt " chunk.
    bool withFormat = true;
    std::uint32_t dataSize = 6; // as the header says
    Bytes data = {1, 0, 2, 0, 3, 0};

    // Pieces go out in RIFF order with little-endian numbers. The RIFF size is always written as
    // 0, and the plain case still opens, so reading does not rely on it.
    Bytes Build() const {
        Bytes out(riff.begin(), riff.end());
        // Appends the low size bytes of value, least significant first.
        auto put = [&out](std::uint64_t value, int size) {
            for (int i = 0; i < size; ++i) {
                out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
            }
        };
        put(0, 4);
        out.insert(out.end(), form.begin(), form.end());
        if (withFormat) {
            out.insert(out.end(), {'f', 'm', 't', ' '});
            put(formatSize, 4);
            put(tag, 2);
            put(channels, 2);
            put(rate * blockSize, 4);
            put(rate * blockSize, 4);
            put(blockSize, 2);
            put(bits, 2);
            out.insert(out.end(), extraFormat.begin(), extraFormat.end());
        }
        // chunksBefore goes in as given, so a case supplies its own chunk id, size and any pad
        // byte.
        out.insert(out.end(), chunksBefore.begin(), chunksBefore.end());
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        put(dataSize, 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

// Starts from the plain valid file and applies one change, so each case differs only in the fields
// its lambda sets.
WaveParts Spoilt(void (*spoil)(WaveParts&)) {
    WaveParts parts;
    spoil(parts);
    return parts;
}

struct WaveCase {
    std::string what;
    WaveParts parts;
    std::optional<Values> values; // none: refused
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.what;
}

class WaveReadTest : public DataFileTest, public testing::WithParamInterface<WaveCase> {};

// When the header is refused OpenReadFile returns false and nothing is requested.
TEST_P(WaveReadTest, ReadsOnlyWholeSixteenBitPcm) {
    WriteBytes("in.wav", GetParam().parts.Build());
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    const bool opened = service.OpenReadFile(AddString("in.wav"), 0, count, report);
    ASSERT_EQ(opened, GetParam().values.has_value());
    if (opened) {
        EXPECT_EQ(count, GetParam().values->size());
        EXPECT_EQ(Request(service, 0).values, *GetParam().values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WaveReadTest,
    testing::Values(
        WaveCase{"plain", WaveParts{}, Values{1, 2, 3}},
        WaveCase{"longFormat", Spoilt([](WaveParts& p) {
                     // A declared fmt size of 20 with 4 extra bytes still reads, so the reader
                     // moves past the whole declared record to reach "data".
                     p.formatSize = 20;
                     p.extraFormat = {2, 0, 9, 9};
                 }),
                 Values{1, 2, 3}},
        WaveCase{"oddChunkPadded", Spoilt([](WaveParts& p) {
                     // The LIST chunk declares 3 bytes and is followed by a pad byte, so 3 + 1 = 4
                     // bytes are skipped to reach "data".
                     p.chunksBefore = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
                 }),
                 Values{1, 2, 3}},
        WaveCase{"oddDataSize", Spoilt([](WaveParts& p) {
                     // A declared size of 5 holds two whole values; the half value is dropped.
                     p.dataSize = 5;
                     p.data = {1, 0, 2, 0, 3};
                 }),
                 Values{1, 2}},
        WaveCase{"dataShorterThanFile", Spoilt([](WaveParts& p) { p.dataSize = 2; }), Values{1}},
        // A run cut off before its header was finished: the values that are there count.
        WaveCase{"dataPastEnd", Spoilt([](WaveParts& p) { p.dataSize = 20; }), Values{1, 2, 3}},
        WaveCase{"dataPastEndHalfValue", Spoilt([](WaveParts& p) {
                     // The declared 20 bytes run past the 5 that follow, so reading stops at the
                     // file's end and the half value is dropped.
                     p.dataSize = 20;
                     p.data = {1, 0, 2, 0, 3};
                 }),
                 Values{1, 2}},
        WaveCase{"hugeData", Spoilt([](WaveParts& p) { p.dataSize = 0xFFFFFFFF; }),
                 Values{1, 2, 3}},
        WaveCase{"emptyData", Spoilt([](WaveParts& p) {
                     // An empty data chunk leaves no value, and the file is refused rather than
                     // opened empty.
                     p.dataSize = 0;
                     p.data.clear();
                 }),
                 std::nullopt},
        WaveCase{"formatPastEnd", Spoilt([](WaveParts& p) { p.formatSize = 0x7FFFFFFF; }),
                 std::nullopt},
        WaveCase{"shortFormat", Spoilt([](WaveParts& p) { p.formatSize = 14; }), std::nullopt},
        WaveCase{"eightBit", Spoilt([](WaveParts& p) { p.bits = 8; }), std::nullopt},
        WaveCase{"float", Spoilt([](WaveParts& p) { p.tag = 3; }), std::nullopt},
        WaveCase{"threeChannels", Spoilt([](WaveParts& p) {
                     // Three channels are refused even with a matching block size of 6.
                     p.channels = 3;
                     p.blockSize = 6;
                 }),
                 std::nullopt},
        WaveCase{"zeroBlock", Spoilt([](WaveParts& p) { p.blockSize = 0; }), std::nullopt},
        WaveCase{"noFormat", Spoilt([](WaveParts& p) { p.withFormat = false; }), std::nullopt},
        WaveCase{"notRiff", Spoilt([](WaveParts& p) { p.riff = "RIFX"; }), std::nullopt},
        WaveCase{"notWave", Spoilt([](WaveParts& p) { p.form = "AVI "; }), std::nullopt}),
    [](const testing::TestParamInfo<WaveCase>& param) { return param.param.what; });

TEST_F(DataFileTest, CutWaveFilesGiveTheWholeValuesTheyHold) {
    const Bytes whole = WaveParts{}.Build();
    // The plain file ends with its 6 data bytes: 50 bytes in all, so values is 44.
    const std::size_t values = whole.size() - 6; // where the data chunk's values begin
    for (std::size_t size = 0; size < whole.size(); ++size) {
        WriteBytes("cut.wav", Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
        DataFileService service = MakeService();
        std::uint32_t count = 0;
        std::string report;
        // Without its chunk headers, or without a whole value, the file is refused.
        const bool opened = service.OpenReadFile(AddString("cut.wav"), 0, count, report);
        // A 47-byte cut holds (47 − 44) / 2 = 1 whole value; a 45-byte cut holds none and is
        // refused, as is any cut inside the headers.
        const std::size_t wholeValues = size < values ? 0 : (size - values) / 2;
        ASSERT_EQ(opened, wholeValues > 0) << size;
        if (opened) {
            EXPECT_EQ(count, wholeValues) << size;
            EXPECT_EQ(Request(service, 0).values.size(), wholeValues) << size;
        }
    }
}

// fileValues is the number of words in the binary file, wanted the size of the request, and blocks
// the expected blocks.
struct BlockCase {
    std::uint32_t fileValues;
    std::uint32_t wanted;
    std::vector<std::pair<std::size_t, bool>> blocks; // size, short
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.wanted << " of " << c.fileValues;
}

class FileDataBlocksTest : public DataFileTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(FileDataBlocksTest, SendsFullBlocksThenTheRest) {
    Bytes bytes;
    // Word i is written big-endian with value i, so sent value i must equal i, which checks order
    // across blocks; 3000 still fits in 16 bits.
    for (std::uint32_t i = 0; i < GetParam().fileValues; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i >> 8));
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    WriteBytes("in.bin", bytes);
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    ASSERT_TRUE(service.OpenReadFile(AddString("in.bin"), 0, count, report));
    const Sent sent = Request(service, GetParam().wanted);
    EXPECT_EQ(sent.blocks, GetParam().blocks);
    for (std::size_t i = 0; i < sent.values.size(); ++i) {
        ASSERT_EQ(sent.values[i], i);
    }
}

// Blocks hold at most 1000 values, and the last block is marked short when the file runs out
// before the request is met. A request of 0 asks for the rest of the file, so its last block is
// always short, and is empty when the file size is a multiple of 1000.
INSTANTIATE_TEST_SUITE_P(
    Requests, FileDataBlocksTest,
    testing::Values(BlockCase{3000, 2500, {{1000, false}, {1000, false}, {500, false}}},
                    BlockCase{1200, 2500, {{1000, false}, {200, true}}},
                    BlockCase{3000, 1000, {{1000, false}}}, BlockCase{1000, 1000, {{1000, false}}},
                    BlockCase{3000, 1, {{1, false}}},
                    BlockCase{2500, 0, {{1000, false}, {1000, false}, {500, true}}},
                    BlockCase{2000, 0, {{1000, false}, {1000, false}, {0, true}}},
                    BlockCase{0, 5, {{0, true}}}),
    ::lk::test::PrintedCaseName());

// A later request resumes after the values already sent: the second request for 2 finds one value
// left and sends a single short block.
TEST_F(DataFileTest, LaterRequestsContinueWhereTheLastEnded) {
    WriteBytes("in.bin", {0, 1, 0, 2, 0, 3});
    DataFileService service = MakeService();
    std::uint32_t count = 0;
    std::string report;
    ASSERT_TRUE(service.OpenReadFile(AddString("in.bin"), 0, count, report));
    EXPECT_EQ(Request(service, 2).values, (Values{1, 2}));
    const Sent rest = Request(service, 2);
    EXPECT_EQ(rest.values, Values{3});
    EXPECT_EQ(rest.blocks, (std::vector<std::pair<std::size_t, bool>>{{1, true}}));
}

} // namespace
} // namespace lk::script

namespace lk::script {
namespace {

// A store that cannot reach the disk says so instead of pretending the values were kept.
class DataFileStoreFailureTest : public testing::Test {
protected:
    // /dev/full can be opened, but writes to it fail, so stores there must report the failure; a
    // host without it skips these tests.
    void SetUp() override {
        if (!std::filesystem::exists("/dev/full")) {
            GTEST_SKIP() << "no /dev/full here";
        }
        ASSERT_TRUE(service_.OpenStoreFile(0, 0, 0));
    }

    // With folder "/dev/" and string 0 "full", OpenStoreFile(0, ...) opens /dev/full as a text
    // file; string 1 is the "%d" format.
    DataFileService service_{"/dev/", StringTableLookup({"full", "%d"})};
};

TEST_F(DataFileStoreFailureTest, FullDeviceIsReported) {
    // Each call stores 47 lines of "-32768"; the loop writes until a call reports the failed
    // write, giving up after 1000 calls.
    const std::vector<std::uint16_t> block(47, 0x8000);
    bool allStored = true;
    for (int i = 0; i < 1000 && allStored; ++i) {
        allStored = service_.StoreValues(1, block);
    }
    EXPECT_FALSE(allStored);
    EXPECT_FALSE(service_.StoreValue(1, 1)); // stays failed
    // CloseFiles also returns false once a write has failed.
    EXPECT_FALSE(service_.CloseFiles());
}

TEST_F(DataFileStoreFailureTest, FailureShowsAtTheCloseWhenNothingWasFlushedBefore) {
    EXPECT_TRUE(service_.StoreValue(1, 5)); // still in the buffer
    // The close flushes the buffered line, that write fails, and CloseFiles returns false.
    EXPECT_FALSE(service_.CloseFiles());
}

} // namespace
} // namespace lk::script
