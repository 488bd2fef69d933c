// The bonus frames on a live table, the round entered and ended through the
// game's notification handler: at the round's end the bombs and jokers
// still in the hands join those played and every chair's frame shows; during
// play the bonus view button shows them for five seconds, once.

#include "game/BonusFrames.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/CanvasObject.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "table/FriendRecords.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BonusFramesAtTable : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (IsSkipped())
            return;
        Picture("炸弹框", 160, 170);
        Make();
    }
    // A running round with chair 0 the banker: chair c holds the cards
    // 27c .. 27c + 26, the own chair's known.
    void EnterRunningRound()
    {
        Notify(game::kNotifyTableState, friendtest::Bytes(friendtest::RunningState(0, 0, 100, kOwn)));
        Frame(30);
    }
    static bool Shown(const engine::EngineObject* object) { return object && object->IsShown(); }
};

TEST_F(BonusFramesAtTable, BombsAndJokersLeftInTheHandsJoinTheBonusFrames)
{
    EnterRunningRound();
    // Chair 3 is left with four 6s (ids 5, 18, 31, 44) and a small joker,
    // chair 2 with a pair; the own chair with a triple.
    Notify(game::kNotifyRoundResult,
        friendtest::ResultBody(2, { {}, { 30, 30 + 13, 30 + 26 }, { 60, 61 }, { 5, 18, 31, 44, 52 } }));
    Frame(30);
    const table::FriendTableState state = app.GetGameData().GetTableState();
    EXPECT_EQ(state.bombListed[3], 4);
    EXPECT_EQ(state.jokerListed[3], 1);
    EXPECT_EQ(std::vector<int>(state.lists[3], state.lists[3] + 4), (std::vector<int> { 5, 18, 31, 44 }));
    EXPECT_EQ(state.lists[3][27], 52) << "jokers from the back";
    for (int chair : { 0, 1, 2 }) {
        EXPECT_EQ(state.bombListed[chair], 0) << chair;
        EXPECT_EQ(state.jokerListed[chair], 0) << chair;
    }
    EXPECT_TRUE(Shown(view->GetBonusFrames().Frame(3)));
}

TEST_F(BonusFramesAtTable, BonusViewButtonWorksOnceInFiveSeconds)
{
    EnterRunningRound();
    engine::ImageButton* button = view->GetGameButton(game::FriendTableView::kBonusViewButton);
    ASSERT_NE(button, nullptr);
    view->OnEvent(engine::EngineEvent(0, game::EVT_SHOW_BONUS_FRAMES, 0, 0));
    EXPECT_TRUE(view->GetBonusFrames().Frame(1)->IsShown());
    EXPECT_FALSE(button->IsInputEnabled());
    Run(4800);
    EXPECT_TRUE(view->GetBonusFrames().Frame(1)->IsShown());
    // A second press while they show does nothing.
    view->OnEvent(engine::EngineEvent(0, game::EVT_SHOW_BONUS_FRAMES, 0, 0));
    Run(300);
    EXPECT_FALSE(view->GetBonusFrames().Frame(1)->IsShown());
    EXPECT_TRUE(button->IsInputEnabled());
}

} // namespace
