/*
 * Makes, places, shows and hides one sprite of the looping picture through the host; each step
 * after Make does nothing while the sprite is missing.
 */
#include "cards/WaitSoloAnimation.h"

#include "engine/core/PictureData.h"
#include "engine/objects/SpriteObject.h"

namespace cards {

namespace {

// The own character figure's height above the board.
constexpr int kFigureHeight = 270;

} // namespace

engine::SpriteObject* WaitSoloAnimation::Make()
{
    if (!m_sprite) {
        engine::PictureDesc picture;
        m_host.LookupPicture(picture, "waitsolo", 0);
        m_sprite = m_host.MakeSprite(picture);
        if (m_sprite)
            m_sprite->Hide();
    }
    return m_sprite;
}

void WaitSoloAnimation::Place(CardArea a, std::optional<int> figureBoardHeight)
{
    if (!m_sprite)
        return;
    const int cx = a.left + a.width / 2;
    if (!figureBoardHeight) {
        m_sprite->MoveTo(cx, a.top + 3 * a.height / 4);
        return;
    }
    const int half = static_cast<int>(m_sprite->GetHeight()) / 2;
    const int below = a.height - *figureBoardHeight - kFigureHeight - half;
    // The sprite goes to the table's middle unless that is lower than the room left under the
    // figure. A table 600 high with a 100-pixel board and a 40-pixel sprite gives below = 600 -
    // 100 - 270 - 20 = 210, which is under 300, so y is top + 210.
    m_sprite->MoveTo(cx, a.height / 2 < below ? a.top + a.height / 2 : a.top + below);
}

void WaitSoloAnimation::Show()
{
    if (!m_sprite)
        return;
    m_sprite->SetZ(kDepth);
    m_host.PlayViewFrames(*m_sprite, 0, -1, 0, 0);
    m_sprite->Show();
    m_sprite->Invalidate();
}

void WaitSoloAnimation::Hide()
{
    if (!m_sprite)
        return;
    m_host.CancelActionsOn(*m_sprite);
    m_sprite->Hide();
    m_sprite->Invalidate();
}

} // namespace cards
