/*
 * Runs two writers at once: first as two threads, each with its own SettingsStore on a real
 * LinuxPlatform, then as two forked processes. Each writer saves 60 distinct numbered values, one
 * edit at a time. A fresh store must afterwards read all 120 values, so no writer's save may drop
 * another's. The fixture points HOME and XDG_CONFIG_HOME at a temporary folder so the stores work
 * there.
 */
#include "platform/linux/LinuxPlatform.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace orv {
namespace {

constexpr int kEditsPerWriter = 60;

// Each writer sets its own values one save at a time, as separate programs would.
void WriteValues(const std::string& writer) {
    // Each call builds its own platform and store, so the writers share nothing but the file.
    LinuxPlatform platform;
    SettingsStore store(platform);
    for (int i = 0; i < kEditsPerWriter; ++i) {
        const ErrorCode e = store.Edit([&](SettingsDocument& doc) {
            doc.Set(
                SettingsSectionKey(kSectionSetting),
                SettingValue::Number(writer + std::to_string(i), static_cast<std::uint32_t>(i)));
        });
        // Stops at the first failed save; the values never written then show as missing in
        // ExpectAllValues.
        if (e != 0)
            return;
    }
}

class SettingsConcurrencyTest : public ::testing::Test {
protected:
    SettingsConcurrencyTest() {
        env.Set("HOME", home.path().string());
        env.Set("XDG_CONFIG_HOME", (home / ".config").string());
    }

    void ExpectAllValues(const std::vector<std::string>& writers) {
        LinuxPlatform platform;
        SettingsStore store(platform);
        const SettingsDocument doc = store.Read();
        for (const std::string& writer : writers) {
            for (int i = 0; i < kEditsPerWriter; ++i) {
                const SettingValue* v =
                    doc.Find(SettingsSectionKey(kSectionSetting), writer + std::to_string(i));
                // Writer "a" must have left keys "a0" to "a59", each holding its own index.
                ASSERT_NE(v, nullptr) << writer << i;
                EXPECT_EQ(v->number, static_cast<std::uint32_t>(i));
            }
        }
    }

    test::TempDir home;
    test::ScopedEnv env;
};

TEST_F(SettingsConcurrencyTest, TwoStoreObjectsSavingAtOnceLoseNothing) {
    std::thread a(WriteValues, "a");
    std::thread b(WriteValues, "b");
    a.join();
    b.join();
    ExpectAllValues({"a", "b"});
}

TEST_F(SettingsConcurrencyTest, TwoProcessesSavingAtOnceLoseNothing) {
    std::vector<pid_t> children;
    for (const char* writer : {"p", "q"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            WriteValues(writer);
            // _exit ends the child without the test framework's exit handling or the destructors
            // of the copied parent state.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectAllValues({"p", "q"});
}

} // namespace
} // namespace orv
