#include "sync/RunSupport.h"

#include "filesvc/PathUtil.h"

#include <iterator>
#include <memory>

namespace orv {

Path ListFolderOf(Platform& platform) {
    auto dataHome = NormalizePath(platform.GetSpecialFolder(SpecialFolder::DataHome).native());
    const std::string logon = platform.LogonName();
    if (!dataHome || !IsSingleFolderName(logon))
        return {};
    return ResolveConfiguredFolder(platform,
                                   (*dataHome / std::string(kApplicationName) / logon).native())
        .value_or(Path());
}

namespace {

// More links than this on one path is a loop, as the kernel counts it.
constexpr int kMaxLinkHops = 40;

Path Joined(Path path, Path::iterator from, Path::iterator to) {
    for (; from != to; ++from)
        path /= *from;
    return path;
}

// Resolves the normalised `path` level by level. With `whole` every level must exist and the
// result is an existing entry; otherwise the first missing level and the rest stay as written.
std::optional<Path> ResolveLevels(Platform& platform, const Path& path, bool whole, int& hops) {
    Path resolved("/");
    auto it = path.begin();
    if (it != path.end() && *it == "/")
        ++it;
    for (; it != path.end(); ++it) {
        const Path candidate = resolved / *it;
        auto next = std::next(it);
        auto status = platform.Status(candidate);
        if (!status || (!status->IsSymlink() && !status->IsFolder() && next != path.end())) {
            if (whole)
                return std::nullopt;
            return Joined(candidate, next, path.end());
        }
        if (!status->IsSymlink()) {
            resolved = candidate;
            continue;
        }
        std::optional<Path> target;
        if (++hops <= kMaxLinkHops) {
            if (auto text = platform.ReadSymlink(candidate); text && !text->empty()) {
                const Path link(*text);
                if (auto normal = NormalizePath(
                        (link.is_absolute() ? link : resolved / link).lexically_normal().native()))
                    target = ResolveLevels(platform, *normal, true, hops);
            }
        }
        const auto targetStatus =
            target ? platform.Status(*target) : Result<EntryInfo>::Error(ENOENT);
        if (!targetStatus || !targetStatus->IsFolder()) {
            if (whole)
                return std::nullopt;
            return Joined(candidate, next, path.end());
        }
        resolved = *target;
    }
    return resolved;
}

} // namespace

std::optional<Path> ResolveConfiguredFolder(Platform& platform, std::string_view text) {
    auto normal = NormalizePath(text);
    if (!normal)
        return std::nullopt;
    int hops = 0;
    return ResolveLevels(platform, *normal, false, hops);
}

bool SameFolder(Platform& platform, const Path& a, const Path& b) {
    auto first = platform.Status(a);
    auto second = platform.Status(b);
    return first && second && first->IsFolder() && second->IsFolder() &&
           first->device == second->device && first->inode == second->inode;
}

ErrorCode ProbeKeepingRoot(Platform& platform, const Path& folder) {
    auto status = platform.Status(folder);
    if (!status)
        return status.error();
    if (!status->IsFolder())
        return ENOTDIR;
    // A name of our own, made only where nothing stands, so that a file of the user's that
    // happens to carry it is never emptied or removed.
    auto file = Result<std::unique_ptr<OutputFile>>::Error(EEXIST);
    Path probe;
    for (int attempt = 1; attempt <= 8 && !file && file.error() == EEXIST; ++attempt) {
        probe = folder /
                (".Orvanta probe" + (attempt == 1 ? std::string() : " " + std::to_string(attempt)));
        file = platform.OpenOutput(probe, OutputMode::CreateNew, false);
    }
    if (!file)
        return file.error();
    const ErrorCode closed = (*file)->Close();
    file->reset();
    const ErrorCode removed = platform.RemoveFile(probe);
    return closed != 0 ? closed : removed;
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

bool IsSameOrInsideFolder(Platform& platform, const Path& inner, const Path& outer) {
    if (IsSameOrInside(inner, outer))
        return true;
    const auto target = platform.Status(outer);
    if (!target || !target->IsFolder())
        return false;
    for (Path level = inner;; level = level.parent_path()) {
        const auto here = platform.Status(level);
        if (here && here->IsFolder() && here->device == target->device &&
            here->inode == target->inode)
            return true;
        if (!level.has_relative_path())
            return false;
    }
}

} // namespace orv
