#pragma once
// The place of a round's result panel on the card table, and the player's
// character figure beside it. The game makes the panel and hands it over;
// the slot keeps it in the table's middle, shows or hides it on the results
// button, lets the player drag it, and stands the figure (a canvas made on
// first use) at the panel's left, bound to it so that it follows the panel
// and hides with it.

#include "cards/CardSprite.h"
#include "cards/CardTableLinks.h"

#include <string>

namespace engine {
class CanvasObject;
class EngineObject;
} // namespace engine

namespace cards {

inline constexpr int kCharacterCanvasWidth = 135;
inline constexpr int kCharacterCanvasHeight = 270;

class ResultPanelSlot {
public:
    explicit ResultPanelSlot(CardTableCanvas& canvas)
        : m_canvas(canvas)
    {
    }
    ResultPanelSlot(const ResultPanelSlot&) = delete;
    ResultPanelSlot& operator=(const ResultPanelSlot&) = delete;

    // The game's panel (the object module owns it); null while none.
    engine::EngineObject* Panel() const { return m_panel; }
    void SetPanel(engine::EngineObject* panel) { m_panel = panel; }
    engine::CanvasObject* Figure() const { return m_figure; }

    // The panel stands in the table's middle.
    void Centre(CardArea table);
    // The results button shows a hidden panel and hides a shown one; true
    // when the panel shows now (the game then lays out what is on it).
    bool Toggle();
    void Hide();
    // The player drags the panel by this much.
    void Drag(int dx, int dy);

    // The figure drawn with this picture (none drawn for an empty name)
    // beside the panel; nothing without a panel.
    void ShowFigure(const std::string& picture);
    void HideFigure();

private:
    CardTableCanvas& m_canvas;
    engine::EngineObject* m_panel = nullptr;  // not owned
    engine::CanvasObject* m_figure = nullptr; // not owned
};

} // namespace cards
