// The source read ahead of a copy walk: whatever order the walk asks in, and wherever it stops,
// it sees each folder's entries exactly as a direct read gives them.

#include "platform/fake/FakePlatform.h"
#include "sync/SourceFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace orv {
namespace {

using Names = std::multiset<std::string>;

class SourceFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.AddFile("/src/f.txt", "f");
        platform.AddFile("/src/a/a1.txt", "1");
        platform.AddFile("/src/a/deep/a2.txt", "2");
        platform.AddFile("/src/b/b1.txt", "3");
        platform.AddFolder("/src/empty");
        platform.AddFile("/other/o.txt", "o");
    }

    std::uint64_t Device() { return platform.Status("/src").value().device; }

    // Reads `folder` from the feed, entering the sub-folders `enter` accepts; returns every
    // entry seen as "folder/name".
    template <typename Enter> Names Walk(SourceFeed& feed, const Path& folder, Enter enter) {
        Names seen;
        auto reader = feed.Open(folder);
        EXPECT_TRUE(reader) << folder;
        if (!reader)
            return seen;
        EntryInfo entry;
        while ((*reader)->Next(entry)) {
            EXPECT_EQ((*reader)->statusError(), 0);
            seen.insert((folder / entry.name).native());
            if (entry.IsFolder() && enter(folder / entry.name))
                seen.merge(Walk(feed, folder / entry.name, enter));
        }
        EXPECT_EQ((*reader)->error(), 0) << folder;
        return seen;
    }

    FakePlatform platform;
};

const Names kEverything = {"/src/f.txt",         "/src/a", "/src/a/a1.txt", "/src/a/deep",
                           "/src/a/deep/a2.txt", "/src/b", "/src/b/b1.txt", "/src/empty"};

TEST_F(SourceFeedTest, AWalkSeesTheWholeTreeWhateverItEnters) {
    {
        SourceFeed feed(platform, "/src", Device(), {});
        EXPECT_EQ(Walk(feed, "/src", [](const Path&) { return true; }), kEverything);
    }
    {
        // Folders the walk leaves alone are passed over, and what follows them still comes.
        SourceFeed feed(platform, "/src", Device(), {});
        EXPECT_EQ(Walk(feed, "/src", [](const Path& p) { return p != "/src/a"; }),
                  (Names{"/src/f.txt", "/src/a", "/src/b", "/src/b/b1.txt", "/src/empty"}));
    }
    {
        // A folder asked out of turn is read directly, and the feed goes on after it.
        SourceFeed feed(platform, "/src", Device(), {});
        auto reader = feed.Open("/src");
        ASSERT_TRUE(reader);
        Names seen;
        EntryInfo entry;
        while ((*reader)->Next(entry)) {
            seen.insert(entry.name);
            if (entry.name == "b") {
                EXPECT_EQ(Walk(feed, "/other", [](const Path&) { return true; }),
                          Names{"/other/o.txt"});
            }
        }
        EXPECT_EQ(seen, (Names{"f.txt", "a", "b", "empty"}));
    }
}

TEST_F(SourceFeedTest, FencedFoldersAreReadOnlyWhenAskedFor) {
    auto fenced = platform.Status("/src/a").value();
    SourceFeed feed(platform, "/src", Device(), {FolderId{fenced.device, fenced.inode}});
    EXPECT_EQ(Walk(feed, "/src", [](const Path&) { return true; }), kEverything);
}

TEST_F(SourceFeedTest, AFolderThatCannotBeOpenedFailsAsADirectOpenDoes) {
    platform.FailOn(FakeOp::OpenFolder, "/src/b", EACCES);
    SourceFeed feed(platform, "/src", Device(), {});
    auto root = feed.Open("/src");
    ASSERT_TRUE(root);
    EntryInfo entry;
    std::vector<ErrorCode> opened;
    while ((*root)->Next(entry))
        if (entry.IsFolder() && entry.name == "b")
            opened.push_back(feed.Open("/src/b").error());
    EXPECT_EQ(opened, std::vector<ErrorCode>{EACCES});
}

TEST_F(SourceFeedTest, AWalkThatStopsHalfWayLeavesNothingWaiting) {
    // More entries than the feed holds in flight, so its thread waits for room when the walk
    // stops.
    for (int i = 0; i < 6000; ++i)
        platform.AddFile("/big/" + std::to_string(i), "x");
    {
        SourceFeed feed(platform, "/big", Device(), {});
        auto reader = feed.Open("/big");
        ASSERT_TRUE(reader);
        EntryInfo entry;
        ASSERT_TRUE((*reader)->Next(entry));
        reader->reset();
        // Whatever comes after is read directly.
        EXPECT_EQ(Walk(feed, "/src/b", [](const Path&) { return true; }), Names{"/src/b/b1.txt"});
    }
    SourceFeed feed(platform, "/big", Device(), {});
    EXPECT_EQ(Walk(feed, "/big", [](const Path&) { return true; }).size(), 6000u);
}

} // namespace
} // namespace orv
