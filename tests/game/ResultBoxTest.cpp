// The result box on a live table, the round entered and ended through the
// game's notification handler: each row's portrait shows the chair's large
// figure while the pointer is on it.

#include "game/ResultBox.h"

#include "engine/objects/CanvasObject.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "platform/WindowMessages.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

namespace {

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

TEST_F(ResultBoxAtTable, ResultFiguresShowTheLargeFigureWhileThePointerIsOnThem)
{
    Picture("Character0Type1", 40, 40);
    Picture("Character0Type3", 135, 270);
    Make();
    EndRound();
    const engine::EngineObject* panel = view->GetResultPanel();
    ASSERT_NE(panel, nullptr);
    // Row 0's spot: 47 + 8 from the box's left, 94 from its top.
    const int x = static_cast<int>(panel->GetX() - panel->GetWidth() / 2) + 55;
    const int y = static_cast<int>(panel->GetY() - panel->GetHeight() / 2) + 94;
    host.InjectInput(platform::kWmMouseMove, x, y);
    Frame(30);
    Frame(30);
    ASSERT_NE(view->GetCharacterCanvas(), nullptr);
    EXPECT_TRUE(view->GetCharacterCanvas()->IsShown());
    host.InjectInput(platform::kWmMouseMove, 5, 5);
    Frame(30);
    Frame(30);
    EXPECT_FALSE(view->GetCharacterCanvas()->IsShown());
}

} // namespace
