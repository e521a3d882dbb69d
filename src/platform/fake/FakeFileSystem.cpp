/*
 * Keeps the in-memory tree that the fake platform's calls read and change, with lookups that
 * follow the POSIX rules and helpers that build, list and measure it. Nodes are shared pointers,
 * so one node can sit under several names (hard links), and `mount` on a folder marks the root of
 * another filesystem. Resolve walks a path from the root one name at a time, follows links by
 * rebuilding the path and starting again, and records the filesystem last crossed. Inode, device
 * and change-time counters live in the object, so every node and mount made through it gets fresh
 * numbers.
 */
#include "platform/fake/FakeFileSystem.h"

#include <algorithm>
#include <cerrno>

namespace orv {

namespace {

constexpr int kMaxLinkDepth = 40; // as the kernel's own limit on nested links

// Folds ASCII only; bytes outside 'A'..'Z', UTF-8 included, compare as they are.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b, bool foldCase) {
    if (!foldCase) {
        return a == b;
    }
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

void ListInto(const FakeNode& folder, const Path& prefix, std::vector<std::string>& out) {
    for (const FakeChild& child : folder.children) {
        // Paths are built relative to the listed folder, so the top level reads "a" rather than
        // "/a".
        const Path relative = prefix.empty() ? Path(child.name) : prefix / child.name;
        switch (child.node->kind) {
        case EntryKind::Folder:
            out.push_back(relative.native() + "/");
            // Recursion also enters mounted roots, so a listing covers every filesystem below the
            // folder.
            ListInto(*child.node, relative, out);
            break;
        case EntryKind::Symlink:
            out.push_back(relative.native() + " -> " + child.node->data);
            break;
        default:
            out.push_back(relative.native());
            break;
        }
    }
}

} // namespace

FakeFileSystem::FakeFileSystem() {
    // The root folder gets inode 2 and the first change time, and the default volume becomes
    // device 1.
    root_ = NewNode(EntryKind::Folder, 0);
    root_->mount = NewMount(FakeVolume{});
}

std::shared_ptr<FakeMount> FakeFileSystem::NewMount(const FakeVolume& volume) {
    auto mount = std::make_shared<FakeMount>();
    mount->volume = volume;
    mount->device = nextDevice_++;
    return mount;
}

FakeNodePtr FakeFileSystem::NewNode(EntryKind kind, std::int64_t nowNs) {
    auto node = std::make_shared<FakeNode>();
    node->kind = kind;
    node->birthNs = nowNs;
    node->mtimeNs = nowNs;
    // Comes from the shared counter, so two nodes made at the same fake instant still get
    // different ctimes.
    node->ctimeNs = NextChangeNs(nowNs);
    node->mode = kind == EntryKind::Folder ? 0755 : kind == EntryKind::Symlink ? 0777 : 0644;
    node->inode = nextInode_++;
    return node;
}

void FakeFileSystem::Attach(FakeNode& parent, const std::string& name, FakeNodePtr node) {
    parent.children.push_back(FakeChild{name, std::move(node)});
}

void FakeFileSystem::Detach(FakeNode& parent, std::size_t index) {
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
}

void FakeFileSystem::MarkRemoved(FakeNode& node) {
    // Files and links hold nothing, so only folders carry the flag.
    if (!node.IsFolder()) {
        return;
    }
    node.removed = true;
    for (const FakeChild& child : node.children) {
        // Stops at a mounted root: what is below it belongs to another filesystem and stays live.
        if (!child.node->mount) {
            MarkRemoved(*child.node);
        }
    }
}

std::optional<std::size_t> FakeFileSystem::FindChild(const FakeNode& folder,
                                                     const std::string& name, bool foldCase) {
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        if (SameName(folder.children[i].name, name, foldCase)) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<FakeChild> FakeFileSystem::Enumerate(const FakeNode& folder) {
    std::vector<FakeChild> result = folder.children;
    // Enumerate works on a copy, so reordering never changes the stored insertion order that
    // FindChild and lookup indexes rely on.
    if (folder.order == FakeOrder::Reversed) {
        std::reverse(result.begin(), result.end());
    } else if (folder.order == FakeOrder::Explicit) {
        std::vector<FakeChild> ordered;
        for (const std::string& name : folder.explicitOrder) {
            // Names match exactly, ignoring the mount's case folding. A name that is absent, or
            // given twice, is skipped. For example, children a, b, c with explicit order c, x, a
            // enumerate as c, a, b.
            auto it = std::find_if(result.begin(), result.end(),
                                   [&](const FakeChild& c) { return c.name == name; });
            if (it != result.end()) {
                ordered.push_back(std::move(*it));
                result.erase(it);
            }
        }
        ordered.insert(ordered.end(), result.begin(), result.end());
        result = std::move(ordered);
    }
    return result;
}

FakeLookup FakeFileSystem::Resolve(const Path& path, bool followFinal) const {
    return ResolveDepth(path, followFinal, 0);
}

FakeLookup FakeFileSystem::ResolveDepth(const Path& path, bool followFinal, int depth) const {
    FakeLookup found;
    if (path.empty() || !path.is_absolute()) {
        found.error = EINVAL;
        return found;
    }
    // Each link followed adds one to depth, so a chain of links longer than the limit, or a cycle,
    // ends in ELOOP rather than endless recursion.
    if (depth > kMaxLinkDepth) {
        found.error = ELOOP;
        return found;
    }
    std::vector<std::string> parts;
    bool trailingSlash = false;
    // lexically_normal folds "x/.." before any link is read, so "/link/.." means "/" here whatever
    // the link points to. A trailing "/" survives as a final empty element, which sets
    // trailingSlash.
    for (const Path& part : path.lexically_normal().relative_path()) {
        if (part.native().empty()) {
            trailingSlash = true;
        } else if (part.native() != ".") {
            parts.push_back(part.native());
        }
    }

    found.mount = root_->mount;
    found.mountPath = "/";
    found.mountRoot = root_;
    FakeNodePtr current = root_;
    Path currentPath = "/";
    if (parts.empty()) {
        found.node = root_;
        return found;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!current->IsFolder()) {
            found.error = ENOTDIR;
            return found;
        }
        const bool last = i + 1 == parts.size();
        const auto index = FindChild(*current, parts[i], found.mount->volume.foldsCase);
        if (!index) {
            // A missing last name is no error: parent and name are filled and node stays null, so
            // callers can create the entry there.
            if (last) {
                found.parent = current;
                found.parentPath = currentPath;
                found.name = parts[i];
            } else {
                found.error = ENOENT;
            }
            return found;
        }
        const FakeChild& child = current->children[*index];
        // A link is followed when it is in the middle of the path, when the caller asks for it, or
        // when a trailing "/" asks for what it points to.
        if (child.node->kind == EntryKind::Symlink && (!last || followFinal || trailingSlash)) {
            if (child.node->data.empty()) {
                found.error = ENOENT;
                return found;
            }
            // A relative target is joined to the link's own folder. For example, /a/l pointing to
            // "../b", reached as /a/l/c, becomes /a/../b/c and then normalizes to /b/c in the
            // recursive call.
            Path next = Path(child.node->data).is_absolute() ? Path(child.node->data)
                                                             : currentPath / child.node->data;
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                next /= parts[j];
            }
            if (trailingSlash) {
                // Puts back the trailing slash, so the resolved target must still be a folder.
                next /= "";
            }
            return ResolveDepth(next, followFinal, depth + 1);
        }
        if (last) {
            found.parent = current;
            found.parentPath = currentPath;
            found.name = child.name;
            found.node = child.node;
            found.index = *index;
            // A file named with a trailing "/" is returned together with ENOTDIR, so callers that
            // check the error first refuse it.
            if (trailingSlash && !child.node->IsFolder()) {
                found.error = ENOTDIR;
            }
            return found;
        }
        current = child.node;
        currentPath /= child.name;
        // The mount is updated only after stepping in, so found.mount stays the filesystem of the
        // parent of the last name.
        if (current->mount) {
            found.mount = current->mount;
            found.mountPath = currentPath;
            found.mountRoot = current;
        }
    }
    return found; // not reached: the last part returns inside the loop
}

FakeLookup FakeFileSystem::ResolveNearest(const Path& path) const {
    Path probe = path.lexically_normal();
    // Drops a trailing slash first; otherwise parent_path of "/a/" would give "/a" again and the
    // walk would repeat the same probe.
    if (!probe.empty() && !probe.has_filename() && probe != probe.root_path()) {
        probe = probe.parent_path();
    }
    for (;;) {
        FakeLookup found = Resolve(probe, true);
        // ENOENT, ENOTDIR and a missing last name move one level up, while EINVAL and ELOOP are
        // final. For example, with only /mnt present, /mnt/x/y is tried, then /mnt/x, then /mnt.
        if ((found.error == 0 && found.node) || found.error == EINVAL || found.error == ELOOP ||
            probe == probe.root_path()) {
            return found;
        }
        probe = probe.parent_path();
    }
}

EntryInfo FakeFileSystem::Info(const FakeNode& node, const std::string& name,
                               const FakeMount& mount) {
    EntryInfo info;
    info.name = name;
    info.kind = node.kind;
    // Folders and links report size 0; a link's target text is not counted.
    info.size = node.kind == EntryKind::File ? node.data.size() : 0;
    info.birthNs = node.birthNs;
    info.mtimeNs = node.mtimeNs;
    info.ctimeNs = node.ctimeNs;
    info.mode = node.mode;
    info.device = mount.device;
    info.inode = node.inode;
    return info;
}

EntryInfo FakeFileSystem::Info(const FakeLookup& found) const {
    return Info(*found.node, found.name, *found.nodeMount());
}

std::uint64_t FakeFileSystem::UsedBytes(const FakeNode& mountRoot) {
    std::uint64_t used = 0;
    for (const FakeChild& child : mountRoot.children) {
        // A mounted child's bytes belong to its own filesystem. A node attached under two names
        // counts once per name.
        if (child.node->mount) {
            continue;
        }
        if (child.node->IsFolder()) {
            used += UsedBytes(*child.node);
        } else if (child.node->kind == EntryKind::File) {
            used += child.node->data.size();
        }
    }
    return used;
}

DiskSpace FakeFileSystem::Space(const FakeLookup& found) const {
    const FakeMount& mount = *found.nodeMount();
    if (mount.fixedSpace) {
        return *mount.fixedSpace;
    }
    const std::uint64_t used = UsedBytes(*found.nodeMountRoot());
    DiskSpace space;
    space.total = mount.volume.totalBytes;
    // Clamps at zero when the files outgrow totalBytes, and available equals free because there is
    // no reserved space.
    space.free = used < space.total ? space.total - used : 0;
    space.available = space.free;
    return space;
}

std::vector<std::string> FakeFileSystem::Listing(const FakeNode& folder) {
    std::vector<std::string> out;
    ListInto(folder, Path(), out);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace orv
