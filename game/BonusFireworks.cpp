#include "game/BonusFireworks.h"

#include "engine/core/EngineEvent.h"
#include "engine/objects/RectObject.h"
#include "engine/objects/SpriteObject.h"
#include "game/ObjectShown.h"

namespace game {

namespace {

constexpr const char* kPicture = "她比烟花更多情";
constexpr double kDepth = 52000.0;

} // namespace

BonusFireworks::BonusFireworks(engine::RectObject& view, int endedCode)
    : m_view(view)
    , m_endedCode(endedCode)
{
}

void BonusFireworks::Create()
{
    if (m_sprite)
        return;
    engine::PictureDesc picture;
    m_view.LookupPicture(&picture, kPicture, 0);
    m_sprite = m_view.CreateSprite(picture);
    if (m_sprite) {
        m_sprite->SetZ(kDepth);
        m_sprite->Hide();
    }
}

void BonusFireworks::ShowAt(double x, double y)
{
    if (!m_sprite)
        return;
    m_view.CancelActionsOf(m_sprite->GetId());
    m_sprite->MoveTo(x, y);
    SetShown(m_sprite, true);
    if (const int frames = m_sprite->GetFrameCount(); frames > 0) {
        m_sprite->SetFrame(0);
        const engine::EngineEvent done(m_view.GetId(), m_endedCode, 0, 0);
        m_view.PlayFrames(m_sprite, 1, frames, 0, 0, &done);
    }
}

void BonusFireworks::OnEnded()
{
    if (!m_sprite)
        return;
    m_view.CancelActionsOf(m_sprite->GetId());
    SetShown(m_sprite, false);
}

} // namespace game
