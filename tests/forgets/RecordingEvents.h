#pragma once

// An AppEvents sink that keeps what the engines said, for tests to read.

#include "app/AppState.h"
#include "support/ReportMatchers.h"

#include <string>
#include <vector>

namespace orv::test {

class RecordingEvents final : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override { messages.push_back(message); }
    void Report(const orv::Report& report) override { reports.push_back(report); }

    std::vector<AppMessage> messages;
    std::vector<orv::Report> reports;
};

} // namespace orv::test
