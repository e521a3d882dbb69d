// Moving entries to the trash as the freedesktop.org Trash specification lays it out, so that
// file managers and trash-cli list and restore them: the home trash for the filesystem of the
// user's data folder, a trash at the top of every other filesystem.

#include "platform/linux/LinuxMounts.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using lx::LastError;
using lx::UniqueFd;

namespace {

constexpr int kNameAttempts = 10000;
constexpr std::string_view kInfoSuffix = ".trashinfo";

struct TrashTarget {
    Path folder;       // holds files/ and info/
    std::string where; // the Path= value of the item
};

// Every byte outside the unreserved URL characters as %XX, so names that are not UTF-8 come
// back byte for byte.
std::string PercentEncode(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0xF];
        }
    }
    return text;
}

std::string LocalTimeNow() {
    tzset();
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A folder of this user's only, created when missing; an existing link or a folder of
// somebody else is never used.
ErrorCode EnsurePrivateFolder(const Path& path) {
    if (mkdir(path.c_str(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return LastError();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return LastError();
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return st.st_uid == getuid() ? 0 : EACCES;
}

// Missing folders of the home trash's path; an existing one may be a link (a user may keep the
// trash on another disk that way).
ErrorCode EnsureFolders(const Path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (path.has_relative_path()) {
        if (ErrorCode e = EnsureFolders(path.parent_path()); e != 0)
            return e;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return LastError();
    return 0;
}

ErrorCode PrepareTrashFolder(const Path& folder) {
    if (ErrorCode e = EnsurePrivateFolder(folder / "files"); e != 0)
        return e;
    return EnsurePrivateFolder(folder / "info");
}

// $topdir/.Trash/$uid when the administrator set up a shared trash (a real folder with the
// sticky bit), else $topdir/.Trash-$uid.
Result<Path> TopdirTrashFolder(const Path& topdir) {
    const std::string uid = std::to_string(getuid());
    const Path shared = topdir / ".Trash";
    struct stat st {};
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
        const Path mine = shared / uid;
        if (EnsurePrivateFolder(mine) == 0 && PrepareTrashFolder(mine) == 0)
            return mine;
    }
    const Path own = topdir / (".Trash-" + uid);
    if (ErrorCode e = EnsurePrivateFolder(own); e != 0)
        return Result<Path>::Error(e);
    if (ErrorCode e = PrepareTrashFolder(own); e != 0)
        return Result<Path>::Error(e);
    return own;
}

Result<TrashTarget> ChooseTrash(const Path& original, dev_t device, const Path& dataHome) {
    using R = Result<TrashTarget>;
    if (!dataHome.empty()) {
        const Path homeTrash = dataHome / "Trash";
        struct stat st {};
        if (stat(lx::NearestExisting(homeTrash).c_str(), &st) == 0 && st.st_dev == device) {
            if (ErrorCode e = EnsureFolders(homeTrash); e != 0)
                return R::Error(e);
            if (ErrorCode e = PrepareTrashFolder(homeTrash); e != 0)
                return R::Error(e);
            return TrashTarget{homeTrash, PercentEncode(original.native())};
        }
    }
    const std::vector<lx::MountEntry> table = lx::ReadMountTable();
    const lx::MountEntry* mount = lx::FindMount(table, original.parent_path());
    if (mount == nullptr)
        return R::Error(ENOENT);
    Result<Path> folder = TopdirTrashFolder(mount->mountPoint);
    if (!folder)
        return R::Error(folder.error());
    const Path relative = original.lexically_relative(mount->mountPoint);
    return TrashTarget{*folder, PercentEncode(relative.native())};
}

ErrorCode WriteInfo(int fd, const std::string& where) {
    const std::string text =
        "[Trash Info]\nPath=" + where + "\nDeletionDate=" + LocalTimeNow() + "\n";
    if (ErrorCode e = lx::WriteAll(fd, text.data(), text.size()); e != 0)
        return e;
    // The record must be on disk before the item moves, or a crash leaves an item nobody
    // can find the origin of.
    return fsync(fd) == 0 ? 0 : LastError();
}

// Claims a name with its .trashinfo first (O_EXCL makes the claim), then moves the item in.
// Gives where the item now lies.
Result<Path> MoveInto(const TrashTarget& trash, const Path& item) {
    const std::string leaf = item.filename().string();
    for (int n = 1; n <= kNameAttempts; ++n) {
        std::string number;
        if (n > 1) {
            number = ".";
            number += std::to_string(n);
        }
        const std::string infoName = lx::FitName(leaf, number + std::string(kInfoSuffix));
        const std::string name = infoName.substr(0, infoName.size() - kInfoSuffix.size());
        const Path infoPath = trash.folder / "info" / infoName;
        UniqueFd info(open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!info.valid()) {
            if (errno == EEXIST)
                continue;
            return Result<Path>::Error(LastError());
        }
        ErrorCode e = WriteInfo(info.get(), trash.where);
        if (ErrorCode closed = info.Close(); e == 0)
            e = closed;
        const Path filesPath = trash.folder / "files" / name;
        if (e == 0) {
            e = lx::RenameNoReplace(item, filesPath);
            if (e == 0)
                return filesPath;
        }
        unlink(infoPath.c_str());
        // A leftover in files/ without its record takes the name as well.
        if (e != EEXIST)
            return Result<Path>::Error(e);
    }
    return Result<Path>::Error(EEXIST);
}

} // namespace

ErrorCode LinuxPlatform::MoveToTrash(const Path& path, Path* trashedAs) {
    if (!lx::IsUsable(path) || !path.has_relative_path() || path.filename().empty())
        return EINVAL;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return LastError();
    Result<Path> parent = lx::CanonicalPath(path.parent_path());
    if (!parent)
        return parent.error();
    const Path original = *parent / path.filename();

    Result<TrashTarget> trash =
        ChooseTrash(original, st.st_dev, GetSpecialFolder(SpecialFolder::DataHome));
    if (!trash)
        return trash.error();

    // Moving a folder to another parent rewrites its "..", which needs write permission on
    // the folder itself: a read-only folder is opened up for the move and closed again after.
    const bool openUp = S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    if (openUp && chmod(original.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return LastError();
    Result<Path> trashed = MoveInto(*trash, original);
    // Either way the folder gets its read-only state back, so that a restore returns it as
    // it was.
    if (openUp)
        chmod(trashed ? trashed->c_str() : original.c_str(), st.st_mode & 07777);
    if (trashed && trashedAs)
        *trashedAs = *trashed;
    return trashed.error();
}

ErrorCode LinuxPlatform::RestoreFromTrash(const Path& trashed, const Path& to) {
    if (!lx::IsUsable(trashed) || !lx::IsUsable(to) || trashed.filename().empty() ||
        trashed.parent_path().filename() != "files")
        return EINVAL;
    const Path info = trashed.parent_path().parent_path() / "info" /
                      (trashed.filename().native() + std::string(kInfoSuffix));
    struct stat st {};
    if (lstat(info.c_str(), &st) != 0)
        return LastError();
    if (ErrorCode e = lx::RenameNoReplace(trashed, to); e != 0)
        return e;
    // The item is back: a record left behind would only show a ghost in the trash.
    unlink(info.c_str());
    return 0;
}

} // namespace orv
