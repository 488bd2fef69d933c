/*
 * Checks the name hashing and category mapping the pack format relies on, the exact bytes
 * PackWriter produces, and the two readers: PackReader over a file and MemoryPackReader over a
 * buffer. Both readers keep a cursor over directory records (Rewind, CurrentEntry, NextEntry with
 * an optional extension filter). They also read a record by index, either into a caller's buffer
 * or into a new NUL-terminated block. The layout used throughout is a 176-byte header with the
 * entry count at offset 100 and the record count at 104, then 32-byte records, then the data.
 * Damaged headers, directories or records must give a closed reader, fewer entries or a failed
 * read.
 */
#include "engine/core/NameKey.h"
#include "engine/modules/ResourceNames.h"
#include "engine/modules/ResourcePack.h"
#include "platform/Bytes.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/pack/PackWriter.h"

#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::NameHash;
using engine::NameKey;

// Hashes worked out by hand (outside this code) for the names the pack
// format stores; a change here breaks every pack already written.
TEST(ResourceNames, KeysAndCategoriesAreBitExact)
{
    EXPECT_EQ(NameHash(".imge"), 0x53485754u);
    EXPECT_EQ(NameHash(".png"), 0x702f88e7u);
    // ResourceLookupName drops the directory part for either separator and maps the extension to
    // its category. MakeNameKey then hashes the result into three words.
    EXPECT_EQ(engine::MakeNameKey(engine::ResourceLookupName("skins\\btnThrow.png")),
        (NameKey { 0x2e918d56u, 0x248da4b7u, 0x28b66a86u }));
    // A GBK base name keeps its bytes: "牌背" from a .BMP file.
    EXPECT_EQ(engine::MakeNameKey(engine::ResourceLookupName("pic/\xC5\xC6\xB1\xB3.BMP")),
        (NameKey { 0x5925c8a5u, 0x53d78619u, 0x382e298du }));
    EXPECT_EQ(engine::MakeNameKey(engine::ResourceLookupName("a\\b\\Snd_HitCard.wav")),
        (NameKey { 0x2829e930u, 0x2d592777u, 0x117ecc0eu }));
    EXPECT_EQ(engine::MakeNameKey(engine::ResourceLookupName("QRCode_Image.bmp")),
        (NameKey { 0x3be8e982u, 0x4760ea49u, 0xcd4e1706u }));
}

TEST(ResourceNames, LookupNames)
{
    // path is the file path; name, when not null, replaces the base name; expected is the lookup
    // name.
    struct Case {
        const char* path;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        { "skins\\btnThrow.png", nullptr, "btnThrow.imge" },
        { "btnThrow.bmp", nullptr, "btnThrow.imge" },
        { "x/y/Readme.TXT", nullptr, "Readme.text" },
        { "cfg.vki", nullptr, "cfg.ini" },
        { "Beep.sound", nullptr, "Beep.sound" },
        { "Intro.rmvb", nullptr, "Intro.vedio" },
        { "page.aspx", nullptr, "page.http" },
        { "logic.lua", nullptr, "logic.script" },
        { "Data.Xyz", nullptr, "Data.xyz" }, // unknown: kept, lower-cased
        { "NoExtension", nullptr, "NoExtension" },
        { "dir\\file.png", "Other", "Other.imge" },
    };
    // Streaming the path names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(engine::ResourceLookupName(c.path, c.name), c.expected) << c.path;

    std::string base = "a";
    // CategoryExtension appends to base in place. It returns 1 when the extension has a category
    // (".jpeg" appends ".imge"), and returns 0 and appends the extension unchanged otherwise
    // (".zip").
    EXPECT_EQ(engine::CategoryExtension(base, ".jpeg"), 1);
    EXPECT_EQ(base, "a.imge");
    base = "a";
    EXPECT_EQ(engine::CategoryExtension(base, ".zip"), 0);
    EXPECT_EQ(base, "a.zip");
}

TEST(ResourceNames, CategoryTable)
{
    // Every listed image extension maps to the ".imge" hash.
    for (const char* ext : { ".pps", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx",
             ".wbmp", ".wmf" })
        EXPECT_EQ(engine::ExtensionCategory(NameHash(ext)), NameHash(".imge")) << ext;
    for (const char* ext : { ".mp3", ".wav", ".ogg", ".mid" })
        EXPECT_EQ(engine::ExtensionCategory(NameHash(ext)), NameHash(".sound")) << ext;
    EXPECT_EQ(engine::ExtensionCategory(NameHash(".vks")), NameHash(".script"));
    EXPECT_EQ(engine::ExtensionCategory(NameHash(".flv")), NameHash(".flash"));
    EXPECT_EQ(engine::ExtensionCategory(NameHash(".mpeg")), NameHash(".vedio"));
    EXPECT_EQ(engine::ExtensionCategory(NameHash(".cgi")), NameHash(".http"));
    // The wider name list's extras have no row: they map to themselves.
    for (const char* ext : { ".txt", ".doc", ".ini", ".vki", ".sound", ".zip" })
        EXPECT_EQ(engine::ExtensionCategory(NameHash(ext)), NameHash(ext)) << ext;
}

using testsupport::TextBytes;

// Binary mode and an explicit size keep every byte, including embedded zeros.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ResourcePack, WriterLayoutIsBitExact)
{
    tools::PackWriter writer;
    writer.AddBytes("btnThrow.png", TextBytes("PNGDATA"));
    writer.AddBytes("Snd_HitCard.wav", TextBytes("RIFF"));
    std::vector<uint8_t> pack = writer.Build();
    // 176 for the header, 64 for two 32-byte records, then 7 + 4 data bytes with no padding or
    // terminators.
    ASSERT_EQ(pack.size(), 176u + 64 + 7 + 4);
    EXPECT_EQ(platform::LoadLe32(pack.data() + 100), 2u);
    EXPECT_EQ(platform::LoadLe32(pack.data() + 104), 2u);
    // Only the first 24 bytes of the 32-byte record are compared.
    const uint8_t expected0[24] = {
        0x56, 0x8d, 0x91, 0x2e, 0xb7, 0xa4, 0x8d, 0x24, 0x86, 0x6a, 0xb6, 0x28, // key
        0xf0, 0x00, 0x00, 0x00, // offset 240
        0x07, 0x00, 0x00, 0x00, // length
        0xe7, 0x88, 0x2f, 0x70, // ".png"
    };
    EXPECT_EQ(std::memcmp(pack.data() + 176, expected0, sizeof expected0), 0);
    // Data is packed back to back: record two starts at 240 + 7 = 247.
    EXPECT_EQ(platform::LoadLe32(pack.data() + 176 + 32 + 12), 247u);
    EXPECT_EQ(std::string(pack.begin() + 240, pack.begin() + 247), "PNGDATA");
}

class PackFiles : public ::testing::Test {
protected:
    enginetest::ScratchDir dir;
};

TEST_F(PackFiles, IterationAndFilterAndReads)
{
    tools::PackWriter writer;
    writer.AddBytes("a.png", TextBytes("AAAA"));
    writer.AddBytes("b.wav", TextBytes("BB"));
    writer.AddBytes("c.wav", TextBytes("C"));
    writer.AddBytes("d.png", TextBytes("DDD"));
    writer.AddBytes("e.txt", {});
    ASSERT_TRUE(writer.Write(dir.Dir() + "p.vkr"));

    // Windows separators reach the same file.
    std::string windowsPath = dir.Dir() + "p.vkr";
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    // The constructor opens the file and reads the directory; IsOpen reports the result.
    engine::PackReader reader(windowsPath);
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_EQ(reader.EntryCount(), 5u);

    engine::PackDirEntry e;
    std::vector<uint32_t> lengths;
    // Rewind puts the cursor on record 0. The do-while reads the current record before advancing,
    // so all five records are seen, including the empty last one. NextEntry(0) means no filter and
    // returns 0 once no record follows.
    reader.Rewind();
    ASSERT_TRUE(reader.CurrentEntry(e));
    do {
        reader.CurrentEntry(e);
        lengths.push_back(e.length);
    } while (reader.NextEntry(0));
    EXPECT_EQ(lengths, (std::vector<uint32_t> { 4, 2, 1, 3, 0 }));

    // Filtered: stops on the next ".png" record, or at the end on the last.
    uint32_t png = NameHash(".png");
    reader.Rewind();
    // Filtering on ".png" from record 0 (a) stops at d, index 3. Nothing matches after that, so
    // the call returns 0 and leaves the cursor on 4, the last record.
    EXPECT_EQ(reader.NextEntry(png), 1);
    EXPECT_EQ(reader.CurrentIndex(), 3u);
    EXPECT_EQ(reader.NextEntry(png), 0);
    EXPECT_EQ(reader.CurrentIndex(), 4u);

    // Reads by index, with exact and short buffers.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // A capacity equal to the length succeeds and writes no terminator (buffer[3] stays '#').
    // Record 0 is 4 bytes, so capacity 3 fails and leaves the buffer untouched. Index 5 is past
    // the end.
    EXPECT_EQ(reader.ReadEntryInto(3, buffer, 3), 1);
    EXPECT_EQ(std::string(buffer, 4), "DDD#");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(reader.ReadEntryInto(0, buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_EQ(reader.ReadEntryInto(5, buffer, sizeof buffer), 0);
    // ReadEntry allocates length + 1 with a terminator, so the zero-length record yields a
    // one-byte block. An index out of range yields an empty pointer.
    auto block = reader.ReadEntry(1);
    ASSERT_TRUE(block);
    EXPECT_STREQ(block.get(), "BB");
    auto empty = reader.ReadEntry(4);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_FALSE(reader.ReadEntry(99));
}

TEST_F(PackFiles, OneRecordYieldsExactlyIt)
{
    tools::PackWriter writer;
    writer.AddBytes("only.png", TextBytes("X"));
    ASSERT_TRUE(writer.Write(dir.Dir() + "one.vkr"));
    engine::PackReader reader(dir.Dir() + "one.vkr");
    engine::PackDirEntry e;
    // A fresh reader already sits on record 0, and its key is the lookup name "only.imge".
    ASSERT_TRUE(reader.CurrentEntry(e));
    EXPECT_EQ(e.key, engine::MakeNameKey("only.imge"));
    EXPECT_EQ(reader.NextEntry(0), 0);
}

// Packs whose header or directory lie: never a read outside the file.
TEST_F(PackFiles, LyingHeadersAndDirectories)
{
    tools::PackWriter writer;
    writer.AddBytes("a.png", TextBytes("AAAA"));
    writer.AddBytes("b.png", TextBytes("BBBB"));
    const std::vector<uint8_t> good = writer.Build();

    // damage is applied to a copy of the good pack (null writes no file); open and entries are the
    // expected results.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool open;
        uint32_t entries;
    };
    // Worked numbers: 1000 records need 176 + 32000 bytes, far past the file. A cut at 176+40
    // leaves one record and 8 bytes of the next. An entry count of 7 is limited to the 2 records,
    // and an entry count of 1 hides the second record.
    const Case cases[] = {
        { "missing file", nullptr, false, 0 },
        { "shorter than a header", [](auto& p) { p.resize(100); }, false, 0 },
        { "record count beyond the file", [](auto& p) { platform::StoreLe32(p.data() + 104, 1000); }, false, 0 },
        { "record count 0xFFFFFFFF", [](auto& p) { platform::StoreLe32(p.data() + 104, 0xffffffffu); }, false, 0 },
        { "directory cut", [](auto& p) { p.resize(176 + 40); }, false, 0 },
        { "entry count 0", [](auto& p) { platform::StoreLe32(p.data() + 100, 0); }, true, 0 },
        { "both counts 0", [](auto& p) { platform::StoreLe32(p.data() + 100, 0); platform::StoreLe32(p.data() + 104, 0); }, true, 0 },
        { "entry count above the records", [](auto& p) { platform::StoreLe32(p.data() + 100, 7); }, true, 2 },
        { "record count above the entries", [](auto& p) { platform::StoreLe32(p.data() + 100, 1); }, true, 1 },
    };
    for (const Case& c : cases) {
        std::string path = dir.Dir() + "bad.vkr";
        // Removes the previous case's file so the first case really has no file.
        std::remove(path.c_str());
        if (c.damage) {
            std::vector<uint8_t> pack = good;
            c.damage(pack);
            WriteFile(path, pack);
        }
        engine::PackReader reader(path);
        EXPECT_EQ(reader.IsOpen() != 0, c.open) << c.name;
        EXPECT_EQ(reader.EntryCount(), c.entries) << c.name;
        engine::PackDirEntry e;
        // CurrentEntry succeeds only when there is an entry, and NextEntry advances only when
        // there is a second.
        EXPECT_EQ(reader.CurrentEntry(e), c.entries > 0) << c.name;
        EXPECT_EQ(reader.NextEntry(0), c.entries > 1 ? 1 : 0) << c.name;
    }
}

TEST_F(PackFiles, RecordsOutsideTheFileDoNotRead)
{
    tools::PackWriter writer;
    writer.AddBytes("a.png", TextBytes("AAAA"));
    std::vector<uint8_t> pack = writer.Build();
    // a's data starts at 176+32 = 208 and is 4 bytes, ending at 212; each pair claims more than
    // that.
    const std::pair<uint32_t, uint32_t> lies[] = {
        { 208, 5 }, // one byte past the end
        { 0xfffffff0u, 0x20 }, // offset + length wraps 32 bits
        { 208, 0xffffffffu }, // length + 1 wraps
        { 5000, 1 },
    };
    for (auto [offset, length] : lies) {
        // Record 0's offset (+12) and length (+16) are overwritten in place, replacing the
        // previous iteration's values.
        platform::StoreLe32(pack.data() + 176 + 12, offset);
        platform::StoreLe32(pack.data() + 176 + 16, length);
        WriteFile(dir.Dir() + "lie.vkr", pack);
        engine::PackReader reader(dir.Dir() + "lie.vkr");
        ASSERT_TRUE(reader.IsOpen());
        char buffer[16];
        EXPECT_EQ(reader.ReadEntryInto(0, buffer, sizeof buffer), 0) << offset << "+" << length;
        EXPECT_FALSE(reader.ReadEntry(0)) << offset << "+" << length;

        // The header and directory are intact, so the memory reader still opens; only the read
        // must fail.
        engine::MemoryPackReader memory(pack.data(), pack.size());
        ASSERT_TRUE(memory.IsOpen());
        EXPECT_EQ(memory.ReadEntryInto(0, buffer, sizeof buffer), 0);
        EXPECT_FALSE(memory.ReadEntry(0));
    }
}

TEST(MemoryPack, ReadsAndRefusals)
{
    tools::PackWriter writer;
    writer.AddBytes("a.png", TextBytes("AAAA"));
    writer.AddBytes("b.txt", TextBytes("text"));
    std::vector<uint8_t> pack = writer.Build();

    engine::MemoryPackReader reader(pack.data(), pack.size());
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.EntryCount(), 2u);
    auto block = reader.ReadEntry(1);
    ASSERT_TRUE(block);
    EXPECT_STREQ(block.get(), "text");

    // A null buffer, 175 bytes (one short of the header) and a cut directory all refuse to open.
    EXPECT_FALSE(engine::MemoryPackReader(nullptr, 1000).IsOpen());
    EXPECT_FALSE(engine::MemoryPackReader(pack.data(), 175).IsOpen());
    EXPECT_FALSE(engine::MemoryPackReader(pack.data(), 176 + 40).IsOpen()); // directory cut
}

} // namespace
