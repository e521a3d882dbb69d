// The XDG user folders file (user-dirs.dirs), read through the Linux platform from a folder of
// its own: any content.
//
// Property: each user folder comes out absolute, normal and without a trailing separator,
// whatever the file holds.

#include "FuzzSupport.h"

#include "platform/linux/LinuxPlatform.h"

#include <fstream>
#include <stdlib.h>
#include <string>

namespace {

// A configuration folder for this process alone, removed at exit.
char gFolder[] = "/tmp/orvanta-fuzz-user-dirs-XXXXXX";

std::string ConfigFolder() {
    static const bool made = [] {
        if (mkdtemp(gFolder) == nullptr)
            std::abort();
        std::atexit([] {
            std::remove((std::string(gFolder) + "/user-dirs.dirs").c_str());
            std::remove(gFolder);
        });
        setenv("XDG_CONFIG_HOME", gFolder, 1);
        setenv("HOME", "/home/ann", 1);
        return true;
    }();
    (void)made;
    return gFolder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = ConfigFolder() + "/user-dirs.dirs";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    orv::LinuxPlatform platform;
    for (const orv::SpecialFolder which :
         {orv::SpecialFolder::Desktop, orv::SpecialFolder::Documents, orv::SpecialFolder::Music,
          orv::SpecialFolder::Pictures, orv::SpecialFolder::Videos,
          orv::SpecialFolder::Downloads}) {
        const orv::Path folder = platform.GetSpecialFolder(which);
        FUZZ_CHECK(folder.is_absolute());
        FUZZ_CHECK(folder == folder.lexically_normal());
        FUZZ_CHECK(folder == "/" || !folder.native().ends_with('/'));
        FUZZ_CHECK(folder.native().find('\0') == std::string::npos);
    }
    return 0;
}
