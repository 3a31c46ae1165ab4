/*
 * Walks the process-wide compiler's command image twice. The first walk only counts, and refuses a
 * script over kMaxScriptCommands before anything is sent; the second walk sends. Only the words
 * SentWords copies go out for each record. The first failed write ends the download with
 * LinkFailed.
 */
#include "script/ScriptDownload.h"

#include "board/CLK3100Brd.h"
#include "script/ScriptCompilerApi.h"
#include "script/ScriptImage.h"

#include <algorithm>

namespace lk::script {

namespace {

CommandWords SentWords(const CommandImage& image) {
    CommandWords words{};
    std::copy_n(image.words.begin(), words.size(), words.begin());
    return words;
}

} // namespace

DownloadResult DownloadAndStart(CLK3100Brd& board) {
    CommandImage image;
    std::size_t count = 0;
    NextCommandImage(true, image);
    while (NextCommandImage(false, image)) {
        ++count;
    }
    if (count > kMaxScriptCommands) {
        return DownloadResult::TooLarge;
    }

    // The counting walk left the shared cursor past the last command, so it must be rewound before
    // sending.
    NextCommandImage(true, image);
    // A script without commands still opens the download, with the closing stop.
    const CommandImage first = NextCommandImage(false, image) ? image : ClosingStopImage();
    if (!board.DownloadFirstCommand(SentWords(first))) {
        return DownloadResult::LinkFailed;
    }
    board.Sleep(50);
    // The cursor already stands after the first command, so this loop sends the second command
    // onward.
    while (NextCommandImage(false, image)) {
        if (!board.DownloadCommand(SentWords(image))) {
            return DownloadResult::LinkFailed;
        }
    }
    InitialValue value;
    NextInitialValue(true, value);
    while (NextInitialValue(false, value)) {
        if (!board.DownloadInitialValue(value.location, value.value)) {
            return DownloadResult::LinkFailed;
        }
    }
    // The closing stop follows the initial values even when the script had no commands and its
    // first record was already a stop.
    if (!board.DownloadCommand(SentWords(ClosingStopImage()))) {
        return DownloadResult::LinkFailed;
    }
    board.DrainInput();
    return board.StartScript() ? DownloadResult::Started : DownloadResult::LinkFailed;
}

} // namespace lk::script
