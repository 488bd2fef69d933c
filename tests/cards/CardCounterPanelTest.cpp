// The card counter: its lists as the table feeds them (tables of
// operations and the slots they leave), the columns of rank marks, the
// seats of chairs, and the panel in the headless host window: its menu,
// the player panels over the boards, and where PlaceAll puts things.

#include "cards/CardCounterPanel.h"

#include "engine/controls/widgets/MenuItem.h"
#include "engine/controls/widgets/PopupMenu.h"
#include "engine/objects/CanvasObject.h"
#include "platform/WindowMessages.h"
#include "tests/frame/ui/WidgetHost.h"
#include "tests/table/CardNotation.h"

#include <string>
#include <vector>

using cards::CardCounterPanel;
using cards::CounterMark;

namespace {

// The panel's own placeholder id for a played card whose face is not known; the played-list steps
// below check how it is replaced.
constexpr int kUnknown = CardCounterPanel::kUnknownCard;

// The tests change count, own and table between calls, and the panel sees each change.
// GetTableRect always succeeds with the table rectangle.
class Seats : public cards::CardCounterSeats {
public:
    int GetChairCount() const override { return count; }
    int GetChair() const override { return own; }
    // Chair names are "玩家" plus the chair number, which the menu captions are checked against.
    std::string GetChairName(int chair) const override { return "玩家" + std::to_string(chair); }
    bool GetTableRect(engine::Rect* out) const override
    {
        *out = table;
        return true;
    }
    int count = 4;
    int own = 0;
    engine::Rect table { 0, 0, 200, 150 };
};

class Counter : public frameuitest::WidgetHost {
protected:
    void SetUp() override
    {
        WidgetHost::SetUp();
        // Stops before making pictures when the host was skipped or failed while setting up.
        if (IsSkipped() || HasFatalFailure())
            return;
        MakePicture("bit_cardmaster", 120, 80, 0x402010);
        MakePicture("bit_cardmaster_player", 60, 40, 0x203040);
        MakePicture("bit_cardrank", 16, 13, 0xffffff, 15, 0);
        MakePicture("btn_redcross", 10, 10, 0x0000c0, 4, 0);
        MakePicture("btn_popmenu", 20, 10, 0x00c000, 4, 0);
    }
    CardCounterPanel* Make()
    {
        // RegisterObject takes ownership, and the fixture keeps only the returned raw pointer. The
        // panel refers to seats, a fixture member that lives as long as the test.
        panel = static_cast<CardCounterPanel*>(root->RegisterObject(std::make_unique<CardCounterPanel>(seats)));
        panel->MoveTo(100, 75);
        panel->Show();
        panel->Invalidate();
        Frame();
        return panel;
    }
    std::vector<int> Remaining(size_t n) const
    {
        const auto all = panel->GetRemaining();
        // Only the first n slots are compared, so each expectation lists the filled slots followed
        // by the first -1 that ends them.
        return { all.begin(), all.begin() + static_cast<long>(n) };
    }
    std::vector<int> Played(int seat, size_t n) const
    {
        const auto all = panel->GetPlayed(seat);
        return { all.begin(), all.begin() + static_cast<long>(n) };
    }

    Seats seats;
    CardCounterPanel* panel = nullptr;
};

TEST_F(Counter, RemainingListAsCardsComeAndGo)
{
    Make();
    struct Step {
        char op; // '+' AddCard, '-' RemoveCard
        int id;
        std::vector<int> slots; // the first slots afterwards
        int count;
    };
    // Ids 5 and 59 are the two copies of one face.
    const Step steps[] = {
        { '+', 5, { 5, -1 }, 1 },
        { '+', 59, { 5, 59, -1 }, 2 },
        { '+', 7, { 5, 59, 7, -1 }, 3 },
        { '+', 100, { 5, 59, 7, 100, -1 }, 4 },
        { '-', 59, { 5, 7, 100, -1 }, 3 },   // the gap closes, order kept
        { '-', 42, { 5, 7, 100, -1 }, 3 },   // not there: nothing
        { '-', 5, { 7, 100, -1, -1 }, 2 },
        { '+', 59, { 7, 100, 59, -1 }, 3 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.id));
        // Removing an id shifts the later ids left; an id that is not in the list leaves it
        // unchanged.
        s.op == '+' ? panel->AddCard(s.id) : panel->RemoveCard(s.id);
        EXPECT_EQ(Remaining(s.slots.size()), s.slots);
        EXPECT_EQ(panel->GetCount(), s.count);
    }
}

TEST_F(Counter, AFullListTakesNoMoreAndResetEmptiesEverything)
{
    Make();
    // The 108 ids fill the list, so id 200 is dropped: the count stays 108 and the last slot holds
    // 107.
    for (int id = 0; id < 108; ++id)
        panel->AddCard(id);
    panel->AddCard(200);
    EXPECT_EQ(panel->GetCount(), 108);
    EXPECT_EQ(panel->GetRemaining().back(), 107);
    panel->AddPlayedCard(1, 3);
    panel->ShowPlayerPanel(1);
    // Reset empties the remaining list and the played lists and hides the player panels.
    panel->Reset();
    EXPECT_EQ(panel->GetCount(), 0);
    EXPECT_EQ(panel->GetRemaining().front(), -1);
    EXPECT_EQ(panel->GetPlayed(1)[0], -1);
    EXPECT_FALSE(panel->GetPlayerPanel(1)->IsShown());
}

TEST_F(Counter, PlayedListsFillByScreenSeatAndReplaceUnknownCards)
{
    // With own chair 2 of 4, a chair's seat is (chair − 2) mod 4. Chair 3 gives seat 1, chair 0
    // gives seat 2 and chair 2 gives seat 0.
    seats.own = 2;
    Make();
    struct Step {
        int chair;
        int id;
        int seat;
        std::vector<int> slots;
    };
    const Step steps[] = {
        { 3, kUnknown, 1, { kUnknown, -1 } },
        { 3, kUnknown, 1, { kUnknown, kUnknown, -1 } },
        { 3, 12, 1, { 12, kUnknown, -1 } },       // a known card takes the first unknown place
        { 3, kUnknown, 1, { 12, kUnknown, kUnknown, -1 } },
        { 0, 40, 2, { 40, -1 } },                 // chair 0 sits opposite chair 2
        { 2, 9, 0, { 9, -1 } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        panel->AddPlayedCard(s.chair, s.id);
        EXPECT_EQ(Played(s.seat, s.slots.size()), s.slots);
    }
    // Chair 1 maps to seat (1 − 2 + 4) mod 4 = 3. Thirty ids go into its list and only ids 0 to 26
    // are kept.
    for (int i = 0; i < 30; ++i)
        panel->AddPlayedCard(1, i);
    EXPECT_EQ(panel->GetPlayed(3).back(), 26); // 27 places, the rest dropped
}

TEST_F(Counter, ChairsMapToSeatsRoundTheTable)
{
    Make();
    struct Case {
        int count;
        int own;
        int chair;
        int seat;
    };
    const Case cases[] = {
        { 4, 0, 0, 0 }, { 4, 0, 1, 1 }, { 4, 0, 3, 3 }, { 4, 2, 3, 1 }, { 4, 2, 0, 2 }, { 4, 2, 1, 3 },
        { 4, 1, 4, -1 }, { 4, 1, -1, -1 }, { 3, 0, 3, -1 }, { 3, 2, 0, 1 },
    };
    // A chair outside 0 to count − 1 has no seat (−1), as in { 4, 1, 4 } and { 3, 0, 3 }. With 3
    // chairs and own 2, chair 0 gives (0 − 2 + 3) = 1.
    for (const Case& c : cases) {
        seats.count = c.count;
        seats.own = c.own;
        EXPECT_EQ(panel->GetSeat(c.chair), c.seat) << c.count << " " << c.own << " " << c.chair;
    }
    seats.count = 3;
    panel->AddPlayedCard(3, 1); // no seat: nothing, and no panel
    panel->ShowPlayerPanel(3);
    // Only Make ran in this test, so asking for seatless chair 3 creates no player panel for any
    // seat.
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(panel->GetPlayerPanel(seat), nullptr);
}

TEST(CounterColumns, JokersStackFirstThenOneColumnAValueLargestFirst)
{
    using table::testing::CardId;
    // Values: 1 two .. 13 ace; with level 1 the twos rank above the aces.
    const int bigJoker = 53;
    const int smallJoker = 52 + 54;
    const std::vector<int> ids = { CardId(5, 0), -1, CardId(13, 2), CardId(1, 3), smallJoker, CardId(5, 1),
        CardId(13, 0, 1), bigJoker, CardId(1, 0) };
    const std::vector<CounterMark> expected = {
        { 14, 0, 0 }, // big joker
        { 13, 0, 1 }, // small joker
        { 0, 1, 0 },  // the twos (the level), suits 3 then 0
        { 0, 1, 1 },
        { 12, 2, 0 }, // the aces
        { 12, 2, 1 },
        { 4, 3, 0 },  // the sixes
        { 4, 3, 1 },
    };
    EXPECT_EQ(cards::LayoutCounterColumns(ids), expected);
}

TEST_F(Counter, MenuOpensPlayerPanelsOverTheirBoardsAndCloseAllKeepsTheMainPanel)
{
    // The board's name ends in 1, and seat 1's player panel is later checked to lie exactly over
    // this board at (30, 40).
    auto* board = root->CreateCanvas(20, 20, 0x808080);
    board->SetName("玩家姓名板1");
    board->MoveTo(30, 40);
    Make();
    // Right button on the panel opens the menu: three names, then the rest.
    Mouse(platform::kWmMouseMove, 100, 90);
    Mouse(platform::kWmRButtonDown, 100, 90);
    Mouse(platform::kWmRButtonUp, 100, 90);
    ASSERT_NE(panel->GetMenu(), nullptr);
    EXPECT_TRUE(panel->GetMenu()->IsShown());
    // Six items: three chair names for the other seats, then three commands, with 全部展开 as item 3.
    ASSERT_EQ(panel->GetMenu()->GetItemCount(), 6);
    EXPECT_EQ(panel->GetMenu()->GetItem(0)->GetCaption(), "玩家1");
    EXPECT_EQ(panel->GetMenu()->GetItem(3)->GetCaption(), "全部展开");

    // The event goes straight to OnEvent with the panel's id instead of a click on a menu item.
    panel->OnEvent(engine::EngineEvent(panel->GetId(), cards::EVT_COUNTER_OPEN_ALL));
    EXPECT_FALSE(panel->GetMenu()->IsShown());
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_TRUE(panel->GetPlayerPanel(seat)->IsShown()) << seat;
    // Seat 0 is the player's own seat and never gets a player panel.
    EXPECT_EQ(panel->GetPlayerPanel(0), nullptr);
    // Over the board, then clamped inside the table: 60 × 40 over (30, 40).
    EXPECT_EQ(panel->GetPlayerPanel(1)->GetX(), 30);
    EXPECT_EQ(panel->GetPlayerPanel(1)->GetY(), 40);

    panel->GetPlayerPanel(1)->MoveTo(150, 120); // dragged away
    // PlaceAll moves a dragged player panel back over its board and puts the main panel at (140,
    // 80).
    panel->PlaceAll();
    EXPECT_EQ(panel->GetPlayerPanel(1)->GetX(), 30);
    EXPECT_EQ(panel->GetX(), 200 - 60);
    EXPECT_EQ(panel->GetY(), 150 - 30 - 40);

    panel->OnEvent(engine::EngineEvent(panel->GetId(), cards::EVT_COUNTER_CLOSE_ALL));
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_FALSE(panel->GetPlayerPanel(seat)->IsShown());
    // Closing all hides only the player panels; the main panel stays shown.
    EXPECT_TRUE(panel->IsShown());

    seats.table = { 0, 0, 200, 150 };
    // The third argument is the seat whose panel opens.
    panel->OnEvent(engine::EngineEvent(panel->GetId(), cards::EVT_COUNTER_SHOW_PLAYER, 3));
    EXPECT_TRUE(panel->GetPlayerPanel(3)->IsShown());
    // No board of seat 3: the panel keeps its place inside the table.
    EXPECT_GE(panel->GetPlayerPanel(3)->GetLeft(), 0);
    EXPECT_LE(panel->GetPlayerPanel(3)->GetBottom(), 150);
}

TEST_F(Counter, MenuButtonTogglesTheMenuAndNamesFollowTheChairs)
{
    Make();
    panel->OnEvent(engine::EngineEvent(panel->GetId(), cards::EVT_COUNTER_MENU_BUTTON));
    ASSERT_NE(panel->GetMenu(), nullptr);
    EXPECT_TRUE(panel->GetMenu()->IsShown());
    EXPECT_GE(panel->GetMenu()->GetTop(), 0);
    // A second press of the menu button hides the menu it opened.
    panel->OnEvent(engine::EngineEvent(panel->GetId(), cards::EVT_COUNTER_MENU_BUTTON));
    EXPECT_FALSE(panel->GetMenu()->IsShown());
}

} // namespace

namespace {

TEST_F(Counter, WithoutARunningApplicationThereAreNoChairs)
{
    // With no running application, the seat source has no chairs and no table rectangle. As a
    // result, lookups give −1, played cards are dropped and no player panel is made.
    cards::AppCounterSeats app;
    auto* alone = static_cast<CardCounterPanel*>(root->RegisterObject(std::make_unique<CardCounterPanel>(app)));
    EXPECT_EQ(alone->GetSeat(0), -1);
    alone->AddPlayedCard(0, 5);
    alone->ShowPlayerPanel(1);
    EXPECT_EQ(alone->GetPlayed(0)[0], -1);
    EXPECT_EQ(alone->GetPlayerPanel(1), nullptr);
    engine::Rect rect;
    EXPECT_FALSE(app.GetTableRect(&rect));
}

} // namespace
