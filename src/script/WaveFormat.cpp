/*
 * Writes and reads the headers of 16-bit PCM RIFF/WAVE files. MakeWaveHeader fills a fixed 46-byte
 * header whose "fmt " chunk has the 18-byte form, with its extra-size word set to zero.
 * ReadWaveLayout walks the chunk list of an existing file through seek-and-read calls, keeps the
 * first "fmt " and the first "data" chunk, and checks the format. It then gives the channel count,
 * the rate, where the values start and how many there are. Every multi-byte field is put and got
 * one byte at a time, least significant first, so the host's byte order plays no part.
 */
#include "script/WaveFormat.h"

#include <cstring>
#include <sys/types.h>

namespace lk::script {

namespace {

// Only the low 16 bits of value are stored, low byte first.
void PutLe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// For example, 0x12345678 is stored as the bytes 78 56 34 12.
void PutLe32(std::uint8_t* at, std::uint32_t value) {
    PutLe16(at, value & 0xFFFF);
    PutLe16(at + 2, value >> 16);
}

std::uint32_t GetLe16(const std::uint8_t* at) {
    return at[0] | (std::uint32_t{at[1]} << 8);
}
std::uint32_t GetLe32(const std::uint8_t* at) {
    return GetLe16(at) | (GetLe16(at + 2) << 16);
}

// This succeeds only when the seek works and every requested byte comes back. fseeko takes an
// off_t, so the offset is not limited to a long.
bool ReadAt(std::FILE* file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(into, 1, size, file) == size;
}

// The fields of the standard format record that decide whether the file can be read.
struct FormatRecord {
    std::uint32_t formatTag = 0;
    std::uint32_t channels = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t bitsPerSample = 0;
};

// The 16 bytes hold the tag, channels, sample rate, bytes per second, block size and bits per
// sample.
constexpr std::size_t kFormatRecordSize = 16; // without the extra-size word

} // namespace

WaveHeader MakeWaveHeader(std::uint32_t rate, unsigned channels, std::uint32_t valueCount) {
    WaveHeader header{};
    const std::uint32_t blockSize = channels * 2U;
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: 46 - 8 = 38, plus 2 bytes for each
    // value. So 1000 values give 2038 here and 2000 in the data size.
    PutLe32(&header[4], 38U + 2U * valueCount);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    // This size of 18 includes the extra-size word written as 0 at offset 36.
    PutLe32(&header[16], 18);
    PutLe16(&header[20], 1);
    PutLe16(&header[22], channels);
    PutLe32(&header[24], rate);
    // Each block holds one 2-byte value per channel, so stereo at 48000 gives 192000 bytes a
    // second.
    PutLe32(&header[28], rate * blockSize);
    PutLe16(&header[32], blockSize);
    PutLe16(&header[34], 16);
    PutLe16(&header[36], 0);
    std::memcpy(&header[38], "data", 4);
    PutLe32(&header[42], 2U * valueCount);
    return header;
}

std::optional<WaveLayout> ReadWaveLayout(std::FILE* file) {
    // The file's size comes from seeking to its end. Fewer than 12 bytes cannot hold the RIFF and
    // WAVE tags.
    if (fseeko(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const off_t end = ftello(file);
    if (end < 12) {
        return std::nullopt;
    }
    const auto fileSize = static_cast<std::uint64_t>(end);
    std::uint8_t riff[12];
    if (!ReadAt(file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::optional<FormatRecord> format;
    std::optional<WaveLayout> layout;
    std::uint64_t position = 12;
    // The walk goes to the file's real end, not to the RIFF size field. It stops once both chunks
    // are found, or when no 8-byte chunk header still fits.
    while ((!format || !layout) && position + 8 <= fileSize) {
        std::uint8_t chunk[8];
        if (!ReadAt(file, position, chunk, sizeof chunk)) {
            return std::nullopt;
        }
        std::uint64_t size = GetLe32(chunk + 4);
        const std::uint64_t body = position + 8;
        if (body + size > fileSize) {
            // A run that was cut off leaves a data chunk that claims more than the file
            // holds: its values are those that are there. Any other chunk must be whole.
            if (std::memcmp(chunk, "data", 4) != 0 || layout) {
                return std::nullopt;
            }
            size = fileSize - body;
        }
        // Any "fmt " chunk after the first is skipped.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !format) {
            // Longer records carry extension bytes that 16-bit PCM does not need; skip them.
            std::uint8_t record[kFormatRecordSize];
            if (size < kFormatRecordSize || !ReadAt(file, body, record, sizeof record)) {
                return std::nullopt;
            }
            format = FormatRecord{GetLe16(record), GetLe16(record + 2), GetLe32(record + 8),
                                  GetLe16(record + 12), GetLe16(record + 14)};
        } else if (std::memcmp(chunk, "data", 4) == 0 && !layout) {
            // Half the body's byte count, rounded down: a clipped body of 1001 bytes gives 500
            // values.
            layout = WaveLayout{0, 0, body, static_cast<std::uint32_t>(size / 2)};
        }
        // Chunks of odd size are followed by one pad byte.
        position = body + size + (size & 1U);
    }
    if (!format || !layout || format->formatTag != 1 || format->bitsPerSample != 16 ||
        (format->channels != 1 && format->channels != 2) ||
        format->blockSize != format->channels * 2U) {
        return std::nullopt;
    }
    layout->channels = format->channels;
    // The rate comes from bytes per second and block size, not from the sample-rate field. For
    // example, 192000 / 4 = 48000.
    layout->rate = format->bytesPerSecond / format->blockSize;
    return layout;
}

} // namespace lk::script
