// What players say at their seats, on a live table: chat lines (201210)
// through the game's notification handler show as a three-second text
// bubble at the speaker's screen seat or, when they are only an emoticon
// code, as the emoticon beside his board, which loops for 2.5 seconds or
// plays once through when it is longer.

#include "game/SeatChat.h"

#include "cards/CardPlayerBoard.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "game/FriendTableView.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTableWidth = 1280;
constexpr int kTableHeight = 860;

// 201210: +12 the chair, +48 the text.
std::vector<uint8_t> SeatChatBody(int chair, const std::string& text)
{
    std::vector<uint8_t> body(48 + text.size() + 1, 0);
    friendtest::PutLe32(body, 12, chair);
    std::memcpy(body.data() + 48, text.data(), text.size());
    return body;
}

class SeatChatAtTable : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (IsSkipped())
            return;
        host.AddPicture("chat", 190, 100, 4, 0, [](int, int, int) { return 0xff203040u; });
        // A short emoticon loops, a long one plays once through.
        host.AddPicture("vkf握手", 48, 48, 4, 100, [](int, int, int) { return 0xff40c0c0u; });
        host.AddPicture("vkf庆祝", 48, 48, 4, 1000, [](int, int, int) { return 0xffc04040u; });
        Make(kTableWidth, kTableHeight);
    }
    void SeatChat(int chair, const std::string& text) { Notify(201210, SeatChatBody(chair, text)); }
    const game::SeatChat& Chat() const { return view->GetSeatChat(); }
    bool SeatTextShown(int position) const
    {
        const engine::CanvasObject* bubble = Chat().Bubble(position);
        return bubble && bubble->IsShown();
    }
};

TEST(SeatChatText, MarkupIsStrippedAndEmoticonCodesAreNotText)
{
    struct Case {
        const char* text;
        bool shown;
        const char* plain;
    };
    const Case cases[] = {
        { "<c=255>你好", true, "你好" },
        { "<a<b>c>前<x>后", true, "前后" },
        { "#握手", false, "#握手" },
        { "<c=1>#握手", false, "#握手" },
        { "<c=1>", false, "" },
        { "", false, "" },
        { "a>b", true, "a>b" },
    };
    for (const Case& c : cases) {
        std::string plain;
        EXPECT_EQ(game::StripMarkup(c.text, plain), c.shown) << c.text;
        EXPECT_EQ(plain, c.plain) << c.text;
    }
}

TEST_F(SeatChatAtTable, ASeatLineShowsForThreeSecondsAndASecondLineRestartsThem)
{
    const int position = view->ChairToView(2);
    SeatChat(2, "<c=255>大家好");
    EXPECT_EQ(Chat().Text(position), "大家好");
    EXPECT_TRUE(SeatTextShown(position));
    EXPECT_TRUE(Chat().TextCanvas(position)->IsShown());

    Run(2000);
    SeatChat(2, "再来一局");
    EXPECT_EQ(Chat().Text(position), "再来一局");
    Run(2000);
    EXPECT_TRUE(SeatTextShown(position)) << "the second line's three seconds run from its arrival";
    Run(1200);
    EXPECT_FALSE(SeatTextShown(position));
    EXPECT_EQ(Chat().Text(position), "");
}

// Each seat's bubble and emoticon stand on the table, toward the middle
// from the seat's board.
TEST_F(SeatChatAtTable, SeatBubblesAndEmoticonsStandInsideTheTableByTheirSeats)
{
    for (int chair = 0; chair < 4; ++chair) {
        SeatChat(chair, "你好");
        SeatChat(chair, "#握手");
    }
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        const engine::CanvasObject* bubble = Chat().Bubble(position);
        const engine::SpriteObject* face = Chat().Emoticon(position);
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(face, nullptr);
        for (const engine::EngineObject* part : { static_cast<const engine::EngineObject*>(bubble),
                 static_cast<const engine::EngineObject*>(face) }) {
            EXPECT_GE(part->GetLeft(), 0);
            EXPECT_GE(part->GetTop(), 0);
            EXPECT_LE(part->GetLeft() + part->GetWidth(), kTableWidth);
            EXPECT_LE(part->GetTop() + part->GetHeight(), kTableHeight);
        }
    }
    const auto x = [&](int position) { return Chat().Bubble(position)->GetX(); };
    const auto y = [&](int position) { return Chat().Bubble(position)->GetY(); };
    EXPECT_GT(y(0), y(2)); // the bottom seat's bubble below the top seat's
    EXPECT_LT(x(1), x(3)); // the left seat's left of the right seat's
    EXPECT_LT(x(1), kTableWidth / 2);
    EXPECT_GT(x(3), kTableWidth / 2);

    // An emoticon stands off the centre of its seat's board toward the
    // middle: a third of the table's height up from the bottom seat (0.35),
    // down from the top seat, and 0.3 of its width in from the sides.
    struct Offset {
        double dx;
        double dy;
    };
    const Offset offsets[] = { { 0, -0.35 * kTableHeight }, { 0.3 * kTableWidth, 0 }, { 0, 0.3 * kTableHeight },
        { -0.3 * kTableWidth, 0 } };
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        const engine::EngineObject* plate = view->GetPlayerBoard(position)->GetBoardCanvas();
        ASSERT_NE(plate, nullptr);
        const Offset& o = offsets[position];
        EXPECT_EQ(static_cast<int>(Chat().Emoticon(position)->GetX()), static_cast<int>(plate->GetX() + o.dx));
        EXPECT_EQ(static_cast<int>(Chat().Emoticon(position)->GetY()), static_cast<int>(plate->GetY() + o.dy));
    }
}

TEST_F(SeatChatAtTable, ALongSeatLineKeepsWholeCharactersWithinItsBuffer)
{
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += "好";
    SeatChat(1, "a" + line);
    const std::string& kept = Chat().Text(view->ChairToView(1));
    EXPECT_EQ(kept, "a" + line.substr(0, 62));
}

TEST_F(SeatChatAtTable, AnEmoticonCodeShowsItsPictureAtTheSeatAndAnUnknownCodeNothing)
{
    const int position = view->ChairToView(3);
    SeatChat(3, "#不明");
    EXPECT_EQ(Chat().Emoticon(position), nullptr);
    EXPECT_FALSE(SeatTextShown(position));

    SeatChat(3, "#握手");
    engine::SpriteObject* face = Chat().Emoticon(position);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsShown());
    EXPECT_FALSE(SeatTextShown(position));
    const cards::CardPoint at = view->EmoticonPosition(position);
    EXPECT_EQ(static_cast<int>(face->GetX()), at.x);
    EXPECT_EQ(static_cast<int>(face->GetY()), at.y);
    // A short picture loops for 2.5 seconds.
    Run(2000);
    EXPECT_TRUE(face->IsShown());
    Run(700);
    EXPECT_FALSE(face->IsShown());

    // A long one plays once through (4 frames of a second each).
    SeatChat(3, "#庆祝");
    Run(3000);
    EXPECT_TRUE(face->IsShown());
    Run(1300);
    EXPECT_FALSE(face->IsShown());
}

} // namespace
