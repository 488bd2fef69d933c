// The card table's button bar on the headless host: every button made once
// with its picture's depth and cursor, the corner that automatic play and
// asking to see the cards share going to the seated player or the
// looker-on, real clicks sending each button's code, and a turn's options
// shown to a player (the select, sort, automatic play and results buttons)
// or a looker-on (the ask button), and taken away by a reset; neither in a
// replay nor in a room without them.

#include "tests/cards/RecordingView.h"

#include "engine/controls/widgets/ImageButton.h"
#include "frame/core/FrameRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using cards::CardTableView;
using cards::testing::Log;

class ButtonBar : public cards::testing::CardTableHost {
protected:
    bool Shown(CardTableView::Button which) const { return view->GetButtons().Get(which)->IsShown(); }
    // Whether exactly these of the turn's option buttons show.
    void ExpectOptions(std::initializer_list<CardTableView::Button> shown) const
    {
        for (const auto which : { CardTableView::kSinglesButton, CardTableView::kPairsButton,
                 CardTableView::kTriplesButton, CardTableView::kBombsButton, CardTableView::kSortBySizeButton,
                 CardTableView::kSortByCountButton, CardTableView::kAutoPlayButton, CardTableView::kResultButton,
                 CardTableView::kAskViewButton }) {
            bool expected = false;
            for (const auto s : shown)
                expected = expected || s == which;
            EXPECT_EQ(Shown(which), expected) << which;
        }
    }
};

TEST_F(ButtonBar, EveryButtonIsMadeAboveTheCardsAndTheCornerGoesToWhoSits)
{
    Make();
    for (int b = 0; b < CardTableView::kButtonCount; ++b) {
        const auto which = static_cast<CardTableView::Button>(b);
        ASSERT_NE(view->GetButtons().Get(which), nullptr) << b;
        // Above the cards and below the digits (the picture is raised to
        // the top of its depth).
        EXPECT_GE(view->GetButtons().Get(which)->GetZ(), cards::kTableButtonDepth);
        EXPECT_LT(view->GetButtons().Get(which)->GetZ(), cards::kTableDigitDepth);
        EXPECT_EQ(view->GetButtons().Get(which)->GetHandCursor(), which != CardTableView::kAskViewButton);
    }
    // Hidden: the play buttons until the player's turn, and asking to see
    // the cards while seated (it shares its corner with automatic play).
    for (const auto which : { CardTableView::kPassButton, CardTableView::kThrowButton, CardTableView::kHintButton,
             CardTableView::kAskViewButton })
        EXPECT_FALSE(Shown(which)) << which;
    EXPECT_TRUE(Shown(CardTableView::kAutoPlayButton));

    state.playing = true;
    app.GetHallArgs().lookOn = 1;
    Make();
    EXPECT_TRUE(Shown(CardTableView::kAskViewButton));
    EXPECT_FALSE(Shown(CardTableView::kAutoPlayButton));
}

TEST_F(ButtonBar, RealClicksOnTheButtonsSendTheirCodes)
{
    Make();
    view->SetRect({ 0, 0, 900, 700 });
    // During play the throw button takes the start button's place.
    view->GetButtons().Get(CardTableView::kStartButton)->Hide();
    view->GetButtons().Get(CardTableView::kStartButton)->Invalidate();
    view->GetButtons().Get(CardTableView::kThrowButton)->Show();
    view->GetButtons().Get(CardTableView::kThrowButton)->Invalidate();
    Frame();
    log.clear();
    for (const auto which : { CardTableView::kBombsButton, CardTableView::kSortBySizeButton,
             CardTableView::kThrowButton, CardTableView::kAutoPlayButton })
        Click(static_cast<int>(view->GetButtons().Get(which)->GetX()), static_cast<int>(view->GetButtons().Get(which)->GetY()));
    EXPECT_EQ(log, (Log { "bombs 80000131", "sort by size", "throw", "auto play" }));
}

TEST_F(ButtonBar, ATurnsOptionsShowForThePlayerAndTheAskButtonForALookerOn)
{
    Make();
    view->SetRect({ 0, 0, 900, 700 });
    view->ResetCards();
    ExpectOptions({});
    view->OnDealFinished();
    ExpectOptions({ CardTableView::kSinglesButton, CardTableView::kPairsButton, CardTableView::kTriplesButton,
        CardTableView::kBombsButton, CardTableView::kSortBySizeButton, CardTableView::kSortByCountButton,
        CardTableView::kAutoPlayButton, CardTableView::kResultButton });
    view->ResetCards();
    ExpectOptions({});

    // A looker-on has the ask button only, and keeps it through a reset.
    app.GetHallArgs().lookOn = 1;
    view->OnDealFinished();
    ExpectOptions({ CardTableView::kAskViewButton });
    view->ResetCards();
    ExpectOptions({ CardTableView::kAskViewButton });
    view->GetButtons().Get(CardTableView::kAskViewButton)->Hide();

    // Neither in a room without them nor in a replay.
    app.GetHallArgs().lookOn = 0;
    app.GetRoomInfo().SetOptionsB(frame::RoomInfo::kOptionB08);
    view->OnDealFinished();
    ExpectOptions({});
    app.GetRoomInfo().SetOptionsB(0);
    app.SetReplayMode(1);
    view->OnDealFinished();
    ExpectOptions({});
}

} // namespace
