// The round's result panel on the card table on the headless host: the
// game's panel kept in the table's middle through a layout, shown and hidden
// by real clicks on the results button and hidden by a reset of the cards;
// and the player's character figure standing at the panel's left, following
// the panel when it is dragged, hidden and shown again on the same canvas.

#include "tests/cards/RecordingView.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/InputState.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using cards::CardTableView;
using cards::testing::At;
using cards::testing::CardTableHost;
using cards::testing::Placed;

using ResultPanel = cards::testing::TableViewTest;

TEST_F(ResultPanel, StandsInTheMiddleAndTheResultsButtonShowsOrHidesIt)
{
    Picture("result_panel", 300, 200);
    engine::PictureDesc desc;
    engine::SpriteObject* panel = view->CreateSprite(*view->LookupPicture(&desc, "result_panel", 0));
    ASSERT_NE(panel, nullptr);
    panel->Hide();
    view->ResultSlotPart().SetPanel(panel);
    view->SetRect({ 10, 20, 1210, 820 });
    Frame();
    EXPECT_EQ(At(panel), (Placed { 610, 420 }));

    const engine::ImageButton* results = view->GetButtons().Get(CardTableView::kResultButton);
    ASSERT_TRUE(results->IsShown());
    const int x = static_cast<int>(results->GetX());
    const int y = static_cast<int>(results->GetY());
    Click(x, y);
    EXPECT_TRUE(panel->IsShown());
    Click(x, y);
    EXPECT_FALSE(panel->IsShown());
    Click(x, y);
    ASSERT_TRUE(panel->IsShown());
    view->ResetCards();
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(CardTableHost, CharacterFigureStandsBesideTheResultPanelAndFollowsIt)
{
    Make();
    view->SetRect({ 0, 0, 900, 700 });
    // Without a result panel there is nothing to stand beside.
    view->OnEvent(engine::EngineEvent(0, cards::EVT_SHOW_CHARACTER, 2, 0));
    EXPECT_EQ(view->GetResultSlot().Figure(), nullptr);

    Picture("result_panel", 300, 200);
    Picture("figure2", 135, 270);
    engine::PictureDesc desc;
    engine::SpriteObject* panel = view->CreateSprite(*view->LookupPicture(&desc, "result_panel", 0));
    ASSERT_NE(panel, nullptr);
    panel->MoveTo(450, 350);
    panel->SetZ(60000);
    view->ResultSlotPart().SetPanel(panel);
    view->OnEvent(engine::EngineEvent(0, cards::EVT_SHOW_CHARACTER, 2, 0));
    engine::CanvasObject* figure = view->GetResultSlot().Figure();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->IsShown());
    EXPECT_EQ(At(figure), (Placed { 450 - 150 - 67, 350 }));
    EXPECT_EQ(figure->GetZ(), 60000);
    EXPECT_EQ(figure->GetWidth(), cards::kCharacterCanvasWidth);
    EXPECT_EQ(figure->GetHeight(), cards::kCharacterCanvasHeight);

    // Dragging the panel takes the figure along.
    engine::InputState drag;
    drag.dx = 12;
    drag.dy = -5;
    view->OnEvent(engine::EngineEvent(0, cards::EVT_DRAG_RESULT_PANEL, 0, engine::ToWord(&drag)));
    EXPECT_EQ(At(panel), (Placed { 462, 345 }));
    EXPECT_EQ(At(figure), (Placed { 450 - 150 - 67 + 12, 345 }));

    view->OnEvent(engine::EngineEvent(0, cards::EVT_HIDE_CHARACTER, 0, 0));
    EXPECT_FALSE(figure->IsShown());
    // Shown again, the same canvas is used.
    view->OnEvent(engine::EngineEvent(0, cards::EVT_SHOW_CHARACTER, 2, 0));
    EXPECT_EQ(view->GetResultSlot().Figure(), figure);
    EXPECT_TRUE(figure->IsShown());
}

} // namespace
