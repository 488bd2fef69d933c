/*
 * Holds the result panel the game hands over and the figure canvas beside it. The panel is
 * positioned by its centre, so Centre aims at the table's middle and the figure's place subtracts
 * half the panel's width. The figure canvas is made on the first ShowFigure and then linked as the
 * panel's child.
 */
#include "cards/ResultPanelSlot.h"

#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "frame/ui/GameFrame.h"

namespace cards {

namespace {

// The figure follows the panel it stands beside: its place, depth,
// visibility and redraws.
constexpr uint32_t kFigureLinkFlags = 0x13c0eb;
// Its centre stands this far left of the panel's left edge.
constexpr int kFigureGap = 67;

} // namespace

void ResultPanelSlot::Centre(CardArea a)
{
    // For a table at (0, 0) sized 800 by 600, the panel's centre goes to (400, 300).
    if (m_panel)
        m_panel->MoveTo(a.left + a.width / 2, a.top + a.height / 2);
}

bool ResultPanelSlot::Toggle()
{
    if (!m_panel)
        return false;
    const bool show = !m_panel->IsShown();
    if (show)
        m_panel->Show();
    else
        m_panel->Hide();
    m_panel->Invalidate();
    return show;
}

void ResultPanelSlot::Hide()
{
    frame::GameFrame::HideFromScreen(m_panel);
}

void ResultPanelSlot::Drag(int dx, int dy)
{
    if (m_panel)
        m_panel->MoveBy(dx, dy);
}

void ResultPanelSlot::ShowFigure(const std::string& picture)
{
    if (!m_panel)
        return;
    if (!m_figure) {
        m_figure = m_canvas.MakeCanvas(kCharacterCanvasWidth, kCharacterCanvasHeight);
        if (!m_figure)
            return;
        // With the panel centred at x 400 and 300 wide, the figure goes to 400 - 150 - 67 = 183.
        // The figure is positioned before the link is made.
        m_figure->MoveTo(m_panel->GetX() - m_panel->GetWidth() / 2 - kFigureGap, m_panel->GetY());
        m_figure->SetZ(m_panel->GetZ());
        m_panel->AddChild(m_figure, kFigureLinkFlags);
    }
    // Clearing first drops the previous picture, so an empty name shows a blank figure.
    m_figure->Clear();
    if (!picture.empty()) {
        engine::PictureDesc desc;
        m_canvas.LookupPicture(desc, picture, 0);
        m_figure->BlitPicture(desc, 0, 0, desc.width, desc.height, 0, 1.0);
    }
    m_figure->Show();
}

void ResultPanelSlot::HideFigure()
{
    if (m_figure)
        m_figure->Hide();
}

} // namespace cards
