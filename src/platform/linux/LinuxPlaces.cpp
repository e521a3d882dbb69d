// The user's folders: home, the XDG base folders and the XDG user folders (user-dirs.dirs).

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {

// lexically_normal keeps a trailing separator (it leaves "/home/u/" unchanged), so it is stripped
// here; a lone "/" is kept.
Path WithoutTrailingSeparator(Path path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return Path(text);
}

// An environment value the XDG rules accept: set, and an absolute path.
Path AbsoluteFromEnvironment(const char* name) {
    // An unset or relative value gives an empty path, which every caller treats as absent.
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return WithoutTrailingSeparator(Path(value).lexically_normal());
}

// HOME is preferred; otherwise the home folder from the real user id's password entry is used, and
// the result is empty when there is no entry or its home is not absolute.
Path HomeFolder() {
    if (Path home = AbsoluteFromEnvironment("HOME"); !home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return WithoutTrailingSeparator(Path(found->pw_dir).lexically_normal());
}

Path ConfigHome(const Path& home) {
    Path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    // The result is empty only when both XDG_CONFIG_HOME and the home folder are unusable.
    return !config.empty() || home.empty() ? config : home / ".config";
}

// One value of user-dirs.dirs: a double-quoted text that starts with "$HOME" or "/", with
// backslash escapes, as xdg-user-dirs writes it.
Path ParseUserDirValue(std::string_view value, const Path& home) {
    if (value.size() < 2 || value.front() != '"')
        return {};
    value.remove_prefix(1);
    std::string text;
    // Traced with home "/home/u": "$HOME/Music" in quotes loses its opening quote and then
    // "$HOME", so text starts as "/home/u". The loop adds "/Music" and stops at the closing quote,
    // giving "/home/u/Music". "$HOMEX" is refused, because $HOME must be followed by "/" or the
    // quote.
    if (value.rfind("$HOME", 0) == 0) {
        value.remove_prefix(5);
        if (!value.empty() && value.front() != '/' && value.front() != '"')
            return {};
        if (home.empty())
            return {};
        text = home.native();
    } else if (value.front() != '/') {
        return {};
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            return WithoutTrailingSeparator(Path(text).lexically_normal());
        // A backslash makes the next character literal, whatever it is, so an escaped quote does
        // not end the value.
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        // No path holds a NUL: the folder would be the one named by what comes before it.
        if (value[i] == '\0')
            return {};
        text += value[i];
    }
    return {}; // no closing quote
}

// The value of `key` in user-dirs.dirs; the last assignment wins, as when a shell sources it.
Path FindUserDir(std::string_view content, std::string_view key, const Path& home) {
    Path found;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.rfind(key, 0) != 0)
            continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // Matching the key as a prefix would also accept a longer key, but the check for "=" after
        // the blanks rejects it; lines starting with "#" never match at all.
        if (line.empty() || line.front() != '=')
            continue;
        line.remove_prefix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // A value that fails to parse leaves any earlier valid value in place.
        if (Path value = ParseUserDirValue(line, home); !value.empty())
            found = value;
    }
    return found;
}

// Links a user folder to its user-dirs.dirs key and to the name used under home when the file
// gives none.
struct UserDirName {
    SpecialFolder which;
    std::string_view key;
    std::string_view fallback; // the folder under home that xdg-user-dirs would create
};

constexpr UserDirName kUserDirs[] = {
    {SpecialFolder::Desktop, "XDG_DESKTOP_DIR", "Desktop"},
    {SpecialFolder::Documents, "XDG_DOCUMENTS_DIR", "Documents"},
    {SpecialFolder::Music, "XDG_MUSIC_DIR", "Music"},
    {SpecialFolder::Pictures, "XDG_PICTURES_DIR", "Pictures"},
    {SpecialFolder::Videos, "XDG_VIDEOS_DIR", "Videos"},
    {SpecialFolder::Downloads, "XDG_DOWNLOAD_DIR", "Downloads"},
};

} // namespace

// Each call reads the environment afresh, and for user folders the user-dirs.dirs file too, so
// changes show at once. Any result may be empty when the home folder or the variable is unknown.
Path LinuxPlatform::GetSpecialFolder(SpecialFolder which) {
    const Path home = HomeFolder();
    switch (which) {
    case SpecialFolder::Home:
        return home;
    case SpecialFolder::ConfigHome:
        return ConfigHome(home);
    case SpecialFolder::Autostart: {
        Path config = ConfigHome(home);
        return config.empty() ? config : config / "autostart";
    }
    case SpecialFolder::DataHome: {
        Path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
        return !data.empty() || home.empty() ? data : home / ".local" / "share";
    }
    case SpecialFolder::RuntimeDir:
        // The runtime folder has no fallback: when the variable is unset, the result is empty.
        return AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    default:
        break;
    }
    // Only the six kinds listed in kUserDirs find a match in this loop; any other kind reaching it
    // ends up empty.
    for (const UserDirName& dir : kUserDirs) {
        if (dir.which != which)
            continue;
        const Path config = ConfigHome(home);
        if (!config.empty()) {
            Result<std::string> content = ReadWholeFile(config / "user-dirs.dirs");
            if (content) {
                if (Path found = FindUserDir(*content, dir.key, home); !found.empty())
                    return found;
            }
        }
        // A missing file, key or valid value falls back to the folder under home, for example
        // "/home/u/Downloads".
        return home.empty() ? home : home / dir.fallback;
    }
    return {};
}

} // namespace orv
