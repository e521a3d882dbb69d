/*
 * Loads and stores each filesystem's time step through the shared record codec. kFormat pairs the
 * parser of the current lines, a parser of the older tab-separated text and the formatter.
 * StoreProbedStep goes through UpdateRecord, whose callback adds a filesystem's step or replaces
 * the one already there.
 */
#include "records/TimeStepRecord.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

namespace orv {

namespace {

using Steps = std::vector<ProbedStep>;

// Only a positive whole number passes: "0", "-5" or text that does not parse give nullopt, which
// the parsers treat as damage.
std::optional<std::int64_t> StepOf(std::string_view text) {
    const auto step = ParseNumber<std::int64_t>(text);
    return step && *step > 0 ? step : std::nullopt;
}

std::optional<Steps> ParseSteps(const std::vector<RecordFields>& lines) {
    Steps steps;
    for (const RecordFields& f : lines) {
        // Every step is stored under a filesystem's identity: one without is damage.
        const auto step = f.size() == 2 && !f[0].empty() ? StepOf(f[1]) : std::nullopt;
        // One bad line fails the whole parse, so a partly damaged file yields no steps at all
        // rather than some of them.
        if (!step)
            return std::nullopt;
        steps.push_back(ProbedStep{f[0], *step});
    }
    return steps;
}

// Earlier versions wrote "<identity>\t<step>" with the identity as it was, a tab or line break
// in it turned into a space.
std::optional<Steps> ParseEarlierSteps(std::string_view text) {
    Steps steps;
    for (std::string_view line : SplitLines(text)) {
        // The last tab splits the line: "label:x\t1000" gives identity "label:x" and step 1000,
        // while a line with no tab or with the tab first fails.
        const std::size_t tab = line.rfind('\t');
        const auto step =
            tab == std::string_view::npos || tab == 0 ? std::nullopt : StepOf(line.substr(tab + 1));
        if (!step)
            return std::nullopt;
        steps.push_back(ProbedStep{std::string(line.substr(0, tab)), *step});
    }
    return steps;
}

std::vector<RecordFields> FormatSteps(const Steps& steps) {
    std::vector<RecordFields> lines;
    for (const ProbedStep& s : steps)
        lines.push_back({s.filesystem, std::to_string(s.stepNs)});
    return lines;
}

constexpr RecordFormat<Steps> kFormat{"time-steps", ParseSteps, ParseEarlierSteps, FormatSteps};

RecordPlace Place(Platform& platform) {
    const Path folder = DataFolderOf(platform);
    return {.file = folder.empty() ? Path() : folder / std::string(kTimeStepsFile)};
}

} // namespace

Result<std::vector<ProbedStep>> LoadProbedSteps(Platform& platform) {
    return LoadRecord(platform, Place(platform), kFormat);
}

ErrorCode StoreProbedStep(Platform& platform, std::string_view filesystem, std::int64_t stepNs) {
    if (filesystem.empty() || stepNs <= 0)
        return EINVAL;
    return UpdateRecord<Steps>(platform, Place(platform), kFormat, [&](Steps& steps) {
        for (ProbedStep& s : steps) {
            if (s.filesystem == filesystem) {
                // The callback's result tells UpdateRecord whether anything changed: storing the
                // step already recorded returns false, and a new filesystem returns true.
                const bool changed = s.stepNs != stepNs;
                s.stepNs = stepNs;
                return changed;
            }
        }
        steps.push_back(ProbedStep{std::string(filesystem), stepNs});
        return true;
    });
}

} // namespace orv
