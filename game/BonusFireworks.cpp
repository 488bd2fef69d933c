/*
 * Makes the fireworks sprite once through the host, hidden and at a fixed depth. Each ShowAt
 * cancels the host's actions on it, moves it, shows it from frame 0 and has the view play frames 1
 * to the frame count, reporting m_endedCode when done. OnEnded cancels and hides it again.
 */
#include "game/BonusFireworks.h"

#include "engine/objects/SpriteObject.h"
#include "cards/CardTableLinks.h"
#include "game/ObjectShown.h"

namespace game {
using namespace cards;

namespace {

constexpr const char* kPicture = "她比烟花更多情";
constexpr double kDepth = 52000.0;

} // namespace

BonusFireworks::BonusFireworks(CardTableHost& host, int endedCode)
    : m_host(host)
    , m_endedCode(endedCode)
{
}

void BonusFireworks::Create()
{
    // A second Create keeps the sprite it already has.
    if (m_sprite)
        return;
    engine::PictureDesc picture;
    m_host.LookupPicture(picture, kPicture, 0);
    m_sprite = m_host.MakeSprite(picture);
    if (m_sprite) {
        m_sprite->SetZ(kDepth);
        m_sprite->Hide();
    }
}

void BonusFireworks::ShowAt(double x, double y)
{
    if (!m_sprite)
        return;
    // Cancelling first lets a rise during a running animation start it over from frame 0.
    m_host.CancelActionsOn(*m_sprite);
    m_sprite->MoveTo(x, y);
    SetShown(m_sprite, true);
    if (const int frames = m_sprite->GetFrameCount(); frames > 0) {
        m_sprite->SetFrame(0);
        m_host.PlayViewFrames(*m_sprite, 1, frames, m_endedCode, 0);
    }
}

void BonusFireworks::OnEnded()
{
    if (!m_sprite)
        return;
    m_host.CancelActionsOn(*m_sprite);
    SetShown(m_sprite, false);
}

} // namespace game
