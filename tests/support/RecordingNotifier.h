// A UserNotifier that remembers what the user would have been shown.
#pragma once

#include "link/UserNotifier.h"

#include <string>
#include <vector>

namespace lk::test {

struct ShownMessage {
    std::string caption;
    std::string text;
    bool operator==(const ShownMessage&) const = default;
};

class RecordingNotifier : public UserNotifier {
public:
    void ShowStopMessage(std::string_view caption, std::string_view text) override {
        messages.push_back({std::string(caption), std::string(text)});
    }
    void RequestProgramEnd() override { ++programEndRequests; }

    std::vector<ShownMessage> messages;
    int programEndRequests = 0;
};

} // namespace lk::test
