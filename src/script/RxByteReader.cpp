/*
 * Serves bytes from a 256-byte buffer. It refills the buffer from the link only when position_
 * reaches fill_, after first asking how many bytes wait in the driver's queue.
 */
#include "script/RxByteReader.h"

#include "link/CUSB.h"

#include <algorithm>

namespace lk::script {

RxByteReader::Result RxByteReader::Next(std::uint8_t& byte) {
    if (position_ == fill_) {
        std::uint32_t waiting = 0;
        if (!link_.GetRxQueueLength(waiting)) {
            return Result::ThreadError;
        }
        // The queue size is checked before any read, so an overfull queue is reported without
        // consuming any of it.
        if (waiting > kMaxRxQueue) {
            return Result::MaxRxQueue;
        }
        if (waiting == 0) {
            return Result::NoByte;
        }
        const auto count = std::min<std::uint32_t>(waiting, buffer_.size());
        std::uint32_t received = 0;
        if (link_.Read(buffer_.data(), received, count, false) == ReadResult::ReadFailed) {
            return Result::ThreadError;
        }
        fill_ = received;
        position_ = 0;
        if (fill_ == 0) {
            return Result::NoByte;
        }
    }
    byte = buffer_[position_++];
    return Result::Byte;
}

} // namespace lk::script
