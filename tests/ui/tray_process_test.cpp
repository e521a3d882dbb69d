// Two real processes over one fixture home: one tray program runs, a second start hands over,
// orvanta-cli daemon and run exclude it, a killed program is replaced, SIGTERM ends it cleanly.

#include "../cli/CliProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

inline const char* kTrayPath = ORVANTA_TRAY_PATH;

class TrayProcessTest : public ::testing::Test {
protected:
    TrayProcessTest() {
        env = test::FixtureEnvironment(home.path());
        env["QT_QPA_PLATFORM"] = "offscreen";
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    }

    std::unique_ptr<test::BackgroundProcess> StartTray(const test::Environment& e) {
        auto tray =
            std::make_unique<test::BackgroundProcess>(std::vector<std::string>{kTrayPath}, e);
        return tray;
    }

    void Set(const std::string& section, const std::string& name, const std::string& value) {
        const auto r = test::RunCli({"settings", "set", section, name, value}, env);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    test::TempDir home;
    test::Environment env;
};

TEST_F(TrayProcessTest, SecondStartHandsItsArgumentsOverAndEnds) {
    auto first = StartTray(env);
    ASSERT_TRUE(first->WaitFor("running (pid")) << first->err();
    const auto second = test::RunProcess({kTrayPath, "--from", "second"}, env);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err.find("running"), std::string::npos) << second.err;
    ASSERT_TRUE(first->WaitFor("hand-over received: \"--from second\"")) << first->err();

    // A start that sees no runtime folder still finds the running program through the lock.
    test::Environment noRuntime = env;
    noRuntime.erase("XDG_RUNTIME_DIR");
    const auto third = test::RunProcess({kTrayPath, "third"}, noRuntime);
    EXPECT_EQ(third.status, 0) << third.err;
    ASSERT_TRUE(first->WaitFor("hand-over received: \"third\"")) << first->err();

    // orvanta-cli meets the same lock: a run of the Forgets folder is refused, one of the
    // Mirror folder would be handed to the tray (and is declined here, set-up never done).
    EXPECT_EQ(test::RunCli({"run", "forgets"}, env).status, 4);
    const auto handed = test::RunCli({"run", "mirror"}, env);
    EXPECT_EQ(handed.status, 1) << handed.err;
    EXPECT_NE(handed.err.find("Set-up was never done"), std::string::npos) << handed.err;
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(), 0) << first->err();
}

TEST_F(TrayProcessTest, StartWhileTheDaemonRunsIsRefused) {
    test::Environment daemonEnv = env;
    daemonEnv.erase("XDG_RUNTIME_DIR"); // as from cron: the lock is the same
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, daemonEnv);
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();
    const auto tray = test::RunProcess({kTrayPath}, env);
    EXPECT_NE(tray.status, 0);
    EXPECT_NE(tray.err.find("orvanta-cli daemon (pid"), std::string::npos) << tray.err;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
}

TEST_F(TrayProcessTest, StartDuringARunWaitsAndThenRuns) {
    // A Mirror run long enough to be caught: many files, one source.
    for (int i = 0; i < 3000; ++i)
        WriteFile(home / "src" / ("f" + std::to_string(i)), std::string(8192, 'x'));
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "src;" + (home / "src").string());
    Set("Mirror", "使用", "1");
    Set("Setting", "Registry", "100");
    test::BackgroundProcess run({test::kCliPath, "run", "mirror"}, env);
    // Wait until the run holds the lock.
    const fs::path lock = home / ".config/Pelmoro/Orvanta - Pelmoro";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit &&
           (!fs::exists(lock) || !test::ReadFile(lock).starts_with("run ")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Held still, so that the run keeps the lock however fast this machine copies.
    run.Signal(SIGSTOP);
    int early = 0;
    ASSERT_FALSE(run.TryWait(early)) << "the run ended before it could be held";
    ASSERT_TRUE(test::ReadFile(lock).starts_with("run ")) << "the run never took the lock";
    auto tray = StartTray(env);
    ASSERT_TRUE(tray->WaitFor("waiting until it ends")) << tray->err();
    run.Signal(SIGCONT);
    EXPECT_EQ(run.Wait(), 0) << run.err();
    ASSERT_TRUE(tray->WaitFor("running (pid")) << tray->err();
    EXPECT_TRUE(test::ReadFile(lock).starts_with("tray ")) << test::ReadFile(lock);
    tray->Signal(SIGTERM);
    EXPECT_EQ(tray->Wait(), 0) << tray->err();
}

TEST_F(TrayProcessTest, AfterAKillANewStartTakesTheLockAndTheSocketOver) {
    auto first = StartTray(env);
    ASSERT_TRUE(first->WaitFor("running (pid")) << first->err();
    first->Signal(SIGKILL);
    first->Wait();
    ASSERT_TRUE(fs::exists(home / "run/Orvanta")); // the dead program's socket file
    auto second = StartTray(env);
    ASSERT_TRUE(second->WaitFor("running (pid")) << second->err();
    const auto third = test::RunProcess({kTrayPath, "x"}, env);
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(second->WaitFor("hand-over received: \"x\"")) << second->err();
    second->Signal(SIGTERM);
    EXPECT_EQ(second->Wait(), 0);
}

TEST_F(TrayProcessTest, TwoStartsAtOnceLeaveExactlyOneRunning) {
    auto a = StartTray(env);
    auto b = StartTray(env);
    // One hands over and ends with 0; the other runs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int ended = 0;
    int status = -1;
    while (ended == 0 && std::chrono::steady_clock::now() < limit) {
        if (a->TryWait(status)) {
            ended = 1;
        } else if (b->TryWait(status)) {
            ended = 2;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_NE(ended, 0) << a->err() << b->err();
    EXPECT_EQ(status, 0);
    auto& runner = ended == 1 ? b : a;
    ASSERT_TRUE(runner->WaitFor("running (pid")) << runner->err();
    runner->Signal(SIGTERM);
    EXPECT_EQ(runner->Wait(), 0);
}

TEST_F(TrayProcessTest, TermDuringACopyEndsWithStatusZeroAndNoPartialFile) {
    for (int i = 0; i < 300; ++i)
        WriteFile(home / "src" / ("f" + std::to_string(i)), std::string(65536, 'y'));
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "src;" + (home / "src").string());
    Set("Mirror", "使用", "1");
    Set("Setting", "Registry", "100");
    test::Environment fast = env;
    fast["ORVANTA_TICK_MS"] = "1"; // the first run comes 3000 ticks after arming
    auto tray = StartTray(fast);
    const fs::path copy = home / "mirror/移身/src";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(copy) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(copy)) << tray->err();
    tray->Signal(SIGTERM);
    EXPECT_EQ(tray->Wait(), 0) << tray->err();
    for (const auto& entry : fs::directory_iterator(copy)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("f")) << entry.path();
        EXPECT_EQ(fs::file_size(entry.path()), 65536u) << entry.path();
    }
}

} // namespace
} // namespace orv
