// How the link and board layers show the user a fatal message and end the program without
// knowing about windows. The GUI implements it with message boxes; tests record the calls.
#pragma once

#include <string_view>

namespace lk {

class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    // A modal message box with no owner window and the stop icon.
    virtual void ShowStopMessage(std::string_view caption, std::string_view text) = 0;
    // Ends the program once the current handler has run to its end.
    virtual void RequestProgramEnd() = 0;
};

} // namespace lk
