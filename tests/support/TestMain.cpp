// The main of every test program. CTest runs a program once for each test
// suite, so a run in which every test skipped (no display, a daemon not
// installed) says so by its exit code, which CTest reports as skipped;
// a run with any failure still fails.

#include <gtest/gtest.h>

namespace {

// The exit code CTest is told means "skipped" (cmake/GTestSuites.cmake).
constexpr int kAllSkipped = 77;

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return result;
}
