/*
 * Tests how old generation folders in a history folder are pruned. IsGenerationName accepts the
 * given prefix, then four digits, "-" and four digits, with an optional "-N" where N is digits not
 * starting with 0. RankOldestFirst orders entries oldest first and keeps enumeration order among
 * equal times. PruneGenerations deletes the oldest generations by birth time until the keep count
 * remains, treating a keep of zero as one. Files, other folders, links and a filesystem mounted
 * under a generation name are left alone.
 */
#include "filesvc/Transfer.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using Listing = std::vector<std::string>;

struct GenerationCase {
    std::string name;
    bool generation;
};

TEST(IsGenerationName, PrefixStampAndOptionalNumber) {
    // "-" with no number, "-0", trailing letters, an extension, a wrong separator or a short stamp
    // all fail, and the prefix must lead the name.
    const std::vector<GenerationCase> cases = {
        {"影0314-1530", true},      {"影0314-1530-2", true},
        {"影0314-1530-12", true},   {"影0314-1530-", false},
        {"影0314-1530-0", false},   {"影0314-1530-2x", false},
        {"影0314-153", false},      {"影0314_1530", false},
        {"影03141530", false},      {"0314-1530", false},
        {"x影0314-1530", false},    {"影a314-1530", false},
        {"影0314-1530.txt", false}, {"影", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsGenerationName(c.name, "影"), c.generation) << c.name;
    // With an empty prefix the bare stamp is a generation name.
    EXPECT_TRUE(IsGenerationName("1215-0930", ""));
    EXPECT_FALSE(IsGenerationName("Photos", ""));
}

TEST(RankOldestFirst, EqualTimesKeepEnumerationOrder) {
    std::vector<FileInfo> entries = {
        {"/c", 30, 0}, {"/b", 10, 1}, {"/d", 10, 2}, {"/a", 20, 3}, {"/e", 10, 4}};
    // /b, /d and /e share time 10 and keep their given order, so the sort is stable.
    RankOldestFirst(entries);
    std::vector<std::string> order;
    for (const auto& e : entries)
        order.push_back(e.path.native());
    EXPECT_EQ(order, (std::vector<std::string>{"/b", "/d", "/e", "/a", "/c"}));
}

class PruneTest : public ::testing::Test {
protected:
    // One file per generation, with the folder's birth time set afterwards, since pruning ranks by
    // that time.
    void AddGeneration(const std::string& name, std::int64_t birth) {
        fake.AddFile("/hist/" + name + "/file.txt", name);
        fake.SetBirthTime("/hist/" + name, birth);
    }
    FakePlatform fake;
};

TEST_F(PruneTest, KeepsTheNewestByCreationTimeWhateverTheNamesSay) {
    // Created t1..t5, enumerated in another order; the names look the other way round.
    AddGeneration("影0101-0005", 1);
    AddGeneration("影0101-0004", 2);
    AddGeneration("影0101-0001", 5);
    AddGeneration("影0101-0003", 3);
    AddGeneration("影0101-0002", 4);
    // With birth times 1..5 and keep 3, the three newest (0001 at 5, 0002 at 4, 0003 at 3) stay,
    // against the order their names suggest.
    PruneGenerations(fake, "/hist", 3, "影");
    EXPECT_EQ(fake.Tree("/hist"),
              (Listing{"影0101-0001/", "影0101-0001/file.txt", "影0101-0002/",
                       "影0101-0002/file.txt", "影0101-0003/", "影0101-0003/file.txt"}));
}

TEST_F(PruneTest, EqualCreationTimesGoInEnumerationOrder) {
    AddGeneration("影0101-0001", 7);
    AddGeneration("影0101-0002", 7);
    AddGeneration("影0101-0003", 7);
    // The fake enumerates 0003, 0001, 0002. With equal times and keep 1, the first two enumerated
    // rank oldest and go, and 0002 stays.
    fake.SetExplicitOrder("/hist", {"影0101-0003", "影0101-0001", "影0101-0002"});
    PruneGenerations(fake, "/hist", 1, "影");
    EXPECT_EQ(fake.Tree("/hist"), (Listing{"影0101-0002/", "影0101-0002/file.txt"}));
}

TEST_F(PruneTest, FilesAndOtherFoldersAreNeverTouched) {
    // A history folder the user shares with other things.
    fake.AddFile("/hist/Photos/holiday.jpg", "jpg", 0, 0);
    fake.SetBirthTime("/hist/Photos", 0);
    fake.AddFile("/hist/notes.txt", "n", 0, 0);
    fake.AddFile("/hist/影0101-0000", "a file with a generation's name", 0, 0);
    fake.AddFolder("/outside/影0101-0009", 0);
    fake.AddSymlink("/hist/影0101-0009", "/outside/影0101-0009");
    AddGeneration("影0101-0001", 10);
    AddGeneration("影0101-0002", 20);
    AddGeneration("影0101-0002-2", 30);

    // Among the three generations (times 10, 20, 30) only 0002-2 stays. Photos, notes.txt, the
    // file with a generation name and the link all stay, and so does the link's target.
    PruneGenerations(fake, "/hist", 1, "影");
    EXPECT_EQ(
        fake.Tree("/hist"),
        (Listing{"Photos/", "Photos/holiday.jpg", "notes.txt", "影0101-0000", "影0101-0002-2/",
                 "影0101-0002-2/file.txt", "影0101-0009 -> /outside/影0101-0009"}));
    EXPECT_TRUE(fake.Exists("/outside/影0101-0009"));
}

TEST_F(PruneTest, NothingGoesWhileTheCountIsWithinKeep) {
    AddGeneration("影0101-0001", 1);
    AddGeneration("影0101-0002", 2);
    PruneGenerations(fake, "/hist", 2, "影");
    PruneGenerations(fake, "/hist", 5, "影");
    EXPECT_EQ(fake.Tree("/hist").size(), 4u);
    // A missing folder and a relative path are both left alone, even with keep 0.
    PruneGenerations(fake, "/missing", 0, "影");
    PruneGenerations(fake, "hist", 0, "影");
    EXPECT_EQ(fake.Tree("/hist").size(), 4u);
}

TEST_F(PruneTest, AKeepCountOfZeroKeepsTheNewestGeneration) {
    AddGeneration("影0101-0001", 1);
    AddGeneration("影0101-0002", 2);
    PruneGenerations(fake, "/hist", 0, "影");
    // Keep 0 still leaves the newest generation, so it acts as keep 1.
    EXPECT_EQ(fake.Tree("/hist"), (Listing{"影0101-0002/", "影0101-0002/file.txt"}));
}

TEST_F(PruneTest, AFilesystemMountedUnderAGenerationNameIsLeftAlone) {
    fake.AddMount("/hist/影0101-0001", FakeVolume{});
    fake.AddFile("/hist/影0101-0001/foreign.txt", "f");
    fake.SetBirthTime("/hist/影0101-0001", 1);
    AddGeneration("影0101-0002", 2);
    AddGeneration("影0101-0003", 3);
    // The mounted folder keeps its foreign content, while 0002 goes and the newest, 0003, stays.
    PruneGenerations(fake, "/hist", 1, "影");
    EXPECT_EQ(fake.ReadContent("/hist/影0101-0001/foreign.txt"), "f");
    EXPECT_FALSE(fake.Exists("/hist/影0101-0002"));
    EXPECT_TRUE(fake.Exists("/hist/影0101-0003"));
}

} // namespace
} // namespace orv
