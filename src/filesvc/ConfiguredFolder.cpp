#include "filesvc/ConfiguredFolder.h"

#include "filesvc/PathUtil.h"

#include <iterator>

namespace orv {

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

} // namespace orv
