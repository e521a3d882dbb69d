#pragma once

// An AppEvents sink that keeps what the engines said, for tests to read.

#include "app/AppState.h"

#include <string>
#include <vector>

namespace orv::test {

class RecordingEvents final : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override { messages.push_back(message); }
    void Report(const std::string& text) override { reports.push_back(text); }

    std::vector<AppMessage> messages;
    std::vector<std::string> reports;
};

} // namespace orv::test
