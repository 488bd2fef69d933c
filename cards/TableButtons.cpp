/*
 * Keeps the view's table buttons in an array indexed by the Button enum. It moves, shows, hides
 * and enables them, and calls Invalidate after each change so that it gets redrawn. The spec table
 * tells the view how to make each button before the view stores it with Set. The row and option
 * helpers are built on Place and SetShown, and every operation skips a slot that is still null.
 */
#include "cards/TableButtons.h"

#include "cards/CardTableEvents.h"
#include "engine/controls/widgets/ImageButton.h"

namespace cards {

namespace {

// Listed in the same order as the Button enum. Only the ask-view button goes without the hand
// cursor, and only the select and sort buttons carry tool tips.
constexpr TableButtons::Spec kSpecs[] = {
    { TableButtons::kStartButton, "btn_StartGame", EVT_START_CLICKED, "", true },
    { TableButtons::kThrowButton, "btnThrow", EVT_THROW, "", true },
    { TableButtons::kPassButton, "btnPass", EVT_PASS, "", true },
    { TableButtons::kHintButton, "btnRemaind", EVT_HINT, "", true },
    { TableButtons::kSinglesButton, "btn_Sort1", EVT_SELECT_SINGLES, "单张", true },
    { TableButtons::kPairsButton, "btn_Sort2", EVT_SELECT_PAIRS, "对子", true },
    { TableButtons::kTriplesButton, "btn_Sort3", EVT_SELECT_TRIPLES, "三张", true },
    { TableButtons::kBombsButton, "btn_SortBomb", EVT_SELECT_BOMBS, "炸弹", true },
    { TableButtons::kSortBySizeButton, "btn_SortBig", EVT_SORT_BY_SIZE, "大小排序", true },
    { TableButtons::kSortByCountButton, "btn_SortType", EVT_SORT_BY_COUNT, "张数排序", true },
    { TableButtons::kAutoPlayButton, "btn_AutoPlay", EVT_AUTO_PLAY, "", true },
    { TableButtons::kResultButton, "btn_CheckResult", EVT_CHECK_RESULT, "", true },
    { TableButtons::kAskViewButton, "btn_AskCardView", EVT_ASK_VIEW_CARDS, "", false },
};

// The bottom-right row, right to left: bombs, triples, pairs, singles, sort
// by count, sort by size.
constexpr TableButtons::Button kCornerRow[] = {
    TableButtons::kBombsButton,
    TableButtons::kTriplesButton,
    TableButtons::kPairsButton,
    TableButtons::kSinglesButton,
    TableButtons::kSortByCountButton,
    TableButtons::kSortBySizeButton,
};

} // namespace

std::span<const TableButtons::Spec> TableButtons::Specs()
{
    return kSpecs;
}

void TableButtons::Place(Button which, int x, int y)
{
    if (engine::ImageButton* button = m_buttons[which]) {
        button->MoveTo(x, y);
        button->Invalidate();
    }
}

void TableButtons::SetShown(Button which, bool shown)
{
    if (engine::ImageButton* button = m_buttons[which]) {
        if (shown)
            button->Show();
        else
            button->Hide();
        button->Invalidate();
    }
}

void TableButtons::SetEnabled(Button which, bool enabled)
{
    if (engine::ImageButton* button = m_buttons[which]) {
        button->SetEnabled(enabled);
        button->Invalidate();
    }
}

void TableButtons::PlacePlayRow(int centreX, int rowTop)
{
    const engine::ImageButton* pass = m_buttons[kPassButton];
    // Only the height is halved. A 41-pixel pass button gives y = rowTop - 20, and without a pass
    // button y is rowTop itself.
    const int y = rowTop - (pass ? static_cast<int>(pass->GetHeight()) : 0) / 2;
    Place(kPassButton, centreX - 80, y);
    Place(kThrowButton, centreX, y);
    Place(kHintButton, centreX + 80, y);
}

void TableButtons::PlaceCorners(CardArea a)
{
    const int y = a.top + a.height - 17;
    // The first corner button stands 17 in from the right edge and each next one 30 further left.
    // With left 0 and width 800 the x values run 783, 753, 723, 693, 663, 633.
    int x = a.left + a.width - 17;
    for (const Button which : kCornerRow) {
        Place(which, x, y);
        x -= 30;
    }
    Place(kAutoPlayButton, a.left + 37, a.top + a.height - 18);
    Place(kResultButton, a.left + 107, a.top + a.height - 18);
    Place(kAskViewButton, a.left + 35, a.top + a.height - 20);
}

void TableButtons::KeepCornerOf(bool lookerOn)
{
    // A looker-on loses the auto-play button and a seated player the ask-view button; the kept one
    // is not shown here.
    if (engine::ImageButton* button = m_buttons[lookerOn ? kAutoPlayButton : kAskViewButton]) {
        button->Hide();
        button->Invalidate();
    }
}

void TableButtons::ShowOptions(bool lookerOn, bool shown)
{
    if (lookerOn) {
        SetShown(kAskViewButton, true);
        return;
    }
    // The results button is shown first and hidden again at the end when shown is false, so it
    // ends up matching shown.
    SetShown(kResultButton, true);
    for (const Button which : { kSinglesButton, kPairsButton, kTriplesButton, kBombsButton, kSortBySizeButton,
             kSortByCountButton, kAutoPlayButton })
        SetShown(which, shown);
    if (!shown)
        SetShown(kResultButton, false);
}

bool TableButtons::IsUsable(Button which) const
{
    const engine::ImageButton* button = m_buttons[which];
    return !button || (button->IsShown() && button->IsInputEnabled());
}

bool TableButtons::IsThrowShown() const
{
    const engine::ImageButton* button = m_buttons[kThrowButton];
    return !button || button->IsShown();
}

} // namespace cards
