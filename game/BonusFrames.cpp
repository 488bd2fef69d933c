/*
 * Draws each chair's bonus frame onto a canvas the view handed over: the frame picture as
 * background, then card-corner pictures for the bombs at the front of the chair's list and the
 * jokers at its back. ShowAll draws and shows all four frames at the view's places. ClearAll, Hide
 * and CancelHide end a showing in three different ways.
 */
#include "game/BonusFrames.h"

#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "cards/CardTableLinks.h"
#include "game/FriendTableText.h"
#include "game/ObjectShown.h"
#include "table/Cards.h"
#include "table/FriendRecords.h"

#include <algorithm>

namespace game {
using namespace cards;

BonusFrames::BonusFrames(CardTableHost& host, int hideCode)
    : m_host(host)
    , m_hideTimer(host, hideCode)
{
}

void BonusFrames::DecodePicturesAhead()
{
    m_host.DecodeAhead({ "炸弹框", "牌角(1)" });
}

void BonusFrames::DrawBonusFrame(int chair, const table::FriendTableState& state, CardPoint at)
{
    engine::CanvasObject* frame = Frame(chair);
    if (!frame)
        return;
    // Each draw starts from an empty canvas, so corners from an earlier round do not remain.
    frame->Clear();
    engine::PictureDesc back;
    m_host.LookupPicture(back, "炸弹框", 0);
    frame->BlitPicture(back, 0, 0, back.width, back.height, 0, 1.0);
    const int* list = state.lists[chair];
    auto corner = [&](int id, int x, int y) {
        engine::PictureDesc picture;
        m_host.LookupPicture(picture, "牌角(1)", CardCornerFrame(id));
        frame->BlitPicture(picture, x, y, picture.width, picture.height, 0, 1.0);
    };
    // Bomb cards from the front of the list: consecutive cards of one value
    // share a row, a new value starts a row 20 pixels lower.
    int y = 20;
    int k = 0;
    int lastValue = -1;
    // Corners start at x 19 (14 × 1 + 5) and step 14 pixels. Bomb values 5,5,5,5,9,9,9,9 give a
    // row at y 20 with x 19, 33, 47, 61, and then the same x values at y 40. An id outside the
    // game's cards is skipped but still counts toward the bombs.
    const int bombs = std::clamp(state.bombListed[chair], 0, table::kChairListSize);
    for (int i = 0; i < bombs; ++i) {
        const int id = list[i];
        if (id < 0 || id >= table::kFriendCards)
            continue;
        const int value = table::CardValue(id);
        if (lastValue != -1 && value != lastValue) {
            y += 20;
            k = 0;
        }
        lastValue = value;
        ++k;
        corner(id, 14 * k + 5, y);
    }
    // Jokers from the back of the list in one more row.
    const int jokers = std::clamp(state.jokerListed[chair], 0, table::kChairListSize - bombs);
    if (jokers > 0) {
        // The joker row goes 20 below the last bomb row, or takes y 20 itself when no valid bomb
        // was drawn.
        y += lastValue == -1 ? 0 : 20;
        for (int i = 0; i < jokers; ++i) {
            const int id = list[table::kChairListSize - 1 - i];
            if (id >= 0 && id < table::kFriendCards)
                corner(id, 14 * (i + 1) + 5, y);
        }
    }
    frame->MoveTo(at.x, at.y);
    SetShown(frame, true);
}

void BonusFrames::ShowAll(const table::FriendTableState* state, const Places& places)
{
    if (!state)
        return;
    for (int chair = 0; chair < kSeats; ++chair)
        DrawBonusFrame(chair, *state, places[static_cast<size_t>(chair)]);
}

void BonusFrames::ClearAll()
{
    // Clearing ends the showing itself, so the pending hide is over before the frames go.
    m_hideTimer.Fired();
    for (engine::CanvasObject* frame : m_frames)
        if (frame) {
            frame->Clear();
            SetShown(frame, false);
        }
}

void BonusFrames::Hide()
{
    // Unlike ClearAll, keeps the drawings and any pending hide.
    for (engine::CanvasObject* frame : m_frames)
        SetShown(frame, false);
}

void BonusFrames::CancelHide()
{
    m_hideTimer.Cancel();
}

bool BonusFrames::AnyShown() const
{
    return std::any_of(m_frames.begin(), m_frames.end(),
        [](const engine::CanvasObject* frame) { return frame && frame->IsShown(); });
}

} // namespace game
