#include "script/DataFiles.h"

#include "script/TextValueFormat.h"
#include "script/WaveFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lk::script {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kFileBufferSize = 1 << 16;
constexpr std::uint32_t kMaxWaveRate = 0xFFFFFF;

// An open read file with the buffer stdio reads it through (setvbuf needs the buffer itself to
// read in large pieces; it outlives the stream, which is closed first).
struct ReadStream {
    std::unique_ptr<char[]> buffer;
    FilePtr file;
};

// Opens a regular file (never a folder or a pipe that could block the run thread).
ReadStream OpenRegularFile(const std::string& path) {
    ReadStream stream{std::make_unique<char[]>(kFileBufferSize),
                      FilePtr(std::fopen(path.c_str(), "rb"))};
    struct stat status {};
    if (!stream.file || fstat(fileno(stream.file.get()), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return {};
    }
    std::setvbuf(stream.file.get(), stream.buffer.get(), _IOFBF, kFileBufferSize);
    return stream;
}

// One line without its '\n'; false at the end of the file.
bool ReadTextLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while ((c = getc_unlocked(file)) != EOF) {
        if (c == '\n') {
            return true;
        }
        line += static_cast<char>(c);
    }
    return !line.empty();
}

} // namespace

DataFileKind DataFileKindOf(std::string_view name) {
    if (name.find(".wav", 1) != std::string_view::npos) {
        return DataFileKind::Wave;
    }
    if (name.find(".bin", 1) != std::string_view::npos) {
        return DataFileKind::Binary;
    }
    return DataFileKind::Text;
}

class DataFileService::ReadFile {
public:
    // The open file and its number of values, or none when it cannot be read.
    // formatRefused tells when a text file cannot be read because of its parse format.
    static std::unique_ptr<ReadFile> Open(const std::string& path, DataFileKind kind,
                                          const std::optional<std::string>& formatText,
                                          std::uint32_t& count, std::string& report,
                                          bool& formatRefused) {
        ReadStream stream = OpenRegularFile(path);
        if (!stream.file) {
            return nullptr;
        }
        auto reader = std::unique_ptr<ReadFile>(new ReadFile(std::move(stream), kind));
        switch (kind) {
        case DataFileKind::Wave:
            return reader->StartWave(count, report) ? std::move(reader) : nullptr;
        case DataFileKind::Binary:
            return reader->StartBinary(count, report) ? std::move(reader) : nullptr;
        case DataFileKind::Text:
            if (!formatText || !(reader->format_ = TextValueFormat::Parse(*formatText))) {
                formatRefused = true;
                return nullptr;
            }
            return reader->StartText(count, report) ? std::move(reader) : nullptr;
        }
        return nullptr;
    }

    // The next value; false at the end of the file.
    bool Next(std::uint16_t& value) {
        std::FILE* file = file_.get();
        switch (kind_) {
        case DataFileKind::Wave: {
            if (waveValuesLeft_ == 0) {
                return false;
            }
            const int low = getc_unlocked(file);
            const int high = getc_unlocked(file);
            if (low == EOF || high == EOF) {
                return false;
            }
            --waveValuesLeft_;
            value = static_cast<std::uint16_t>(low | (high << 8));
            return true;
        }
        case DataFileKind::Binary: {
            const int high = getc_unlocked(file);
            if (high == EOF) {
                return false;
            }
            const int low = getc_unlocked(file); // a lone last byte is a high byte with low 0
            value = static_cast<std::uint16_t>((high << 8) | (low == EOF ? 0 : low));
            return true;
        }
        case DataFileKind::Text:
            while (ReadTextLine(file, line_)) {
                if (const std::optional<std::uint16_t> read = format_->ReadLine(line_)) {
                    value = *read;
                    return true;
                }
            }
            return false;
        }
        return false;
    }

private:
    ReadFile(ReadStream stream, DataFileKind kind)
        : buffer_(std::move(stream.buffer)), file_(std::move(stream.file)), kind_(kind) {}

    bool StartWave(std::uint32_t& count, std::string& report) {
        const std::optional<WaveLayout> layout = ReadWaveLayout(file_.get());
        if (!layout || layout->valueCount == 0 ||
            fseeko(file_.get(), static_cast<off_t>(layout->dataOffset), SEEK_SET) != 0) {
            return false;
        }
        waveValuesLeft_ = count = layout->valueCount;
        report = "Opened wav file, sample rate " + std::to_string(layout->rate) + " ," +
                 (layout->channels == 2 ? "stereo, " : "mono, ") + " " + std::to_string(count) +
                 " samples \n";
        return true;
    }

    bool StartBinary(std::uint32_t& count, std::string& report) {
        struct stat status {};
        if (fstat(fileno(file_.get()), &status) != 0) {
            return false;
        }
        const auto values = (static_cast<std::uint64_t>(status.st_size) + 1) / 2;
        if (values > 0xFFFFFFFFU) {
            return false; // the board counts values in 32 bits
        }
        count = static_cast<std::uint32_t>(values);
        report = "Opened binary file, " + std::to_string(count) + " words \n";
        return true;
    }

    bool StartText(std::uint32_t& count, std::string& report) {
        std::uint64_t values = 0;
        for (std::uint16_t value = 0; Next(value);) {
            ++values;
        }
        if (values > 0xFFFFFFFFU || std::ferror(file_.get()) != 0 ||
            std::fseek(file_.get(), 0, SEEK_SET) != 0) {
            return false;
        }
        std::clearerr(file_.get());
        count = static_cast<std::uint32_t>(values);
        report = "Opened text file, " + std::to_string(count) + " data \n";
        return true;
    }

    std::unique_ptr<char[]> buffer_;
    FilePtr file_;
    DataFileKind kind_;
    std::optional<TextValueFormat> format_;
    std::uint32_t waveValuesLeft_ = 0;
    std::string line_;
};

// A store file written through its own buffer straight to the file descriptor, so that it
// always knows how many bytes reached the file: when the disk fills up, the file keeps only
// whole values, and a wave header counts exactly those.
class DataFileService::StoreFile {
public:
    static std::unique_ptr<StoreFile> Create(const std::string& path, DataFileKind kind,
                                             std::uint32_t rate, unsigned channels,
                                             const FileWrite& write) {
        // The board sends 24-bit rates; a larger one would overflow the bytes-per-second field.
        if (kind == DataFileKind::Wave &&
            ((channels != 1 && channels != 2) || rate == 0 || rate > kMaxWaveRate)) {
            return nullptr;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            return nullptr;
        }
        auto store = std::unique_ptr<StoreFile>(new StoreFile(fd, kind, rate, channels, write));
        // The header stands for 10 values until the file is finished. It goes to the disk
        // before any value, so a file that has values always has a header.
        if (kind == DataFileKind::Wave) {
            const WaveHeader header = MakeWaveHeader(rate, channels, 10);
            if (!store->WriteAll(header.data(), header.size())) {
                ::close(std::exchange(store->fd_, -1));
                return nullptr;
            }
            store->onDisk_ = store->dataStart_ = store->valuesEnd_ = header.size();
        }
        return store;
    }

    ~StoreFile() { Finish(); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    bool IsText() const { return kind_ == DataFileKind::Text; }

    bool Store(std::span<const std::uint16_t> values, const std::optional<std::string>& format) {
        if (failed_) {
            return false; // values after a lost one would leave a gap in the file
        }
        if (kind_ == DataFileKind::Text) {
            for (const std::uint16_t value : values) {
                text_.clear();
                if (format) {
                    AppendScriptString(text_, *format, value);
                } else {
                    text_ = kMissingStringText;
                }
                if (!StripLineContinuation(text_)) {
                    text_ += '\n';
                }
                if (!Append(text_.data(), text_.size())) {
                    return false;
                }
                valueEnds_.push_back(onDisk_ + buffer_.size());
            }
            return true;
        }
        const std::uint64_t taken = (onDisk_ + buffer_.size() - dataStart_) / 2;
        if (kind_ == DataFileKind::Wave && values.size() > kMaxWaveValues - taken) {
            failed_ = true; // the header could no longer count them
            return false;
        }
        const bool bigEndian = kind_ == DataFileKind::Binary;
        for (const std::uint16_t value : values) {
            const char bytes[2] = {static_cast<char>(bigEndian ? value >> 8 : value & 0xFF),
                                   static_cast<char>(bigEndian ? value & 0xFF : value >> 8)};
            if (!Append(bytes, sizeof bytes)) {
                return false;
            }
        }
        return true;
    }

    // Writes what is buffered, keeps only the whole values when the disk filled up, writes the
    // wave header with the number of values in the file and closes it. False when data was lost.
    bool Finish() {
        if (fd_ < 0) {
            return !failed_;
        }
        Flush();
        // A value cut off by a full disk is no value. Should the file refuse to be cut, the
        // piece stays behind the end that the header gives; the loss is reported either way.
        if (failed_ && ::ftruncate(fd_, static_cast<off_t>(valuesEnd_)) != 0) {
            failed_ = true;
        }
        if (kind_ == DataFileKind::Wave) {
            const auto values = static_cast<std::uint32_t>((valuesEnd_ - dataStart_) / 2);
            const WaveHeader header = MakeWaveHeader(rate_, channels_, values);
            if (::lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(header.data(), header.size())) {
                failed_ = true;
            }
        }
        if (::close(std::exchange(fd_, -1)) != 0) {
            failed_ = true;
        }
        return !failed_;
    }

private:
    StoreFile(int fd, DataFileKind kind, std::uint32_t rate, unsigned channels, FileWrite write)
        : fd_(fd), kind_(kind), rate_(rate), channels_(channels), write_(std::move(write)) {
        buffer_.reserve(kFileBufferSize);
    }

    // False once writing has failed: the bytes are dropped.
    bool Append(const char* data, std::size_t size) {
        if (buffer_.size() + size > kFileBufferSize) {
            Flush();
        }
        if (failed_) {
            return false;
        }
        buffer_.insert(buffer_.end(), data, data + size);
        return true;
    }

    // Writes the buffer out and notes where the last whole value on the disk ends.
    void Flush() {
        if (buffer_.empty()) {
            return;
        }
        std::size_t written = 0;
        failed_ = !WriteAll(buffer_.data(), buffer_.size(), &written) || failed_;
        onDisk_ += written;
        if (kind_ == DataFileKind::Text) {
            for (const std::uint64_t end : valueEnds_) {
                if (end <= onDisk_) {
                    valuesEnd_ = end;
                }
            }
            valueEnds_.clear();
        } else {
            valuesEnd_ = dataStart_ + (onDisk_ - dataStart_) / 2 * 2;
        }
        buffer_.clear();
    }

    bool WriteAll(const void* data, std::size_t size, std::size_t* written = nullptr) {
        const auto* bytes = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = write_ ? write_(fd_, bytes + done, size - done)
                                     : ::write(fd_, bytes + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (written != nullptr) {
            *written = done;
        }
        return done == size;
    }

    int fd_;
    DataFileKind kind_;
    std::uint32_t rate_;
    unsigned channels_;
    FileWrite write_;
    std::vector<char> buffer_;
    std::uint64_t onDisk_ = 0;             // bytes that reached the file
    std::uint64_t dataStart_ = 0;          // where the values begin (after a wave header)
    std::uint64_t valuesEnd_ = 0;          // where the last whole value on the disk ends
    std::vector<std::uint64_t> valueEnds_; // text: where each buffered value ends in the file
    bool failed_ = false;
    std::string text_;
};

DataFileService::DataFileService(std::string workingDirectory, ScriptStringLookup strings,
                                 FileWrite write)
    : workingDirectory_(std::move(workingDirectory)), strings_(std::move(strings)),
      write_(std::move(write)) {}

DataFileService::~DataFileService() {
    CloseFiles();
}

std::string DataFileService::PathOf(std::string_view name) const {
    std::string path = workingDirectory_;
    for (const char c : name) {
        path += c == '\\' ? '/' : c;
    }
    return path;
}

bool DataFileService::OpenReadFile(std::size_t nameIndex, std::size_t formatIndex,
                                   std::uint32_t& count, std::string& report) {
    CloseFiles();
    formatRefused_ = false;
    const std::optional<std::string> nameText = strings_(nameIndex);
    if (!nameText) {
        return false;
    }
    const std::string name = FormatScriptString(*nameText, 0);
    const DataFileKind kind = DataFileKindOf(name);
    const std::optional<std::string> format =
        kind == DataFileKind::Text ? strings_(formatIndex) : std::nullopt;
    read_ = ReadFile::Open(PathOf(name), kind, format, count, report, formatRefused_);
    return read_ != nullptr;
}

bool DataFileService::OpenStoreFile(std::size_t nameIndex, std::uint32_t rate, unsigned channels) {
    CloseFiles();
    const std::optional<std::string> nameText = strings_(nameIndex);
    if (!nameText) {
        return false;
    }
    const std::string name = FormatScriptString(*nameText, 0);
    const std::filesystem::path path = PathOf(name);
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return false;
        }
    }
    store_ = StoreFile::Create(path.string(), DataFileKindOf(name), rate, channels, write_);
    if (store_ &&
        std::find(storedPaths_.begin(), storedPaths_.end(), path.string()) == storedPaths_.end()) {
        storedPaths_.push_back(path.string());
    }
    return store_ != nullptr;
}

bool DataFileService::StoreValue(std::size_t formatIndex, std::uint16_t value) {
    return StoreValues(formatIndex, std::span<const std::uint16_t>(&value, 1));
}

bool DataFileService::StoreValues(std::size_t formatIndex, std::span<const std::uint16_t> values) {
    if (!store_) {
        return true;
    }
    // Only text files format their values; binary and wave ones need no lookup per block.
    return store_->Store(values, store_->IsText() ? strings_(formatIndex) : std::nullopt);
}

bool DataFileService::RequestFileData(std::uint32_t count, const BlockSender& send) {
    if (!read_) {
        return true;
    }
    std::array<std::uint16_t, kFileDataBlockSize> block{};
    std::size_t collected = 0;
    std::uint32_t wanted = count; // 0: everything that is left
    for (;;) {
        std::uint16_t value = 0;
        if (!read_->Next(value)) {
            return send(std::span<const std::uint16_t>(block.data(), collected), true);
        }
        block[collected++] = value;
        if (wanted != 0 && collected == wanted) {
            return send(std::span<const std::uint16_t>(block.data(), collected), false);
        }
        if (collected == block.size()) {
            if (!send(block, false)) {
                return false;
            }
            if (wanted != 0) {
                wanted -= static_cast<std::uint32_t>(block.size());
            }
            collected = 0;
        }
    }
}

bool DataFileService::CloseFiles() {
    const bool stored = !store_ || store_->Finish();
    store_.reset();
    read_.reset();
    return stored;
}

bool DataFileService::FormatRefused() const {
    return formatRefused_;
}

bool DataFileService::ReadFileOpen() const {
    return read_ != nullptr;
}
bool DataFileService::StoreFileOpen() const {
    return store_ != nullptr;
}

} // namespace lk::script
