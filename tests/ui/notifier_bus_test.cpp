// Desktop notifications against a stub notification server on a private session bus
// (dbus-run-session): one notification per condition, the actions offered only where the server
// lists "actions", the user's choice coming back as the condition's key, and the tray program's
// own notice when no tray host is there at start.

#include "../cli/CliProcess.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"
#include "sync/HoldStore.h"
#include "ui/tray/Notifier.h"
#include "ui/tray/OrvantaDlg.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace orv {
namespace {

namespace fs = std::filesystem;

inline const char* kStubPath = ORVANTA_NOTIFICATION_STUB_PATH;
inline const char* kTrayPath = ORVANTA_TRAY_PATH;

std::string FindProgram(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The stub server on its own bus; the bus ends with the stub.
class StubBus {
public:
    explicit StubBus(std::vector<std::string> options) {
        const std::string runSession = FindProgram("dbus-run-session");
        if (runSession.empty()) {
            missing_ = "dbus-run-session is not installed (package dbus)";
            return;
        }
        // A bus of the test's own: the standard session configuration would activate whatever
        // notification daemon the machine has installed before the stub takes the name.
        std::vector<std::string> argv{
            runSession, "--config-file=" ORVANTA_SOURCE_DIR "/tests/ui/private-session-bus.conf",
            "--", kStubPath};
        argv.insert(argv.end(), options.begin(), options.end());
        stub_ = std::make_unique<test::BackgroundProcess>(
            argv, test::Environment{{"PATH", "/usr/bin:/bin"}, {"QT_QPA_PLATFORM", "offscreen"}});
        const bool late = std::find(options.begin(), options.end(), "--late") != options.end();
        if (!stub_->WaitFor(late ? "stub: bus " : "stub: ready")) {
            missing_ = "the stub notification server did not start: " + stub_->err();
            return;
        }
        const std::string& err = stub_->err();
        const auto from = err.find("stub: bus ") + 10;
        address_ = err.substr(from, err.find('\n', from) - from);
        static int serial = 0;
        name_ = QStringLiteral("stub-bus-%1").arg(++serial);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address_), name_));
    }
    ~StubBus() {
        if (bus_ && bus_->isConnected()) {
            bus_->call(QDBusMessage::createMethodCall(
                           QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Quit")),
                       QDBus::Block, 2000);
        }
        bus_.reset();
        if (!name_.isEmpty())
            QDBusConnection::disconnectFromBus(name_);
        if (stub_)
            stub_->Wait();
    }

    // Empty when the stub runs; otherwise why it does not.
    const std::string& missing() const { return missing_; }
    const std::string& address() const { return address_; }
    QDBusConnection& bus() { return *bus_; }
    // Waits until the stub has reported `times` notifications; then gives everything it said.
    const std::string& Notifications(int times) {
        stub_->WaitFor("stub: notify ", times);
        return stub_->err();
    }
    // Everything the stub said before now has been read: it answers in order.
    const std::string& Sync() {
        const int before = Count(stub_->err(), "stub: capabilities");
        bus_->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("GetCapabilities")),
                   QDBus::Block, 2000);
        stub_->WaitFor("stub: capabilities", before + 1);
        return stub_->err();
    }
    const std::string& said() const { return stub_->err(); }
    bool WaitFor(const std::string& text) { return stub_->WaitFor(text); }

private:
    std::string missing_;
    std::string address_;
    QString name_;
    std::unique_ptr<test::BackgroundProcess> stub_;
    std::unique_ptr<QDBusConnection> bus_;
};

// The lines "notify <id>\t<summary>\t<body>\t<actions>" in what the stub said, without the id.
std::vector<std::string> NotifyLines(const std::string& said) {
    std::vector<std::string> lines;
    const std::string mark = "stub: notify ";
    for (auto at = said.find(mark); at != std::string::npos; at = said.find(mark, at + 1)) {
        const auto end = said.find('\n', at);
        const std::string line = said.substr(at + mark.size(), end - at - mark.size());
        lines.push_back(line.substr(line.find('\t') + 1));
    }
    return lines;
}

const QStringList kHoldActions{QStringLiteral("confirm"), QStringLiteral("確定"),
                               QStringLiteral("restore"), QStringLiteral("コピーで戻す"),
                               QStringLiteral("later"),   QStringLiteral("後で")};

struct ActionsCase {
    const char* name;
    bool serverListsActions;
    const char* offered; // the actions the stub saw, joined by |
};

void PrintTo(const ActionsCase& c, std::ostream* os) {
    *os << c.name;
}

class NotifierActionsTest : public ::testing::TestWithParam<ActionsCase> {};

TEST_P(NotifierActionsTest, HoldActionsAreOfferedOnlyWhereTheServerListsThem) {
    const ActionsCase& c = GetParam();
    StubBus stub(c.serverListsActions ? std::vector<std::string>{"--actions"}
                                      : std::vector<std::string>{});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    ui::Notifier notifier(stub.bus());
    EXPECT_EQ(notifier.SupportsActions(), c.serverListsActions);
    ASSERT_TRUE(notifier.NotifyOnce(QStringLiteral("hold:/m"), QStringLiteral("Orvanta"),
                                    QStringLiteral("削除を保留しました"), kHoldActions));
    // A notification without actions stays without them everywhere.
    ASSERT_TRUE(notifier.NotifyOnce(QStringLiteral("report"), QStringLiteral("Orvanta"),
                                    QStringLiteral("スキップしました")));
    stub.Notifications(2);
    const auto lines = NotifyLines(stub.Sync());
    ASSERT_EQ(lines.size(), 2u) << stub.said();
    EXPECT_EQ(lines[0], std::string("Orvanta\t削除を保留しました\t") + c.offered);
    EXPECT_EQ(lines[1], "Orvanta\tスキップしました\t");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, NotifierActionsTest,
    ::testing::Values(ActionsCase{"ServerListsActions", true,
                                  "confirm|確定|restore|コピーで戻す|later|後で"},
                      ActionsCase{"ServerListsNoActions", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotifierBusTest, OneNotificationPerConditionUntilItChanges) {
    StubBus stub({});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    ui::Notifier notifier(stub.bus());
    EXPECT_TRUE(
        notifier.NotifyOnce(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("a1")));
    EXPECT_FALSE(
        notifier.NotifyOnce(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("a2")));
    EXPECT_TRUE(
        notifier.NotifyOnce(QStringLiteral("b"), QStringLiteral("S"), QStringLiteral("b1")));
    EXPECT_FALSE(
        notifier.NotifyOnce(QStringLiteral("b"), QStringLiteral("S"), QStringLiteral("b2")));
    notifier.Clear(QStringLiteral("a")); // the condition ended; its return is news again
    EXPECT_TRUE(
        notifier.NotifyOnce(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("a3")));
    notifier.ClearAll();
    EXPECT_TRUE(
        notifier.NotifyOnce(QStringLiteral("b"), QStringLiteral("S"), QStringLiteral("b3")));
    stub.Notifications(4);
    const auto lines = NotifyLines(stub.Sync());
    EXPECT_EQ(lines, (std::vector<std::string>{"S\ta1\t", "S\tb1\t", "S\ta3\t", "S\tb3\t"}))
        << stub.said();
}

TEST(NotifierBusTest, ChosenActionComesBackAsTheConditionsKey) {
    StubBus stub({"--actions", "--invoke", "restore"});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    ui::Notifier notifier(stub.bus());
    QString key;
    QString action;
    QObject::connect(&notifier, &ui::Notifier::actionInvoked,
                     [&](const QString& k, const QString& a) {
                         key = k;
                         action = a;
                     });
    ASSERT_TRUE(notifier.NotifyOnce(QStringLiteral("hold:/m"), QStringLiteral("Orvanta"),
                                    QStringLiteral("held"), kHoldActions));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (action.isEmpty() && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(key, QStringLiteral("hold:/m"));
    EXPECT_EQ(action, QStringLiteral("restore"));
}

class NullPresenter final : public ui::MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString&, ui::MessageIcon) override {
        shown << text;
    }
    QStringList shown;
};

struct HoldNoticeCase {
    const char* name;
    ReportFeature feature;
    const char* invoke;
    const char* offered;
    HoldDecision recorded;
};

void PrintTo(const HoldNoticeCase& c, std::ostream* os) {
    *os << c.name;
}

class HoldNoticeTest : public ::testing::TestWithParam<HoldNoticeCase> {};

// A run's held report reaches the tray: one notification per hold with its choices, and the
// choice made on it recorded for the next run; once the hold is over, a new one is news again.
TEST_P(HoldNoticeTest, TheChoiceOnAHoldsNotificationIsRecorded) {
    const HoldNoticeCase& c = GetParam();
    StubBus stub({"--actions", "--invoke", c.invoke});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/fixture/user/.local/share");
    fake.SetLogonName("ann");
    const bool twin = c.feature == ReportFeature::Twin;
    const Hold hold{.feature = c.feature,
                    .key = twin ? "仕事" : "/fixture/user/docs",
                    .first = twin ? "/fixture/user/projects" : "/fixture/user/docs",
                    .second = twin ? "/media/stick/projects" : "/srv/mirror/移身/docs",
                    .sinceNs = 1,
                    .entries = {{twin ? HeldSide::Elder : HeldSide::MirrorCopy, "/a"}}};
    ASSERT_EQ(StoreHold(fake, c.feature, hold.key, hold), 0);

    NullPresenter messages;
    ui::Notifier notifier(stub.bus());
    ui::COrvantaDlg tray(fake, messages);
    tray.SetNotifier(&notifier);
    const orv::Report held{.code = twin ? ReportCode::PairDeletionsHeld
                                        : ReportCode::SourceRemovalsHeld,
                           .feature = c.feature,
                           .subject = twin ? "仕事" : "文書",
                           .path = hold.second,
                           .detail = "1"};
    tray.Report(held);
    tray.Report(held); // the next run finds it still held: no second notification
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadHoldDecision(fake, c.feature, hold.key) != c.recorded &&
           std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Where nothing is to be recorded, time for the answer to arrive all the same.
    stub.Notifications(1);
    for (int i = 0; i < 15; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadHoldDecision(fake, c.feature, hold.key), c.recorded);
    auto lines = NotifyLines(stub.Sync());
    ASSERT_EQ(lines.size(), 1u) << stub.said();
    EXPECT_TRUE(lines[0].ends_with(c.offered)) << lines[0];

    // The run carries the hold out; a later run holds anew.
    orv::Report cleared = held;
    cleared.code = ReportCode::HoldCleared;
    cleared.path = twin ? hold.first : hold.second; // as the runs name a hold that is over
    ASSERT_EQ(StoreHold(fake, c.feature, hold.key, std::nullopt), 0);
    tray.Report(cleared);
    Hold again = hold;
    again.sinceNs = 2;
    ASSERT_EQ(StoreHold(fake, c.feature, hold.key, again), 0);
    tray.Report(held);
    stub.Notifications(3);
    lines = NotifyLines(stub.Sync());
    EXPECT_EQ(lines.size(), 3u) << stub.said();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A hold's notification goes from the screen once the hold is answered anywhere (here on the
// command line, through its record) or released by a run.
class HoldNoticeWithdrawnTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HoldNoticeWithdrawnTest, AHoldsNotificationIsWithdrawn) {
    const std::string how = GetParam();
    StubBus stub({"--actions"});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/fixture/user/.local/share");
    fake.SetLogonName("ann");
    const Hold hold{.feature = ReportFeature::Twin,
                    .key = "仕事",
                    .first = "/fixture/user/projects",
                    .second = "/media/stick/projects",
                    .sinceNs = 1,
                    .entries = {{HeldSide::Younger, "/a"}}};
    ASSERT_EQ(StoreHold(fake, hold.feature, hold.key, hold), 0);
    NullPresenter messages;
    ui::Notifier notifier(stub.bus());
    ui::COrvantaDlg tray(fake, messages);
    tray.SetNotifier(&notifier);
    const orv::Report held{.code = ReportCode::PairDeletionsHeld,
                           .feature = ReportFeature::Twin,
                           .subject = "仕事",
                           .path = hold.second,
                           .detail = "1"};
    tray.Report(held);
    stub.Notifications(1);
    EXPECT_EQ(stub.Sync().find("stub: close"), std::string::npos);

    if (how == "AnsweredElsewhere") {
        ASSERT_EQ(WriteHoldDecision(fake, hold, HoldDecision::Confirm), 0);
        for (int i = 0; i < 10; ++i)
            tray.OnTick();
    } else {
        ASSERT_EQ(StoreHold(fake, hold.feature, hold.key, std::nullopt), 0);
        orv::Report cleared = held;
        cleared.code = ReportCode::HoldCleared;
        cleared.path = hold.second;
        tray.Report(cleared);
    }
    EXPECT_NE(stub.Sync().find("stub: close "), std::string::npos) << stub.said();
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, HoldNoticeWithdrawnTest,
                         ::testing::Values("AnsweredElsewhere", "Released"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(
    Choices, HoldNoticeTest,
    ::testing::Values(HoldNoticeCase{"TwinRestore", ReportFeature::Twin, "restore",
                                     "confirm|確認|restore|復元|later|後で", HoldDecision::Restore},
                      HoldNoticeCase{"MirrorConfirm", ReportFeature::Mirror, "confirm",
                                     "confirm|確認|later|後で", HoldDecision::Confirm},
                      HoldNoticeCase{"MirrorOffersNoRestore", ReportFeature::Mirror, "restore",
                                     "confirm|確認|later|後で", HoldDecision::None},
                      HoldNoticeCase{"Later", ReportFeature::Twin, "later",
                                     "confirm|確認|restore|復元|later|後で", HoldDecision::None}),
    [](const auto& info) { return std::string(info.param.name); });

// The tray program on the offscreen platform, which has no tray, over a fixture home and the
// stub's bus.
class NoTrayStartTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoTrayStartTest, IsToldOnceOnStderrAndOnceAsANotification) {
    // Where the notification service starts after the program, as at the start of a session,
    // the notice waits for it.
    const bool serverLate = std::string(GetParam()) == "ServerStartsLater";
    StubBus stub(serverLate ? std::vector<std::string>{"--late", "1500"}
                            : std::vector<std::string>{});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    test::TempDir home;
    test::Environment env = test::FixtureEnvironment(home.path());
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["DBUS_SESSION_BUS_ADDRESS"] = stub.address();
    test::BackgroundProcess tray({kTrayPath}, env);
    ASSERT_TRUE(tray.WaitFor("running (pid")) << tray.err();
    if (serverLate) {
        ASSERT_TRUE(stub.WaitFor("stub: ready")) << stub.said();
    }
    stub.Notifications(1);
    // A few ticks more: no second notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tray.Signal(SIGTERM);
    EXPECT_EQ(tray.Wait(), 0) << tray.err();
    EXPECT_EQ(Count(tray.err(), "no system tray is available"), 1) << tray.err();
    const auto all = NotifyLines(stub.Sync());
    ASSERT_EQ(all.size(), 1u) << stub.said();
    EXPECT_NE(all[0].find("no system tray is available"), std::string::npos) << all[0];
}

INSTANTIATE_TEST_SUITE_P(NoTray, NoTrayStartTest,
                         ::testing::Values("ServerRunning", "ServerStartsLater"),
                         [](const auto& info) { return std::string(info.param); });

// A run that ended with failures is told of once per feature until a run of that feature ends
// without; of a run's many failed entries only the first few have notifications of their own,
// and entries that fail again in the next run are not told of again.
TEST(NotifierBusTest, ARunWithFailuresIsToldOfOnceUntilARunEndsWithout) {
    StubBus stub({});
    if (!stub.missing().empty())
        GTEST_SKIP() << stub.missing();
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
    NullPresenter messages;
    ui::Notifier notifier(stub.bus());
    ui::COrvantaDlg tray(fake, messages);
    tray.SetNotifier(&notifier);
    const auto run = [&](int failedEntries) {
        for (int i = 0; i < failedEntries; ++i)
            tray.Report(orv::Report{.code = ReportCode::EntryNotCopied,
                                    .feature = ReportFeature::Mirror,
                                    .subject = "Docs",
                                    .path = "/fixture/user/Docs/f" + std::to_string(i),
                                    .error = EIO});
        LastRun ended{.feature = ReportFeature::Mirror,
                      .result = failedEntries > 0 ? RunResult::Failures : RunResult::Completed,
                      .by = "tray"};
        ended.SetCount("failed", static_cast<std::uint64_t>(failedEntries));
        tray.OnRunEnded(ended);
    };
    run(7); // five entries and the run
    run(7); // nothing new
    run(0); // the conditions are over
    run(2); // news again: two entries and the run
    stub.Notifications(9);
    const auto lines = NotifyLines(stub.Sync());
    ASSERT_EQ(lines.size(), 9u) << stub.said();
    const auto summaries = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("移身フォルダの実行は失敗があって終わりました") != std::string::npos;
    });
    EXPECT_EQ(summaries, 2) << stub.said();
    EXPECT_NE(lines[5].find("失敗 7 件"), std::string::npos) << lines[5];
    EXPECT_NE(lines[8].find("失敗 2 件"), std::string::npos) << lines[8];
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
} // namespace orv
