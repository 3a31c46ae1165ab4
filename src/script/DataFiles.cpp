#include "script/DataFiles.h"

#include "script/TextValueFormat.h"
#include "script/WaveFormat.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace lk::script {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kFileBufferSize = 1 << 16;
constexpr std::uint32_t kMaxWaveRate = 0xFFFFFF;

// Opens a regular file (never a folder or a pipe that could block the run thread).
FilePtr OpenRegularFile(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferSize);
    return file;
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
    static std::unique_ptr<ReadFile> Open(const std::string& path, DataFileKind kind,
                                          const std::optional<std::string>& formatText,
                                          std::uint32_t& count, std::string& report) {
        FilePtr file = OpenRegularFile(path);
        if (!file) {
            return nullptr;
        }
        auto reader = std::unique_ptr<ReadFile>(new ReadFile(std::move(file), kind));
        switch (kind) {
        case DataFileKind::Wave:
            return reader->StartWave(count, report) ? std::move(reader) : nullptr;
        case DataFileKind::Binary:
            return reader->StartBinary(count, report) ? std::move(reader) : nullptr;
        case DataFileKind::Text:
            return reader->StartText(formatText, count, report) ? std::move(reader) : nullptr;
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
    ReadFile(FilePtr file, DataFileKind kind) : file_(std::move(file)), kind_(kind) {}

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

    bool StartText(const std::optional<std::string>& formatText, std::uint32_t& count,
                   std::string& report) {
        if (!formatText || !(format_ = TextValueFormat::Parse(*formatText))) {
            return false;
        }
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

    FilePtr file_;
    DataFileKind kind_;
    std::optional<TextValueFormat> format_;
    std::uint32_t waveValuesLeft_ = 0;
    std::string line_;
};

class DataFileService::StoreFile {
public:
    static std::unique_ptr<StoreFile> Create(const std::string& path, DataFileKind kind,
                                             std::uint32_t rate, unsigned channels) {
        // The board sends 24-bit rates; a larger one would overflow the bytes-per-second field.
        if (kind == DataFileKind::Wave &&
            ((channels != 1 && channels != 2) || rate == 0 || rate > kMaxWaveRate)) {
            return nullptr;
        }
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            return nullptr;
        }
        std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferSize);
        auto store =
            std::unique_ptr<StoreFile>(new StoreFile(std::move(file), kind, rate, channels));
        // The header stands for 10 values until the file is finished.
        if (kind == DataFileKind::Wave && !store->WriteHeader(10)) {
            return nullptr;
        }
        return store;
    }

    ~StoreFile() { Finish(); }

    bool IsText() const { return kind_ == DataFileKind::Text; }

    bool Store(std::span<const std::uint16_t> values, const std::optional<std::string>& format) {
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
                Write(text_.data(), text_.size());
            }
            return !failed_;
        }
        if (kind_ == DataFileKind::Wave && values.size() > kMaxWaveValues - valueCount_) {
            failed_ = true; // the header could no longer count them
            return false;
        }
        std::array<std::uint8_t, 512> bytes{};
        while (!values.empty()) {
            const std::size_t n = std::min(values.size(), bytes.size() / 2);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint16_t value = values[i];
                const bool bigEndian = kind_ == DataFileKind::Binary;
                bytes[2 * i] = static_cast<std::uint8_t>(bigEndian ? value >> 8 : value);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(bigEndian ? value : value >> 8);
            }
            Write(bytes.data(), 2 * n);
            valueCount_ += static_cast<std::uint32_t>(n);
            values = values.subspan(n);
        }
        return !failed_;
    }

    // Writes the wave header with the real count and closes the file; false when data was lost.
    bool Finish() {
        if (!file_) {
            return !failed_;
        }
        if (kind_ == DataFileKind::Wave) {
            if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0 ||
                !WriteHeader(valueCount_)) {
                failed_ = true;
            }
        }
        if (std::fclose(file_.release()) != 0) {
            failed_ = true;
        }
        return !failed_;
    }

private:
    StoreFile(FilePtr file, DataFileKind kind, std::uint32_t rate, unsigned channels)
        : file_(std::move(file)), kind_(kind), rate_(rate), channels_(channels) {}

    bool WriteHeader(std::uint32_t valueCount) {
        const WaveHeader header = MakeWaveHeader(rate_, channels_, valueCount);
        Write(header.data(), header.size());
        return !failed_;
    }

    void Write(const void* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file_.get()) != size) {
            failed_ = true;
        }
    }

    FilePtr file_;
    DataFileKind kind_;
    std::uint32_t rate_;
    unsigned channels_;
    std::uint32_t valueCount_ = 0;
    bool failed_ = false;
    std::string text_;
};

DataFileService::DataFileService(std::string workingDirectory, ScriptStringLookup strings)
    : workingDirectory_(std::move(workingDirectory)), strings_(std::move(strings)) {}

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
    const std::optional<std::string> nameText = strings_(nameIndex);
    if (!nameText) {
        return false;
    }
    const std::string name = FormatScriptString(*nameText, 0);
    const DataFileKind kind = DataFileKindOf(name);
    const std::optional<std::string> format =
        kind == DataFileKind::Text ? strings_(formatIndex) : std::nullopt;
    read_ = ReadFile::Open(PathOf(name), kind, format, count, report);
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
    store_ = StoreFile::Create(path.string(), DataFileKindOf(name), rate, channels);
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

void DataFileService::RequestFileData(std::uint32_t count, const BlockSender& send) {
    if (!read_) {
        return;
    }
    std::array<std::uint16_t, kFileDataBlockSize> block{};
    std::size_t collected = 0;
    std::uint32_t wanted = count; // 0: everything that is left
    for (;;) {
        std::uint16_t value = 0;
        if (!read_->Next(value)) {
            send(std::span<const std::uint16_t>(block.data(), collected), true);
            return;
        }
        block[collected++] = value;
        if (wanted != 0 && collected == wanted) {
            send(std::span<const std::uint16_t>(block.data(), collected), false);
            return;
        }
        if (collected == block.size()) {
            send(block, false);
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

bool DataFileService::ReadFileOpen() const {
    return read_ != nullptr;
}
bool DataFileService::StoreFileOpen() const {
    return store_ != nullptr;
}

} // namespace lk::script
