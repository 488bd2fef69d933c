// The card table's information box as a round shows it on the headless host:
// the room's box with the base score in the score pen's digits and its unit
// right after them, in the table's corner 10 pixels in, fading in at a table
// and shown at once in a replay, staying in its corner when the table moves
// and hidden when the cards are reset; and a match program's box in the
// corner itself, with the match's lines only for a player who holds a match
// seat.

#include "cards/CardTableView.h"

#include "engine/objects/CanvasObject.h"
#include "tests/cards/CardTableFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using cards::CardTableView;

// The fixture's picture colour as the canvas answers it (red first).
constexpr uint32_t kBackground = 0x996633;

class InfoBox : public cards::testing::TableViewTest {
protected:
    engine::CanvasObject* Box() const { return dynamic_cast<engine::CanvasObject*>(view->GetTableInfoBox().Canvas()); }
    // A picture of one colour of its own, so the box shows where it went.
    void Coloured(const std::string& name, int w, int h, uint32_t argb)
    {
        host.AddPicture(name, w, h, 1, 0, [argb](int, int, int) { return argb; });
    }
};

TEST_F(InfoBox, TheRoomsBoxShowsTheBaseScoreAndFadesInInTheCorner)
{
    Picture("游戏信息框", 160, 70);
    Coloured("str_分", 12, 12, 0xff00ff00u);
    state.baseScore = 305;
    view->ShowRoundHeader();
    engine::CanvasObject* box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetBufferWidth(), 160);
    EXPECT_EQ(box->GetLeft(), 10);
    EXPECT_EQ(box->GetTop(), 10);
    // The unit (of its own colour) follows the three 10-pixel digits that
    // start at x 80.
    auto green = [&](int x, int y) { return ((box->GetPixel(x, y) >> 8) & 0xff) > 0xf0; };
    EXPECT_TRUE(green(110, 15));
    EXPECT_FALSE(green(109, 15));
    // At a table it fades in.
    EXPECT_TRUE(box->IsShown());
    EXPECT_LT(box->GetOpacity(), 1.0);
    for (int i = 0; i < 30; ++i)
        Frame(50);
    EXPECT_EQ(box->GetOpacity(), 1.0);

    // The table moves: the box keeps its corner.
    view->SetRect({ 100, 40, 1300, 840 });
    Frame();
    EXPECT_EQ(box->GetLeft(), 110);
    EXPECT_EQ(box->GetTop(), 50);

    // Reset cards take it away; in a replay it shows at once.
    view->ResetCards();
    EXPECT_FALSE(box->IsShown());
    app.SetReplayMode(1);
    view->ShowGameInfoBox();
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetOpacity(), 1.0);
}

TEST_F(InfoBox, AMatchRoundShowsTheMatchInformationForASeatHolder)
{
    constexpr int kBoxW = 160;
    constexpr int kBoxH = 110;
    Picture("比赛信息框", kBoxW, kBoxH);
    app.SetMatchMode(true);
    app.GetHallArgs().userId = 502;
    frame::MatchRoomInfo& match = app.GetMatchRoomInfo();
    match.SetDescription("打满两局淘汰末位");
    state.round = 2;
    state.baseScore = 50;
    // Rows of the box holding anything but its background picture.
    auto inkedRows = [&](int from, int to) {
        engine::CanvasObject* box = Box();
        int rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < kBoxW; ++x)
                if (box->GetPixel(x, y) != kBackground) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // No match seat of our own: the bare box.
    view->ShowRoundHeader();
    engine::CanvasObject* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    ASSERT_EQ(box->GetBufferWidth(), kBoxW);
    ASSERT_EQ(box->GetBufferHeight(), kBoxH);
    EXPECT_EQ(inkedRows(0, kBoxH), 0);
    EXPECT_EQ(box->GetLeft(), 0); // at the view's corner, no margin
    EXPECT_EQ(box->GetTop(), 0);

    // With a seat: three lines from y 30, no title.
    app.GetMatchSeat(0)->SetUserId(502);
    match.SetKindText("积分赛");
    view->ShowRoundHeader();
    EXPECT_EQ(inkedRows(0, 28), 0);
    EXPECT_GT(inkedRows(30, 90), 20);

    // A knockout kind adds the round's title above lines from y 40.
    match.SetKindText("定局淘汰");
    view->ShowRoundHeader();
    EXPECT_GT(inkedRows(15, 36), 5);
    EXPECT_GT(inkedRows(40, 100), 20);
}

} // namespace
