/*
 * Script frames are one-way: SendWordFrame builds 0x7E, the code and each word most significant
 * byte first in a stack buffer, then writes it once. It skips SendRequest's drain and late-reply
 * wait, and reads no reply. The trace commands instead use the request/reply path, marking the
 * reply broken on a wrong code or a short entry.
 */
#include "board/CLK3100Brd.h"

namespace lk {

using namespace command;

bool CLK3100Brd::SendWordFrame(std::uint8_t code, std::span<const std::uint16_t> words) {
    // The longest frame is a file-data block: code 12, a byte count and 1000 values.
    std::uint8_t frame[2 + 2 * (kFileDataBlock + 1)];
    // Checked before anything is written into the fixed buffer.
    if (words.size() > kFileDataBlock + 1) {
        return false;
    }
    frame[0] = kFrameStart;
    frame[1] = code;
    std::size_t length = 2;
    for (const std::uint16_t word : words) {
        frame[length++] = static_cast<std::uint8_t>(word >> 8);
        frame[length++] = static_cast<std::uint8_t>(word & 0xFF);
    }
    // The length is 2 + 2 × the word count; an empty span gives the two-byte frame 0x7E, code.
    return link_.Write(frame, static_cast<std::uint32_t>(length), false) == WriteResult::WriteDone;
}

bool CLK3100Brd::DownloadFirstCommand(const CommandWords& command) {
    return SendWordFrame(kDownloadFirstCommand, command);
}

bool CLK3100Brd::DownloadCommand(const CommandWords& command) {
    return SendWordFrame(kDownloadCommand, command);
}

bool CLK3100Brd::DownloadInitialValue(std::uint16_t location, std::uint16_t value) {
    const std::uint16_t words[] = {location, value};
    // Location 5 and value 0x0102 give 0x7E, 18, 0x00, 0x05, 0x01, 0x02.
    return SendWordFrame(kDownloadInitialValue, words);
}

bool CLK3100Brd::StartScript() {
    return SendWordFrame(kStartScript, {});
}

bool CLK3100Brd::AbortScript() {
    return SendWordFrame(kAbortScript, {});
}

bool CLK3100Brd::ResumeScript(std::uint16_t answer) {
    // The answer is followed by two zero words.
    const std::uint16_t words[] = {answer, 0, 0};
    return SendWordFrame(kResumeScript, words);
}

bool CLK3100Brd::ReportFileOpened(std::uint32_t count) {
    // The 32-bit count is split into two words; 70000 = 0x00011170 goes as 0x0001, 0x1170.
    const std::uint16_t words[] = {static_cast<std::uint16_t>(count >> 16),
                                   static_cast<std::uint16_t>(count & 0xFFFF)};
    return SendWordFrame(kReportFileOpened, words);
}

bool CLK3100Brd::SendFileData(std::span<const std::uint16_t> values, bool fileEnded) {
    // At most 1000 values, so with the count word the frame fits SendWordFrame's limit of 1001
    // words.
    if (values.size() > kFileDataBlock) {
        return false;
    }
    std::uint16_t words[kFileDataBlock + 1];
    // The first word is the value count in bytes: 3 values give 6, and a frame of 2 + 2 × 4 = 10
    // bytes.
    words[0] = static_cast<std::uint16_t>(2 * values.size());
    std::copy(values.begin(), values.end(), words + 1);
    return SendWordFrame(fileEnded ? kSendFileDataShort : kSendFileData,
                         std::span(words, values.size() + 1));
}

bool CLK3100Brd::AcknowledgeBlock() {
    return SendWordFrame(kAcknowledgeBlock, {});
}

bool CLK3100Brd::AcknowledgeClose() {
    return SendWordFrame(kAcknowledgeClose, {});
}

bool CLK3100Brd::QueryTrace(bool& held) {
    const std::uint8_t request[] = {kFrameStart, kQueryTrace};
    std::uint8_t answer = 0;
    if (!SendRequest(request, sizeof request) || !ExpectByte(kFrameStart) || !ReceiveByte(answer)) {
        return false;
    }
    // The answer after 0x7E must be 0x16 (trace held) or 0x15 (none); any other byte marks the
    // reply broken.
    if (answer != kTraceHeld && answer != kTraceEnd) {
        ReplyBrokeOff();
        return false;
    }
    held = answer == kTraceHeld;
    return true;
}

bool CLK3100Brd::ReadTrace(std::uint32_t start, std::uint16_t count,
                           std::vector<TraceEntry>& entries) {
    // start goes as four bytes and count as two, most significant first.
    const std::uint8_t request[] = {kFrameStart,
                                    kReadTrace,
                                    static_cast<std::uint8_t>(start >> 24),
                                    static_cast<std::uint8_t>(start >> 16),
                                    static_cast<std::uint8_t>(start >> 8),
                                    static_cast<std::uint8_t>(start),
                                    static_cast<std::uint8_t>(count >> 8),
                                    static_cast<std::uint8_t>(count)};
    if (!SendRequest(request, sizeof request)) {
        return false;
    }
    // Each entry comes as its own 0x7E and code. A 0x15 ends the reply early with true, so fewer
    // than count entries may be appended. Entries appended before a later failure stay in the
    // vector.
    for (std::uint32_t received = 0; received < count; ++received) {
        std::uint8_t code = 0;
        if (!ExpectByte(kFrameStart) || !ReceiveByte(code)) {
            return false;
        }
        if (code == kTraceEnd) {
            return true;
        }
        std::uint8_t bytes[kTraceEntryBytes];
        std::uint32_t got = 0;
        // A code that is neither 0x15 nor 0x17, or fewer than 12 entry bytes, marks the reply
        // broken.
        if (code != kTraceEntry ||
            link_.Read(bytes, got, kTraceEntryBytes, true) != ReadResult::ReadComplete) {
            ReplyBrokeOff();
            return false;
        }
        TraceEntry entry;
        entry.device = bytes[0];
        entry.isRead = bytes[1];
        entry.address = bytes[2];
        entry.data = static_cast<std::uint16_t>(bytes[3] << 8 | bytes[4]);
        entry.bytesPerAccess = bytes[5];
        entry.accessCount = bytes[6];
        entry.accessNumber = bytes[7];
        // The timestamp is big-endian across bytes 8 to 11.
        entry.timestampUs = static_cast<std::uint32_t>(bytes[8]) << 24 |
                            static_cast<std::uint32_t>(bytes[9]) << 16 |
                            static_cast<std::uint32_t>(bytes[10]) << 8 | bytes[11];
        entries.push_back(entry);
    }
    // A count of 0 sends the request but reads nothing.
    return true;
}

} // namespace lk
