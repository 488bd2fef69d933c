// The result box's choices of rows and digits, and the box on a live table,
// the round entered and ended through the game's notification handler: its
// pictures are decoded while the round is dealt and played, and each row's
// portrait shows the chair's large figure while the pointer is on it.

#include "game/ResultBox.h"

#include "engine/core/GameCore.h"
#include "engine/core/ModuleMessage.h"
#include "engine/modules/PictureCache.h"
#include "engine/modules/ResourceModule.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/EnginePaintModule.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "platform/WindowMessages.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"
#include "tools/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(ResultBoxTexts, RowsGoOwnChairOwnSideOthers)
{
    struct Case {
        int own;
        int banker;
        int friendChair;
        std::array<int, 4> rows;
    };
    const Case cases[] = {
        { 0, 0, 2, { 0, 2, 1, 3 } }, // own is the banker
        { 2, 0, 2, { 2, 0, 1, 3 } }, // own is the friend
        { 1, 0, 2, { 1, 3, 0, 2 } }, // own on the other side
        { 3, 1, 0, { 3, 2, 0, 1 } },
        { 1, 1, 1, { 1, 0, 2, 3 } }, // the banker is his own friend: one against three
        { -1, 0, 2, { 0, 1, 2, 3 } }, // a looker-on: chair order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("own " + std::to_string(c.own));
        EXPECT_EQ(game::ResultBox::ResultRowOrder(c.own, c.banker, c.friendChair), c.rows);
    }
}

TEST(ResultBoxTexts, DigitsSignOnlyPositiveNumbers)
{
    EXPECT_EQ(game::ResultBox::SignedDigits(7), "+7");
    EXPECT_EQ(game::ResultBox::SignedDigits(0), "0");
    EXPECT_EQ(game::ResultBox::SignedDigits(-7), "-7");
}

class ResultBoxAtTable : public friendtest::LiveTableTest {
protected:
    // A running round with chair 0 the banker, ended by the server.
    void EndRound()
    {
        Notify(game::kNotifyTableState, friendtest::Bytes(friendtest::RunningState(0, 0, 100, kOwn)));
        Frame(30);
        Notify(game::kNotifyRoundResult, friendtest::ResultBody(2));
        Frame(30);
    }
};

TEST_F(ResultBoxAtTable, ItsPicturesAreDecodedDuringTheRoundAndTakenAtTheResult)
{
    // Two of the box's pictures that the skin holds only as resources: a
    // result of kind 2 draws both.
    tools::PackWriter writer;
    for (const char* name : { "结果框名次", "关一家" })
        ASSERT_TRUE(writer.AddPicture(name, tools::DrawPicture(30, 20, 4, [](int, int, int) { return 0xff00aa00u; })));
    const std::vector<uint8_t> pack = writer.Build();
    auto* resources = dynamic_cast<engine::ResourceModule*>(host.GetCore().FindModule(engine::MODULE_RESOURCE));
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(resources->LoadPackMemory(pack.data(), pack.size()), 2);
    engine::PictureCache& pictures = host.Paint()->Pictures();
    ASSERT_EQ(pictures.AheadCount(), 0u);

    Make();
    EXPECT_EQ(pictures.AheadCount(), 0u);
    Notify(game::kNotifyRoundStart, friendtest::StartBody(2, 0, 100, 5, 27));
    Frame(30);
    EXPECT_EQ(pictures.AheadCount(), 2u);
    EndRound();
    EXPECT_EQ(pictures.AheadCount(), 0u);
    EXPECT_NE(pictures.FindImage("关一家.imge"), nullptr);
}

TEST_F(ResultBoxAtTable, ResultFiguresShowTheLargeFigureWhileThePointerIsOnThem)
{
    Picture("Character0Type1", 40, 40);
    Picture("Character0Type3", 135, 270);
    Make();
    EndRound();
    const engine::EngineObject* panel = view->GetResultSlot().Panel();
    ASSERT_NE(panel, nullptr);
    // Row 0's spot: 47 + 8 from the box's left, 94 from its top.
    const int x = static_cast<int>(panel->GetX() - panel->GetWidth() / 2) + 55;
    const int y = static_cast<int>(panel->GetY() - panel->GetHeight() / 2) + 94;
    host.InjectInput(platform::kWmMouseMove, x, y);
    Frame(30);
    Frame(30);
    ASSERT_NE(view->GetResultSlot().Figure(), nullptr);
    EXPECT_TRUE(view->GetResultSlot().Figure()->IsShown());
    host.InjectInput(platform::kWmMouseMove, 5, 5);
    Frame(30);
    Frame(30);
    EXPECT_FALSE(view->GetResultSlot().Figure()->IsShown());
}

TEST_F(ResultBoxAtTable, RowsFollowTheFriendTheResultNamesWhenNoPlayRevealedHim)
{
    // Each chair's figure has a large picture of its own colour, so the
    // figure a row's portrait shows names the row's chair.
    auto colour = [](int chair) { return 0xff000000u | static_cast<uint32_t>(0x20 * (chair + 1)) << 8; };
    for (int chair = 0; chair < 4; ++chair) {
        app.GetSeatPlayer(chair)->SetFigure(chair + 1);
        Picture("Character" + std::to_string(chair + 1) + "Type1", 32, 32);
        host.AddPicture("Character" + std::to_string(chair + 1) + "Type3", 135, 270, 1, 0,
            [colour, chair](int, int, int) { return colour(chair); });
    }
    Make();
    EndRound();
    const engine::EngineObject* panel = view->GetResultSlot().Panel();
    ASSERT_NE(panel, nullptr);
    const int x = static_cast<int>(panel->GetX() - panel->GetWidth() / 2) + 55;
    const int top = static_cast<int>(panel->GetY() - panel->GetHeight() / 2) + 94;
    std::array<uint32_t, 4> shown {};
    for (int row = 0; row < 4; ++row) {
        host.InjectInput(platform::kWmMouseMove, x, top + 40 * row);
        Frame(30);
        Frame(30);
        ASSERT_NE(view->GetResultSlot().Figure(), nullptr);
        shown[static_cast<size_t>(row)] = view->GetResultSlot().Figure()->GetPixel(10, 10);
        host.InjectInput(platform::kWmMouseMove, 5, 5);
        Frame(30);
    }
    // The own chair 1, then its side (chair 3: the banker 0 and the named
    // friend 2 are the other side), then the others in chair order.
    std::array<uint32_t, 4> expected {};
    const std::array<int, 4> rows { 1, 3, 0, 2 };
    for (size_t row = 0; row < rows.size(); ++row)
        expected[row] = colour(rows[row]) & 0xffffffu;
    EXPECT_EQ(shown, expected);
}

} // namespace
