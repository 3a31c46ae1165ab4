/*
 * Fills in the DataFileTest helpers. Files are written and read whole, in binary mode, under the
 * test's scratch folder, so text comes back byte for byte with any CR kept. Request gathers
 * everything a service sends for one data request into a single Sent record.
 */
#include "DataFileFixture.h"

#include <fstream>
#include <iterator>

namespace lk::script {

void DataFileTest::WriteBytes(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const {
    // Opening the stream truncates a file already there, so the file holds only these bytes.
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> DataFileTest::ReadBytes(const std::string& name) const {
    // If the file cannot be opened, the iterators meet at once and the result is empty.
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string DataFileTest::ReadText(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DataFileTest::Sent DataFileTest::Request(DataFileService& service, std::uint32_t count) {
    Sent sent;
    // Every block is appended to values and logged as its size and short flag. The callback
    // answers true for each block.
    service.RequestFileData(count, [&sent](std::span<const std::uint16_t> values, bool isShort) {
        sent.values.insert(sent.values.end(), values.begin(), values.end());
        sent.blocks.emplace_back(values.size(), isShort);
        return true;
    });
    return sent;
}

} // namespace lk::script
