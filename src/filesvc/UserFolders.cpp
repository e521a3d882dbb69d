/*
 * Each user-folder getter passes its special-folder kind to the platform and returns the path as
 * given. The profile sub-folder lookup builds on the Home lookup: it joins one checked name under
 * the normalized profile path and gives the result only when the platform can stat it.
 */
#include "filesvc/UserFolders.h"

#include "filesvc/PathUtil.h"

namespace orv {

Path GetDesktopFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Desktop);
}

Path GetDocumentsFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Documents);
}

Path GetMusicFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Music);
}

Path GetVideoFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Videos);
}

Path GetPicturesFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Pictures);
}

Path GetStartupFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Autostart);
}

Path GetProfileFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Home);
}

Path GetDownloadsFolder(Platform& platform) {
    return platform.GetSpecialFolder(SpecialFolder::Downloads);
}

Path GetProfileSubFolder(Platform& platform, std::string_view suffix) {
    // A suffix is one name below the profile; anything that would climb out of it or name the
    // profile itself gives nothing.
    if (!IsSingleName(suffix))
        return {};
    // A profile path that does not normalize gives empty, so no unrooted candidate is built.
    auto profile = NormalizePath(GetProfileFolder(platform).native());
    if (!profile)
        return {};
    Path candidate = *profile / std::string(suffix);
    // Any Status failure gives empty, not only a missing entry. With profile "/home/u" and suffix
    // "Contacts", the result is "/home/u/Contacts" only when Status succeeds.
    if (!platform.Status(candidate))
        return {};
    return candidate;
}

} // namespace orv
