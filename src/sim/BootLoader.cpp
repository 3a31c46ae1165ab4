/*
 * Runs the boot loader as a state machine: waiting, then header, then image blocks. A '?' is
 * answered with the ready answer, and 0xDA starts a 16-byte header. The header's little-endian
 * block count times 512 gives the image size. Once that many bytes have arrived, the image is
 * checked with IsFirmwareImage. Success resets the loader and returns true so the board switches
 * to the firmware. A broken header or image halts it silently until Restart.
 */
#include "sim/BootLoader.h"

#include "sim/FirmwareImage.h"

#include <algorithm>
#include <array>

namespace lk::sim {
namespace {

constexpr std::uint8_t kProbe = '?';
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kBlockSize = 512;
constexpr std::uint8_t kHeaderStart = 0xDA;

// The header's fixed bytes: DA 3F, count (skipped), eight zeros, four 0xFF.
bool HeaderValid(const std::vector<std::uint8_t>& header) {
    // Bytes 4 to 15 of the header: eight zeros, then four 0xFF.
    constexpr std::array<std::uint8_t, 12> kTail{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    return header[0] == kHeaderStart && header[1] == 0x3F &&
           std::equal(kTail.begin(), kTail.end(), header.begin() + 4);
}

} // namespace

BootLoader::BootLoader(bool silent) : state_(silent ? State::Silent : State::Waiting) {}

bool BootLoader::Silent() const {
    return state_ == State::Silent;
}

void BootLoader::Restart() {
    state_ = State::Waiting;
    header_.clear();
    image_.clear();
    imageSize_ = 0;
}

void BootLoader::Halt() {
    state_ = State::Silent;
    header_.clear();
    image_.clear();
}

bool BootLoader::Feed(std::uint8_t byte, BoardOutput& out) {
    switch (state_) {
    case State::Silent:
        return false;
    case State::Waiting:
        // Any other byte is ignored while waiting.
        if (byte == kProbe) {
            out.Send(kReadyAnswer);
        } else if (byte == kHeaderStart) {
            header_.assign(1, byte);
            state_ = State::Header;
        }
        return false;
    case State::Header:
        header_.push_back(byte);
        if (header_.size() < kHeaderSize) {
            return false;
        }
        // Count bytes 0x10 0x00 give 16 blocks, which is 8192 bytes.
        imageSize_ = (std::size_t{header_[2]} | std::size_t{header_[3]} << 8) * kBlockSize;
        // A broken header or an empty image leaves the board silent until reset.
        if (!HeaderValid(header_) || imageSize_ == 0) {
            Halt();
            return false;
        }
        image_.clear();
        image_.reserve(imageSize_);
        state_ = State::Blocks;
        return false;
    case State::Blocks:
        image_.push_back(byte);
        if (image_.size() < imageSize_) {
            return false;
        }
        if (!IsFirmwareImage(image_)) {
            Halt();
            return false;
        }
        // Clears the buffers before reporting success, so the loader waits afresh after the next
        // reset.
        Restart(); // ready for the next reset
        return true;
    }
    return false;
}

} // namespace lk::sim
