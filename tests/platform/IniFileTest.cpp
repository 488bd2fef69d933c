/*
 * Checks IniFile reading and writing: defaults for missing files, sections or keys, names matched
 * regardless of ASCII case, trimming and quote removal, skipped bad lines, integer parsing, and
 * writes that keep other keys and the file's line endings. The last test has two processes saving
 * at once. Each test gets its own directory; WriteFile puts raw bytes in place and ReadBack reads
 * them through platform::ReadFile.
 */
#include "platform/Files.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed and test name keep runs and tests from sharing a directory.
        m_dir = std::filesystem::temp_directory_path()
            / ("kbzn_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "Test.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void WriteFile(const std::string& text)
    {
        // Binary mode keeps \r\n exactly as written.
        std::ofstream out(m_path, std::ios::binary);
        out << text;
    }
    std::string ReadBack()
    {
        std::string text;
        // The result is not checked; the caller gets whatever text holds.
        platform::ReadFile(m_path, text);
        return text;
    }

    std::filesystem::path m_dir;
    std::string m_path;
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    platform::IniFile ini(m_path);
    EXPECT_EQ(ini.GetString("A", "b", "dflt"), "dflt");
    EXPECT_EQ(ini.GetInt("A", "b", 42), 42);
    // The object was built before the file existed and still sees this content, so reads go to the
    // file each time.
    WriteFile("[A]\nb=1\n[C]\nd=2\n");
    EXPECT_EQ(ini.GetInt("A", "d", 7), 7); // d belongs to C
    EXPECT_EQ(ini.GetInt("X", "b", 7), 7);
    EXPECT_EQ(ini.GetInt("c", "D", 7), 2); // names ignore ASCII case
}

TEST_F(IniFileTest, ValuesAndBadLines)
{
    // Lines before any section, lines without an equals sign and the comment line yield no keys.
    // The unclosed [broken line does not end MobileDoubleScore, since quoted and single are still
    // found there. Spaces around keys and values are trimmed, and only one pair of quotes is
    // removed.
    WriteFile("junk before any section\r\n[MobileDoubleScore]\r\n  BeginTime =  2014-03-10-00-00  \r\n"
              "no equals sign here\r\n[broken\r\n; comment=1\r\nquoted=\"  x y \"\r\nsingle='v'\r\n=5\r\n"
              "empty=\r\n[basescore]\r\n12=300\r\n");
    platform::IniFile ini(m_path);
    EXPECT_EQ(ini.GetString("MobileDoubleScore", "BeginTime", ""), "2014-03-10-00-00");
    EXPECT_EQ(ini.GetString("MobileDoubleScore", "quoted", ""), "  x y ");
    EXPECT_EQ(ini.GetString("MobileDoubleScore", "single", ""), "v");
    EXPECT_EQ(ini.GetString("MobileDoubleScore", "; comment", "none"), "none");
    // An empty value gives the default to GetInt but an empty string to GetString.
    EXPECT_EQ(ini.GetInt("MobileDoubleScore", "empty", 9), 9);
    EXPECT_EQ(ini.GetString("MobileDoubleScore", "empty", "d"), "");
    EXPECT_EQ(ini.GetInt("basescore", "12", 0), 300);
}

// A sign, a 0x prefix, leading spaces and trailing junk are handled, and 4294967295 wraps to -1.
// Text with no digits gives 0; only an empty string gives the default.
TEST_F(IniFileTest, IntegersAreReadLikeTheProfileFunctions)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        { "12", 12 }, { "-7", -7 }, { "+8", 8 }, { "0x1F", 31 }, { "0X10", 16 }, { "12abc", 12 },
        { "abc", 0 }, { "-", 0 }, { "4294967295", -1 }, { "007", 7 }, { " 3 ", 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IniFile::ParseInt(c.text, 99), c.value) << c.text;
    EXPECT_EQ(platform::IniFile::ParseInt("", 99), 99);
}

TEST_F(IniFileTest, WritesCreateTheFileAndSectionAndKeepOtherKeys)
{
    platform::IniFile ini(m_path);
    ASSERT_TRUE(ini.WriteString("GAMESET", "Sound", "1"));
    EXPECT_EQ(ini.GetInt("GAMESET", "Sound", 0), 1);
    ASSERT_TRUE(ini.WriteInt("GAMESET", "Music", -3));
    ASSERT_TRUE(ini.WriteString("Other", "名字", "游戏玩家"));
    // The existing key is rewritten where it stands, keeping the spellings GAMESET and Sound.
    ASSERT_TRUE(ini.WriteInt("gameset", "sound", 0)); // replaces in place
    EXPECT_EQ(ReadBack(), "[GAMESET]\nSound=0\nMusic=-3\n[Other]\n名字=游戏玩家\n");
    EXPECT_EQ(ini.GetString("Other", "名字", ""), "游戏玩家");

    WriteFile("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(ini.WriteInt("A", "z", 3));
    // The new key goes after the section's last key, before the blank line, using the file's \r\n;
    // the comment line stays.
    EXPECT_EQ(ReadBack(), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");

    platform::IniFile nowhere((m_dir / "missing" / "x.ini").string());
    // A missing directory is not created; the write fails.
    EXPECT_FALSE(nowhere.WriteInt("A", "b", 1));
}

// Two programs started from one folder save their settings at the same
// moment: whatever moment the file is read at, it is one writer's whole
// file, every save succeeds, and nothing is left aside.
TEST_F(IniFileTest, TwoProcessesSavingAtOnceLeaveOneWholeFile)
{
    // Large values, so that a reader catching a save partway would see a short or mixed file.
    constexpr size_t kValueSize = 32 * 1024;
    constexpr int kSaves = 150;
    const std::string whole[2] = { "[GAMESET]\nSound=" + std::string(kValueSize, 'a') + "\n",
        "[GAMESET]\nSound=" + std::string(kValueSize, 'b') + "\n" };
    WriteFile(whole[0]);
    pid_t writers[2] = {};
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        // The child saves kSaves times and leaves through _exit, so no test-framework exit work
        // runs in it. Because saved comes last in the &&, every save is still tried after a
        // failure.
        if (writers[w] == 0) {
            const platform::IniFile ini(m_path);
            const std::string value(kValueSize, w == 0 ? 'a' : 'b');
            bool saved = true;
            for (int i = 0; i < kSaves; ++i)
                saved = ini.WriteString("GAMESET", "Sound", value) && saved;
            ::_exit(saved ? 0 : 1);
        }
    }
    int running = 2;
    int reads = 0;
    std::string broken;
    // The parent keeps reading until both children are reaped, keeping only the first bad content
    // it saw.
    while (running > 0) {
        const std::string text = ReadBack();
        ++reads;
        if (broken.empty() && text != whole[0] && text != whole[1])
            broken = text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)";
        for (pid_t& writer : writers) {
            int status = 0;
            // WNOHANG lets reading go on; a reaped writer is set to 0 so it is not waited for
            // again.
            if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == writer) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed in writer " << writer;
                writer = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(broken, "") << "after " << reads << " reads";
    const std::string last = ReadBack();
    EXPECT_TRUE(last == whole[0] || last == whole[1]);
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        if (entry.path().filename() != "Test.ini")
            aside.push_back(entry.path().filename().string());
    // gtest streams the message only on failure, so front() is reached only when the list is not
    // empty.
    EXPECT_TRUE(aside.empty()) << aside.front();
}

} // namespace
