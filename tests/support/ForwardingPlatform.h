/*
 * Passes every Platform call unchanged to another Platform held by reference and returns its
 * result as it is. A test derives from it and overrides only the calls it wants to change, such as
 * the clock or a special folder, while every other call runs on the inner backend, including the
 * folder readers, held folders, trash, locks and volume queries. The inner platform is not owned
 * and must outlive this object.
 */
#pragma once

// A platform that hands every call to another one. Tests derive from it to change one thing
// (the clock, a folder) while the real backend serves the rest, its fast paths included.

#include "platform/Platform.h"

namespace orv::test {

class ForwardingPlatform : public Platform {
public:
    // The constructor only stores the reference and never calls through it. A derived class may
    // therefore pass a backend that is its own member, even though members are built after this
    // base.
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    Result<EntryInfo> Status(const Path& p) override { return inner_.Status(p); }
    Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& p) override {
        return inner_.OpenFolder(p);
    }
    Result<std::unique_ptr<FolderReader>> OpenFolderKinds(const Path& p) override {
        return inner_.OpenFolderKinds(p);
    }
    Result<std::unique_ptr<FolderReader>> OpenFolderNames(const Path& p) override {
        return inner_.OpenFolderNames(p);
    }
    std::unique_ptr<HeldFolder> HoldFolder(const Path& folder) override {
        return inner_.HoldFolder(folder);
    }
    ErrorCode CreateFolder(const Path& p) override { return inner_.CreateFolder(p); }
    ErrorCode RemoveFolder(const Path& p) override { return inner_.RemoveFolder(p); }
    ErrorCode RemoveFile(const Path& p) override { return inner_.RemoveFile(p); }
    ErrorCode SetOwnerWritable(const Path& p) override { return inner_.SetOwnerWritable(p); }
    ErrorCode Rename(const Path& from, const Path& to, bool replace) override {
        return inner_.Rename(from, to, replace);
    }
    Result<Path> CopyToTemporary(const Path& source, const Path& target) override {
        return inner_.CopyToTemporary(source, target);
    }
    ErrorCode CreateSymlink(const Path& target, const Path& link) override {
        return inner_.CreateSymlink(target, link);
    }
    ErrorCode CreateHardLink(const Path& existing, const Path& link) override {
        return inner_.CreateHardLink(existing, link);
    }
    Result<std::string> ReadSymlink(const Path& p) override { return inner_.ReadSymlink(p); }
    ErrorCode SetLastWriteTime(const Path& p, std::int64_t ns) override {
        return inner_.SetLastWriteTime(p, ns);
    }
    ErrorCode SyncFilesystem(const Path& p) override { return inner_.SyncFilesystem(p); }
    ErrorCode SyncEntry(const Path& p) override { return inner_.SyncEntry(p); }
    Result<std::string> ReadWholeFile(const Path& p) override { return inner_.ReadWholeFile(p); }
    ErrorCode WriteFileAtomic(const Path& p, std::string_view bytes) override {
        return inner_.WriteFileAtomic(p, bytes);
    }
    Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& p, OutputMode mode,
                                                   bool exclusive) override {
        return inner_.OpenOutput(p, mode, exclusive);
    }
    Result<std::unique_ptr<InputFile>> OpenInput(const Path& p, bool exclusive) override {
        return inner_.OpenInput(p, exclusive);
    }
    Result<std::unique_ptr<FileLock>> LockFile(const Path& p, bool wait) override {
        return inner_.LockFile(p, wait);
    }
    // A default argument comes from the static type of the call. A call made through a Platform
    // reference therefore uses the base's default rather than this nullptr.
    ErrorCode MoveToTrash(const Path& p, Path* trashedAs = nullptr) override {
        return inner_.MoveToTrash(p, trashedAs);
    }
    ErrorCode RestoreFromTrash(const Path& trashed, const Path& to) override {
        return inner_.RestoreFromTrash(trashed, to);
    }
    Result<VolumeInfo> QueryVolume(const Path& p) override { return inner_.QueryVolume(p); }
    Result<DiskSpace> QueryDiskSpace(const Path& p) override { return inner_.QueryDiskSpace(p); }
    // The calls from here down to UtcOffsetAt answer questions about the user, the machine and the
    // moment. Overriding them in a derived class fixes those answers, while the file calls above
    // still reach the real backend.
    Path GetSpecialFolder(SpecialFolder which) override { return inner_.GetSpecialFolder(which); }
    std::string LogonName() override { return inner_.LogonName(); }
    Path ProgramPath() override { return inner_.ProgramPath(); }
    std::vector<UserAccount> ListUsers() override { return inner_.ListUsers(); }
    void LowerThreadPriority() override { inner_.LowerThreadPriority(); }
    std::int64_t NowNs() override { return inner_.NowNs(); }
    std::int32_t UtcOffsetAt(std::int64_t unixSeconds) override {
        return inner_.UtcOffsetAt(unixSeconds);
    }

private:
    // Bound once at construction; every override above forwards to it.
    Platform& inner_;
};

} // namespace orv::test
