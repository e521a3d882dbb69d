#include "cli/HoldCommands.h"

#include "filesvc/PathUtil.h"
#include "mirror/MirrorSettings.h"
#include "settings/SettingsStore.h"
#include "sync/RunSupport.h"
#include "twins/PropagateDeletions.h"
#include "twins/TwinSettings.h"

#include <optional>
#include <system_error>

namespace orv::cli {

namespace {

// A Mirror source's holds are filed under its path; the user may name it by its display name.
std::string MirrorKeyOf(CliContext& context, const std::string& name) {
    SettingsStore store(context.platform);
    MirrorSettings mirror;
    store.LoadMirrorSettings(mirror);
    for (const MirrorSource& source : mirror.sources)
        if (!source.name.empty() && source.name == name)
            return source.path;
    return name;
}

std::string TimeText(CliContext& context, std::int64_t ns) {
    const std::int64_t seconds = ns / 1'000'000'000;
    return FormatLocalTime("%Y-%m-%d %H:%M", seconds, context.platform.UtcOffsetAt(seconds));
}

} // namespace

int DecideHold(CliContext& context, RunFeature feature, const std::string& name,
               HoldDecision decision) {
    const bool twins = feature == RunFeature::Twin;
    const ReportFeature which = twins ? ReportFeature::Twin : ReportFeature::Mirror;
    const std::string key = twins ? name : MirrorKeyOf(context, name);
    std::optional<Hold> found;
    for (Hold& hold : LoadHolds(context.platform))
        if (hold.feature == which && hold.key == key)
            found = std::move(hold);
    const char* kind = twins ? "pair" : "Mirror source";
    if (!found) {
        context.err << "orvanta-cli: the " << kind << " \"" << name
                    << "\" holds no deletions (\"orvanta-cli status\" lists the holds)\n";
        return kExitUsage;
    }
    if (!found->movedFrom.empty() && decision == HoldDecision::Restore) {
        context.err << "orvanta-cli: a folder of the pair \"" << name
                    << "\" moved; only \"orvanta-cli confirm twins\" decides that\n";
        return kExitUsage;
    }
    if (ErrorCode error = WriteHoldDecision(context.platform, which, key, decision); error != 0) {
        context.err << "orvanta-cli: the decision could not be written: "
                    << std::system_category().message(error) << "\n";
        return kExitDeclined;
    }
    const std::size_t count = found->entries.size();
    if (!found->movedFrom.empty() && twins) {
        context.out << "The next run starts the pair \"" << name
                    << "\" afresh in its folders as they are now: its list is dropped, both "
                       "sides are joined and nothing is deleted.\n";
        return kExitOk;
    }
    if (!found->movedFrom.empty()) {
        context.out << "The next run takes the Mirror source \"" << name << "\" from "
                    << found->first
                    << " as it is now: it copies what the mirror copy lacks and removes nothing; "
                       "later runs mirror it as usual.\n";
        return kExitOk;
    }
    context.out << (decision == HoldDecision::Confirm
                        ? "The next run carries over the " + std::to_string(count) +
                              " held deletions of the " + kind + " \"" + name +
                              "\" that are still as recorded.\n"
                        : "The next run copies the " + std::to_string(count) +
                              " held entries of the pair \"" + name + "\" back.\n");
    return kExitOk;
}

int KeepVersion(CliContext& context, const std::string& name, const std::string& path, bool elder) {
    Platform& platform = context.platform;
    SettingsStore store(platform);
    TwinSettings twin;
    store.LoadTwinSettings(twin);
    const TwinPairRecord* pair = nullptr;
    for (const TwinPairRecord& record : twin.pairs)
        if (record.name == name)
            pair = &record;
    if (!pair) {
        context.err << "orvanta-cli: no pair is named \"" << name
                    << "\" (\"orvanta-cli twins list\" lists them)\n";
        return kExitUsage;
    }
    const auto elderFolder = ResolveConfiguredFolder(platform, pair->elder.folderText);
    const auto youngerFolder = ResolveConfiguredFolder(platform, pair->younger.folderText);
    if (!elderFolder || !youngerFolder) {
        context.err << "orvanta-cli: the folders of the pair \"" << name
                    << "\" are not absolute paths\n";
        return kExitUsage;
    }
    // PATH names the entry in either folder, or below the pair's folders ("Docs/a.txt").
    std::optional<std::string> relative;
    if (!path.empty() && path[0] == '/') {
        for (const Path& root : {*elderFolder, *youngerFolder}) {
            auto normal = NormalizePath(path);
            if (!relative && normal)
                relative = RelativeBelow(normal->native(), root.native());
        }
    } else {
        // Below the pair's folders: a plain chain of names, nothing that climbs out.
        std::string text = path;
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        relative = RelativeBelow("/pair/" + text, "/pair");
    }
    if (!relative) {
        context.err << "orvanta-cli: " << path << " is no entry below the folders of the pair \""
                    << name << "\"\n";
        return kExitUsage;
    }
    const Path kept((elder ? *elderFolder : *youngerFolder).native() + *relative);
    const Path other((elder ? *youngerFolder : *elderFolder).native() + *relative);
    if (!platform.Status(kept)) {
        context.err << "orvanta-cli: " << kept.native() << " does not exist; nothing to keep\n";
        return kExitUsage;
    }
    if (!platform.Status(other)) {
        context.err << "orvanta-cli: " << other.native()
                    << " does not exist; there is no other version to decide against\n";
        return kExitUsage;
    }
    const KeepChoice choice{*relative, elder ? HeldSide::Elder : HeldSide::Younger};
    if (ErrorCode error = WriteKeepChoice(platform, name, choice); error != 0) {
        context.err << "orvanta-cli: the choice could not be written: "
                    << std::system_category().message(error) << "\n";
        return kExitDeclined;
    }
    context.out << "The next run puts the " << (elder ? "elder" : "younger") << " version "
                << kept.native() << " on both sides; " << other.native()
                << (twin.historyOn ? " goes into history.\n"
                                   : " is kept beside it under a \"-conflict\" name (history is "
                                     "off).\n");
    return kExitOk;
}

void ShowHolds(CliContext& context) {
    const std::vector<Hold> holds = LoadHolds(context.platform);
    if (holds.empty())
        return;
    context.out << "\nHeld deletions (nothing is carried over or removed there until decided):\n";
    for (const Hold& hold : holds) {
        const bool twins = hold.feature == ReportFeature::Twin;
        if (!hold.movedFrom.empty()) {
            context.out << "  " << (twins ? "Twin pair \"" : "Mirror source \"") << hold.key
                        << "\": " << (twins ? "a folder" : "the source") << " moved (it was "
                        << hold.movedFrom << "), since " << TimeText(context, hold.sinceNs)
                        << "; orvanta-cli confirm " << (twins ? "twins " : "mirror ") << hold.key
                        << (twins ? " starts it afresh there\n" : " accepts it there\n");
            continue;
        }
        context.out << "  " << (twins ? "Twin pair \"" : "Mirror source \"") << hold.key
                    << "\": " << hold.entries.size() << " entries, since "
                    << TimeText(context, hold.sinceNs) << "; "
                    << (twins ? "orvanta-cli confirm twins " + hold.key +
                                    " or orvanta-cli restore twins " + hold.key
                              : "orvanta-cli confirm mirror " + hold.key)
                    << "\n";
        constexpr std::size_t kShown = 5;
        for (std::size_t i = 0; i < hold.entries.size() && i < kShown; ++i)
            context.out << "    " << hold.entries[i].relative << "\n";
        if (hold.entries.size() > kShown)
            context.out << "    ... and " << hold.entries.size() - kShown << " more\n";
    }
}

} // namespace orv::cli
