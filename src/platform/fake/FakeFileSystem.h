#pragma once

// The in-memory tree behind FakePlatform: folders, files and symbolic links with POSIX-like
// lookup rules (intermediate links followed, ENOENT vs ENOTDIR, case folding per mount).
// Not thread-safe on its own: FakePlatform holds one mutex around every use.

#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// Order in which a folder's entries are enumerated.
enum class FakeOrder : std::uint8_t {
    Insertion, // the order in which the entries were created (the default)
    Reversed,  // newest entry first
    Explicit,  // the names given to SetExplicitOrder first, then the rest in insertion order
};

// What a test chooses for a mounted filesystem.
struct FakeVolume {
    std::string label;
    std::string fsType = "ext4";
    int driveType = kDriveFixed;
    std::uint64_t totalBytes = std::uint64_t{1} << 40;
    bool foldsCase = false; // lookups match names ASCII-case-insensitively (vfat, exfat)
    // Last-write times set with SetLastWriteTime are kept rounded down to this step (ns).
    std::int64_t timeStepNs = 1;
    // A filesystem that refuses chmod (fusefat): copies onto it take this mode, not their
    // source's.
    std::optional<std::uint32_t> fixedMode{};
};

struct FakeMount {
    FakeVolume volume;
    std::uint64_t device = 0;
    std::optional<DiskSpace> fixedSpace; // set by the test; else computed from file sizes
    int syncCount = 0;
};

struct FakeNode;
using FakeNodePtr = std::shared_ptr<FakeNode>;

struct FakeChild {
    std::string name;
    FakeNodePtr node;
};

struct FakeNode {
    EntryKind kind = EntryKind::Folder;
    std::string data; // file bytes, or the target of a symbolic link
    std::int64_t birthNs = 0;
    std::int64_t mtimeNs = 0;
    // Every change of the node gives it a new one, even within one instant of the fake clock.
    std::int64_t ctimeNs = 0;
    std::uint32_t mode = 0755;
    std::uint64_t inode = 0;
    std::shared_ptr<FakeMount> mount; // set on the root folder of a mounted filesystem
    FakeNodePtr covered;              // on a mounted root: the folder it hides until unmounted
    std::vector<FakeChild> children;  // insertion order
    FakeOrder order = FakeOrder::Insertion;
    std::vector<std::string> explicitOrder;
    bool held = false; // an exclusive open or a file lock holds it
    // A folder taken out of the tree for good: what still refers to it (a held folder) finds
    // it empty, and nothing can be made in it.
    bool removed = false;

    bool IsFolder() const { return kind == EntryKind::Folder; }
};

// Where a path leads: the folder that holds (or would hold) its last component, and the node
// when it exists.
struct FakeLookup {
    ErrorCode error = 0;   // failure before the last component (ENOENT, ENOTDIR, ELOOP, EINVAL)
    FakeNodePtr parent;    // null for "/"
    Path parentPath;       // canonical path of `parent`
    std::string name;      // stored name when found, else the name as given
    FakeNodePtr node;      // null when the last component does not exist
    std::size_t index = 0; // position of `node` among parent->children
    std::shared_ptr<FakeMount> mount; // filesystem of the parent (of the root for "/")
    Path mountPath;                   // where that filesystem is mounted
    FakeNodePtr mountRoot;            // its root folder

    Path canonical() const { return parent ? parentPath / name : Path("/"); }
    // Filesystem of the node itself: its own when it is a mount point.
    const std::shared_ptr<FakeMount>& nodeMount() const {
        return node && node->mount ? node->mount : mount;
    }
    const FakeNodePtr& nodeMountRoot() const { return node && node->mount ? node : mountRoot; }
};

class FakeFileSystem {
public:
    FakeFileSystem();

    // Resolves an absolute path. Intermediate symbolic links are followed; the last one only
    // with `followFinal`. Relative or empty paths give EINVAL.
    FakeLookup Resolve(const Path& path, bool followFinal) const;
    // The deepest existing node on the way to `path` (following links), for volume queries.
    FakeLookup ResolveNearest(const Path& path) const;

    FakeNodePtr NewNode(EntryKind kind, std::int64_t nowNs);
    // A status-change time not given before: at least `nowNs`.
    std::int64_t NextChangeNs(std::int64_t nowNs) {
        lastChangeNs_ = std::max(nowNs, lastChangeNs_ + 1);
        return lastChangeNs_;
    }
    // Adds `node` under `parent` as `name` (no check for an existing name).
    static void Attach(FakeNode& parent, const std::string& name, FakeNodePtr node);
    static void Detach(FakeNode& parent, std::size_t index);
    // Marks a folder and every folder below it (on the same filesystem) removed.
    static void MarkRemoved(FakeNode& node);
    static std::optional<std::size_t> FindChild(const FakeNode& folder, const std::string& name,
                                                bool foldCase);
    // Children in enumeration order.
    static std::vector<FakeChild> Enumerate(const FakeNode& folder);

    EntryInfo Info(const FakeLookup& found) const;
    static EntryInfo Info(const FakeNode& node, const std::string& name, const FakeMount& mount);

    // Bytes of all files of the filesystem mounted at `mountRoot` (other mounts excluded).
    static std::uint64_t UsedBytes(const FakeNode& mountRoot);
    DiskSpace Space(const FakeLookup& found) const;

    // Sorted relative paths below `folder`: folders end in "/", links read "name -> target".
    static std::vector<std::string> Listing(const FakeNode& folder);

    std::shared_ptr<FakeMount> NewMount(const FakeVolume& volume);

    const FakeNodePtr& root() const { return root_; }

private:
    FakeLookup ResolveDepth(const Path& path, bool followFinal, int depth) const;

    FakeNodePtr root_;
    std::uint64_t nextInode_ = 2;
    std::int64_t lastChangeNs_ = 0;
    std::uint64_t nextDevice_ = 1;
};

} // namespace orv
