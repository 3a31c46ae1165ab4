// Writes the simulated kit's firmware image to the file named on the command line. The build
// runs it to give tests and the simulated kit a firmware file of their own.
#include "sim/Kit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lk3100_simfw OUTPUT-FILE\n");
        return 2;
    }
    const std::filesystem::path path(argv[1]);
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            std::fprintf(stderr, "lk3100_simfw: cannot create %s: %s\n", path.parent_path().c_str(),
                         error.message().c_str());
            return 1;
        }
    }
    const std::string image = lk::sim::FirmwareImage();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(image.data(), static_cast<std::streamsize>(image.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "lk3100_simfw: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
