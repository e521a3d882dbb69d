// The trash as other programs see it: trash-cli lists and restores what we trash, names come
// back byte for byte, other filesystems use their own trash, read-only folders still go.

#include "linux_test_child.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Undoes the %XY escaping of a Path= value: each '%' followed by two more characters becomes the
// byte with that hex value, and every other character is copied as it is. For example, "sub%20dir"
// becomes "sub dir". A '%' among the last two characters is copied literally.
std::string PercentDecode(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The raw Path= value of each record in a trash folder, by the name of the trashed entry.
std::map<std::string, std::string> RecordedPaths(const Path& trash) {
    // Keyed by the info file's name without ".trashinfo", so "a.txt.trashinfo" gives "a.txt". When
    // a record holds several Path= lines, the last one wins.
    std::map<std::string, std::string> paths;
    // A trash that was never created yields an empty map, which
    // ItemThatCannotMoveStaysAndLeavesNoRecord relies on to mean "no record".
    if (!fs::exists(trash / "info"))
        return paths;
    for (const auto& info : fs::directory_iterator(trash / "info")) {
        std::istringstream lines(ReadFile(info.path()));
        std::string line;
        std::string name = info.path().filename().string();
        // Assumes every file in info ends in ".trashinfo"; a shorter name would be cut wrongly.
        name.resize(name.size() - std::string(".trashinfo").size());
        while (std::getline(lines, line)) {
            // rfind at position 0 is a prefix test, and substr(5) drops the five characters of
            // "Path=".
            if (line.rfind("Path=", 0) == 0)
                paths[name] = line.substr(5);
        }
    }
    return paths;
}

// Each test gets a fresh temporary folder, with HOME and XDG_DATA_HOME pointing inside it, so the
// home trash is dir/data/Trash. The trash-cli tools started as child processes inherit the same
// environment and the UTF-8 locale.
class LinuxTrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        env.Set("HOME", (dir / "home").string());
        env.Set("XDG_DATA_HOME", (dir / "data").string());
        env.Set("LC_ALL", "C.UTF-8");
    }

    Path HomeTrash() const { return dir / "data" / "Trash"; }

    LinuxPlatform platform;
    TempDir dir;
    // Initialised from dir, so dir must stay declared before work.
    Path work = dir / "work";
    ScopedEnv env;
};

// trash-restore asks which of its numbered entries to restore; the number is found in its own
// listing and typed in.
testing::AssertionResult RestoreWithTrashCli(const Path& folder, const Path& original) {
    // The first run gets no input and serves only to read the numbered listing. The second run
    // types in the number found there.
    auto listing = lxtest::RunProcess({"trash-restore", folder.string()});
    std::istringstream lines(listing.output);
    std::string line;
    while (std::getline(lines, line)) {
        // The original path is taken to be everything from the first " /" to the end of the line.
        // Only a line whose path equals `original` exactly is used.
        const std::size_t at = line.find(" /");
        if (at == std::string::npos || line.substr(at + 1) != original.string())
            continue;
        int index = -1;
        // The leading number of the matching line, such as 3 in "3 … /w/with space.txt", becomes
        // the answer. It stays -1 if the line does not start with a number.
        std::istringstream(line) >> index;
        auto restored =
            lxtest::RunProcess({"trash-restore", folder.string()}, std::to_string(index) + "\n");
        if (restored.status != 0)
            return testing::AssertionFailure() << restored.output;
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "not offered by trash-restore:\n" << listing.output;
}

TEST_F(LinuxTrashTest, TrashCliListsAndRestoresWhatWeTrashed) {
    // These names cover a space, a literal '%', non-ASCII text and a folder, each of which must
    // survive trashing, listing and restoring.
    const std::vector<std::string> names = {"with space.txt", "100% done", "日本語のファイル.txt",
                                            "フォルダ 1"};
    for (const std::string& name : names)
        WriteFile(work / name, "content of " + name);
    // The loop above made "フォルダ 1" a file. It is replaced here by a folder holding inner.txt, so
    // that one trashed entry is a directory.
    fs::remove(work / "フォルダ 1");
    WriteFile(work / "フォルダ 1" / "inner.txt", "inner");

    for (const std::string& name : names) {
        ASSERT_EQ(platform.MoveToTrash(work / name), 0) << name;
        // symlink_status, so that even a dangling link left behind would count as still existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(work / name))) << name;
    }

    auto listed = lxtest::RunProcess({"trash-list"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const std::string& name : names)
        EXPECT_NE(listed.output.find(" " + (work / name).string() + "\n"), std::string::npos)
            << name << " missing in:\n"
            << listed.output;

    for (const std::string& name : names)
        EXPECT_TRUE(RestoreWithTrashCli(work, work / name)) << name;
    for (const std::string& name : names) {
        // The folder is checked through its inner.txt instead, because ReadFile reads files.
        if (name != "フォルダ 1") {
            EXPECT_EQ(ReadFile(work / name), "content of " + name);
        }
    }
    EXPECT_EQ(ReadFile(work / "フォルダ 1" / "inner.txt"), "inner");
}

TEST_F(LinuxTrashTest, NameThatIsNotUtf8IsRecordedByteForByte) {
    // Bytes 0xFF and 0xFE are not valid UTF-8, and the '%' must itself be escaped in the record.
    // The file keeps the same name under files/, the record decodes back to the exact bytes, and
    // every stored byte is ASCII.
    const std::string name = "bad\xFF\xFE name%";
    WriteFile(work / name, "x");
    ASSERT_EQ(platform.MoveToTrash(work / name), 0);

    EXPECT_EQ(ReadFile(HomeTrash() / "files" / name), "x");
    auto recorded = RecordedPaths(HomeTrash());
    ASSERT_EQ(recorded.count(name), 1u);
    EXPECT_EQ(PercentDecode(recorded[name]), (work / name).string());
    for (unsigned char c : recorded[name])
        EXPECT_LT(c, 0x80u) << "the record must be plain ASCII";
}

TEST_F(LinuxTrashTest, SameNameTakesAFreeNameAndLeavesOthersInTheTrashAlone) {
    // A leftover files/same.txt without an info record already takes the name, so both trashed
    // items must get other names. Which names they get is not fixed, so they are matched by their
    // decoded origin.
    WriteFile(HomeTrash() / "files" / "same.txt", "leftover without a record");
    WriteFile(work / "a" / "same.txt", "a");
    WriteFile(work / "b" / "same.txt", "b");
    ASSERT_EQ(platform.MoveToTrash(work / "a" / "same.txt"), 0);
    ASSERT_EQ(platform.MoveToTrash(work / "b" / "same.txt"), 0);

    EXPECT_EQ(ReadFile(HomeTrash() / "files" / "same.txt"), "leftover without a record");
    auto recorded = RecordedPaths(HomeTrash());
    ASSERT_EQ(recorded.size(), 2u);
    std::map<std::string, std::string> contentByOrigin;
    for (const auto& [trashName, where] : recorded)
        contentByOrigin[PercentDecode(where)] = ReadFile(HomeTrash() / "files" / trashName);
    EXPECT_EQ(contentByOrigin[(work / "a" / "same.txt").string()], "a");
    EXPECT_EQ(contentByOrigin[(work / "b" / "same.txt").string()], "b");
}

TEST_F(LinuxTrashTest, HomeTrashDefaultsToTheDataFolderUnderHome) {
    // With XDG_DATA_HOME unset, the home trash falls back to HOME/.local/share/Trash. A second
    // move of the now missing item gives ENOENT, and a relative path gives EINVAL.
    env.Unset("XDG_DATA_HOME");
    WriteFile(work / "item", "x");
    ASSERT_EQ(platform.MoveToTrash(work / "item"), 0);
    EXPECT_EQ(ReadFile(dir / "home" / ".local" / "share" / "Trash" / "files" / "item"), "x");
    EXPECT_EQ(platform.MoveToTrash(work / "item"), ENOENT);
    EXPECT_EQ(platform.MoveToTrash("relative/item"), EINVAL);
}

TEST_F(LinuxTrashTest, ReadOnlyFolderGoesToTheTrashAndStaysReadOnly) {
    // Rerun without capabilities so that a root runner cannot bypass the 0555 bits. Moving the
    // folder itself needs write access only to work, and its mode must come through unchanged.
    ORV_RUN_WITHOUT_CAPABILITIES();
    WriteFile(work / "locked" / "inner.txt", "inner");
    ASSERT_EQ(chmod((work / "locked").c_str(), 0555), 0);

    ASSERT_EQ(platform.MoveToTrash(work / "locked"), 0);
    EXPECT_FALSE(fs::exists(work / "locked"));
    EXPECT_EQ(ReadFile(HomeTrash() / "files" / "locked" / "inner.txt"), "inner");
    EXPECT_EQ(platform.Status(HomeTrash() / "files" / "locked")->mode, 0555u);
}

TEST_F(LinuxTrashTest, ItemThatCannotMoveStaysAndLeavesNoRecord) {
    ORV_RUN_WITHOUT_CAPABILITIES();
    WriteFile(work / "frozen" / "item", "x");
    ASSERT_EQ(chmod((work / "frozen").c_str(), 0555), 0);

    // Without write access to "frozen", the item cannot be renamed out, so MoveToTrash reports
    // EACCES. No info record may be left in the home trash.
    EXPECT_EQ(platform.MoveToTrash(work / "frozen" / "item"), EACCES);
    EXPECT_EQ(ReadFile(work / "frozen" / "item"), "x");
    EXPECT_TRUE(RecordedPaths(HomeTrash()).empty());
}

TEST_F(LinuxTrashTest, ItemOnAnotherFilesystemGoesToThatFilesystemsTrash) {
    // Each case mounts its own tmpfs, so the item lies on another filesystem than the home trash.
    // A shared .Trash is used only when it is a real folder with the sticky bit; otherwise
    // .Trash-<uid> is used.
    ORV_RUN_IN_MOUNT_NAMESPACE();
    const std::string uid = std::to_string(getuid());
    struct Case {
        const char* what;
        std::function<void(const Path& top)> prepare;
        std::string trash; // relative to the top of the filesystem
    };
    const std::vector<Case> cases = {
        {"no shared trash", [](const Path&) {}, ".Trash-" + uid},
        {"shared trash with the sticky bit",
         [](const Path& top) {
             fs::create_directory(top / ".Trash");
             chmod((top / ".Trash").c_str(), 01777);
         },
         ".Trash/" + uid},
        {"shared trash without the sticky bit",
         [](const Path& top) {
             fs::create_directory(top / ".Trash");
             chmod((top / ".Trash").c_str(), 0777);
         },
         ".Trash-" + uid},
        {"shared trash that is a link",
         [](const Path& top) {
             fs::create_directory(top / "elsewhere");
             chmod((top / "elsewhere").c_str(), 01777);
             fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
         },
         ".Trash-" + uid},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // number starts at 1 for the first case; the checks below use it to single out the first
        // and fourth cases.
        const Path top = dir / ("disk " + std::to_string(++number));
        lxtest::MountTmpfs(top);
        c.prepare(top);
        WriteFile(top / "sub dir" / "item 1.txt", "on the other disk");

        ASSERT_EQ(platform.MoveToTrash(top / "sub dir" / "item 1.txt"), 0);
        EXPECT_EQ(ReadFile(top / c.trash / "files" / "item 1.txt"), "on the other disk");
        // On another filesystem the record holds the path relative to the top, escaped: "sub
        // dir/item 1.txt" becomes "sub%20dir/item%201.txt".
        EXPECT_EQ(RecordedPaths(top / c.trash)["item 1.txt"], "sub%20dir/item%201.txt");
        EXPECT_FALSE(fs::exists(HomeTrash()));
        if (number == 1) {
            // Only in the first case: the newly made .Trash-<uid> is private (0700), and
            // trash-list, run inside the same namespace, finds the item there.
            EXPECT_EQ(platform.Status(top / c.trash)->mode, 0700u);
            auto listed = lxtest::RunProcess({"trash-list"});
            EXPECT_NE(listed.output.find(" " + (top / "sub dir" / "item 1.txt").string()),
                      std::string::npos)
                << listed.output;
        }
        if (number == 4) {
            // In the symlink case nothing may have gone into the link's target.
            EXPECT_TRUE(fs::is_empty(top / "elsewhere"));
        }
    }
}

} // namespace
} // namespace orv
