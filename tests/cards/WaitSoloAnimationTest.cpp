// The card table's waiting animation on the headless host: where it stands
// three quarters down the table or out of the way of the own character
// figure; shown looping above the table when the server says the room waits
// for its players (only while no game runs), and gone with its frames
// stopped when the round begins.

#include "tests/cards/RecordingView.h"

#include "cards/CardNotifyHandler.h"
#include "engine/objects/SpriteObject.h"

#include <gtest/gtest.h>

namespace {

using cards::testing::At;
using cards::testing::CardTableHost;
using cards::testing::Placed;

TEST_F(CardTableHost, TheWaitingAnimationMovesAsideForTheCharacterFigure)
{
    Make();
    engine::SpriteObject* wait = view->MakeWaitSolo();
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->IsShown());
    struct Case {
        engine::Rect rect;
        bool figure;
        Placed waiting;
    };
    // Board height 40, animation height 50: beside the figure the
    // animation stays centred while H/2 < H - 40 - 270 - 25.
    const Case cases[] = {
        { { 0, 0, 800, 600 }, false, { 400, 450 } },
        { { 0, 0, 800, 600 }, true, { 400, 265 } },
        { { 10, 20, 1210, 920 }, true, { 610, 470 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.bottom);
        view->ownFigure = c.figure;
        view->SetRect(c.rect);
        EXPECT_EQ(At(wait), c.waiting);
    }
}

class WaitSolo : public cards::testing::TableViewTest {
protected:
    void Notify() { notifier.Dispatch(cards::kNotifyWaitSolo, nullptr, 0); }

    cards::CardNotifyHandler notifier { app };
};

TEST_F(WaitSolo, ShowsLoopingWhileTheRoomWaitsAndGoesWithTheRound)
{
    state.playing = true;
    Notify();
    EXPECT_EQ(view->GetWaitSoloAnimation().Sprite(), nullptr); // not while a game runs

    state.playing = false;
    Notify();
    engine::SpriteObject* wait = view->GetWaitSoloAnimation().Sprite();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->IsShown());
    EXPECT_EQ(wait->GetZ(), cards::WaitSoloAnimation::kDepth);
    EXPECT_EQ(At(wait), (Placed { 600, 600 }));
    ASSERT_EQ(wait->GetFrameCount(), 4);
    const int first = wait->GetFrame();
    bool turned = false;
    for (int i = 0; i < 5 && !turned; ++i) {
        Frame(100);
        turned = wait->GetFrame() != first;
    }
    EXPECT_TRUE(turned);

    view->ShowRoundHeader();
    EXPECT_FALSE(wait->IsShown());
    const int stopped = wait->GetFrame();
    for (int i = 0; i < 5; ++i)
        Frame(100);
    EXPECT_EQ(wait->GetFrame(), stopped);
}

} // namespace
