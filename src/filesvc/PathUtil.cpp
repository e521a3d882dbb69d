/*
 * Lexical path helpers, folder-chain creation, ";" record fields, time text and link following,
 * none keeping state between calls. Most operations run input through NormalizePath first and
 * refuse what it rejects. MakeFolderChain walks the normalised text level by level through
 * EnsureFolderLevel. FormatLocalTime builds the calendar fields itself from a fixed offset rather
 * than asking the C library for a time zone.
 */
#include "filesvc/PathUtil.h"

#include <array>
#include <chrono>
#include <ctime>
#include <vector>

namespace orv {

// Purely lexical, with no filesystem access: "/a/../../b/." keeps "a", drops it at the first "..",
// ignores the second ".." at the root, adds "b" and skips ".", giving "/b". Repeated slashes leave
// empty parts, which are skipped.
std::optional<Path> NormalizePath(std::string_view text) {
    if (text.empty() || text.front() != '/')
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string_view::npos)
            slash = text.size();
        std::string_view part = text.substr(pos, slash - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    if (parts.empty())
        return Path("/");
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return Path(out);
}

namespace {

// One level of the chain: 0 when a folder stands there at the end.
ErrorCode EnsureFolderLevel(Platform& platform, const Path& level) {
    auto info = platform.Status(level);
    if (info)
        return info->IsFolder() ? 0 : ENOTDIR;
    if (!IsNotFound(info.error()))
        return info.error();
    // Any result but EEXIST, success included, is final; only EEXIST needs a second look at what
    // now stands there.
    ErrorCode made = platform.CreateFolder(level);
    if (made != EEXIST)
        return made;
    // Someone else created it meanwhile; accept it only when it is a folder.
    auto again = platform.Status(level);
    if (!again)
        return again.error();
    return again->IsFolder() ? 0 : ENOTDIR;
}

} // namespace

ErrorCode MakeFolderChain(Platform& platform, const Path& path) {
    auto normal = NormalizePath(path.native());
    if (!normal)
        return EINVAL;
    const std::string& text = normal->native();
    // The root has no level to create, so it is only checked.
    if (text == "/") {
        auto info = platform.Status(*normal);
        if (!info)
            return info.error();
        return info->IsFolder() ? 0 : ENOTDIR;
    }
    // Top down, so every missing level is made below an existing folder; levels that exist
    // are left as they are.
    std::size_t pos = 1;
    // For "/a/b": pos 1 finds the slash at 2 and ensures "/a"; pos 3 finds none, so slash becomes
    // 4 and "/a/b" is ensured; pos 5 then ends the loop.
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos)
            slash = text.size();
        if (ErrorCode error = EnsureFolderLevel(platform, Path(text.substr(0, slash))))
            return error;
        pos = slash + 1;
    }
    return 0;
}

bool CreateDirectoryChain(Platform& platform, const Path& path) {
    return MakeFolderChain(platform, path) == 0;
}

bool IsSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
           name.find('\0') == name.npos;
}

std::string GetPathLeaf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

// Only single-byte ASCII characters are compared, so the bytes of multibyte UTF-8 characters, all
// 0x80 or above, are always kept.
std::string RemoveNameChars(std::string_view name) {
    constexpr std::string_view kReserved = "\\/:,;*?\"<>|";
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (kReserved.find(c) == std::string_view::npos)
            out += c;
    return out;
}

std::string JoinFields(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out += a;
    out += ';';
    out += b;
    return out;
}

// For "a;b;c" this returns "a" and leaves "b;c"; the final "c" has no ";", so it comes back empty
// and stays in the record.
std::string TakeField(std::string& record) {
    std::size_t semicolon = record.find(';');
    if (semicolon == std::string::npos)
        return {};
    std::string field = record.substr(0, semicolon);
    record.erase(0, semicolon + 1);
    return field;
}

// Cuts whole trailing components off `path` until it equals `root`. For path "/a/b/c" and root
// "/a/b" it gives 4, but for path "/a/bc" it gives 0. Root "/" matches only the path "/" itself,
// because cutting "/a" leaves the empty text.
std::size_t GetRootLength(std::string_view path, std::string_view root) {
    std::string_view candidate = path;
    while (candidate.size() >= root.size()) {
        if (candidate.size() == root.size() && candidate == root)
            return root.size();
        std::size_t slash = candidate.rfind('/');
        if (slash == std::string_view::npos)
            break;
        candidate = candidate.substr(0, slash);
        if (candidate.empty())
            break;
    }
    return 0;
}

std::string FormatLocalTime(std::string_view format, std::int64_t unixSeconds,
                            std::int32_t utcOffsetSeconds) {
    using namespace std::chrono;
    // Far beyond any calendar year the types below can hold: the conversion fails.
    constexpr std::int64_t kSecondLimit = 365LL * 30000 * 86400;
    if (unixSeconds > kSecondLimit || unixSeconds < -kSecondLimit)
        return {};
    const std::int64_t local = unixSeconds + utcOffsetSeconds;
    // Floor division, so instants before 1970 fall on the right day.
    std::int64_t days = local / 86400;
    std::int64_t secondsOfDay = local % 86400;
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        --days;
    }
    const sys_days day{std::chrono::days{days}};
    const year_month_day ymd{day};
    if (!ymd.ok())
        return {};
    const std::chrono::days yearStart =
        day - sys_days{year_month_day{ymd.year(), January, std::chrono::day{1}}};

    // Filled field by field; tm_isdst 0 because the offset already holds any daylight shift.
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(secondsOfDay / 3600);
    tm.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secondsOfDay % 60);
    tm.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    tm.tm_yday = static_cast<int>(yearStart.count());
    tm.tm_isdst = 0;

    const std::string fmt(format);
    std::array<char, 128> buffer{};
    std::size_t length = std::strftime(buffer.data(), buffer.size(), fmt.c_str(), &tm);
    // strftime returns 0 when the text does not fit in 127 characters and when it is empty, so
    // either gives the empty result.
    if (length == 0 || length > 127)
        return {};
    return std::string(buffer.data(), length);
}

Path GetProgramPath(Platform& platform, bool full) {
    Path program = platform.ProgramPath();
    if (full)
        return program;
    const std::string& text = program.native();
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return program;
    // "/x" gives "/" rather than the empty text; "/usr/bin/x" gives "/usr/bin".
    if (slash == 0)
        return Path("/");
    return Path(text.substr(0, slash));
}

Path FollowFileLinks(Platform& platform, const Path& file) {
    Path at = file;
    for (int hops = 0; hops < 40; ++hops) {
        auto status = platform.Status(at);
        if (!status || !status->IsSymlink())
            return at;
        auto target = platform.ReadSymlink(at);
        // A relative target counts from the link's own folder. A link whose target does not exist
        // ends the walk at that target, so a later write creates the file there.
        if (!target || target->empty())
            return file;
        const Path next(*target);
        at = (next.is_absolute() ? next : at.parent_path() / next).lexically_normal();
    }
    return file;
}

} // namespace orv
