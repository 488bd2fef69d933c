/*
 * Checks that paths written the program's way (GBK text, backslash separators) become UTF-8 host
 * paths with slashes, and that file append, read, INI, directory-making and listing functions
 * reach those host paths. It also checks that directories and missing files read as no file, and
 * how SystemDirectory and StateDirectory choose a base from environment variables. FileOpenTest
 * builds a temporary tree whose subdirectory has a UTF-8 name on disk. SystemDirectoryTest saves
 * three variables in SetUp and puts them back in TearDown.
 */
#include "platform/DirectoryList.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "tests/support/FileText.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testsupport::Utf8;

// The mixed-byte case shows that conversion goes by character, not by byte: only a backslash
// standing alone becomes a slash. An empty path stays empty.
TEST(NativePathTest, BackslashesBecomeSlashesAndGbkBecomesUtf8)
{
    struct Case {
        std::string gbk;
        std::string native;
    };
    const Case cases[] = {
        { "/opt/kbzn/skins\\skin.ini", "/opt/kbzn/skins/skin.ini" },
        { "/opt/kbzn/skins/skin.ini", "/opt/kbzn/skins/skin.ini" },
        { "temp\\", "temp/" },
        { "/home/目录\\系统\\runo.ini", Utf8(u8"/home/目录/系统/runo.ini") },
        // 0x95 0x5C is one character whose second byte is a backslash.
        { "a\\\x95\x5C\\b", Utf8(u8"a/昞/b") },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::NativePath(c.gbk), c.native) << c.gbk;
}

class FileOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char name[] = "/tmp/kbzn-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        // Plain literals hold the program's GBK form, while u8 literals wrapped in Utf8 hold the
        // UTF-8 form found on disk.
        fs::create_directories(fs::path(m_dir) / fs::path(u8"目录"));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The same file as the program names it (GBK, Windows separator) and as
    // it lies on disk.
    std::string ProgramPath(const std::string& name) const { return m_dir + "/目录\\" + name; }
    fs::path DiskPath(const std::string& name) const { return fs::path(m_dir) / fs::path(u8"目录") / name; }

    // Host path from mkdtemp; TearDown removes it with everything the test made.
    std::string m_dir;
};

TEST_F(FileOpenTest, ProgramPathsReachTheFilesTheyName)
{
    ASSERT_TRUE(platform::AppendToFile(ProgramPath("log.txt"), "one\n"));
    // The second append adds to the first instead of truncating.
    ASSERT_TRUE(platform::AppendToFile(ProgramPath("log.txt"), "two\n"));
    EXPECT_TRUE(fs::is_regular_file(DiskPath("log.txt")));
    std::string text;
    ASSERT_TRUE(platform::ReadFile(ProgramPath("log.txt"), text));
    EXPECT_EQ(text, "one\ntwo\n");

    platform::IniFile ini(ProgramPath("runo.ini"));
    // Only the path is converted; the value keeps its backslash when read back.
    ASSERT_TRUE(ini.WriteString("SYSTEM", "ExePath", "/opt/大厅\\DozeDova"));
    EXPECT_TRUE(fs::is_regular_file(DiskPath("runo.ini")));
    // A write leaves only the INI file, with no .tmp file beside it.
    EXPECT_FALSE(fs::exists(DiskPath("runo.ini.tmp")));
    EXPECT_EQ(ini.GetString("SYSTEM", "ExePath", ""), "/opt/大厅\\DozeDova");

    // A trailing backslash still makes both levels.
    EXPECT_TRUE(platform::MakeDirectories(ProgramPath("temp\\a\\")));
    EXPECT_TRUE(fs::is_directory(DiskPath("temp") / "a"));

    // A listing names the files as the program does.
    std::ofstream(DiskPath(Utf8(u8"牌面.png"))) << "x";
    std::vector<std::string> names;
    // An empty name leaves a trailing backslash that names the directory itself. The list holds
    // only files, so the temp directory made above is missing. The names come back in GBK, in the
    // exact order compared.
    ASSERT_TRUE(platform::ListDirectoryFiles(ProgramPath(""), names));
    EXPECT_EQ(names, (std::vector<std::string> { "log.txt", "runo.ini", "牌面.png" }));
}

// The log writers' append makes the directories a first line needs, and
// still fails where a file stands in the way.
TEST_F(FileOpenTest, AppendCreatingDirectoryMakesTheMissingDirectories)
{
    ASSERT_TRUE(platform::AppendCreatingDirectory(ProgramPath("状态\\kbzn\\Game.log"), "one\n"));
    ASSERT_TRUE(platform::AppendCreatingDirectory(ProgramPath("状态\\kbzn\\Game.log"), "two\n"));
    std::string text;
    ASSERT_TRUE(platform::ReadFile(ProgramPath("状态\\kbzn\\Game.log"), text));
    EXPECT_EQ(text, "one\ntwo\n");
    EXPECT_TRUE(fs::is_regular_file(DiskPath(Utf8(u8"状态")) / "kbzn" / "Game.log"));

    // A file named plain stands where a directory would have to be made.
    std::ofstream(DiskPath("plain")) << "x";
    EXPECT_FALSE(platform::AppendCreatingDirectory(ProgramPath("plain\\kbzn\\Game.log"), "lost\n"));
}

// A path that names a directory (a skin key left empty names the skin's own
// directory) or nothing reads as no file, also through the INI functions.
TEST_F(FileOpenTest, ADirectoryOrAMissingFileIsNotRead)
{
    // The GBK subdirectory with a trailing separator, the temporary directory without one, and a
    // file that does not exist.
    for (const std::string& path : { ProgramPath(""), m_dir, ProgramPath("none.txt") }) {
        std::string text = "kept";
        EXPECT_FALSE(platform::ReadFile(path, text)) << path;
        // When the path is not a readable file, GetString falls back to the default.
        EXPECT_EQ(platform::IniFile(path).GetString("SKIN", "Path", "default"), "default") << path;
    }
}

class SystemDirectoryTest : public ::testing::Test {
protected:
    // The order matches m_saved and the env array of each case.
    static constexpr const char* kNames[] = { "KBZN_SYSTEM_DIR", "XDG_CONFIG_HOME", "HOME" };

    void SetUp() override
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            const char* value = std::getenv(kNames[i]);
            // Unset and empty are kept apart because an empty value is skipped rather than used.
            m_saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override { Set(m_saved); }

    static void Set(const std::optional<std::string> (&values)[3])
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (values[i])
                setenv(kNames[i], values[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

    std::optional<std::string> m_saved[3];
};

// KBZN_SYSTEM_DIR is used as given. XDG_CONFIG_HOME gets kbzn/ appended, and HOME gets
// .config/kbzn/. Empty or relative values fall through to the next choice, and a trailing slash is
// never doubled; for example, XDG_CONFIG_HOME of /x/ gives /x/kbzn/.
TEST_F(SystemDirectoryTest, TheFirstUsableSettingWins)
{
    const auto none = std::nullopt;
    struct Case {
        std::optional<std::string> env[3]; // KBZN_SYSTEM_DIR, XDG_CONFIG_HOME, HOME
        std::string expected;
    };
    const Case cases[] = {
        { { "/srv/sys", "/x", "/h" }, "/srv/sys/" },
        { { "/srv/sys/", none, none }, "/srv/sys/" },
        { { "", "/x", "/h" }, "/x/kbzn/" },
        { { none, "/x/", "/h" }, "/x/kbzn/" },
        { { none, "", "/h" }, "/h/.config/kbzn/" },
        { { none, "relative/conf", "/h" }, "/h/.config/kbzn/" },
        { { none, none, "/h/" }, "/h/.config/kbzn/" },
        // Host names are UTF-8; the program's are GBK.
        { { Utf8(u8"/tmp/系统"), none, none }, "/tmp/系统/" },
    };
    for (const Case& c : cases) {
        Set(c.env);
        EXPECT_EQ(platform::SystemDirectory(), c.expected) << c.expected;
    }
}

TEST_F(SystemDirectoryTest, WithoutHomeThePasswordEntryGivesTheHome)
{
    // The entry is looked up before HOME is removed.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    Set({ std::nullopt, std::nullopt, std::nullopt });
    std::string home = entry->pw_dir;
    // Adds the same single trailing slash the function gives.
    if (home.empty() || home.back() != '/')
        home += '/';
    EXPECT_EQ(platform::SystemDirectory(), platform::Gbk::FromUtf8(home) + ".config/kbzn/");
}

// XDG_STATE_HOME plus kbzn/ wins; when it is empty or relative, HOME plus .local/state/kbzn/ is
// used instead.
TEST(StateDirectoryTest, TheLogsGoUnderTheStateHome)
{
    const auto none = std::nullopt;
    struct Case {
        std::optional<std::string> state, home;
        std::string expected;
    };
    const Case cases[] = {
        { "/s", "/h", "/s/kbzn/" },
        { "/s/", none, "/s/kbzn/" },
        { "", "/h", "/h/.local/state/kbzn/" },
        { "relative/state", "/h/", "/h/.local/state/kbzn/" },
        { none, "/h", "/h/.local/state/kbzn/" },
        // Host names are UTF-8; the program's are GBK.
        { Utf8(u8"/tmp/状态"), none, "/tmp/状态/kbzn/" },
    };
    for (const Case& c : cases) {
        // Both are put back as they were when the case ends.
        testsupport::ScopedEnv state("XDG_STATE_HOME", c.state.value_or(""));
        // The ScopedEnv is built even when the case wants the variable unset, so that unsetting it
        // is undone too.
        if (!c.state)
            unsetenv("XDG_STATE_HOME");
        // When a case gives no HOME, the host's value is left alone; those cases never reach HOME.
        std::optional<testsupport::ScopedEnv> home;
        if (c.home)
            home.emplace("HOME", *c.home);
        EXPECT_EQ(platform::StateDirectory(), c.expected) << c.expected;
    }
}

} // namespace
