#include "cli/CliEvents.h"

#include "res/Report.h"
#include "res/Strings.h"

namespace orv::cli {

std::string_view MessageText(AppMessage message) {
    switch (message) {
    case kMsgForgetsFolderMissing:
        return LoadString(109);
    case kMsgMirrorFolderMissing:
        return LoadString(110);
    case kMsgTwinListsInvalid:
        return LoadString(137);
    }
    return {};
}

void CliEvents::PostAppMessage(AppMessage message) {
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
    err_ << "orvanta-cli: " << LoadString(135) << ": " << MessageText(message) << " ("
         << static_cast<int>(message) << ")" << std::endl;
}

void CliEvents::Report(const orv::Report& report) {
    const std::string text = RenderReportEnglish(report);
    std::lock_guard lock(mutex_);
    err_ << "orvanta-cli: " << text << std::endl;
}

std::optional<AppMessage> CliEvents::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

} // namespace orv::cli
