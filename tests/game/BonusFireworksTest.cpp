// The fireworks of a rising bonus count on a live table, the counts
// (402000) sent through the game's notification handler: the last chair
// whose count rose gets them at its bomb badge, played once through and
// hidden; no rise, or a body too short to read, fires nothing.

#include "game/BonusFireworks.h"

#include "engine/objects/SpriteObject.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendPlayerBoard.h"
#include "game/FriendTableView.h"
#include "table/FriendRecords.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BonusFireworksAtTable : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (IsSkipped())
            return;
        WaitPictures();
        Picture("炸弹图标", 50, 30);
        Make();
    }
};

TEST_F(BonusFireworksAtTable, ARisingBonusCountFiresAtThatChairsBadge)
{
    const auto first = friendtest::BonusBody({ 0, 2, 0, 1 });
    Notify(game::kNotifyBonusCounts, first);
    // The counts live in the chairs' seat records of the table state.
    const int counts[] = { 0, 2, 0, 1 };
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(app.GetGameData().GetTableState().chair[chair][table::kChairScore], counts[chair]);
    engine::SpriteObject* fireworks = view->GetBonusFireworks().Sprite();
    ASSERT_NE(fireworks, nullptr);
    EXPECT_TRUE(fireworks->IsShown());
    // The last chair whose count rose.
    double x = 0;
    double y = 0;
    view->GetGameChairBoard(3)->GetBombBadgePosition(&x, &y);
    EXPECT_EQ(fireworks->GetX(), x);
    EXPECT_EQ(fireworks->GetY(), y);
    EXPECT_TRUE(view->GetGameChairBoard(1)->GetBombBadge()->IsShown());
    EXPECT_FALSE(view->GetGameChairBoard(0)->GetBombBadge()->IsShown());
    // Played once, then hidden.
    Run(2000);
    EXPECT_FALSE(fireworks->IsShown());

    // No count rose: nothing fires.
    const auto same = friendtest::BonusBody({ 0, 2, 0, 0 });
    Notify(game::kNotifyBonusCounts, same);
    EXPECT_FALSE(fireworks->IsShown());
    EXPECT_EQ(view->GetBonusCount(3), 0);
    // A short body changes nothing.
    const auto rise = friendtest::BonusBody({ 5, 5, 5, 5 });
    Notify(game::kNotifyBonusCounts, std::vector<uint8_t>(rise.begin(), rise.begin() + 23));
    EXPECT_EQ(view->GetBonusCount(0), 0);
    EXPECT_FALSE(fireworks->IsShown());
}

} // namespace
