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

// Each chair's frame stands beside its screen seat, toward the middle, in
// whole pixels of the table (1280 x 860 here) and the small board's height.
TEST_F(BonusFramesAtTable, EachFrameStandsBesideItsSeat)
{
    EnterRunningRound();
    view->OnEvent(engine::EngineEvent(0, game::EVT_SHOW_BONUS_FRAMES, 0, 0));
    const int g = view->GetIntProperty(cards::kPropSmallBoardHeight);
    ASSERT_GT(g, 0);
    const cards::CardPoint expected[] = {
        { 195, 753 - g }, // bottom: 1280/10 + 1280/19, 860 - 860/8 - g
        { 170, 193 },     // left: 1280/12 + 1280/20, 860/8 + 860/10
        { 896, 107 + g }, // top: 8 * 1280/10 - 1280/10, 860/8 + g
        { 1182 - g, 592 }, // right: 1280 - 1280/13 - g, 860 - 5 * 860/16
    };
    for (int chair = 0; chair < 4; ++chair) {
        SCOPED_TRACE(chair);
        const engine::CanvasObject* frame = view->GetBonusFrames().Frame(chair);
        ASSERT_TRUE(Shown(frame));
        const cards::CardPoint at = expected[view->ChairToView(chair)];
        EXPECT_EQ(static_cast<int>(frame->GetX()), at.x);
        EXPECT_EQ(static_cast<int>(frame->GetY()), at.y);
    }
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
