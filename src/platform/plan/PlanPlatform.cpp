#include "platform/plan/PlanPlatform.h"

namespace orv {

namespace {

class PlanHeldFolder final : public HeldFolder {
public:
    PlanHeldFolder(Platform& real, Path folder) : real_(real), folder_(std::move(folder)) {}
    Result<EntryInfo> Status(const std::string& name) override {
        return real_.Status(folder_ / name);
    }
    ErrorCode PlaceCopy(const Path&, EntryKind, const std::string&) override { return EROFS; }
    // A plan decides about case as the run would: asked of the real folder, when it stands.
    Result<bool> CaseFolded() override {
        auto held = real_.HoldFolder(folder_);
        return held ? held->CaseFolded() : Result<bool>::Error(ENOENT);
    }

private:
    Platform& real_;
    Path folder_;
};

class DiscardedOutput final : public OutputFile {
public:
    ErrorCode Write(const void*, std::size_t) override { return 0; }
    ErrorCode Sync() override { return 0; }
    ErrorCode Close() override { return 0; }
};

class NoLock final : public FileLock {};

} // namespace

std::unique_ptr<HeldFolder> PlanPlatform::HoldFolder(const Path& folder) {
    return std::make_unique<PlanHeldFolder>(real_, folder);
}

Result<std::unique_ptr<OutputFile>> PlanPlatform::OpenOutput(const Path& p, OutputMode mode, bool) {
    // A name that must be new stays refused where it is taken, as it would be.
    if (mode == OutputMode::CreateNew && real_.Status(p))
        return Result<std::unique_ptr<OutputFile>>::Error(EEXIST);
    return std::unique_ptr<OutputFile>(std::make_unique<DiscardedOutput>());
}

Result<std::unique_ptr<FileLock>> PlanPlatform::LockFile(const Path&, bool) {
    return std::unique_ptr<FileLock>(std::make_unique<NoLock>());
}

} // namespace orv
