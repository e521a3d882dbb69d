#pragma once

// What the tests of the progress dialog, the held deletions and the run commands share:
// waiting on the event loop, the whole texts of the progress labels, and sample holds.

#include "DialogTestSupport.h"
#include "filesvc/WorkerJob.h"
#include "platform/fake/FakePlatform.h"
#include "ui/run/HoldChoices.h"

#include <QDeadlineTimer>
#include <QLabel>

#include <functional>
#include <string>

namespace orv::ui {
namespace {

// A job that has started and begun its work.
constexpr std::uint32_t kBusy = kJobStarted | kJobBegan;

[[maybe_unused]] bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The whole text a label shows, even where the label shows it shortened.
[[maybe_unused]] std::string Full(QWidget& dialog, const char* name) {
    return Find<QLabel>(dialog, name)->toolTip().toStdString();
}

[[maybe_unused]] Hold TwinHold(const std::string& name, std::size_t entries) {
    Hold hold{.feature = ReportFeature::Twin,
              .key = name,
              .first = "/home/ann/" + name + "-e",
              .second = "/media/stick/" + name,
              .sinceNs = 1700000000LL * 1000000000LL,
              .entries = {}};
    for (std::size_t i = 0; i < entries; ++i)
        hold.entries.push_back(
            {i % 2 ? HeldSide::Younger : HeldSide::Elder, "/f" + std::to_string(i) + ".txt"});
    return hold;
}

[[maybe_unused]] Hold MirrorHold(const std::string& source, std::size_t entries) {
    Hold hold{.feature = ReportFeature::Mirror,
              .key = source,
              .first = source,
              .second = "/srv/mirror/移身" + source.substr(source.rfind('/')),
              .sinceNs = 1700000000LL * 1000000000LL,
              .entries = {}};
    for (std::size_t i = 0; i < entries; ++i)
        hold.entries.push_back({HeldSide::MirrorCopy, "/m" + std::to_string(i)});
    return hold;
}

[[maybe_unused]] HeldChoice Choice(const Hold& hold) {
    FakePlatform fake;
    return DescribeHold(fake, hold);
}

} // namespace
} // namespace orv::ui
