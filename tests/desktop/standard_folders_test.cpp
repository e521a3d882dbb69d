// The standard folders the Mirror settings offer, on the real platform over a fixture home
// whose user-dirs.dirs names folders in Japanese, disables one and names one that is missing.

#include "desktop/StandardFolders.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(StandardFoldersTest, OnlyFoldersThatExistAndAreNotTheHomeFolderAreOffered) {
    test::TempDir dir;
    const Path home = dir / "home";
    test::ScopedEnv env;
    env.Set("HOME", home.string());
    env.Set("XDG_CONFIG_HOME", (dir / "config").string());
    test::WriteFile(dir / "config" / "user-dirs.dirs",
                    "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n"
                    "XDG_MUSIC_DIR=\"$HOME/\"\n"        // disabled
                    "XDG_PICTURES_DIR=\"$HOME/写真\"\n" // configured but missing
                    "XDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n");
    for (const char* folder : {"デスクトップ", "ドキュメント", "ダウンロード", "Videos", "Links"})
        fs::create_directories(home / folder);
    // A profile entry counts whatever it is; the documents folder may be a link.
    test::WriteFile(home / "Searches", "");
    fs::rename(home / "ドキュメント", home / "docs-real");
    fs::create_directory_symlink(home / "docs-real", home / "ドキュメント");

    LinuxPlatform platform;
    const std::vector<MirrorSource> expected{
        {"ディスクトップ", (home / "デスクトップ").string()},
        {"ドキュメント", (home / "ドキュメント").string()},
        {"ミュージック", ""},
        {"ピクチャ", ""},
        {"ビデオ", (home / "Videos").string()},
        {"お気に入り", ""},
        {"アドレス帳", ""},
        {"ダウンロード", (home / "ダウンロード").string()},
        {"保存したゲーム", ""},
        {"リンク", (home / "Links").string()},
        {"検索", (home / "Searches").string()},
    };
    EXPECT_EQ(StandardMirrorSources(platform), expected);
}

} // namespace
} // namespace orv
