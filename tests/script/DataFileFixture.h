// A scratch folder and a string table for data-file tests.
#pragma once

#include "StringTableLookup.h"
#include "script/DataFiles.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace lk::script {

class DataFileTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        folder_ = std::filesystem::temp_directory_path() /
                  ("lk_datafiles_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Adds a script string and returns its index.
    std::size_t AddString(std::string text) {
        strings_->push_back(std::move(text));
        return strings_->size() - 1;
    }

    DataFileService MakeService() {
        return DataFileService(folder_.string() + "/", StringTableLookup(strings_));
    }

    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadBytes(const std::string& name) const;
    std::string ReadText(const std::string& name) const;

    // Every value the service sends for a request of `count`, and the blocks' sizes and kinds.
    struct Sent {
        std::vector<std::uint16_t> values;
        std::vector<std::pair<std::size_t, bool>> blocks;
    };
    static Sent Request(DataFileService& service, std::uint32_t count);

    std::filesystem::path folder_;
    std::shared_ptr<std::vector<std::string>> strings_ =
        std::make_shared<std::vector<std::string>>();
};

} // namespace lk::script
