// Mirror runs on real temporary folders: copies, replacements and removals into shadow
// generations, pruned to the newest ones kept.

#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "support/TempDir.h"
#include "sync/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Sorted relative paths below `root`; folders end in "/", links read "name -> target".
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> out;
    // A root that does not exist gives an empty listing instead of reaching the iterator, which
    // throws on a missing folder.
    if (!fs::exists(root))
        return out;
    // The iterator's default options do not follow directory links, so a link to a folder is one
    // entry and its target is not walked again.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        // native() keeps the raw bytes of each name, so a name that is not UTF-8 is compared
        // exactly as stored.
        std::string rel = it->path().lexically_relative(root).native();
        // The link test comes first because is_directory follows links, so a link to a folder
        // would otherwise be listed with a slash instead of its target.
        if (it->is_symlink())
            rel += " -> " + fs::read_symlink(it->path()).native();
        else if (it->is_directory())
            rel += "/";
        out.push_back(rel);
    }
    // Sorting drops the directory's own order, and byte order puts a folder's "sub/" line before
    // its children.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets its own temporary folder on the real Linux filesystem, and a platform whose clock
// the test moves.
class MirrorEndToEndTest : public ::testing::Test {
protected:
    MirrorEndToEndTest() {
        platform.dataHome = dir / "data";
        // The Mirror folder has to exist before a run; the step tests show a missing one stops the
        // scheduler.
        fs::create_directories(mirror);
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 1;
        state.mirror.folder = mirror.native();
        state.mirror.shadowOn = 1;
        // Two generations kept, so the first test's five runs end with only the two newest.
        state.mirror.keepCount = 2;
        state.mirror.sources = {{"Docs", source.native()}};
    }

    // The time is set after the write, since the write itself would restamp the file; exact times
    // let a newer source file stand apart from its copy.
    void Put(const std::string& relative, const std::string& content, std::int64_t mtimeNs) {
        WriteFile(source / relative, content);
        SetMtime(source / relative, mtimeNs);
    }

    void RunNow() {
        ArmMirror(state, true);
        const DrivenRun run =
            DriveRun(state, MirrorTimerStep, state.mirror.runState, state.mirrorJob);
        ASSERT_EQ(run.lastResult, 1);
        ASSERT_EQ(state.mirror.runState, MirrorRunState::Idle);
        // Each run moves the clock on a minute so the next run carries a later stamp and its
        // shadow generation gets a name of its own.
        platform.nowNs += kMinute;
    }

    // Declared first: the paths below are built from it, and members initialise in declaration
    // order.
    TempDir dir;
    fs::path source = dir / "docs";
    fs::path mirror = dir / "m";
    // The Docs source's copy is named after the leaf of its path, not after the source's name.
    fs::path copy = mirror / "移身" / "docs";
    ClockedLinuxPlatform platform;
    EventRecorder events;
    AppState state{platform, events};
};

TEST_F(MirrorEndToEndTest, CopiesReplacesAndRemovesIntoShadowGenerations) {
    const std::string oddName = "caf\xe9-\xff.bin"; // not UTF-8: must survive unchanged
    Put("a.txt", "a0", kT0);
    Put("sub/b.txt", "b0", kT0);
    Put("sub/gone/c.txt", "c0", kT0);
    Put(oddName, "odd", kT0);
    // A relative link inside the source; the copy must hold the same link, not the file it points
    // to.
    fs::create_symlink("a.txt", source / "link");

    RunNow();
    EXPECT_EQ(Listing(copy),
              (std::vector<std::string>{"a.txt", oddName, "link -> a.txt", "sub/", "sub/b.txt",
                                        "sub/gone/", "sub/gone/c.txt"}));
    // The copy carries the source's modification time, not the time it was copied.
    EXPECT_EQ(fs::last_write_time(copy / "a.txt"), fs::last_write_time(source / "a.txt"));

    Put("a.txt", "a1", kT0 + kMinute);
    fs::remove_all(source / "sub" / "gone");
    fs::remove(source / oddName);
    // The second run replaces a.txt, removes the deleted folder and odd file from the copy, and
    // moves what it displaced into a shadow generation.
    RunNow();

    EXPECT_EQ(ReadFile(copy / "a.txt"), "a1");
    EXPECT_EQ(Listing(copy),
              (std::vector<std::string>{"a.txt", "link -> a.txt", "sub/", "sub/b.txt"}));
    const fs::path generation = mirror / "影身" / "影0101-0001" / "docs";
    // Only what the run displaced is there; the unchanged link and b.txt are absent.
    EXPECT_EQ(Listing(generation),
              (std::vector<std::string>{"a.txt", oddName, "sub/", "sub/gone/", "sub/gone/c.txt"}));
    EXPECT_EQ(ReadFile(generation / "a.txt"), "a0");

    // Three more changing runs bring the generations to four in all, of which two are kept.
    for (int run = 2; run <= 4; ++run) {
        Put("a.txt", "a" + std::to_string(run), kT0 + run * kMinute);
        RunNow();
    }
    EXPECT_EQ(ReadFile(copy / "a.txt"), "a4");
    // Each kept generation lists three lines (its own folder, docs/ and docs/a.txt), hence two
    // times three.
    EXPECT_EQ(Listing(mirror / "影身").size(), 2u * 3u) << "two generations of docs/a.txt";
    EXPECT_TRUE(events.reports.empty());
}

// The Mirror folder and a source named through links: each resolves to the folder it names,
// and the run gives what the resolved paths give. The copy keeps the leaf the user wrote.
struct LinkedCase {
    std::string name;
    std::string mirrorText; // relative to the temporary folder
    std::string sourceText;
    // The folder expected under the copy root: the leaf of the source path as written, so a link's
    // own name is kept.
    std::string copyLeaf;
};

void PrintTo(const LinkedCase& c, std::ostream* os) {
    *os << c.name;
}

class MirrorThroughLinksTest : public ::testing::TestWithParam<LinkedCase> {};

TEST_P(MirrorThroughLinksTest, RunsAsOnTheFoldersTheLinksName) {
    const LinkedCase& c = GetParam();
    TempDir dir;
    ClockedLinuxPlatform platform;
    platform.dataHome = dir / "data";
    EventRecorder events;
    AppState state{platform, events};
    const fs::path source = dir / "docs";
    const fs::path mirror = dir / "m";
    fs::create_directories(mirror);
    fs::create_directories(dir / "up");
    // A link back to the temporary folder itself, so "up/via/m" names the real Mirror folder
    // through a link higher up.
    fs::create_directory_symlink(dir.path(), dir / "up" / "via");
    fs::create_directory_symlink(mirror, dir / "mlink");
    fs::create_directory_symlink(source, dir / "doclink");
    WriteFile(source / "a.txt", "a0");
    SetMtime(source / "a.txt", kT0);
    WriteFile(source / "gone.txt", "g");
    fs::create_symlink("a.txt", source / "inner");
    state.mirror.enabled = 1;
    state.mirror.intervalHours = 1;
    state.mirror.folder = (dir / c.mirrorText).native();
    state.mirror.shadowOn = 1;
    state.mirror.keepCount = 2;
    state.mirror.sources = {{"Docs", (dir / c.sourceText).native()}};
    // Unlike the fixture's RunNow, this does not check the run state afterwards.
    auto runNow = [&] {
        ArmMirror(state, true);
        const DrivenRun run =
            DriveRun(state, MirrorTimerStep, state.mirror.runState, state.mirrorJob);
        ASSERT_EQ(run.lastResult, 1);
        platform.nowNs += kMinute;
    };

    runNow();
    WriteFile(source / "a.txt", "a1");
    SetMtime(source / "a.txt", kT0 + kMinute);
    fs::remove(source / "gone.txt");
    runNow();

    // Every case's Mirror text resolves to the same real folder, so the copy is looked for there.
    const fs::path copy = mirror / "移身" / c.copyLeaf;
    EXPECT_EQ(Listing(mirror / "移身"),
              (std::vector<std::string>{c.copyLeaf + "/", c.copyLeaf + "/a.txt",
                                        c.copyLeaf + "/inner -> a.txt"}));
    EXPECT_EQ(ReadFile(copy / "a.txt"), "a1");
    // The second run's generation holds the replaced a.txt and the removed gone.txt, not the
    // unchanged inner link.
    const fs::path generation = mirror / "影身" / "影0101-0001" / c.copyLeaf;
    EXPECT_EQ(Listing(generation), (std::vector<std::string>{"a.txt", "gone.txt"}));
    EXPECT_TRUE(fs::is_symlink(dir / "mlink")) << "a link the user made stays a link";
    EXPECT_TRUE(events.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, MirrorThroughLinksTest,
    ::testing::Values(LinkedCase{"Plain", "m", "docs", "docs"},
                      LinkedCase{"MirrorFolderIsALink", "mlink", "docs", "docs"},
                      LinkedCase{"MirrorFolderBelowALink", "up/via/m", "docs", "docs"},
                      LinkedCase{"SourceIsALink", "m", "doclink", "doclink"},
                      LinkedCase{"SourceBelowALink", "m", "up/via/docs", "docs"},
                      LinkedCase{"BothThroughLinks", "up/via/mlink", "up/via/doclink", "doclink"}),
    [](const auto& info) { return info.param.name; });

// Shadow copies on, their folder unusable: the copy only gains what it lacks; nothing in it is
// replaced or removed, and the source says so.
TEST_F(MirrorEndToEndTest, UnusableShadowFolderCopiesAdditionsOnly) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"a file in its place", [](const fs::path& root) { WriteFile(root, "x"); }},
        {"a link to nowhere",
         [](const fs::path& root) { fs::create_directory_symlink("/nonexistent/shadow", root); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty source and Mirror folders, so nothing from the previous case
        // carries over.
        fs::remove_all(mirror);
        fs::remove_all(source);
        fs::create_directories(mirror);
        // a.txt is newer in the source than in the copy, so it would be replaced if the shadow
        // folder were usable.
        Put("a.txt", "new", kT0 + kMinute);
        Put("added.txt", "added", kT0);
        WriteFile(copy / "a.txt", "old");
        SetMtime(copy / "a.txt", kT0);
        WriteFile(copy / "extra.txt", "extra");
        c.spoil(mirror / "影身");
        // Cleared so the count below is this case's alone.
        events.reports.clear();

        RunNow();

        // added.txt arrives, while extra.txt stays and a.txt keeps its old content.
        EXPECT_EQ(Listing(copy), (std::vector<std::string>{"a.txt", "added.txt", "extra.txt"}));
        EXPECT_EQ(ReadFile(copy / "a.txt"), "old");
        ASSERT_EQ(events.reports.size(), 1u);
        EXPECT_EQ(events.reports[0].code, ReportCode::SourceShadowUnavailable);
        EXPECT_EQ(events.reports[0].path, (mirror / "影身").native());
    }
}

} // namespace
} // namespace orv::test
