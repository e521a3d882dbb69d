/*
 * Writes the engines' stop messages and their reports to the error stream in English, one line
 * each. It keeps the last message posted so a caller can read it once the work ends. The mutex
 * lets several threads post without mixing their lines.
 */
#include "cli/CliEvents.h"

#include "res/Report.h"

namespace orv::cli {

std::string_view MessageText(AppMessage message) {
    switch (message) {
    case kMsgForgetsFolderMissing:
        return "the Forgets folder cannot be found; its work stops until it is there again and "
               "the settings are reloaded";
    case kMsgMirrorFolderMissing:
        return "the Mirror folder cannot be found (a drive not plugged in?); its work stops "
               "until it is there again and the settings are reloaded";
    case kMsgTwinListsInvalid:
        return "the Twin pair lists disagree (an elder and a younger record of different "
               "names); check the pairs with \"orvanta-cli twins list\"";
    }
    // A value outside the listed messages gives an empty text.
    return {};
}

void CliEvents::PostAppMessage(AppMessage message) {
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
    err_ << "orvanta-cli: error: " << MessageText(message) << " (message "
         << static_cast<int>(message) << ")" << std::endl;
}

void CliEvents::Report(const orv::Report& report) {
    // The report is rendered before the lock is taken, so only the write holds the lock.
    const std::string text = RenderReportEnglish(report);
    std::lock_guard lock(mutex_);
    err_ << "orvanta-cli: " << text << std::endl;
}

std::optional<AppMessage> CliEvents::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

} // namespace orv::cli
