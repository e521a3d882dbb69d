/*
 * Reads this process's mount table from /proc/self/mountinfo, parses each line into a MountEntry
 * (device numbers, mount point, filesystem type and source), and finds the entry that holds a
 * path. ReadMountTable gathers the whole file before ParseMountInfo splits it into lines and then
 * fields. FindMount compares text only, so it needs a path already passed through CanonicalPath;
 * otherwise a mount reached through a symbolic link would be missed.
 */
#include "platform/linux/LinuxMounts.h"

#include "platform/linux/LinuxSys.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orv::lx {

namespace {

// Mount points and sources carry space, tab, newline and backslash as octal escapes.
std::string Unescape(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    // Only a backslash followed by three octal digits is decoded, and the first digit must be at
    // most 3 so the value fits a byte. For example, \040 gives 0*64+4*8+0 = 32, a space. Any other
    // backslash is kept as it stands.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Runs of spaces produce no empty fields, so leading, trailing or doubled spaces never shift the
// field numbers that ParseMountInfo relies on.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Both parts must be whole decimal numbers with nothing after them: "8:1" gives 8 and 1, while
// "8:" and "8:1x" are refused.
bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string majorText(text.substr(0, colon));
    std::string minorText(text.substr(colon + 1));
    char* end = nullptr;
    major = static_cast<unsigned>(std::strtoul(majorText.c_str(), &end, 10));
    if (end == majorText.c_str() || *end != '\0')
        return false;
    minor = static_cast<unsigned>(std::strtoul(minorText.c_str(), &end, 10));
    return end != minorText.c_str() && *end == '\0';
}

// True when the path is the mount point itself or lies below it at a separator. For "/home", both
// "/home" and "/home/u" match, but "/homes" does not; the root holds everything.
bool IsWithin(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/")
        return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::vector<std::string_view> fields = SplitFields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source options
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // A line is dropped when it has too few fields, when no "-" is found (separator then
        // equals the field count), or when two fields do not follow the "-"; an empty line is
        // dropped the same way.
        if (fields.size() < 7 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        if (!ParseDevice(fields[2], entry.major, entry.minor))
            continue;
        entry.mountPoint = Unescape(fields[4]);
        entry.fsType = Unescape(fields[separator + 1]);
        entry.source = Unescape(fields[separator + 2]);
        table.push_back(std::move(entry));
    }
    return table;
}

std::vector<MountEntry> ReadMountTable() {
    std::string text;
    UniqueFd fd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    // A table that cannot be opened reads as empty; an interrupted read is retried, and a failed
    // read keeps the text gathered so far.
    if (!fd.valid())
        return {};
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return ParseMountInfo(text);
}

const MountEntry* FindMount(const std::vector<MountEntry>& table, const Path& canonicalPath) {
    const std::string path = canonicalPath.string();
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : table) {
        const std::string& point = entry.mountPoint.native();
        if (!IsWithin(path, point))
            continue;
        if (best == nullptr || point.size() >= best->mountPoint.native().size())
            best = &entry;
    }
    return best;
}

Result<Path> CanonicalPath(const Path& path) {
    // realpath with a null buffer allocates its result, which is copied into the Path and then
    // freed; a missing entry returns its errno.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return Result<Path>::Error(LastError());
    Path result(resolved);
    std::free(resolved);
    return result;
}

} // namespace orv::lx
