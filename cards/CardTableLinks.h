#pragma once
// What the parts of the card table views ask of the view that owns them.
// The parts that only keep time (the turn clock, the automatic-play switch,
// the game's deal and countdowns) ask for the view's own timers and the
// engine's time (CardTableLinks); the parts that draw ask for canvases and
// pictures as well (CardTableCanvas); the game's parts that place and
// animate what they draw ask for all of it, the view's sizes and its
// rectangle (CardTableHost). The view implements them for its parts, so a
// part never reaches the rest of the view; the parts' tests share one fake.

#include "cards/CardSprite.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {
class CanvasObject;
class EngineObject;
class SpriteObject;
struct PictureDesc;
} // namespace engine

namespace cards {

// The most seats a card table shows: its boards, and the chairs its parts
// keep something for.
inline constexpr int kMaxBoards = 8;

class CardTableLinks {
public:
    virtual ~CardTableLinks() = default;
    // The view's own event `code` every `intervalMs` from now on until it
    // is cancelled; the action's id, 0 when none was started.
    virtual uint64_t RepeatViewEvent(int code, uint32_t intervalMs) = 0;
    // The same, except that the intervals due at one turn of the engine
    // come as one event whose param is their number.
    virtual uint64_t RepeatViewEventBatched(int code, uint32_t intervalMs) = 0;
    // The view's event `code` (with `param`) once, `delayMs` from now,
    // unless cancelled; the action's id, 0 when none was started.
    virtual uint64_t DelayViewEvent(int code, uint32_t delayMs, int param) = 0;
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

class CardTableHost : public CardTableLinks, public CardTableCanvas {
public:
    // A sprite of the picture registered under the view; null when none
    // could be made.
    virtual engine::SpriteObject* MakeSprite(const engine::PictureDesc& picture) = 0;
    // The pictures decoded ahead of their first drawing.
    virtual void DecodeAhead(std::initializer_list<std::string_view> names) = 0;
    // The view's integer property (the sizes its layout sets, kProp...).
    virtual int ViewProperty(int id) = 0;
    // The view's rectangle.
    virtual CardArea TableArea() const = 0;
    // The sprite's frames played (the engine's mode and value); the view's
    // event `endCode` with `param` when they end, none for code 0. The
    // action's id.
    virtual uint64_t PlayViewFrames(engine::SpriteObject& sprite, int mode, int value, int endCode, int param) = 0;
    // Every action on the object ends.
    virtual void CancelActionsOn(const engine::EngineObject& object) = 0;
    // The object's input of this kind (engine::EVT_...) comes to the view
    // as its event `code` with `param`.
    virtual void ForwardInput(engine::EngineObject& object, int kind, int code, int param) = 0;
    // The picture of a character figure at a size, as the main view names
    // it (frame::GetCharacterImageName); empty when there is none.
    virtual std::string FigurePicture(int figure, int size) = 0;
};

} // namespace cards
