// The game table's chat texts without a view: result lines with names
// padded in bytes and signed changes, and the header, banker and friend
// lines.

#include "game/FriendTableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Card ids: 0-51 four suits of 13 (spades 0..12 …), 52 and 53 the jokers;
// the second deck repeats them from 54.
constexpr int kSecondDeck = 54;

// Each expected line is a space, then the colour (red for the own chair, grey otherwise), the
// bracketed name and its blanks, then the colour again and the signed score with 分; with silver it
// adds three blanks, the colour and the signed change with 两.
TEST(FriendResultLines, NamesArePaddedInBytesAndChangesSigned)
{
    struct Case {
        std::string name;
        bool own;
        int score;
        bool silver;
        int silverChange;
        std::string line;
    };
    // Blanks are 19 minus the name's bytes: six bytes give 13, eighteen give 1, and nineteen or
    // more give none, with the name kept whole.
    const std::string six = "张三丰";                // 6 bytes
    const std::string eighteen = "一二三四五六七八九"; // 18 bytes
    const std::string nineteen = eighteen + "x";     // 19 bytes
    const std::string red = "<c=255>";
    const std::string grey = "<c=2302755>";
    const Case cases[] = {
        { six, true, 12, false, 0, " " + red + "[" + six + "]" + std::string(13, ' ') + red + "+12分\r\n" },
        { six, false, -12, false, 0, " " + grey + "[" + six + "]" + std::string(13, ' ') + grey + "-12分\r\n" },
        // Zero takes the plus sign.
        { "abc", false, 0, false, 0, " " + grey + "[abc]" + std::string(16, ' ') + grey + "+0分\r\n" },
        { eighteen, false, 3, false, 0, " " + grey + "[" + eighteen + "] " + grey + "+3分\r\n" },
        { nineteen, false, 3, false, 0, " " + grey + "[" + nineteen + "]" + grey + "+3分\r\n" },
        { std::string(30, 'n'), false, 3, false, 0,
            " " + grey + "[" + std::string(30, 'n') + "]" + grey + "+3分\r\n" },
        { "", true, 1, false, 0, " " + red + "[]" + std::string(19, ' ') + red + "+1分\r\n" },
        { six, true, -5, true, 300,
            " " + red + "[" + six + "]" + std::string(13, ' ') + red + "-5分   " + red + "+300两\r\n" },
        { six, false, 5, true, -300,
            " " + grey + "[" + six + "]" + std::string(13, ' ') + grey + "+5分   " + grey + "-300两\r\n" },
        { six, false, 5, true, 0,
            " " + grey + "[" + six + "]" + std::string(13, ' ') + grey + "+5分   " + grey + "+0两\r\n" },
    };
    for (const Case& c : cases) {
        // Several cases share a name, so the trace adds the score to tell a failure apart.
        SCOPED_TRACE(c.name + " " + std::to_string(c.score));
        EXPECT_EQ(game::ResultLine(c.name, c.own, c.score, c.silver, c.silverChange), c.line);
    }
}

// Brackets plus blanks fill 21 columns while the name is at most 19 bytes: 6 + 2 + 13 = 21.
TEST(FriendResultLines, PaddingCountsBytesUpToTwentyOneColumns)
{
    const struct {
        size_t bytes;
        int blanks;
    } cases[] = { { 0, 19 }, { 6, 13 }, { 17, 2 }, { 18, 1 }, { 19, 0 }, { 20, 0 }, { 40, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(game::ResultNamePadding(std::string(c.bytes, 'a')), c.blanks) << c.bytes << " bytes";
}

TEST(FriendChatLines, HeaderBankerAndFriendLines)
{
    // The second argument picks the silver base with 两 over the score base with 分.
    EXPECT_EQ(game::RoundHeaderLine(3, false, 500, 20), "\r\n<size=12>【第3局】基础分：<c=255>20<>分\r\n");
    EXPECT_EQ(game::RoundHeaderLine(3, true, 500, 20), "\r\n<size=12>【第3局】基础银：<c=255>500<>两\r\n");
    // The round number is written in Chinese numerals, so 12 becomes 十二.
    EXPECT_EQ(game::KnockoutHeaderLine(12), " <c=255><size=16>淘汰赛第十二轮\r\n");
    // The corner picture of the second deck's copy is the first deck's.
    EXPECT_EQ(game::BankerLine(true, "老王", kSecondDeck + 5),
        " <z=qh系统通知> <c=255>老王<>摸到翻牌 #角05,坐庄。\r\n");
    // When the banker shows his first card, the corner tag keeps the joker's own id 53; in the
    // flip line above, 59 maps back to 05.
    EXPECT_EQ(game::BankerLine(false, "老王", 53), " <z=qh系统通知> 庄家<c=255>老王<>亮出第一张牌 #角53\r\n");
    EXPECT_EQ(game::FriendLine("甲", "乙", false), " <z=qh系统通知> <c=255>甲<>和<c=255>乙<>是朋友。\r\n");
    EXPECT_EQ(game::FriendLine("甲", "乙", true), " <z=qh系统通知> 游戏结束，<c=255>甲<>和<c=255>乙<>是朋友。\r\n");
}

// Numbers 0 to 99 are written in Chinese, with 10 to 19 led by 十 alone; 100 and negatives fall
// back to decimal digits.
TEST(FriendChatLines, ChineseNumerals)
{
    const struct {
        int n;
        const char* text;
    } cases[] = { { 0, "零" }, { 1, "一" }, { 9, "九" }, { 10, "十" }, { 11, "十一" }, { 20, "二十" },
        { 99, "九十九" }, { 100, "100" }, { -1, "-1" } };
    for (const auto& c : cases)
        EXPECT_EQ(game::ChineseNumeral(c.n), c.text) << c.n;
}

} // namespace
