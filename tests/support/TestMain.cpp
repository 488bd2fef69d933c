// The main of every test program. CTest runs a program once for each test
// suite, so a run in which every test skipped (no display, a daemon not
// installed) says so by its exit code, which CTest reports as skipped;
// a run with any failure still fails.
//
// Every test program meets its lobbies and clients on a desktop channel of
// its own from its first moment: the desktop's channel is fixed at its
// first use for the life of the process, and a program that met the
// user's would find the lobbies and clients of every other program and
// game running on the machine there.

#include "tests/support/ProcessChannelDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The exit code CTest is told means "skipped" (cmake/GTestSuites.cmake).
constexpr int kAllSkipped = 77;

} // namespace

int main(int argc, char** argv)
{
    const std::string& channel = testsupport::ProcessChannelDir();
    if (channel.empty() || ::setenv("XDG_RUNTIME_DIR", channel.c_str(), 1) != 0) {
        std::fprintf(stderr, "cannot make the test program's desktop channel\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return result;
}
