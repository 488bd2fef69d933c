#pragma once
// The run directory of this test program's desktop channel. The program
// meets its lobbies on the desktop's channel, which is fixed at its first
// use for the life of the process (platform::DesktopChannel::Desktop()):
// the tests' main points XDG_RUNTIME_DIR at this directory before any test
// runs, so that the channel is the program's own and outlives every test.
// It is made at the first call and removed as the process ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace testsupport {

inline const std::string& ProcessChannelDir()
{
    // The path is made before the removal is registered, so that it is
    // still there when the removal runs at exit.
    static std::string dir;
    static const bool made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kbzn-channel-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return false;
        dir = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        return true;
    }();
    (void)made;
    return dir;
}

} // namespace testsupport
