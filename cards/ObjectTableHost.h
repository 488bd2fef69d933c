#pragma once
// The host the table's parts work through, on the engine object of the
// table view: its timers and time, its canvases, sprites and pictures, its
// integer properties and its rectangle, the animations and input it runs
// for the parts. The table view keeps one and lends it to every part.

#include "cards/CardTableLinks.h"

namespace engine {
class RectObject;
}

namespace cards {

class ObjectTableHost final : public CardTableHost {
public:
    explicit ObjectTableHost(engine::RectObject& view)
        : m_view(view)
    {
    }
    ObjectTableHost(const ObjectTableHost&) = delete;
    ObjectTableHost& operator=(const ObjectTableHost&) = delete;

    uint64_t RepeatViewEvent(int code, uint32_t intervalMs) override;
    uint64_t RepeatViewEventBatched(int code, uint32_t intervalMs) override;
    uint64_t DelayViewEvent(int code, uint32_t delayMs, int param) override;
    void CancelViewAction(uint64_t action) override;
    uint32_t ViewTime() override;
    engine::CanvasObject* MakeCanvas(int width, int height) override;
    void LookupPicture(engine::PictureDesc& out, std::string_view name, int frame) override;
    engine::SpriteObject* MakeSprite(const engine::PictureDesc& picture) override;
    void DecodeAhead(std::initializer_list<std::string_view> names) override;
    int ViewProperty(int id) override;
    CardArea TableArea() const override;
    uint64_t PlayViewFrames(engine::SpriteObject& sprite, int mode, int value, int endCode, int param) override;
    void CancelActionsOn(const engine::EngineObject& object) override;
    void ForwardInput(engine::EngineObject& object, int kind, int code, int param) override;
    std::string FigurePicture(int figure, int size) override;

private:
    engine::RectObject& m_view;
};

} // namespace cards
