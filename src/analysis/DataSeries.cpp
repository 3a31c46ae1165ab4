/*
 * Loads a data file into float channels, choosing the reader by the file's name: WAV gives one
 * channel per stored channel plus its rate, binary gives one channel of big-endian signed 16-bit
 * values, and text gives one channel of numbers, one to a line. Each reader fills either the
 * channels or result.error; LoadDataFile then refuses an empty series and, on any error, keeps
 * only the kind.
 */
#include "analysis/DataSeries.h"

#include "script/WaveFormat.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace lk::analysis {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Uses errno as the failed call left it, so the message must be built before any other call can
// change errno.
std::string OpenError(const std::string& path) {
    return "Cannot open " + path + ": " + std::strerror(errno);
}

std::string ReadError(const std::string& path) {
    return "Cannot read " + path + ": " + std::strerror(errno);
}

// Measures the size by seeking to the end, rewinds, then reads every byte; a failed seek or tell,
// or a short read, gives nullopt.
std::optional<std::vector<std::uint8_t>> ReadWhole(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const off_t size = ftello(file);
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

// Joins the two bytes and reads them as two's complement: high 0xFF and low 0xFE give 0xFFFE,
// which is -2.
float Signed16(std::uint32_t high, std::uint32_t low) {
    return static_cast<float>(
        static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low)));
}

void ReadBinary(std::FILE* file, const std::string& path, DataLoadResult& result) {
    const auto bytes = ReadWhole(file);
    if (!bytes) {
        result.error = ReadError(path);
        return;
    }
    // An odd byte count rounds up: 5 bytes give 3 values, and the last takes byte 4 as its high
    // byte with 0 as its low byte, so a lone 0x01 reads as 256.
    std::vector<float> values((bytes->size() + 1) / 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t at = 2 * i;
        values[i] = Signed16((*bytes)[at], at + 1 < bytes->size() ? (*bytes)[at + 1] : 0);
    }
    result.series.channels.push_back(std::move(values));
}

void ReadWave(std::FILE* file, const std::string& path, DataLoadResult& result) {
    const auto layout = script::ReadWaveLayout(file);
    if (!layout) {
        result.error = path + " is not a 16-bit PCM mono or stereo WAV file";
        return;
    }
    std::vector<std::uint8_t> bytes(std::size_t{layout->valueCount} * 2);
    if (fseeko(file, static_cast<off_t>(layout->dataOffset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        result.error = ReadError(path);
        return;
    }
    const std::size_t channels = layout->channels;
    // A last frame that lacks a channel's value is left out.
    const std::size_t frames = layout->valueCount / channels;
    result.series.rate = layout->rate;
    // With 5 values in 2 channels, frames is 2 and the fifth value is dropped.
    result.series.channels.assign(channels, std::vector<float>(frames));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t at = 2 * (frame * channels + c);
            // Values are stored low byte first, so the pair is passed to Signed16 swapped.
            result.series.channels[c][frame] = Signed16(bytes[at + 1], bytes[at]);
        }
    }
}

std::string_view Trimmed(std::string_view text) {
    // Newlines are not in the set because lines are already split; an all-blank text trims to
    // empty.
    const auto first = text.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\v\f");
    return text.substr(first, last - first + 1);
}

// An integer (decimal or 0x hexadecimal, optionally signed) or a decimal number.
std::optional<double> ParseNumber(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Hex needs more than the prefix: "0x" alone falls through to the decimal parse, which stops
    // at 'x' and fails. In the hex branch the whole rest must be digits, a value past 64 bits
    // fails, and the sign is applied afterwards, so "-0x10" gives -16.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        std::uint64_t value = 0;
        const auto [at, ec] = std::from_chars(digits.data() + 2, end, value, 16);
        if (ec != std::errc() || at != end) {
            return std::nullopt;
        }
        return negative ? -static_cast<double>(value) : static_cast<double>(value);
    }
    double value = 0;
    // from_chars takes no leading '+'.
    const char* from = !text.empty() && text.front() == '+' ? begin + 1 : begin;
    // The decimal parse gets the text with any '-' still on, which from_chars accepts.
    const auto [at, ec] = std::from_chars(from, end, value);
    if (ec != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

void ReadText(std::FILE* file, const std::string& path, DataLoadResult& result) {
    const auto bytes = ReadWhole(file);
    if (!bytes) {
        result.error = ReadError(path);
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::vector<float> values;
    std::size_t lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t newline = text.find('\n', position);
        const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, stop - position);
        // After the last line, position passes the end and the loop stops, so a trailing newline
        // adds no empty line.
        position = stop + 1;
        // Counted before blanks are skipped, so blank and comment lines keep the line number in an
        // error true to the file.
        ++lineNumber;
        // Text after ';' is dropped, so "12 ; gain" reads as 12.
        line = Trimmed(line.substr(0, line.find(';')));
        if (line.empty()) {
            continue;
        }
        const auto value = ParseNumber(line);
        if (!value) {
            result.error = path + ", line " + std::to_string(lineNumber) +
                           ": not a number: " + std::string(line.substr(0, 40));
            return;
        }
        values.push_back(static_cast<float>(*value));
    }
    result.series.channels.push_back(std::move(values));
}

} // namespace

DataLoadResult LoadDataFile(const std::string& path) {
    DataLoadResult result;
    // The name decides, not the folders it lies in.
    result.series.kind = script::DataFileKindOf(std::filesystem::path(path).filename().string());
    // fclose runs on every return path.
    FilePtr file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        result.error = OpenError(path);
        return result;
    }
    switch (result.series.kind) {
    case script::DataFileKind::Wave:
        ReadWave(file.get(), path, result);
        break;
    case script::DataFileKind::Binary:
        ReadBinary(file.get(), path, result);
        break;
    case script::DataFileKind::Text:
        ReadText(file.get(), path, result);
        break;
    }
    // A read that succeeded but left the series with no length is refused as well.
    if (result.Ok() && result.series.Length() == 0) {
        result.error = path + " holds no values";
    }
    if (!result.Ok()) {
        // Drops any channels or rate that a failed read left behind, keeping only the kind.
        result.series = DataSeries{result.series.kind, {}, 0};
    }
    return result;
}

} // namespace lk::analysis
