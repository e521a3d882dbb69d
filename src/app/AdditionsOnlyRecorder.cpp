/*
 * Passes every event to the inner sink while gathering additions-only reports, with subject and
 * path stored as reported. When a feature's run ends, Keep hands UpdateAdditionsOnly a lambda that
 * edits the current entries in place. The lambda drops the feature's old entries and adds those
 * seen in this run, keeping each first "since". It returns whether the list changed.
 */
#include "app/AdditionsOnlyRecorder.h"

#include <algorithm>

namespace orv {

AdditionsOnlyRecorder::AdditionsOnlyRecorder(Platform& platform, AppEvents& inner)
    : platform_(platform), inner_(inner) {}

void AdditionsOnlyRecorder::PostAppMessage(AppMessage message) {
    inner_.PostAppMessage(message);
}

void AdditionsOnlyRecorder::Report(const orv::Report& report) {
    if (IsAdditionsOnlyReport(report))
        seen_.push_back(AdditionsOnlyEntry{.feature = report.feature,
                                           .subject = report.subject,
                                           .reason = report.code,
                                           .path = report.path,
                                           .sinceNs = platform_.NowNs()});
    inner_.Report(report);
}

void AdditionsOnlyRecorder::FeatureRunEnded(ReportFeature feature) {
    Keep(feature);
    inner_.FeatureRunEnded(feature);
}

void AdditionsOnlyRecorder::Keep(ReportFeature feature) {
    // Best effort: the record only informs, the runs themselves decide afresh each time.
    (void)UpdateAdditionsOnly(platform_, [&](std::vector<AdditionsOnlyEntry>& entries) {
        // A snapshot taken before editing, so earlier "since" values and the change test both
        // refer to the received entries.
        const std::vector<AdditionsOnlyEntry> before = entries;
        std::erase_if(entries, [&](const AdditionsOnlyEntry& e) { return e.feature == feature; });
        for (const AdditionsOnlyEntry& e : seen_) {
            if (e.feature != feature)
                continue;
            AdditionsOnlyEntry kept = e;
            const auto earlier = std::find_if(before.begin(), before.end(), [&](const auto& b) {
                return b.feature == e.feature && b.subject == e.subject && b.reason == e.reason;
            });
            if (earlier != before.end())
                kept.sinceNs = earlier->sinceNs;
            // The first report of a subject in the run wins; later ones are dropped.
            const bool twice = std::any_of(entries.begin(), entries.end(), [&](const auto& a) {
                return a.feature == kept.feature && a.subject == kept.subject;
            });
            if (!twice)
                entries.push_back(std::move(kept));
        }
        // Tells the caller whether the list now differs from what it received.
        return entries != before;
    });
    // The feature's seen entries are cleared whatever the update returned.
    std::erase_if(seen_, [&](const AdditionsOnlyEntry& e) { return e.feature == feature; });
}

} // namespace orv
