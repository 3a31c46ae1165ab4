// The data files a running script reads values from and stores values into (text, 16-bit
// binary, wave). Owned by the script run thread for one run; it serves the board's file requests.
#pragma once

#include "script/ScriptText.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace lk::script {

enum class DataFileKind { Text, Binary, Wave };

// ".wav" anywhere after the first character makes a wave file, else ".bin" a binary file; the
// test is case-sensitive.
DataFileKind DataFileKindOf(std::string_view name);

// Values go to the board in blocks of at most this many.
inline constexpr std::size_t kFileDataBlockSize = 1000;

// How store files reach the disk, as write(2) does it; empty means write(2) itself. Tests put
// a full disk in its place.
using FileWrite = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

class DataFileService {
public:
    // Sends one block to the board; false when the link failed.
    using BlockSender = std::function<bool(std::span<const std::uint16_t> values, bool isShort)>;

    // workingDirectory: the script's folder with a trailing '/'. Names and text formats are
    // looked up in `strings`.
    explicit DataFileService(std::string workingDirectory,
                             ScriptStringLookup strings = CompiledScriptStrings(),
                             FileWrite write = {});
    // Closes both files the way they were opened.
    ~DataFileService();

    DataFileService(const DataFileService&) = delete;
    DataFileService& operator=(const DataFileService&) = delete;

    // Closes both files, then opens the named file for reading. Binary files give 16-bit
    // big-endian values, a lone last byte being a high byte with low byte 0; text values keep
    // their low 16 bits; a wave file ends with its data chunk. False when it cannot be opened
    // or read (the caller reports it and ends the run); otherwise count is its number of values
    // and report the line for the results list.
    bool OpenReadFile(std::size_t nameIndex, std::size_t formatIndex, std::uint32_t& count,
                      std::string& report);
    // The last OpenReadFile failed because the text file's parse format is not one integer
    // conversion (the file itself may be fine).
    bool FormatRefused() const;

    // Closes both files, creates the name's folder with missing parents and creates the file.
    // A wave file needs 1 or 2 channels and a rate of 1 to 0xFFFFFF. False on any failure.
    bool OpenStoreFile(std::size_t nameIndex, std::uint32_t rate, unsigned channels);

    // Stores values into the open store file (ignored when none is open). Text files get one
    // formatted script text per value. False when writing failed: the data did not reach the
    // file, and nothing more is stored into it. Writes are buffered: a full disk may show only
    // at a later call or at the close, and the file then keeps the whole values that reached it
    // (a wave header counts exactly those).
    bool StoreValue(std::size_t formatIndex, std::uint16_t value);
    bool StoreValues(std::size_t formatIndex, std::span<const std::uint16_t> values);

    // Sends `count` values of the read file (0: all that are left) in full blocks of
    // kFileDataBlockSize and a last block; the block that meets the end of the file first is
    // short. Ignored when no file is open for reading. False when a block could not be sent.
    bool RequestFileData(std::uint32_t count, const BlockSender& send);

    // Closes both files; false when finishing the store file failed (values were lost).
    bool CloseFiles();

    bool ReadFileOpen() const;
    bool StoreFileOpen() const;

    // Every file opened for storing so far, in order, each once.
    const std::vector<std::string>& StoredPaths() const { return storedPaths_; }

    // The path a script's file name stands for: backslashes are folder separators.
    std::string PathOf(std::string_view name) const;

private:
    class ReadFile;
    class StoreFile;

    std::string workingDirectory_;
    ScriptStringLookup strings_;
    FileWrite write_;
    bool formatRefused_ = false;
    std::unique_ptr<ReadFile> read_;
    std::unique_ptr<StoreFile> store_;
    std::vector<std::string> storedPaths_;
};

} // namespace lk::script
