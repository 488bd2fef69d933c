/*
 * These tests cover the engine's small shared helpers, each checked through its results and side
 * effects. They look at paths in the program directory, reading and writing whole files, splitting
 * names and extensions in a way that respects GBK, and building directory chains, with the run log
 * lines and message boxes captured by Recorders. Message box handler scopes are stacked and
 * checked to show that the latest living scope gets each box. Further tests check the number,
 * quote and comma-list parsers, zlib round trips and rejected streams, the format of the dated run
 * log, and how MemoryPool grows its blocks, reuses chunks and keeps the global byte counters.
 */
#include "TestSupport.h"

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineParse.h"
#include "engine/core/EngineRunLog.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/ZlibCodec.h"
#include "platform/Gbk.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using enginetest::Recorders;
using enginetest::ScratchDir;

TEST(EngineFiles, AppPathAndWholeFiles)
{
    ScratchDir scratch;
    Recorders rec;
    EXPECT_EQ(GetAppDir(), scratch.Dir());
    EXPECT_EQ(AppPath("GameRun.log"), scratch.Dir() + "GameRun.log");

    // Windows separators reach the disk as '/'.
    std::filesystem::create_directories(scratch.Dir() + "skins");
    std::string path = AppPath("skins\\data.bin");
    // The embedded NUL shows that the write uses the length it is given, not a C string length.
    const char bytes[] = { 'a', '\0', 'b' };
    ASSERT_TRUE(WriteWholeFile(path, bytes, 3));
    EXPECT_TRUE(std::filesystem::exists(scratch.Dir() + "skins/data.bin"));

    // The length starts at 99, so the check below proves that the read overwrites it.
    size_t length = 99;
    auto block = ReadWholeFile(path, &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(0, std::memcmp(block.get(), bytes, 3));
    // The returned block has one NUL byte past the reported length, here at index 3 for 3 bytes
    // read.
    EXPECT_EQ(block[3], '\0');

    // A null buffer with length 0 still creates an empty file. Reading it back gives length 0 and
    // a lone NUL.
    ASSERT_TRUE(WriteWholeFile(path, nullptr, 0));
    block = ReadWholeFile(path, &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(block[0], '\0');

    // An empty path fails without a log line, while a missing file adds exactly one line to the
    // daily log.
    EXPECT_EQ(ReadWholeFile("", &length), nullptr);
    EXPECT_TRUE(rec.dailyLog.empty());
    EXPECT_EQ(ReadWholeFile(AppPath("missing.txt"), &length), nullptr);
    ASSERT_EQ(rec.dailyLog.size(), 1u);
    EXPECT_EQ(rec.dailyLog[0], "文件" + AppPath("missing.txt") + " 打开失败!");

    // The write does not create missing directories, so a path through absent folders fails.
    EXPECT_FALSE(WriteWholeFile(AppPath("no/such/dir/file"), bytes, 3));
}

TEST(EngineFiles, NamesAndExtensions)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* base;
        const char* lowerExt;
    };
    // Each row gives the lower-case extension with its dot, the name without directory or last
    // extension, and the name with only its extension lowered. A dot in a directory name is
    // ignored, and only the last dot of a name counts.
    const Case cases[] = {
        { "skins\\Card.PNG", ".png", "Card", "Card.png" },
        { "/a/b.c/Name", "", "Name", "Name" },
        { "Pack.VKR", ".vkr", "Pack", "Pack.vkr" },
        { "dir/archive.tar.GZ", ".gz", "archive.tar", "archive.tar.gz" },
        // The second byte of this GBK character is a backslash: not a separator.
        { "\x95\x5Cname.Txt", ".txt", "\x95\x5Cname", "\x95\x5Cname.txt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileExtLower(c.path), c.ext);
        EXPECT_EQ(GetFileBaseName(c.path), c.base);
        EXPECT_EQ(GetFileNameLowerExt(c.path), c.lowerExt);
    }
    // Backslash separators become '/', the GBK trail byte is kept, and the name is turned into
    // UTF-8.
    EXPECT_EQ(ToHostPath("a\\b\\\x95\x5C.c"), "a/b/" + platform::Gbk::ToUtf8("\x95\x5C") + ".c");

    struct Lower {
        std::string text;
        std::string lower;
    };
    const Lower lowers[] = {
        // The byte after a lead byte stays, even when it looks like a capital.
        { "AbC\xC5\xC6Z\xB0\x41Q", "abc\xC5\xC6z\xB0\x41q" },
        // 0x80 and 0xFF lead nothing: the letter after them is lowered.
        { "\x80" "A\xFF" "B", "\x80" "a\xFF" "b" },
        { std::string("A\0B", 3), std::string("a\0B", 3) },
    };
    // The third case shows lowering stops at an embedded NUL. The 'B' after it keeps its case even
    // though the string's size covers it.
    for (const Lower& c : lowers) {
        std::string text = c.text;
        ToLowerAscii(text);
        EXPECT_EQ(text, c.lower);
    }
}

TEST(EngineFiles, ExistenceAndDirectoryChains)
{
    ScratchDir scratch;
    Recorders rec;
    // An empty name counts as existing, and a '*' pattern is matched against the files in the
    // program directory.
    EXPECT_TRUE(AppFileExists(""));
    EXPECT_FALSE(AppFileExists("nothing"));
    ASSERT_TRUE(WriteWholeFile(AppPath("one.ini"), "x", 1));
    EXPECT_TRUE(AppFileExists("one.ini"));
    EXPECT_TRUE(AppFileExists("*.ini"));
    EXPECT_FALSE(AppFileExists("*.dat"));

    // The chain has a doubled separator and a trailing one, and it is still accepted.
    std::string chain = scratch.Dir() + "temp\\\\shots\\2026\\";
    // With false the chain is only checked: it fails while the chain is missing and creates
    // nothing. With true every level is made, and after that the check with false succeeds.
    EXPECT_FALSE(MakeDirectoryChain(chain, false));
    EXPECT_FALSE(std::filesystem::exists(scratch.Dir() + "temp"));
    EXPECT_TRUE(MakeDirectoryChain(chain, true));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Dir() + "temp/shots/2026"));
    EXPECT_TRUE(MakeDirectoryChain(chain, false));
    EXPECT_TRUE(MakeDirectoryChain(scratch.Dir() + "temp/last", true));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Dir() + "temp/last"));
    EXPECT_TRUE(rec.boxes.empty());

    // A file in the way of a level: reported and refused.
    EXPECT_FALSE(MakeDirectoryChain(scratch.Dir() + "one.ini/sub", true));
    ASSERT_EQ(rec.boxes.size(), 1u);
    // The failing path is quoted in full between the fixed words.
    EXPECT_EQ(rec.boxes[0].text, "Build   Directory" + scratch.Dir() + "one.ini/sub   Fail!");
}

TEST(EngineFiles, LastErrorBoxNamesTheOperation)
{
    Recorders rec;
    // errno is set first because the box text is this prefix followed by a description of the
    // error. The test checks only the prefix and that something follows it.
    errno = ENOENT;
    ShowLastErrorBox("打开");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].caption, "错误");
    EXPECT_EQ(rec.boxes[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(rec.boxes[0].text.rfind("打开 由于以下错误而失败: ", 0), 0u);
    EXPECT_GT(rec.boxes[0].text.size(), std::string("打开 由于以下错误而失败: ").size());
}

// Handlers installed one over another: the latest alive shows the boxes,
// and one that goes out of turn leaves the others in their places.
TEST(EngineMessageBoxes, TheLatestHandlerAliveShowsThem)
{
    std::vector<std::string> shown;
    // Each handler captures the shared list by reference and its own name by value.
    auto handler = [&shown](std::string name) {
        return [&shown, name](const MessageBoxRequest& box) { shown.push_back(name + ":" + box.text); };
    };
    auto show = [](const char* text) { ShowEngineMessageBox({ text, "", MessageBoxIcon::None }); };
    {
        MessageBoxHandlerScope first(handler("first"));
        show("a");
        auto second = std::make_unique<MessageBoxHandlerScope>(handler("second"));
        auto third = std::make_unique<MessageBoxHandlerScope>(handler("third"));
        show("b");
        // Dropping the middle scope while the third still lives keeps the third in charge. Once
        // the third goes too, the first takes over, and after all scopes end "nobody" reaches no
        // handler.
        second.reset(); // out of turn
        show("c");
        third.reset();
        show("d");
    }
    show("nobody");
    EXPECT_EQ(shown, (std::vector<std::string> { "first:a", "third:b", "third:c", "first:d" }));
}

TEST(EngineParse, IntegersAndBooleans)
{
    // Leading spaces are skipped and an optional sign is read. Parsing stops at the first
    // non-digit, text without digits gives 0, and values past the int range clamp to INT_MAX or
    // INT_MIN.
    const std::pair<const char*, int> ints[] = {
        { "42", 42 },
        { "  -17px", -17 },
        { "+8", 8 },
        { "abc", 0 },
        { "", 0 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
        { "2147483647", INT_MAX },
        { "-2147483648", INT_MIN },
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ParseInt(text), value) << text;

    // Only the exact upper-case words are recognised. Anything else is read as a number.
    EXPECT_EQ(ParseBoolOrInt("TRUE"), 1);
    EXPECT_EQ(ParseBoolOrInt("FALSE"), 0);
    EXPECT_EQ(ParseBoolOrInt("true"), 0); // by the atoi rule
    EXPECT_EQ(ParseBoolOrInt("7"), 7);
    EXPECT_EQ(CStringToInt("12ab"), 12);
}

TEST(EngineParse, QuotesAndCommaLists)
{
    EXPECT_EQ(StripQuotes("\"宋体\""), "宋体");
    // The text between the first pair of quotes is taken even with other text around it. An
    // unclosed quote returns the input unchanged.
    EXPECT_EQ(StripQuotes("face=\"Arial Black\";"), "Arial Black");
    EXPECT_EQ(StripQuotes("\"one"), "\"one");
    EXPECT_EQ(StripQuotes("plain"), "plain");
    EXPECT_EQ(StripQuotes("\"\""), "");

    std::vector<std::string> list { "kept" };
    // The pieces are appended after the existing entry. Inner empty pieces are kept but a trailing
    // comma adds none, and this result equals the list's new size, 4. Empty input returns 0 and
    // leaves the list alone.
    EXPECT_EQ(SplitCommaList("a,,b,", list), 4u);
    EXPECT_EQ(list, (std::vector<std::string> { "kept", "a", "", "b" }));
    EXPECT_EQ(SplitCommaList("", list), 0u);
    EXPECT_EQ(list.size(), 4u);

    std::vector<std::string> lead;
    SplitCommaList(",x", lead);
    EXPECT_EQ(lead, (std::vector<std::string> { "", "x" }));

    std::vector<TagValue> values;
    // A value starting with '#' is still kept as plain text with extra 0, and a copy keeps its
    // text.
    EXPECT_EQ(SplitCommaValues("255,#w", values), 2u);
    EXPECT_EQ(values[0].text, "255");
    EXPECT_EQ(values[1].text, "#w");
    EXPECT_EQ(values[1].kind, TagValue::kPlainText);
    EXPECT_EQ(values[1].extra, 0);
    TagValue copy = values[1];
    EXPECT_EQ(copy.text, "#w");
}

TEST(ZlibCodec, RoundTripsIncludingEmptyAndTinyInputs)
{
    // The sizes are 0, 1, 23 and 100000 bytes. Even empty input gives a non-empty compressed
    // stream.
    const std::string inputs[] = { "", "a", "hello hello hello hello", std::string(100000, 'z') };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        std::vector<uint8_t> packed;
        ASSERT_TRUE(ZlibCompress(input.data(), input.size(), packed));
        EXPECT_FALSE(packed.empty());
        std::vector<uint8_t> unpacked;
        ASSERT_TRUE(ZlibUncompress(packed.data(), packed.size(), input.size(), unpacked));
        EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), input);
    }
    // A short text grows when deflated and must still come back whole.
    std::vector<uint8_t> packed;
    // Decoding with zlib's own uncompress shows the output is a standard zlib stream.
    ASSERT_TRUE(ZlibCompress("ab", 2, packed));
    EXPECT_GT(packed.size(), 2u);
    uLongf size = 10;
    Bytef out[10];
    ASSERT_EQ(uncompress(out, &size, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "ab");
}

TEST(ZlibCodec, CorruptTruncatedOrOversizedDataFails)
{
    std::string input(5000, 'k');
    std::vector<uint8_t> packed;
    ASSERT_TRUE(ZlibCompress(input.data(), input.size(), packed));
    // The output starts non-empty so the failure below can show that it gets cleared.
    std::vector<uint8_t> out { 1, 2, 3 };

    // Truncated stream.
    EXPECT_FALSE(ZlibUncompress(packed.data(), packed.size() / 2, input.size(), out));
    EXPECT_TRUE(out.empty());
    // Corrupt bytes.
    std::vector<uint8_t> corrupt = packed;
    // Flipping every bit of the first byte breaks the stream header.
    corrupt[0] ^= 0xFF;
    EXPECT_FALSE(ZlibUncompress(corrupt.data(), corrupt.size(), input.size(), out));
    // More data than the header promised.
    EXPECT_FALSE(ZlibUncompress(packed.data(), packed.size(), input.size() - 1, out));
    // An expected size beyond the cap is refused before allocating.
    EXPECT_FALSE(ZlibUncompress(packed.data(), packed.size(), kZlibMaxUncompressed + 1, out));
    // Fewer bytes than expected is fine: the real size is reported.
    ASSERT_TRUE(ZlibUncompress(packed.data(), packed.size(), input.size() + 100, out));
    EXPECT_EQ(out.size(), input.size());
    EXPECT_FALSE(ZlibUncompress(nullptr, 0, 10, out));
}

TEST(EngineRunLog, StartTruncatesThenAppendsDatedLines)
{
    ScratchDir scratch;
    // The clock is fixed so each line's date and time prefix is known. Fields are separated by
    // five spaces and each line ends in CR LF.
    platform::SetFixedLocalTime(platform::LocalTime { 2026, 3, 4, 5, 6, 7, 0 });
    // A line before any start creates the missing state directory.
    LogPrintf("old contents");
    std::string log;
    ASSERT_TRUE(platform::ReadFile(scratch.StateDir() + "GameRun.log", log));
    EXPECT_EQ(log, "2026/03/04     05:06:07     old contents\r\n");

    // Start empties the file before writing its start line, so the earlier line is gone.
    LogStart();
    LogPrintf("OrbitVaneVesion:%f", 1.0);
    std::string longText(3000, 'x');
    // The message is cut to 1023 characters before the line ending.
    LogPrintf("%s", longText.c_str());
    platform::SetFixedLocalTime(std::nullopt);

    ASSERT_TRUE(platform::ReadFile(scratch.StateDir() + "GameRun.log", log));
    std::string expected = "2026/03/04     05:06:07     GameCore Start\r\n"
                           "2026/03/04     05:06:07     OrbitVaneVesion:1.000000\r\n"
                           "2026/03/04     05:06:07     "
        + std::string(1023, 'x') + "\r\n";
    EXPECT_EQ(log, expected);
    // The log lives in the state directory, never beside the program.
    EXPECT_FALSE(std::filesystem::exists(scratch.Dir() + "GameRun.log")) << "nothing beside the program";
}

TEST(EngineRunLog, StartCreatesTheStateDirectory)
{
    ScratchDir scratch;
    LogStart();
    std::string log;
    ASSERT_TRUE(platform::ReadFile(scratch.StateDir() + "GameRun.log", log));
    EXPECT_NE(log.find("     GameCore Start\r\n"), std::string::npos) << log;
}

TEST(MemoryPool, BlocksGrowAndDouble)
{
    MemoryPool pool;
    long long requestedBefore = PoolBytesRequested();
    long long inUseBefore = PoolBytesInUse();
    // The first block holds 64 records. Each record is 56 bytes of payload plus kChunkHeader.
    pool.Init(56, 64);
    const size_t record = 56 + MemoryPool::kChunkHeader;
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.BlockPayload(0), 64 * record);
    EXPECT_EQ(PoolBytesRequested() - requestedBefore, static_cast<long long>(64 * record));

    std::vector<void*> taken;
    for (int i = 0; i < 64; ++i)
        taken.push_back(pool.Alloc(56));
    EXPECT_EQ(pool.BlockCount(), 1u);
    for (void* p : taken)
        EXPECT_EQ(pool.BlockOf(p), 0);
    // Bytes in use count only requested payload, 64 * 56, without headers.
    EXPECT_EQ(PoolBytesInUse() - inUseBefore, 64 * 56);

    void* sixtyFifth = pool.Alloc(56);
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.BlockOf(sixtyFifth), 1);
    EXPECT_EQ(pool.BlockPayload(1), 64 * record);
    // The second block matches the first, and the size for a further block doubles to 128 records.
    EXPECT_EQ(pool.NextBlockSize(), 128 * record); // a third block would be twice as big

    // A request bigger than the next block size gets a block of its own.
    void* big = pool.Alloc(100000);
    EXPECT_EQ(pool.BlockOf(big), 2);
    EXPECT_EQ(pool.BlockPayload(2), 100000 + MemoryPool::kChunkHeader);

    // Payloads are aligned and writable end to end.
    for (void* p : taken) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % MemoryPool::kAlign, 0u);
        std::memset(p, 0xAB, 56);
    }
    void* odd = pool.Alloc(13);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd) % MemoryPool::kAlign, 0u);

    pool.Destroy();
    // Destroy gives back every block, so both global counters return to where they started.
    EXPECT_EQ(PoolBytesRequested(), requestedBefore);
    EXPECT_EQ(PoolBytesInUse(), inUseBefore);
}

TEST(MemoryPool, FreeReusesChunksAndIgnoresForeignPointers)
{
    long long inUseBefore = PoolBytesInUse();
    MemoryPool pool;
    pool.Init(32, 4);
    void* a = pool.Alloc(32);
    void* b = pool.Alloc(32);
    size_t freeBefore = pool.FreeBytes();

    int outside = 0;
    // Pointers from outside the pool and null are ignored, and the free byte count is unchanged.
    pool.Free(&outside);
    pool.Free(nullptr);
    EXPECT_EQ(pool.FreeBytes(), freeBefore);

    pool.Free(a);
    // Freeing adds back the 32 payload bytes. The freed chunk is then handed out first.
    EXPECT_EQ(pool.FreeBytes(), freeBefore + 32);
    EXPECT_EQ(pool.Alloc(32), a); // the freed chunk is first on the list
    // A smaller request takes the front of the freed chunk.
    pool.Free(b);
    // An 8-byte request reuses the start of the 32-byte chunk freed from b.
    EXPECT_EQ(pool.Alloc(8), b);

    // Reset makes every byte free again and clears this pool's in-use count. Allocation then
    // restarts at the first address.
    pool.Reset();
    EXPECT_EQ(pool.FreeBytes(), pool.TotalBytes());
    EXPECT_EQ(PoolBytesInUse(), inUseBefore);
    EXPECT_EQ(pool.Alloc(32), a); // the block is whole again
    pool.Free(a);
    EXPECT_EQ(PoolBytesInUse(), inUseBefore);
}
