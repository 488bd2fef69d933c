#pragma once

// The private directories a started client writes to (its program
// directory, where the game's INI file lands, the system directory and the
// desktop data directory), made for one test and taken away with it, so no
// test touches the user's. Message boxes are answered at once with the
// given answer and written down for the test to read.

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>

namespace testsupport {

class AppDirs {
public:
    AppDirs(const std::string& prefix, int boxAnswer)
        : m_dir(std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(getpid()) + "_" + TestName()))
    {
        namespace fs = std::filesystem;
        fs::remove_all(m_dir);
        for (const char* sub : { "bin", "empty-bin", "system", "hall" })
            fs::create_directories(m_dir / sub);
        platform::IniFile((m_dir / "system" / "runo.ini").string())
            .WriteString("SYSTEM", "ExePath", (m_dir / "hall").string() + "/DozeDova");
        m_env.emplace_back("PATH", (m_dir / "empty-bin").string());
        m_env.emplace_back("XDG_DATA_HOME", (m_dir / "data").string());
        m_env.emplace_back("KBZN_SYSTEM_DIR", (m_dir / "system").string());
        platform::SetExecutablePath((m_dir / "bin" / "KbZn").string());
        platform::SetExecutableDir((m_dir / "bin").string() + "/");
        platform::SetMessageBoxAnswer(boxAnswer);
    }
    ~AppDirs()
    {
        platform::TakeMessageBoxLog();
        platform::SetMessageBoxAnswer(std::nullopt);
        platform::SetExecutableDir("");
        platform::SetExecutablePath("");
        m_env.clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    AppDirs(const AppDirs&) = delete;
    AppDirs& operator=(const AppDirs&) = delete;

    const std::filesystem::path& Root() const { return m_dir; }

private:
    // A parameterised test's name holds a '/': the directory is one, so
    // that the tear-down removes all of it.
    static std::string TestName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    std::filesystem::path m_dir;
    std::deque<ScopedEnv> m_env; // never moved: each restores its variable once
};

} // namespace testsupport
