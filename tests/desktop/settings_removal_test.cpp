/*
 * Tests the removal of this program's settings on a fake platform. PurgeSettings deletes the
 * settings store and then deletes the company folder above it once nothing else is left in it.
 * DeleteKeyTree reports failure, and deletes nothing, when the store is missing or unreadable.
 * IsUsedByOtherUser scans other accounts' stores for an "Execute File" value equal to a given
 * program path. The fixture gives the fake a home, a config folder and a logon name, and each test
 * sets up files or failures on the fake before calling the function under test.
 */
#include "desktop/SettingsRemoval.h"
#include "platform/fake/FakePlatform.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

const Path kStoreFile = "/home/ann/.config/Pelmoro/Orvanta.reg";
const Path kCompanyFolder = "/home/ann/.config/Pelmoro";

// Builds store text with one key section and one "Execute File" value, the shape IsUsedByOtherUser
// reads; the path goes in without escaping, so callers pass only plain paths.
std::string ExecuteFile(const std::string& path) {
    return "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n\"Execute File\"=\"" + path +
           "\"\n";
}

class SettingsRemovalTest : public ::testing::Test {
protected:
    SettingsRemovalTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetLogonName("ann");
    }

    // Saves through the store, so its lock file stands beside it as in real use.
    void SaveSomething() {
        // Saving through SettingsStore creates the store and its lock file together, so purge
        // tests face both files.
        SettingsStore store(fake);
        GeneralSettings g;
        ASSERT_EQ(store.SaveGeneralSettings(g), 0);
    }

    FakePlatform fake;
};

TEST_F(SettingsRemovalTest, PurgeRemovesTheStoreAndTheCompanyFolderWhenItWasTheOnlyProgram) {
    SaveSomething();
    ASSERT_TRUE(fake.Exists(kStoreFile));
    PurgeSettings(fake);
    EXPECT_FALSE(fake.Exists(kStoreFile));
    EXPECT_FALSE(fake.Exists(kCompanyFolder));
    // Purge climbs no higher than the company folder, so the config folder above it has to
    // survive.
    EXPECT_TRUE(fake.Exists("/home/ann/.config"));
    // The next start is a first run.
    GeneralSettings g;
    EXPECT_EQ(SettingsStore(fake).LoadGeneralSettings(g), 0u);
}

TEST_F(SettingsRemovalTest, PurgeTakesTheInstanceLockAlongWithTheCompanyFolder) {
    SaveSomething();
    {
        auto lock = TakeInstanceLock(fake, InstanceKind::Tray, 42);
        ASSERT_TRUE(lock.ok());
        const InstanceHolder holder = ReadInstanceHolder(fake);
        ASSERT_TRUE(holder.kind.has_value());
        EXPECT_EQ(*holder.kind, InstanceKind::Tray);
        EXPECT_EQ(holder.pid, 42);
    }
    ASSERT_TRUE(fake.Exists(kCompanyFolder / "Orvanta - Pelmoro"));
    PurgeSettings(fake);
    EXPECT_FALSE(fake.Exists(kCompanyFolder));
}

TEST_F(SettingsRemovalTest, PurgeKeepsTheCompanyFolderWhileAnotherProgramHasSettingsThere) {
    SaveSomething();
    // A second program's store keeps the company folder non-empty, so only this program's store
    // file is removed.
    fake.AddFile(kCompanyFolder / "Tool.reg", ExecuteFile("/opt/tool"));
    PurgeSettings(fake);
    EXPECT_FALSE(fake.Exists(kStoreFile));
    EXPECT_TRUE(fake.Exists(kCompanyFolder / "Tool.reg"));
}

TEST_F(SettingsRemovalTest, NothingIsTouchedWhenTheStoreCannotBeOpened) {
    // A lock file with no store beside it: DeleteKeyTree fails, purge stops early, and the lock
    // file is left in place.
    fake.AddFile(kCompanyFolder / "Orvanta.reg.lock");
    EXPECT_FALSE(DeleteKeyTree(fake, kStoreFile));
    PurgeSettings(fake); // missing store: the removal ends quietly
    EXPECT_TRUE(fake.Exists(kCompanyFolder / "Orvanta.reg.lock"));

    SaveSomething();
    // Here the store exists but reading it fails with EACCES; DeleteKeyTree must then return false
    // and leave the file.
    fake.FailOn(FakeOp::ReadWholeFile, kStoreFile, EACCES);
    EXPECT_FALSE(DeleteKeyTree(fake, kStoreFile));
    EXPECT_TRUE(fake.Exists(kStoreFile));
}

// One parameter set: stores lists the other accounts and their store text, where empty text means
// no store file; unreadable lists accounts whose store read fails; used is the expected answer.
struct OtherUserCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> stores; // user name, store text
    std::vector<std::string> unreadable;                     // user names
    bool used;
};

// Lets gtest print the case's description in failure output instead of its raw bytes.
void PrintTo(const OtherUserCase& c, std::ostream* os) {
    *os << c.what;
}

class OtherUserTest : public SettingsRemovalTest,
                      public ::testing::WithParamInterface<OtherUserCase> {};

TEST_P(OtherUserTest, Answers) {
    // The current account always has uid 1000; the others get 1001, 1002 and so on in list order,
    // each with its home directly under /home.
    std::vector<UserAccount> users{{"ann", 1000, "/home/ann"}};
    std::uint32_t uid = 1001;
    for (const auto& [name, text] : GetParam().stores) {
        const Path home = "/home/" + name;
        users.push_back({name, uid++, home});
        if (!text.empty())
            fake.AddFile(home / ".config/Pelmoro/Orvanta.reg", text);
    }
    for (const std::string& name : GetParam().unreadable)
        fake.FailOn(FakeOp::ReadWholeFile, "/home/" + name + "/.config/Pelmoro/Orvanta.reg",
                    EACCES);
    // The user's own store (not yet purged) never counts.
    fake.AddFile(kStoreFile, ExecuteFile("/usr/bin/orvanta"));
    fake.SetUsers(users);
    EXPECT_EQ(IsUsedByOtherUser(fake, "/usr/bin/orvanta"), GetParam().used) << GetParam().what;
}

// In "path compared exactly" the stored path differs only in letter case and still does not match.
// In the skip case, the one matching store is unreadable, so the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherUserTest,
    ::testing::Values(
        OtherUserCase{"nobody else", {}, {}, false},
        OtherUserCase{
            "another user, same program", {{"bob", ExecuteFile("/usr/bin/orvanta")}}, {}, true},
        OtherUserCase{
            "another user, other copy", {{"bob", ExecuteFile("/opt/orvanta")}}, {}, false},
        OtherUserCase{
            "path compared exactly", {{"bob", ExecuteFile("/usr/bin/Orvanta")}}, {}, false},
        OtherUserCase{"no store, no value, unreadable store skipped",
                      {{"bob", ""},
                       {"cy", "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n"},
                       {"dee", ExecuteFile("/usr/bin/orvanta")}},
                      {"dee"},
                      false},
        OtherUserCase{
            "a later user counts as well as the first",
            {{"bob", ExecuteFile("/opt/orvanta")}, {"cy", ExecuteFile("/usr/bin/orvanta")}},
            {},
            true}),
    [](const auto& info) { return test::CaseName(info.param.what); });

// A second account whose home is the same folder reads the current user's own store, so it must
// not count as another user.
TEST_F(SettingsRemovalTest, AnotherAccountSharingTheHomeFolderIsNotAnotherUser) {
    fake.AddFile(kStoreFile, ExecuteFile("/usr/bin/orvanta"));
    fake.SetUsers({{"ann", 1000, "/home/ann"}, {"ann2", 1001, "/home/ann"}});
    EXPECT_FALSE(IsUsedByOtherUser(fake, "/usr/bin/orvanta"));
}

} // namespace
} // namespace orv
