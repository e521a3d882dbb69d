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

ReportSink MakeWorkerReporter(ReportQueue& queue, ReportFeature feature, std::string subject,
                              std::size_t limit) {
    auto count = std::make_shared<std::size_t>(0);
    return [&queue, feature, subject = std::move(subject), limit, count](Report report) {
        if (*count > limit)
            return;
        ++*count;
        if (*count > limit)
            report = Report{.code = ReportCode::FurtherEntriesLeftOut};
        report.feature = feature;
        report.subject = subject;
        queue.Push(std::move(report));
    };
}

void PassOnReports(AppEvents& events, ReportQueue& queue) {
    for (const Report& report : queue.Take())
        events.Report(report);
}

bool IsSingleFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
           name.find('\0') == name.npos;
}

bool IsSameOrInside(const Path& inner, const Path& outer) {
    return GetRootLength(inner.native(), outer.native()) != 0;
}

} // namespace orv
