#include "desktop/StandardFolders.h"

#include "filesvc/PathUtil.h"
#include "filesvc/UserFolders.h"
#include "sync/RunSupport.h"

namespace orv {

namespace {

// An XDG user folder as a source: an existing folder other than the home folder.
std::string UserFolder(Platform& platform, SpecialFolder which) {
    const auto folder = NormalizePath(platform.GetSpecialFolder(which).native());
    if (!folder)
        return {};
    const auto home = NormalizePath(GetProfileFolder(platform).native());
    if (home && *home == *folder)
        return {};
    // A user folder that is a link to a folder counts, as the engines follow it.
    const auto resolved = ResolveConfiguredFolder(platform, folder->native());
    const auto status = platform.Status(resolved ? *resolved : *folder);
    if (!status || !status->IsFolder())
        return {};
    return folder->string();
}

std::string ProfileFolder(Platform& platform, std::string_view suffix) {
    return GetProfileSubFolder(platform, suffix).string();
}

} // namespace

std::vector<MirrorSource> StandardMirrorSources(Platform& platform) {
    return {
        {"ディスクトップ", UserFolder(platform, SpecialFolder::Desktop)},
        {"ドキュメント", UserFolder(platform, SpecialFolder::Documents)},
        {"ミュージック", UserFolder(platform, SpecialFolder::Music)},
        {"ピクチャ", UserFolder(platform, SpecialFolder::Pictures)},
        {"ビデオ", UserFolder(platform, SpecialFolder::Videos)},
        {"お気に入り", {}},
        {"アドレス帳", ProfileFolder(platform, "Contacts")},
        // The XDG download folder is where Linux programs put downloads, in the user's
        // language (~/ダウンロード); it takes the place of the profile's Downloads.
        {"ダウンロード", UserFolder(platform, SpecialFolder::Downloads)},
        {"保存したゲーム", ProfileFolder(platform, "Saved Games")},
        {"リンク", ProfileFolder(platform, "Links")},
        {"検索", ProfileFolder(platform, "Searches")},
    };
}

} // namespace orv
