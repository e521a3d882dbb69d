/*
 * Gathers the folders a run fences off: the Mirror folder with its copy and shadow folders, the
 * twin folder and the per-user list folder under the data home. It also builds reporters that
 * worker threads use to queue capped messages, which PassOnReports later hands to the app's
 * events, and it checks names and containment.
 */
#include "mirror/RunSupport.h"

#include "filesvc/PathUtil.h"

#include <memory>

namespace orv {

namespace {

void AddIfUsable(std::vector<Path>& paths, const std::optional<Path>& path) {
    // A root path is never added.
    if (path && *path != "/")
        paths.push_back(*path);
}

} // namespace

std::vector<Path> RunFencePaths(AppState& state) {
    std::vector<Path> paths;
    if (auto mirror = NormalizePath(state.mirror.folder)) {
        AddIfUsable(paths, mirror);
        // Only a single name is joined, so the added path stays one level below the Mirror folder.
        if (IsSingleFolderName(state.mirror.copyName))
            paths.push_back(*mirror / state.mirror.copyName);
        if (IsSingleFolderName(state.mirror.shadowName))
            paths.push_back(*mirror / state.mirror.shadowName);
    }
    AddIfUsable(paths, NormalizePath(state.twin.folder));
    const Path lists = ListFolderOf(state.platform);
    if (!lists.empty())
        paths.push_back(lists);
    return paths;
}

Path ListFolderOf(Platform& platform) {
    auto dataHome = NormalizePath(platform.GetSpecialFolder(SpecialFolder::DataHome).native());
    const std::string logon = platform.LogonName();
    if (!dataHome || !IsSingleFolderName(logon))
        return {};
    return *dataHome / std::string(kApplicationName) / logon;
}

std::function<void(const std::string&)> MakeWorkerReporter(ReportQueue& queue, std::string subject,
                                                           std::size_t limit) {
    // Kept in a shared pointer so that every copy of the returned function shares one count; the
    // queue must outlive them all.
    auto count = std::make_shared<std::size_t>(0);
    return [&queue, subject = std::move(subject), limit, count](const std::string& text) {
        // With limit 2, calls one and two push their text, call three pushes only the "further
        // entries" note, and later calls push nothing.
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

void PassOnReports(AppState& state, ReportQueue& queue) {
    for (const std::string& text : queue.Take())
        state.events.Report(text);
}

bool IsSingleFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
           name.find('\0') == name.npos;
}

bool IsSameOrInside(const Path& inner, const Path& outer) {
    return GetRootLength(inner.native(), outer.native()) != 0;
}

} // namespace orv
