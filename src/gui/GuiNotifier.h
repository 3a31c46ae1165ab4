// The board layers' UserNotifier for the GUI: messages become message boxes on the GUI thread,
// even from the download's worker thread. Owned by the main sheet and handed to its board.
#pragma once

#include "link/UserNotifier.h"

#include <functional>

namespace lk {

// Runs the work on the GUI thread and returns when it is done.
void RunOnGuiThread(const std::function<void()>& work);

class GuiNotifier : public UserNotifier {
public:
    void ShowStopMessage(std::string_view caption, std::string_view text) override;
    void RequestProgramEnd() override;
};

} // namespace lk
