#pragma once
// The bonus frames: beside each seat a frame listing the bombs and jokers
// its chair played (and, at the round's end, still holds), drawn from the
// chair's list in the table state as card corners, a row for each bomb's
// value and one for the jokers. At the round's end they show with the
// result box; during play the bonus view button shows them for five
// seconds, its input off meanwhile.
//
// The frames are canvases the view makes and hands over (the object module owns
// them); the hide comes back as the view's event, which it hands to
// HideBonusFrames.

#include "cards/CardSprite.h"
#include "cards/ViewTimer.h"

#include <array>
#include <cstdint>

namespace table {
struct FriendTableState;
} // namespace table

namespace engine {
class CanvasObject;
class ImageButton;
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

    // The hide of frames the button showed arrives as the view's event
    // `hideCode`.
    BonusFrames(CardTableHost& host, int hideCode);
    BonusFrames(const BonusFrames&) = delete;
    BonusFrames& operator=(const BonusFrames&) = delete;

    // The button that shows them during play; none: they show whenever
    // asked.
    void SetViewButton(engine::ImageButton* button) { m_button = button; }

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
    // The bonus view button: every frame for five seconds, the button off
    // meanwhile; nothing while it is off.
    void ShowBonusFrames(const table::FriendTableState* state, const Places& places);
    // The frames cleared and hidden, the button on again.
    void HideBonusFrames();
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
    engine::ImageButton* m_button = nullptr;               // not owned
    ViewTimer m_hideTimer;
};

} // namespace game
