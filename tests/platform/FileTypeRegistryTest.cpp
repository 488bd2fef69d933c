// The file type made known to the desktop: both files land under the data
// directory the environment names, read back as the desktop reads them,
// are written again only when missing or changed, and the desktop tools are run with the
// right arguments where they exist (stand-in scripts on a private PATH
// record their calls); a data directory that cannot be written is skipped.

#include "platform/FileTypeRegistry.h"

#include "platform/Files.h"

#include "tests/support/FileText.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::Utf8;

using testsupport::ReadWholeFile;

using testsupport::ScopedEnv;

class FileTypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kbzn_filetype_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_path.emplace("PATH", (m_dir / "bin").string());
    }
    void TearDown() override
    {
        m_path.reset();
        m_data.reset();
        fs::remove_all(m_dir);
    }
    // A stand-in tool that appends its arguments to calls.txt.
    void StandInTool(const std::string& name)
    {
        const fs::path tool = m_dir / "bin" / name;
        std::ofstream(tool) << "#!/bin/sh\necho \"" << name << " $*\" >> \"" << (m_dir / "calls.txt").string()
                            << "\"\n";
        fs::permissions(tool, fs::perms::owner_all);
    }
    fs::path DataDir() const { return m_dir / "data"; }
    std::string Calls() const { return ReadWholeFile(m_dir / "calls.txt"); }

    static platform::FileType Type()
    {
        platform::FileType type;
        type.id = "kbzn-vududivi";
        type.mimeType = "application/x-vududivi";
        type.extension = "qhrep";
        type.comment = Utf8(u8"觅友存盘文件 <&>");
        type.iconPath = "/opt/hall dir/share/Image/common/replayico.ico";
        type.opener = "/opt/hall dir/Zovudave \"x\".exe";
        return type;
    }

    fs::path m_dir;

private:
    std::optional<ScopedEnv> m_data;
    std::optional<ScopedEnv> m_path;
};

TEST_F(FileTypeRegistryTest, BothFilesReadBackUnderTheDataDirectory)
{
    const platform::FileTypeResult result = platform::RegisterFileType(Type());
    EXPECT_TRUE(result.packageWritten);
    EXPECT_TRUE(result.entryWritten);
    EXPECT_EQ(platform::DataHomeDirectory(), DataDir().string() + "/");

    EXPECT_EQ(ReadWholeFile(DataDir() / "mime/packages/kbzn-vududivi.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-vududivi\">\n"
            + Utf8(u8"    <comment>觅友存盘文件 &lt;&amp;&gt;</comment>\n")
            + "    <glob pattern=\"*.qhrep\" case-sensitive=\"true\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // The opener is one argument of the Exec line whatever it holds; the
    // line's own backslashes are escaped once more as a desktop value.
    EXPECT_EQ(ReadWholeFile(DataDir() / "applications/kbzn-vududivi.desktop"),
        "[Desktop Entry]\n"
        "Type=Application\n"
            + Utf8(u8"Name=觅友存盘文件 <&>\n")
            + "Exec=\"/opt/hall dir/Zovudave \\\\\"x\\\\\".exe\" %f\n"
              "Icon=/opt/hall dir/share/Image/common/replayico.ico\n"
              "MimeType=application/x-vududivi;\n"
              "NoDisplay=true\n"
              "Terminal=false\n");
}

// A second call finds both files as it would write them and does nothing:
// no file is written again, no tool is run. A file changed or removed since
// is written again, and only its own tools run.
TEST_F(FileTypeRegistryTest, OnlyMissingOrChangedFilesAreWrittenAndTakenUp)
{
    StandInTool("update-mime-database");
    StandInTool("update-desktop-database");
    StandInTool("xdg-mime");
    platform::RegisterFileType(Type());
    const fs::path package = DataDir() / "mime/packages/kbzn-vududivi.xml";
    const fs::path entry = DataDir() / "applications/kbzn-vududivi.desktop";
    const std::string packageText = ReadWholeFile(package);
    const std::string entryText = ReadWholeFile(entry);
    const std::string firstCalls = Calls();
    fs::remove(m_dir / "calls.txt");

    fs::last_write_time(entry, fs::last_write_time(entry) - std::chrono::hours(1));
    const auto entryTime = fs::last_write_time(entry);
    platform::FileTypeResult again = platform::RegisterFileType(Type());
    EXPECT_FALSE(again.packageWritten);
    EXPECT_FALSE(again.entryWritten);
    EXPECT_EQ(fs::last_write_time(entry), entryTime) << "not written again";
    EXPECT_EQ(Calls(), "");

    struct Case {
        const char* what;
        fs::path file;
        std::string content; // empty: removed
        std::string calls;
    };
    const std::string mimeCall = "update-mime-database " + DataDir().string() + "/mime\n";
    const std::string entryCalls = "update-desktop-database " + DataDir().string()
        + "/applications\nxdg-mime default kbzn-vududivi.desktop application/x-vududivi\n";
    const Case cases[] = {
        { "package changed", package, "stale", mimeCall },
        { "package cut short", package, packageText.substr(0, packageText.size() - 1), mimeCall },
        { "package removed", package, "", mimeCall },
        { "entry changed", entry, "stale and longer than nothing", entryCalls },
        { "entry grown", entry, entryText + "X", entryCalls },
        { "entry removed", entry, "", entryCalls },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content.empty())
            fs::remove(c.file);
        else
            std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.content;
        again = platform::RegisterFileType(Type());
        EXPECT_EQ(again.packageWritten, c.file == package);
        EXPECT_EQ(again.entryWritten, c.file == entry);
        EXPECT_EQ(ReadWholeFile(package), packageText);
        EXPECT_EQ(ReadWholeFile(entry), entryText);
        EXPECT_EQ(Calls(), c.calls);
        fs::remove(m_dir / "calls.txt");
    }
    EXPECT_EQ(firstCalls, mimeCall + entryCalls);
}

TEST_F(FileTypeRegistryTest, MissingToolsAndAnUnwritableDirectoryAreSkipped)
{
    // No tools on the PATH: the files are still written.
    EXPECT_TRUE(platform::RegisterFileType(Type()).entryWritten);

    // A plain file where the data directory should be.
    StandInTool("xdg-mime");
    std::ofstream(m_dir / "blocked") << "x";
    ScopedEnv blocked("XDG_DATA_HOME", (m_dir / "blocked").string());
    const platform::FileTypeResult result = platform::RegisterFileType(Type());
    EXPECT_FALSE(result.packageWritten);
    EXPECT_FALSE(result.entryWritten);
    EXPECT_EQ(Calls(), ""); // nothing to make default
}

TEST(DataHomeDirectory, FallsBackToTheHomesShareDirectory)
{
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(platform::DataHomeDirectory(), "/home/someone/.local/share/");
}

} // namespace
