// orvanta-cli killed with SIGKILL in the middle of copying a large file (each kernel copy call
// slowed down by strace), then run once more as a user would: nothing of the killed run is left
// anywhere, nothing of it went into shadows or history, and a user's file that merely looks like
// a temporary is mirrored and synced like any other.

#include "CliProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kLookAlike = ".notes.txt.orvanta-Ab12Cd";

class CliKillTest : public ::testing::TestWithParam<const char*> {
protected:
    CliKillTest() { env = test::FixtureEnvironment(home.path()); }

    void Set(const std::string& key, const std::string& value) {
        const auto r = test::RunCli({"settings", "set", key, value}, env);
        ASSERT_EQ(r.status, 0) << key << ": " << r.err;
    }
    void Set(const std::string& section, const std::string& name, const std::string& value) {
        const auto r = test::RunCli({"settings", "set", section, name, value}, env);
        ASSERT_EQ(r.status, 0) << section << " " << name << ": " << r.err;
    }

    // Every entry below `folder` whose name has the temporaries' mark.
    static std::vector<std::string> MarkedNames(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            if (entry.path().filename().string().find(".orvanta-") != std::string::npos)
                names.push_back(entry.path().lexically_relative(folder).string());
        }
        return names;
    }

    // True when a file named `name` lies somewhere below `folder`.
    static bool Holds(const fs::path& folder, const std::string& name) {
        if (!fs::exists(folder))
            return false;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename() == name)
                return true;
        return false;
    }

    // The record of runs under way, in the data folder of whichever logon name the run has.
    bool RunsRecorded() const {
        const fs::path data = home / ".local/share/Orvanta";
        if (!fs::exists(data))
            return false;
        for (const auto& entry : fs::directory_iterator(data))
            if (fs::exists(entry.path() / "unfinished-runs.txt"))
                return true;
        return false;
    }

    test::TempDir home;
    test::Environment env;
};

// The pid of the one child `parent` has, once it has one.
pid_t ChildOf(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

void WriteLargeFile(const fs::path& path, std::size_t mebibytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < mebibytes; ++i) {
        for (std::size_t j = 0; j < block.size(); ++j)
            block[j] = static_cast<char>('a' + (i * 7 + j) % 26);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

TEST_P(CliKillTest, AKilledCopyLeavesNoTraceAfterOneCleanRun) {
    const std::string feature = GetParam();
    if (test::RunProcess({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, env).status !=
        0)
        GTEST_SKIP() << "strace is missing or cannot trace here";
    const fs::path source = home / "src";
    const fs::path mirror = home / "mirror";
    const fs::path younger = home / "younger";
    const fs::path history = home / "history";
    // Before the clean run a mirrored file is removed (into shadows), and a synced file edited
    // and another deleted on the younger side (both into history), so both keeping folders are
    // written.
    WriteFile(source / "gone.txt", "copied before, removed before the clean run");
    WriteFile(source / "edited.txt", "first version");
    if (feature == "mirror") {
        fs::create_directories(mirror);
        Set("mirror.folder", mirror.string());
        Set("Mirror", "フォルダ0", "Docs;" + source.string());
        Set("mirror.shadows", "on");
        Set("mirror.enabled", "on");
    } else {
        fs::create_directories(younger);
        fs::create_directories(history);
        Set("Sync", "データ100", "pair;" + source.string() + ";");
        Set("Sync", "データ200", "pair;" + younger.string() + ";");
        Set("twins.history-folder", history.string());
        Set("twins.history", "on");
        Set("twins.enabled", "on");
    }
    Set("Setting", "Registry", "100");
    ASSERT_EQ(test::RunCli({"run", feature}, env).status, 0);

    WriteLargeFile(source / "big.bin", 24);
    WriteFile(source / kLookAlike, "mine");
    const fs::path copyFolder = feature == "mirror" ? mirror / "移身/src" : younger;

    // Each kernel copy call of 1 MiB takes a third of a second: the run is killed once the
    // large file's temporary has appeared beside its target and holds part of it.
    test::BackgroundProcess traced(
        {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=copy_file_range", "-e",
         "inject=copy_file_range:delay_exit=300000", test::kCliPath, "run", feature},
        env);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool partial = false;
    int ended = 0;
    while (!partial && std::chrono::steady_clock::now() < limit) {
        if (traced.TryWait(ended))
            GTEST_SKIP() << "the run ended before its copy was seen under way: the kernel's "
                            "copy call could not be slowed down here";
        for (const std::string& name : MarkedNames(copyFolder)) {
            std::error_code error;
            if (name.starts_with(".big.bin.orvanta-") &&
                fs::file_size(copyFolder / name, error) >= (1u << 20) && !error)
                partial = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(partial) << "the copy of the large file was never seen under way";
    ASSERT_TRUE(RunsRecorded()) << "the run's record is on disk while it copies";
    // strace runs orvanta-cli as its child.
    pid_t cli = -1;
    while ((cli = ChildOf(traced.pid())) <= 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(cli, 0);
    ASSERT_EQ(kill(cli, SIGKILL), 0);
    traced.Wait();
    EXPECT_FALSE(MarkedNames(copyFolder).empty()) << "the killed run left its temporary";

    if (feature == "mirror") {
        fs::remove(source / "gone.txt");
    } else {
        // A deletion after the kill is carried over: the killed run left the last list whole.
        fs::remove(younger / "gone.txt");
        WriteFile(younger / "edited.txt", "second version");
        fs::last_write_time(younger / "edited.txt",
                            fs::last_write_time(source / "edited.txt") + std::chrono::seconds(10));
    }
    const auto clean = test::RunCli({"run", feature}, env);
    EXPECT_EQ(clean.status, 0) << clean.err;

    // Nothing of the killed run anywhere: not in the copy, not in shadows or history; the
    // user's look-alike went across like any file, and the large file is whole.
    const std::vector<std::string> onlyTheUsers{kLookAlike};
    if (feature == "mirror") {
        EXPECT_EQ(MarkedNames(mirror / "移身"),
                  std::vector<std::string>{"src/" + std::string(kLookAlike)});
        EXPECT_TRUE(MarkedNames(mirror / "影身").empty());
        EXPECT_TRUE(Holds(mirror / "影身", "gone.txt")) << "the clean run kept what it removed";
        EXPECT_FALSE(fs::exists(copyFolder / "gone.txt"));
    } else {
        EXPECT_EQ(MarkedNames(younger), onlyTheUsers);
        EXPECT_TRUE(MarkedNames(history).empty());
        EXPECT_TRUE(Holds(history, "edited.txt")) << "the clean run kept what it replaced";
        EXPECT_EQ(ReadFile(source / "edited.txt"), "second version");
        EXPECT_FALSE(fs::exists(source / "gone.txt")) << "the user's deletion was undone";
        EXPECT_TRUE(Holds(history, "gone.txt"));
    }
    EXPECT_EQ(MarkedNames(source), onlyTheUsers);
    EXPECT_EQ(ReadFile(copyFolder / kLookAlike), "mine");
    EXPECT_EQ(fs::file_size(copyFolder / "big.bin"), fs::file_size(source / "big.bin"));
    EXPECT_TRUE(ReadFile(copyFolder / "big.bin") == ReadFile(source / "big.bin"));
    EXPECT_FALSE(RunsRecorded()) << "a finished run leaves no record";
}

INSTANTIATE_TEST_SUITE_P(Features, CliKillTest, ::testing::Values("mirror", "twins"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace orv
