/*
 * Carries out the user's word on held deletions and on conflicting versions, and lists the holds
 * for status. DecideHold finds the hold by a pair's name or a Mirror source's name or path. It
 * refuses what the next run would refuse and writes the answer. Then it either starts the run at
 * once or says when the answer will take effect. KeepVersion places a PATH within a pair's
 * folders, checks that both versions exist, writes the choice and asks a running tray program or
 * daemon to run. Each lookup reads the settings afresh from SettingsStore.
 */
#include "cli/HoldCommands.h"

#include "cli/RunCommand.h"
#include "cli/RunHandOff.h"
#include "filesvc/PathUtil.h"
#include "mirror/MirrorSettings.h"
#include "records/RunRequestRecord.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"
#include "sync/FolderIdentity.h"
#include "sync/RunSupport.h"
#include "twins/PropagateDeletions.h"
#include "twins/TwinSettings.h"

#include <optional>
#include <system_error>

#include <unistd.h>

namespace orv::cli {

namespace {

// A Mirror source's holds are filed under its path; the user may name it by its display name.
std::string MirrorKeyOf(CliContext& context, const std::string& name) {
    // Sources without a name are matched only through their path, in the fallback below.
    SettingsStore store(context.platform);
    MirrorSettings mirror;
    store.LoadMirrorSettings(mirror);
    for (const MirrorSource& source : mirror.sources)
        if (!source.name.empty() && source.name == name)
            return source.path;
    // A name that matches no named source is taken to be the source's path itself.
    return name;
}

std::string TimeText(CliContext& context, std::int64_t ns) {
    // Integer division truncates to whole seconds. The UTC offset is taken at that instant, so a
    // time on the far side of a clock change is still shown in the local time of that day.
    const std::int64_t seconds = ns / 1'000'000'000;
    return FormatLocalTime("%Y-%m-%d %H:%M", seconds, context.platform.UtcOffsetAt(seconds));
}

} // namespace

std::string HoldDisplayName(CliContext& context, const Hold& hold) {
    // A Twin hold's key is already the pair's name; only a Mirror key, a path, can have a display
    // name.
    if (hold.feature != ReportFeature::Mirror)
        return hold.key;
    SettingsStore store(context.platform);
    MirrorSettings mirror;
    store.LoadMirrorSettings(mirror);
    for (const MirrorSource& source : mirror.sources)
        if (source.path == hold.key && !source.name.empty())
            return source.name;
    return hold.key;
}

std::string PendingAnswerText(CliContext& context, const Hold& hold, const HoldAnswer& answer) {
    // Empty for no answer, so callers test for emptiness to choose between the pending answer and
    // the commands that decide the hold.
    if (answer.decision == HoldDecision::None)
        return {};
    const std::int64_t seconds = answer.answeredNs / 1'000'000'000;
    const char* word = answer.decision == HoldDecision::Confirm ? "confirmed " : "restored ";
    return word + FormatLocalTime("%H:%M", seconds, context.platform.UtcOffsetAt(seconds)) +
           ", carried out at the next run of " + HoldDisplayName(context, hold);
}

namespace {

// The side of a moved-folder hold that a run would refuse to confirm: an empty folder on its
// parent's drive (a drive not mounted) among those found elsewhere than at their last run.
std::optional<Report> RefusedConfirmation(CliContext& context, const Hold& hold) {
    Platform& platform = context.platform;
    const bool twins = hold.feature == ReportFeature::Twin;
    // A Twin hold checks both of its folders and a Mirror hold only its source. Each side is
    // paired with the mark under which its stored identity is loaded.
    const std::vector<std::pair<Path, char>> sides =
        twins
            ? std::vector<std::pair<Path, char>>{{Path(hold.first), 'E'}, {Path(hold.second), 'Y'}}
            : std::vector<std::pair<Path, char>>{{Path(hold.first), 'S'}};
    for (const auto& [side, mark] : sides) {
        const auto now = IdentityOf(platform, side);
        const auto before = LoadFolderIdentity(platform, hold.feature, hold.key, mark);
        if (now && before && HasMoved(*before, *now) && IsEmptyStandIn(platform, side))
            return Report{.code =
                              twins ? ReportCode::PairSideMovedEmpty : ReportCode::SourceMovedEmpty,
                          .feature = hold.feature,
                          .subject = hold.key,
                          .path = side.native()};
    }
    return std::nullopt;
}

// When an answer given now is carried out: by the tray program or the daemon at once (it
// notices the answer within a second), else at the next run started from here.
std::string WhenCarriedOut(CliContext& context, RunFeature feature) {
    const std::string run =
        std::string("orvanta-cli run ") + (feature == RunFeature::Twin ? "twins" : "mirror");
    // Only a tray program or a daemon takes the answer at once. Any other holder of the lock
    // leaves it for a later run.
    if (IsAnotherInstanceRunning(context.platform)) {
        const InstanceHolder holder = ReadInstanceHolder(context.platform);
        if (holder.kind == InstanceKind::Tray || holder.kind == InstanceKind::Daemon)
            return DescribeInstanceHolder(holder) +
                   " carries it out now, in a run it starts at once.";
        return DescribeInstanceHolder(holder) +
               " is running; the answer takes effect at the next run (" + run + ").";
    }
    return "No tray program or daemon is running: it takes effect at the next run (" + run +
           ", or give --run to carry it out now).";
}

} // namespace

int DecideHold(CliContext& context, RunFeature feature, const std::string& name,
               HoldDecision decision, bool runNow) {
    const bool twins = feature == RunFeature::Twin;
    const ReportFeature which = twins ? ReportFeature::Twin : ReportFeature::Mirror;
    // Twin holds are keyed by the pair's name; a Mirror name is turned into the source path its
    // holds are filed under.
    const std::string key = twins ? name : MirrorKeyOf(context, name);
    std::optional<Hold> found;
    // If several holds match, the last one loaded is the one decided.
    for (Hold& hold : LoadHolds(context.platform))
        if (hold.feature == which && hold.key == key)
            found = std::move(hold);
    const char* kind = twins ? "pair" : "Mirror source";
    if (!found) {
        context.err << "orvanta-cli: the " << kind << " \"" << name
                    << "\" holds no deletions (\"orvanta-cli status\" lists the holds)\n";
        return kExitUsage;
    }
    // A moved-folder hold can only be confirmed; restoring is refused before anything is written.
    if (!found->movedFrom.empty() && decision == HoldDecision::Restore) {
        context.err << "orvanta-cli: a folder of the pair \"" << name
                    << "\" moved; only \"orvanta-cli confirm twins\" decides that\n";
        return kExitUsage;
    }
    // What the next run would refuse is refused now, in the run's own words.
    if (!found->movedFrom.empty() && decision == HoldDecision::Confirm)
        if (const auto refused = RefusedConfirmation(context, *found)) {
            context.err << "orvanta-cli: " << RenderReportEnglish(*refused) << "\n";
            return kExitUsage;
        }
    // A failed write is reported with the system's text for the error and ends with kExitDeclined,
    // apart from the usage errors above.
    if (ErrorCode error = WriteHoldDecision(context.platform, *found, decision); error != 0) {
        context.err << "orvanta-cli: the answer could not be written: "
                    << std::system_category().message(error) << "\n";
        return kExitDeclined;
    }
    const std::size_t count = found->entries.size();
    // "later" withdraws the answer, so there is nothing to run or announce.
    if (decision == HoldDecision::None) {
        context.out << "No answer is pending for the " << kind << " \"" << name
                    << "\" any more: its deletions stay held until it is answered.\n";
        return kExitOk;
    }
    // A moved-folder hold has its own outcome: a pair starts afresh and a Mirror source is taken
    // as it now is. Its entry count is not given.
    if (!found->movedFrom.empty() && twins) {
        context.out << "The pair \"" << name
                    << "\" is started afresh in its folders as they are now: its list is dropped, "
                       "both sides are joined and nothing is deleted.\n";
    } else if (!found->movedFrom.empty()) {
        context.out << "The Mirror source \"" << name << "\" is taken from " << found->first
                    << " as it is now: its next run copies what the mirror copy lacks and "
                       "removes nothing; later runs mirror it as usual.\n";
    } else {
        // The count is the number of entries in the hold as it was loaded.
        context.out << (decision == HoldDecision::Confirm
                            ? "The " + std::to_string(count) + " held deletions of the " + kind +
                                  " \"" + name + "\" that are still as recorded are carried over.\n"
                            : "The " + std::to_string(count) + " held entries of the pair \"" +
                                  name + "\" are copied back.\n");
    }
    // Beside the tray program or the daemon, RunFeatureNow hands the run to it and follows it.
    if (runNow)
        return RunFeatureNow(context, feature);
    // Without --run, the user is told who carries the answer out, and when.
    context.out << WhenCarriedOut(context, feature) << "\n";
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
    // Both configured folders must resolve; text that is not an absolute path fails here, before
    // PATH is looked at.
    const auto elderFolder = ResolveConfiguredFolder(platform, pair->elder.folderText);
    const auto youngerFolder = ResolveConfiguredFolder(platform, pair->younger.folderText);
    if (!elderFolder || !youngerFolder) {
        context.err << "orvanta-cli: the folders of the pair \"" << name
                    << "\" are not absolute paths\n";
        return kExitUsage;
    }
    // PATH names the entry in either folder, or below the pair's folders ("Docs/a.txt").
    std::optional<std::string> relative;
    // An absolute PATH is normalized and tried against the elder folder, then the younger. The
    // first folder it lies below gives the relative part.
    if (!path.empty() && path[0] == '/') {
        for (const Path& root : {*elderFolder, *youngerFolder}) {
            auto normal = NormalizePath(path);
            if (!relative && normal)
                relative = RelativeBelow(normal->native(), root.native());
        }
    } else {
        // Below the pair's folders: a plain chain of names, nothing that climbs out.
        std::string text = path;
        // Trailing slashes are trimmed, though a lone "/" is kept. The text is then put below a
        // made-up root "/pair", so RelativeBelow gives it the same check as an absolute PATH.
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        relative = RelativeBelow("/pair/" + text, "/pair");
    }
    if (!relative) {
        context.err << "orvanta-cli: " << path << " is no entry below the folders of the pair \""
                    << name << "\"\n";
        return kExitUsage;
    }
    // The same relative entry in the chosen folder and in the opposite one.
    const Path kept((elder ? *elderFolder : *youngerFolder).native() + *relative);
    const Path other((elder ? *youngerFolder : *elderFolder).native() + *relative);
    // Both versions must exist, since the choice is made between two of them.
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
    // A running tray program or daemon carries the choice out at once.
    if (IsAnotherInstanceRunning(platform)) {
        const InstanceHolder holder = ReadInstanceHolder(platform);
        if (TakesHandOff(holder, RunFeature::Twin) &&
            WriteRunRequest(platform, ReportFeature::Twin, getpid()) == 0)
            context.out << DescribeInstanceHolder(holder)
                        << " carries the choice out now, in a run it starts at once.\n";
    }
    // The message depends on whether history is on: with it, the other version goes into history;
    // without it, it is kept under a "-conflict" name.
    context.out << "The run puts the " << (elder ? "elder" : "younger") << " version "
                << kept.native() << " on both sides; " << other.native()
                << (twin.historyOn ? " goes into history.\n"
                                   : " is kept beside it under a \"-conflict\" name (history is "
                                     "off).\n");
    return kExitOk;
}

void ShowHolds(CliContext& context) {
    const std::vector<Hold> holds = LoadHolds(context.platform);
    // With no holds, status prints nothing here, not even the heading.
    if (holds.empty())
        return;
    context.out << "\nHeld deletions (nothing is carried over or removed there until decided):\n";
    for (const Hold& hold : holds) {
        const bool twins = hold.feature == ReportFeature::Twin;
        // A moved-folder hold gets a single line with no list of entries, as its answer concerns
        // the folder, not its entries.
        if (!hold.movedFrom.empty()) {
            const std::string name = HoldDisplayName(context, hold);
            const std::string pending = PendingAnswerText(
                context, hold,
                ReadHoldAnswer(context.platform, hold.feature, hold.key, &hold).answer);
            context.out << "  " << (twins ? "Twin pair \"" : "Mirror source \"") << name
                        << "\": " << (twins ? "a folder" : "the source") << " moved (it was "
                        << hold.movedFrom << "), since " << TimeText(context, hold.sinceNs) << "; "
                        << (!pending.empty()
                                ? pending + "\n"
                                : "orvanta-cli confirm " +
                                      std::string(twins ? "twins " : "mirror ") + name +
                                      (twins ? " starts it afresh there\n"
                                             : " accepts it there\n"));
            continue;
        }
        const std::string name = HoldDisplayName(context, hold);
        const std::string pending = PendingAnswerText(
            context, hold, ReadHoldAnswer(context.platform, hold.feature, hold.key, &hold).answer);
        context.out << "  " << (twins ? "Twin pair \"" : "Mirror source \"") << name
                    << "\": " << hold.entries.size() << " entries, since "
                    << TimeText(context, hold.sinceNs) << "; "
                    << (!pending.empty()
                            ? pending + " (orvanta-cli later " + (twins ? "twins " : "mirror ") +
                                  name + " withdraws it)"
                        : twins ? "orvanta-cli confirm twins " + name +
                                      " or orvanta-cli restore twins " + name
                                : "orvanta-cli confirm mirror " + name)
                    << "\n";
        // At most five entries are listed. With 8 entries, five lines are followed by "... and 3
        // more".
        constexpr std::size_t kShown = 5;
        for (std::size_t i = 0; i < hold.entries.size() && i < kShown; ++i)
            context.out << "    " << hold.entries[i].relative << "\n";
        if (hold.entries.size() > kShown)
            context.out << "    ... and " << hold.entries.size() - kShown << " more\n";
    }
}

} // namespace orv::cli
