#pragma once

// Checks on what the engines report: by code and the parameters that matter, never by wording.
//   EXPECT_THAT(events.reports, ElementsAre(ReportIs(ReportCode::PairFolderMissing, "P", "/y")));

#include "res/Report.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// Found by gtest through the argument's namespace, so failures show the report readably.
inline void PrintTo(const Report& report, std::ostream* os) {
    *os << ReportCodeName(report.code) << "{feature " << static_cast<int>(report.feature)
        << ", subject \"" << report.subject << "\", path \"" << report.path << "\"";
    if (!report.detail.empty())
        *os << ", detail \"" << report.detail << "\"";
    if (report.error != 0)
        *os << ", errno " << report.error;
    *os << "}";
}

inline void PrintTo(ReportCode code, std::ostream* os) {
    *os << ReportCodeName(code);
}

} // namespace orv

namespace orv::test {

inline auto ReportIs(ReportCode code) {
    return ::testing::Field("code", &Report::code, code);
}

inline auto ReportIs(ReportCode code, const std::string& subject) {
    return ::testing::AllOf(ReportIs(code), ::testing::Field("subject", &Report::subject, subject));
}

inline auto ReportIs(ReportCode code, const std::string& subject, const std::string& path) {
    return ::testing::AllOf(ReportIs(code, subject), ::testing::Field("path", &Report::path, path));
}

inline std::vector<ReportCode> CodesOf(const std::vector<Report>& reports) {
    std::vector<ReportCode> codes;
    for (const Report& report : reports)
        codes.push_back(report.code);
    return codes;
}

inline int CountOf(const std::vector<Report>& reports, ReportCode code) {
    return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                          [&](const Report& r) { return r.code == code; }));
}

} // namespace orv::test
