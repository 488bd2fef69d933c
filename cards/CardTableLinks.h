#pragma once
// What the parts of the card table views (the turn clock, the automatic-play
// switch, the game's deal and countdowns) ask of the view that owns them:
// the view's own timers and the engine's time. The view implements it for
// its parts, so a part never reaches the rest of the view; a part's test
// gives one of its own. The parts that draw (the information box, the
// character figure) ask for canvases and pictures (CardTableCanvas).

#include <cstdint>
#include <string_view>

namespace engine {
class CanvasObject;
struct PictureDesc;
} // namespace engine

namespace game {

// The most seats a card table shows: its boards, and the chairs its parts
// keep something for.
inline constexpr int kMaxBoards = 8;

class CardTableLinks {
public:
    virtual ~CardTableLinks() = default;
    // The view's own event `code` every `intervalMs` from now on until it
    // is cancelled; the action's id, 0 when none was started.
    virtual uint64_t RepeatViewEvent(int code, uint32_t intervalMs) = 0;
    // The view's event `code` once, `delayMs` from now, unless cancelled;
    // the action's id, 0 when none was started.
    virtual uint64_t DelayViewEvent(int code, uint32_t delayMs) = 0;
    virtual void CancelViewAction(uint64_t action) = 0;
    // The engine's time in milliseconds (it wraps).
    virtual uint32_t ViewTime() = 0;
};

class CardTableCanvas {
public:
    virtual ~CardTableCanvas() = default;
    // A canvas of this size registered under the view, keyed on the
    // table's transparent colour; null when none could be made.
    virtual engine::CanvasObject* MakeCanvas(int width, int height) = 0;
    // Frame `frame` of the named picture; an empty one without.
    virtual void LookupPicture(engine::PictureDesc& out, std::string_view name, int frame) = 0;
};

} // namespace game
