#pragma once

// The engines' words for the user, written to stderr in English: the messages 1126 to 1128
// that stop the work (the tray shows the string table's Japanese texts), and reports.

#include "app/AppState.h"

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace orv::cli {

// The English text of a message.
std::string_view MessageText(AppMessage message);

class CliEvents final : public AppEvents {
public:
    explicit CliEvents(std::ostream& err) : err_(err) {}

    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;

    std::optional<AppMessage> lastMessage() const;

private:
    mutable std::mutex mutex_;
    std::ostream& err_;
    std::optional<AppMessage> lastMessage_;
};

} // namespace orv::cli
