#include "mirror/MirrorSources.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "sync/FolderIdentity.h"
#include "sync/HoldStore.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace orv {

namespace {

// The leaf a source's mirror copy takes, or empty for a source that cannot have one. The leaf
// is the one the user wrote, even where the source is a link to a folder named otherwise.
std::string UsableLeaf(Platform& platform, const std::string& text, const Path& mirrorFolder) {
    auto written = NormalizePath(text);
    auto source = ResolveConfiguredFolder(platform, text);
    if (!written || !source || IsSameOrInside(*source, mirrorFolder))
        return {};
    std::string leaf = GetPathLeaf(written->native());
    return IsSingleName(leaf) ? leaf : std::string();
}

std::string FoldAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

bool MirrorLayoutUsable(const MirrorSettings& mirror) {
    return IsSingleName(mirror.copyName) && IsSingleName(mirror.shadowName) &&
           mirror.copyName != mirror.shadowName &&
           mirror.shadowPrefix.find('/') == std::string::npos &&
           mirror.shadowPrefix.find('\0') == std::string::npos;
}

std::optional<MirrorSourcePlan> PlanMirrorSource(const MirrorStep& state, const Path& mirrorFolder,
                                                 std::size_t index) {
    const MirrorSettings& mirror = state.mirror;
    if (index >= mirror.runSources.size())
        return std::nullopt;
    const MirrorSource& entry = mirror.runSources[index];
    if (entry.path.empty())
        return std::nullopt;
    auto skip = [&](ReportCode code) {
        state.events.Report(Report{.code = code,
                                   .feature = ReportFeature::Mirror,
                                   .subject = entry.name.empty() ? entry.path : entry.name,
                                   .path = entry.path});
        return std::nullopt;
    };
    auto source = ResolveConfiguredFolder(state.platform, entry.path);
    if (!source)
        return skip(ReportCode::SourceNotAbsolute);
    if (IsSameOrInsideFolder(state.platform, *source, mirrorFolder))
        return skip(ReportCode::SourceInsideMirrorFolder);
    const std::string leaf = UsableLeaf(state.platform, entry.path, mirrorFolder);
    if (leaf.empty())
        return skip(ReportCode::SourceWithoutFolderName);

    // The first source of the list with a leaf owns that mirror copy: a later one would mix
    // its files in and its removal pass would take away the other's.
    auto volume = state.platform.QueryVolume(mirrorFolder);
    const bool foldsCase = volume && FoldsCase(volume->fsType);
    auto key = [&](const std::string& name) { return foldsCase ? FoldAscii(name) : name; };
    for (std::size_t i = 0; i < index; ++i) {
        const MirrorSource& other = mirror.runSources[i];
        const std::string otherLeaf = UsableLeaf(state.platform, other.path, mirrorFolder);
        if (!otherLeaf.empty() && key(otherLeaf) == key(leaf))
            return skip(ReportCode::SourceCopyFolderTaken);
    }

    // Nothing to copy from: the copy stays as it is, and the user hears why.
    auto status = state.platform.Status(*source);
    if (!status || !status->IsFolder()) {
        state.events.Report(Report{.code = ReportCode::SourceMissing,
                                   .feature = ReportFeature::Mirror,
                                   .subject = entry.name.empty() ? entry.path : entry.name,
                                   .path = entry.path,
                                   .error = status ? ENOTDIR : ENOENT});
        return std::nullopt;
    }

    MirrorSourcePlan plan;
    plan.title = entry.name;
    plan.key = entry.path;
    plan.source = *source;
    plan.copyFolder = mirrorFolder / mirror.copyName / leaf;
    if (mirror.shadowOn) {
        // A missing shadow root is made inside the Mirror folder when something first goes
        // into it, as is its generation; one that stands must take new entries.
        const Path root = mirrorFolder / mirror.shadowName;
        auto status = state.platform.Status(root);
        ErrorCode error = 0;
        if (status || !IsNotFound(status.error()))
            error = ProbeKeepingRoot(state.platform, root);
        if (error != 0) {
            plan.additionsOnly = true;
            state.events.Report(Report{.code = ReportCode::SourceShadowUnavailable,
                                       .feature = ReportFeature::Mirror,
                                       .subject = entry.name.empty() ? entry.path : entry.name,
                                       .path = root.native(),
                                       .error = error});
        } else {
            plan.shadowFolder = root / (mirror.shadowPrefix + mirror.runStamp) / leaf;
        }
    }
    return plan;
}

bool SourceInPlace(const MirrorStep& state, MirrorSourcePlan& plan) {
    Platform& platform = state.platform;
    const auto now = IdentityOf(platform, plan.source);
    if (!now)
        return true; // a missing source copies nothing, and its run says so
    const std::string& key = plan.key;
    auto report = [&](ReportCode code, const Path& path, std::string detail = {}) {
        state.events.Report(Report{.code = code,
                                   .feature = ReportFeature::Mirror,
                                   .subject = plan.title.empty() ? key : plan.title,
                                   .path = path.native(),
                                   .detail = std::move(detail)});
    };
    std::optional<Hold> earlier;
    for (Hold& hold : LoadHolds(platform))
        if (hold.feature == ReportFeature::Mirror && hold.key == key && !hold.movedFrom.empty())
            earlier = std::move(hold);
    const auto before = LoadFolderIdentity(platform, ReportFeature::Mirror, key, 'S');
    if (before && HasMoved(*before, *now)) {
        const RecordedAnswer recorded =
            ReadHoldAnswer(platform, ReportFeature::Mirror, key, earlier ? &*earlier : nullptr);
        const bool confirmed = earlier && recorded.answer.decision == HoldDecision::Confirm;
        if (recorded.voided) {
            RemoveHoldDecision(platform, ReportFeature::Mirror, key);
            report(ReportCode::HoldAnswerVoid, plan.copyFolder, recorded.voidedWord);
        }
        if (confirmed)
            RemoveHoldDecision(platform, ReportFeature::Mirror, key);
        if (confirmed && IsEmptyStandIn(platform, plan.source)) {
            report(ReportCode::SourceMovedEmpty, plan.source);
            return false;
        }
        if (!confirmed) {
            StoreHold(platform, ReportFeature::Mirror, key,
                      Hold{.feature = ReportFeature::Mirror,
                           .key = key,
                           .first = plan.source.native(),
                           .second = plan.copyFolder.native(),
                           .sinceNs = earlier ? earlier->sinceNs : platform.NowNs(),
                           .entries = {},
                           .movedFrom = before->path});
            report(ReportCode::SourceMoved, plan.source, before->path);
            return false;
        }
        StoreHold(platform, ReportFeature::Mirror, key, std::nullopt);
        report(ReportCode::HoldCleared, plan.copyFolder);
        // The mirror copy still holds the old folder's entries: what the new one lacks is not
        // what its user removed, so this run only adds. Later runs mirror it as usual, under
        // the removal guard.
        plan.additionsOnly = true;
    } else if (earlier) {
        // Back where it was (the drive mounted again): the hold has no cause left.
        StoreHold(platform, ReportFeature::Mirror, key, std::nullopt);
        report(ReportCode::HoldCleared, plan.copyFolder);
    }
    StoreFolderIdentity(platform, ReportFeature::Mirror, key, 'S', *now);
    return true;
}

} // namespace orv
