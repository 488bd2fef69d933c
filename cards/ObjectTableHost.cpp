/*
 * Serves the table parts' host requests by forwarding each one to the table view's engine object.
 * Timers, delays and animation-end notices are built as events addressed to the view's own id, so
 * they come back to the view. The action ids they return are what CancelViewAction later takes.
 * The engine's edge rectangle is turned into a CardArea.
 */
#include "cards/ObjectTableHost.h"

#include "engine/core/EngineEvent.h"
#include "engine/core/PictureData.h"
#include "engine/objects/RectObject.h"
#include "frame/ui/CharacterImageName.h"

namespace cards {

uint64_t ObjectTableHost::RepeatViewEvent(int code, uint32_t intervalMs)
{
    // The event parameters are zero here; of the timer calls, only DelayViewEvent carries a param.
    const engine::EngineEvent event(m_view.GetId(), code, 0, 0);
    return m_view.RepeatEvent(intervalMs, -1, &event);
}

uint64_t ObjectTableHost::RepeatViewEventBatched(int code, uint32_t intervalMs)
{
    const engine::EngineEvent event(m_view.GetId(), code, 0, 0);
    return m_view.RepeatEventBatched(intervalMs, &event);
}

uint64_t ObjectTableHost::DelayViewEvent(int code, uint32_t delayMs, int param)
{
    const engine::EngineEvent event(m_view.GetId(), code, param, 0);
    return m_view.Delay(delayMs, &event);
}

void ObjectTableHost::CancelViewAction(uint64_t action)
{
    m_view.CancelAction(action);
}

uint32_t ObjectTableHost::ViewTime()
{
    return m_view.GetTime();
}

engine::CanvasObject* ObjectTableHost::MakeCanvas(int width, int height)
{
    return m_view.CreateCanvas(width, height, engine::kTransparentKey);
}

void ObjectTableHost::LookupPicture(engine::PictureDesc& out, std::string_view name, int frame)
{
    m_view.LookupPicture(&out, name, frame);
}

engine::SpriteObject* ObjectTableHost::MakeSprite(const engine::PictureDesc& picture)
{
    return m_view.CreateSprite(picture);
}

void ObjectTableHost::DecodeAhead(std::initializer_list<std::string_view> names)
{
    m_view.DecodePicturesAhead(names);
}

int ObjectTableHost::ViewProperty(int id)
{
    return m_view.GetIntProperty(id);
}

CardArea ObjectTableHost::TableArea() const
{
    engine::Rect r;
    m_view.GetRect(&r);
    // The engine rectangle holds edges, so a view from (10, 20) to (810, 620) becomes left 10, top
    // 20, width 800, height 600.
    return { r.left, r.top, r.right - r.left, r.bottom - r.top };
}

uint64_t ObjectTableHost::PlayViewFrames(engine::SpriteObject& sprite, int mode, int value, int endCode, int param)
{
    // An endCode of 0 plays the frames with no completion event; otherwise the view is sent
    // endCode with param.
    if (endCode == 0)
        return m_view.PlayFrames(&sprite, mode, value, 0, 0, nullptr);
    const engine::EngineEvent ended(m_view.GetId(), endCode, param, 0);
    return m_view.PlayFrames(&sprite, mode, value, 0, 0, &ended);
}

void ObjectTableHost::CancelActionsOn(const engine::EngineObject& object)
{
    m_view.CancelActionsOf(object.GetId());
}

void ObjectTableHost::ForwardInput(engine::EngineObject& object, int kind, int code, int param)
{
    // The subscription names the view's id, so that the object's events of this kind reach the
    // view as code with param.
    object.SubscribeEvent(kind, m_view.GetId(), code, static_cast<engine::MessageWord>(param), 0);
}

std::string ObjectTableHost::FigurePicture(int figure, int size)
{
    return frame::GetCharacterImageName(figure, size);
}

} // namespace cards
