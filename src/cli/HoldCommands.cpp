#include "cli/HoldCommands.h"

#include "app/SettingsStore.h"
#include "filesvc/PathUtil.h"
#include "mirror/MirrorSettings.h"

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
    if (ErrorCode error = WriteHoldDecision(context.platform, which, key, decision); error != 0) {
        context.err << "orvanta-cli: the decision could not be written: "
                    << std::system_category().message(error) << "\n";
        return kExitDeclined;
    }
    const std::size_t count = found->entries.size();
    context.out << (decision == HoldDecision::Confirm
                        ? "The next run carries over the " + std::to_string(count) +
                              " held deletions of the " + kind + " \"" + name +
                              "\" that are still as recorded.\n"
                        : "The next run copies the " + std::to_string(count) +
                              " held entries of the pair \"" + name + "\" back.\n");
    return kExitOk;
}

void ShowHolds(CliContext& context) {
    const std::vector<Hold> holds = LoadHolds(context.platform);
    if (holds.empty())
        return;
    context.out << "\nHeld deletions (nothing is carried over or removed there until decided):\n";
    for (const Hold& hold : holds) {
        const bool twins = hold.feature == ReportFeature::Twin;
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
