#pragma once
// The bonus frames: beside each seat a frame listing the bombs and jokers
// its chair played (and, at the round's end, still holds), drawn from the
// chair's list in the table state as card corners, a row for each bomb's
// value and one for the jokers. At the round's end they show with the
// result box; during play the view's bonus button shows them for five
// seconds.
//
// The frames are canvases the view makes and hands over (the object module
// owns them), and the view places them; the end of the five seconds comes
// back as the view's event.

#include "cards/CardSprite.h"
#include "cards/ViewTimer.h"

#include <array>
#include <cstdint>

namespace table {
struct FriendTableState;
} // namespace table

namespace engine {
class CanvasObject;
} // namespace engine

namespace game {
using namespace cards;

class BonusFrames {
public:
    static constexpr int kSeats = 4;
    static constexpr uint32_t kShowMs = 5000;
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 170;

    // Where each chair's frame stands.
    using Places = std::array<CardPoint, kSeats>;

    // The end of the frames' show time arrives as the view's event
    // `hideCode`.
    BonusFrames(CardTableHost& host, int hideCode);
    BonusFrames(const BonusFrames&) = delete;
    BonusFrames& operator=(const BonusFrames&) = delete;

    // The frame of a chair, made by the view; its place is the view's.
    void SetFrame(int chair, engine::CanvasObject* frame)
    {
        if (chair >= 0 && chair < kSeats)
            m_frames[static_cast<size_t>(chair)] = frame;
    }
    // The frames' pictures decoded ahead, as the result box's are: the
    // frames show in the same wake as the box.
    void DecodePicturesAhead();
    // With a table state, every chair's frame (made before) drawn from it
    // and shown at its place.
    void ShowAll(const table::FriendTableState* state, const Places& places);
    // The view's event `hideCode` five seconds from now, in place of a
    // pending one.
    void HideAfterShowTime() { m_hideTimer.Once(kShowMs); }
    // The frames cleared and hidden; the pending hide is over.
    void ClearAll();
    // The frames hidden as they are (the round's end taken off the table).
    void Hide();
    // A pending hide forgotten: the frames stay until hidden otherwise.
    void CancelHide();
    bool AnyShown() const;

    engine::CanvasObject* Frame(int chair) const
    {
        return chair >= 0 && chair < kSeats ? m_frames[static_cast<size_t>(chair)] : nullptr;
    }

private:
    void DrawBonusFrame(int chair, const table::FriendTableState& state, CardPoint at);

    CardTableHost& m_host;
    std::array<engine::CanvasObject*, kSeats> m_frames {}; // not owned: the object module owns them
    ViewTimer m_hideTimer;
};

} // namespace game
