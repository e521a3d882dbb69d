/*
 * Builds, from the whole application state, the folder guards and environment each feature step
 * gets, and binds each step to its own settings, job and report queue. The guard callback in EnvOf
 * captures the state by reference and reruns ComputeGuards each time it is called. The steps
 * therefore see the folder settings as they stand at that moment, and the state must outlive every
 * step made here.
 */
#include "app/StepBindings.h"

#include "filesvc/PathUtil.h"
#include "records/RecordFiles.h"
#include "sync/RunSupport.h"

namespace orv {

namespace {

void AddIfUsable(std::vector<Path>& paths, const std::optional<Path>& path) {
    // Folders that do not resolve, and the root "/", are never added.
    if (path && *path != "/")
        paths.push_back(*path);
}

} // namespace

FolderGuards ComputeGuards(AppState& state) {
    FolderGuards guards;
    // The Mirror folder and its copy and shadow subfolders are fenced whether or not Mirror is
    // enabled. A subfolder is added only when IsSingleName accepts its configured name.
    if (auto mirror = ResolveConfiguredFolder(state.platform, state.mirror.folder)) {
        AddIfUsable(guards.fences, mirror);
        if (IsSingleName(state.mirror.copyName))
            guards.fences.push_back(*mirror / state.mirror.copyName);
        if (IsSingleName(state.mirror.shadowName))
            guards.fences.push_back(*mirror / state.mirror.shadowName);
    }
    AddIfUsable(guards.fences, ResolveConfiguredFolder(state.platform, state.twin.folder));
    const Path lists = DataFolderOf(state.platform);
    // The data folder is fenced too, unless DataFolderOf gives an empty path.
    if (!lists.empty())
        guards.fences.push_back(lists);

    // Only Mirror and Forgets are listed as removers. One that is disabled, or whose folder does
    // not resolve or is "/", adds no remover entry.
    const struct {
        bool on;
        const std::string& text;
        ReportFeature owner;
    } removers[] = {{state.mirror.enabled, state.mirror.folder, ReportFeature::Mirror},
                    {state.forgets.enabled, state.forgets.folder, ReportFeature::Forgets}};
    for (const auto& remover : removers) {
        auto folder = ResolveConfiguredFolder(state.platform, remover.text);
        if (remover.on && folder && *folder != "/")
            guards.removers.push_back({*folder, remover.owner});
    }
    return guards;
}

FeatureEnv EnvOf(AppState& state) {
    return FeatureEnv{state.platform,
                      state.events,
                      state.progress,
                      state.busyWord,
                      state.animationWord,
                      state.general.volumeCheck,
                      [&state] { return ComputeGuards(state); },
                      state.general.deletionGuardPercent,
                      state.acts};
}

ForgetsStep ForgetsStepOf(AppState& state) {
    return ForgetsStep{EnvOf(state), state.forgets, state.forgetsJob};
}

MirrorStep MirrorStepOf(AppState& state) {
    return MirrorStep{EnvOf(state), state.mirror, state.mirrorJob, state.mirrorReports};
}

TwinStep TwinStepOf(AppState& state) {
    return TwinStep{EnvOf(state), state.twin, state.twinJob, state.twinReports};
}

} // namespace orv
