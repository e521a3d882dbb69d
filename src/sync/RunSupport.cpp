#include "sync/RunSupport.h"

#include "filesvc/PathUtil.h"

#include <memory>

namespace orv {

Path ListFolderOf(Platform& platform) {
    auto dataHome = NormalizePath(platform.GetSpecialFolder(SpecialFolder::DataHome).native());
    const std::string logon = platform.LogonName();
    if (!dataHome || !IsSingleFolderName(logon))
        return {};
    return *dataHome / std::string(kApplicationName) / logon;
}

std::function<void(const std::string&)> MakeWorkerReporter(ReportQueue& queue, std::string subject,
                                                           std::size_t limit) {
    auto count = std::make_shared<std::size_t>(0);
    return [&queue, subject = std::move(subject), limit, count](const std::string& text) {
        if (*count > limit)
            return;
        ++*count;
        if (*count > limit) {
            queue.Push(subject + ": further entries were left alone");
            return;
        }
        queue.Push(subject + ": " + text);
    };
}

void PassOnReports(AppEvents& events, ReportQueue& queue) {
    for (const std::string& text : queue.Take())
        events.Report(text);
}

bool IsSingleFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
           name.find('\0') == name.npos;
}

bool IsSameOrInside(const Path& inner, const Path& outer) {
    return GetRootLength(inner.native(), outer.native()) != 0;
}

} // namespace orv
