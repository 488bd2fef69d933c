/*
 * Exercises the resource module, which registers loose files, directories, in-memory blocks and
 * pack files under normalised name keys and reads their bytes when they are asked for. Each test
 * gets a fixture with a scratch directory, log recorders and an empty module, plus helpers that
 * write files there and fetch data as a string. The tests fix the precedence rules: the first pack
 * loaded wins, a loose file replaces any entry, and a later pack does not replace it. Damaged or
 * truncated packs must yield null rather than bytes from elsewhere. Failures are also checked on
 * the module message path, where they are logged and posted.
 */
#include "engine/core/GameCore.h"
#include "engine/core/NameKey.h"
#include "engine/modules/ResourceModule.h"
#include "platform/Bytes.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/pack/PackWriter.h"

#include "platform/Files.h"

#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::MakeNameKey;
using engine::NameKey;

using testsupport::TextBytes;

class Resources : public ::testing::Test {
protected:
    // Writes in binary mode so no newline translation changes the lengths the tests check. The
    // stream closes at scope end, so the file is complete before the next call. Writing an
    // existing name truncates it, which the reread test relies on.
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        // Names are the program's (GBK); the file system holds them in UTF-8.
        std::ofstream out(platform::NativePath(dir.Dir() + name), std::ios::binary);
        out << bytes;
    }
    // Maps a missing block to the literal "<null>" so one EXPECT_EQ against a string covers both
    // present and absent data. The copy stops at the first NUL, which works because the module
    // terminates each block after its length.
    std::string Data(const char* name)
    {
        const char* data = module.GetData(MakeNameKey(name));
        return data ? std::string(data) : std::string("<null>");
    }

    // Paths are made by appending names straight to Dir(), so it carries its own trailing
    // separator.
    enginetest::ScratchDir dir;
    // Captures log output; tests read dailyLog to check what was logged, or that nothing was.
    enginetest::Recorders recorders;
    // Declared last, so it is destroyed first, before the recorders and the scratch directory.
    engine::ResourceModule module;
};

TEST_F(Resources, LooseFileIsReadOnDemandAndAgainAfterItWasTaken)
{
    WriteFile("Readme.TXT", "hello");
    // The key uses the lookup name: the base name is kept and the extension is replaced by its
    // category, so ".TXT" becomes ".text".
    NameKey key = module.AddFile(dir.Dir() + "Readme.TXT");
    EXPECT_EQ(key, MakeNameKey("Readme.text"));
    ASSERT_EQ(module.Exists(key), 1);

    // The entry is read from disk here, on first demand. length counts only the file's bytes; the
    // terminator sits at data[5].
    engine::ResourceEntry* entry = module.LoadEntry(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->length, 5u);
    EXPECT_EQ(entry->kind, engine::kResourceLoose);
    EXPECT_EQ(entry->extension, engine::NameHash(".txt"));
    EXPECT_EQ(entry->data[5], '\0');
    // Comparing with entry->data.get() shows that GetData reused the block already held instead of
    // reading the file again.
    const char* first = module.GetData(key);
    EXPECT_EQ(first, entry->data.get()); // no second read
    EXPECT_STREQ(first, "hello");

    // A consumer takes the block; the next request reads the file again.
    std::unique_ptr<char[]> taken = std::move(entry->data);
    // The new contents show that GetData reread the file once its block was taken. The moved-out
    // block still holds the old bytes and now belongs to the test.
    WriteFile("Readme.TXT", "HELLO");
    EXPECT_EQ(Data("Readme.text"), "HELLO");
    EXPECT_STREQ(taken.get(), "hello");
}

TEST_F(Resources, PrecedenceOfLooseFilesAndPacks)
{
    // Both packs hold a "btnThrow" image with different extensions. Both names map to
    // "btnThrow.imge", so their records collide on one key.
    tools::PackWriter first;
    first.AddBytes("btnThrow.png", TextBytes("first pack"));
    first.AddBytes("Snd_HitCard.wav", TextBytes("pack sound"));
    ASSERT_TRUE(first.Write(dir.Dir() + "first.vkr"));
    tools::PackWriter second;
    second.AddBytes("btnThrow.bmp", TextBytes("second pack"));
    second.AddBytes("Other.png", TextBytes("other"));
    ASSERT_TRUE(second.Write(dir.Dir() + "second.vkr"));
    std::filesystem::create_directory(dir.Dir() + "loose");
    WriteFile("loose/Snd_HitCard.WAV", "loose sound");

    // Packs: the first loaded wins; the count includes skipped records.
    EXPECT_EQ(module.LoadPackFile(dir.Dir() + "first.vkr"), 2);
    EXPECT_EQ(module.LoadPackFile(dir.Dir() + "second.vkr"), 2);
    // The second pack's colliding record was skipped, but its other record was still added.
    EXPECT_EQ(Data("btnThrow.imge"), "first pack");
    EXPECT_EQ(Data("Other.imge"), "other");

    // A loose file replaces the pack's entry; a pack loaded after it does not.
    module.AddFile(dir.Dir() + "loose/Snd_HitCard.WAV");
    EXPECT_EQ(Data("Snd_HitCard.sound"), "loose sound");
    // Loading the first pack again still reports two records but leaves the loose entry in place.
    // It also opens another handle, which is why four files are open below.
    EXPECT_EQ(module.LoadPackFile(dir.Dir() + "first.vkr"), 2);
    EXPECT_EQ(Data("Snd_HitCard.sound"), "loose sound");
    EXPECT_EQ(module.OpenFileCount(), 4u); // three packs and the loose file

    // Releasing the loose file closes its own handle; pack handles stay.
    module.ReleaseByName("Snd_HitCard.wav");
    EXPECT_EQ(module.Exists(MakeNameKey("Snd_HitCard.sound")), 0);
    EXPECT_EQ(module.OpenFileCount(), 3u);
    // Dropping a pack-backed entry leaves the count of open files at three.
    module.Release(MakeNameKey("Other.imge"));
    EXPECT_EQ(module.OpenFileCount(), 3u);
}

TEST_F(Resources, LooseFileReplacesEarlierLooseFileAndClosesIt)
{
    WriteFile("a.png", "one");
    WriteFile("a.bmp", "two");
    // Both names map to "a.imge": the second call replaces the first entry and closes its handle,
    // leaving one entry and one open file.
    module.AddFile(dir.Dir() + "a.png");
    module.AddFile(dir.Dir() + "a.bmp");
    EXPECT_EQ(module.EntryCount(), 1u);
    EXPECT_EQ(module.OpenFileCount(), 1u);
    EXPECT_EQ(Data("a.imge"), "two");
    // extension keeps the real file extension, not the category.
    EXPECT_EQ(module.LoadEntry(MakeNameKey("a.imge"))->extension, engine::NameHash(".bmp"));
}

TEST_F(Resources, AddFileWithNameAndMissingFile)
{
    WriteFile("x.png", "px");
    // The given name replaces the base name, while the category still comes from the path's
    // ".png".
    EXPECT_EQ(module.AddFile(dir.Dir() + "x.png", "Named"), MakeNameKey("Named.imge"));
    // A missing file yields the empty key and adds no entry, so lookups under the would-be key
    // return null.
    EXPECT_EQ(module.AddFile(dir.Dir() + "nothing.png"), NameKey {});
    EXPECT_EQ(module.EntryCount(), 1u);
    EXPECT_EQ(module.GetData(MakeNameKey("nothing.imge")), nullptr);
    EXPECT_EQ(module.LoadEntry(MakeNameKey("nothing.imge")), nullptr);
}

TEST_F(Resources, MemoryEntryUnderItsNormalisedName)
{
    const char bitmap[] = "BM fake";
    // The length 7 leaves out the literal's trailing NUL, and the module stores the block made for
    // it under "QRCode_Image.imge".
    NameKey key = module.AddEntry("QRCode_Image.bmp", engine::MakeResourceBlock(bitmap, 7), 7);
    EXPECT_EQ(key, MakeNameKey("QRCode_Image.imge"));
    EXPECT_EQ(Data("QRCode_Image.imge"), "BM fake");
    // Replaced by a later registration of the same name.
    module.AddEntry("QRCode_Image.png", engine::MakeResourceBlock("new", 3), 3);
    EXPECT_EQ(Data("QRCode_Image.imge"), "new");
    EXPECT_EQ(module.EntryCount(), 1u);
}

TEST_F(Resources, DirectoryRegistersTopLevelFilesOnly)
{
    // "sub" exists only to show that AddDirectory does not recurse.
    std::filesystem::create_directories(dir.Dir() + "skin/sub");
    WriteFile("skin/one.png", "1");
    WriteFile("skin/\xC5\xC6\xB1\xB3.bmp", "2"); // a GBK file name
    WriteFile("skin/sub/deep.png", "3");
    std::string path = dir.Dir() + "skin";
    // The return value counts registered files: the two top-level files, but not deep.png.
    EXPECT_EQ(module.AddDirectory(path), 2);
    EXPECT_EQ(Data("one.imge"), "1");
    EXPECT_EQ(Data("\xC5\xC6\xB1\xB3.imge"), "2");
    EXPECT_EQ(module.Exists(MakeNameKey("deep.imge")), 0);
    EXPECT_EQ(module.AddDirectory(dir.Dir() + "missing"), 0);
}

TEST_F(Resources, ZeroLengthPackEntryIsEmptyNotTheRestOfThePack)
{
    tools::PackWriter writer;
    // The zero-length record is followed by another record's data. The empty entry must get a
    // block holding only the terminator, not those bytes.
    writer.AddBytes("empty.txt", {});
    writer.AddBytes("after.txt", TextBytes("secret bytes of another resource"));
    ASSERT_TRUE(writer.Write(dir.Dir() + "p.vkr"));
    ASSERT_EQ(module.LoadPackFile(dir.Dir() + "p.vkr"), 2);
    engine::ResourceEntry* entry = module.LoadEntry(MakeNameKey("empty.text"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->length, 0u);
    EXPECT_EQ(entry->data[0], '\0');
}

TEST_F(Resources, PackRecordsThatLieAreUnreadable)
{
    tools::PackWriter writer;
    writer.AddBytes("a.txt", TextBytes("aaaa"));
    writer.AddBytes("b.txt", TextBytes("bbbb"));
    writer.AddBytes("c.txt", TextBytes("cccc"));
    // Build returns the pack image in memory, so records can be damaged before it is written to
    // disk.
    std::vector<uint8_t> pack = writer.Build();
    // The header is 176 bytes and each record is 32. Within a record, the offset is at +12 and the
    // length at +16, so 176+16 is record a's length and 176+32+12 is record b's offset.
    platform::StoreLe32(pack.data() + 176 + 16, 0xffffffffu); // a: length + 1 wraps
    platform::StoreLe32(pack.data() + 176 + 32 + 12, 0x7ffffff0u); // b: offset far past the end
    std::ofstream(dir.Dir() + "lie.vkr", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));

    // Loading a file still counts all three records; the damaged ones fail only when read.
    ASSERT_EQ(module.LoadPackFile(dir.Dir() + "lie.vkr"), 3);
    EXPECT_EQ(module.LoadEntry(MakeNameKey("a.text")), nullptr);
    EXPECT_EQ(module.GetData(MakeNameKey("b.text")), nullptr);
    EXPECT_EQ(Data("c.text"), "cccc");

    // The same in memory: lying records are skipped, good ones copied.
    engine::ResourceModule memory;
    // Here the damaged records are rejected at load time, so their keys never exist, unlike the
    // file path above.
    EXPECT_EQ(memory.LoadPackMemory(pack.data(), pack.size()), 3);
    EXPECT_EQ(memory.Exists(MakeNameKey("a.text")), 0);
    EXPECT_EQ(memory.Exists(MakeNameKey("b.text")), 0);
    EXPECT_STREQ(memory.GetData(MakeNameKey("c.text")), "cccc");
}

TEST_F(Resources, TruncatedPackFileIsAShortReadNotData)
{
    tools::PackWriter writer;
    writer.AddBytes("a.txt", TextBytes("0123456789"));
    ASSERT_TRUE(writer.Write(dir.Dir() + "p.vkr"));
    ASSERT_EQ(module.LoadPackFile(dir.Dir() + "p.vkr"), 1);
    // The pack is cut after loading. Data starts at 208 = 176+32, so 212 bytes leave only 4 of the
    // 10 and the read comes up short.
    std::filesystem::resize_file(dir.Dir() + "p.vkr", 176 + 32 + 4);
    EXPECT_EQ(module.GetData(MakeNameKey("a.text")), nullptr);
}

TEST_F(Resources, PackWithoutRecordsRegistersNothing)
{
    tools::PackWriter writer;
    std::vector<uint8_t> pack = writer.Build();
    // With no records, the image is just the 176-byte header.
    ASSERT_EQ(pack.size(), 176u);
    EXPECT_EQ(module.LoadPackMemory(pack.data(), pack.size()), 0);
    EXPECT_EQ(module.EntryCount(), 0u);
    // An empty pack is not a failure, so nothing is logged.
    EXPECT_TRUE(recorders.dailyLog.empty());
}

TEST_F(Resources, PackFailuresAreLoggedAndNoticed)
{
    engine::GameCore core;
    core.Init(nullptr);
    auto owned = std::make_unique<engine::ResourceModule>();
    engine::ResourceModule* resources = owned.get();
    // The core takes ownership. The raw pointer stays valid for direct OnMessage calls until
    // UnloadAllModules.
    ASSERT_EQ(core.LoadModule(std::move(owned), true, true), engine::ORBITVANE_RETURN_OK);

    std::string path = dir.Dir() + "missing.vkr";
    EXPECT_EQ(core.SendModuleMessage(engine::MODULE_RESOURCE, engine::MODMSG_RES_LOAD_PACK_FILE,
                  engine::ToWord(path.c_str()), 0),
        0); // the count, not "handled"
    ASSERT_FALSE(recorders.dailyLog.empty());
    // The log line is a fixed prefix followed by the path.
    EXPECT_NE(recorders.dailyLog.back().find("\xD7\xCA\xD4\xB4\xB0\xFC" + path), std::string::npos); // "资源包"
    EXPECT_EQ(core.PostedCount(), 1u); // the notice to the sink

    // A null buffer is refused with count 0; the log shows the prefix followed by the word passed.
    EXPECT_EQ(resources->OnMessage(engine::MODMSG_RES_LOAD_PACK_MEMORY, 0, 0), 0);
    EXPECT_NE(recorders.dailyLog.back().find("\xD7\xCA\xD4\xB4\xB0\xFC" "0"), std::string::npos);

    // The count comes back through the message; unknown messages are handled.
    tools::PackWriter writer;
    writer.AddBytes("m.png", TextBytes("m"));
    std::vector<uint8_t> pack = writer.Build();
    // The first word carries the buffer address and the second its size; the result is the one
    // record loaded.
    EXPECT_EQ(resources->OnMessage(engine::MODMSG_RES_LOAD_PACK_MEMORY, engine::ToWord(pack.data()), pack.size()), 1);
    // Code 4242 matches no resource message and returns ORBITVANE_RETURN_OK.
    EXPECT_EQ(resources->OnMessage(4242, 0, 0), engine::ORBITVANE_RETURN_OK);
    core.UnloadAllModules();
}

TEST_F(Resources, ShutdownClosesFilesAndLeavesNoDanglingHandle)
{
    WriteFile("a.txt", "a");
    NameKey key = module.AddFile(dir.Dir() + "a.txt");
    // After Shutdown the key reads null instead of touching a closed handle.
    module.Shutdown();
    EXPECT_EQ(module.OpenFileCount(), 0u);
    EXPECT_EQ(module.GetData(key), nullptr);
}

} // namespace
