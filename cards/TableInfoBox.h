#pragma once
// The information box of the card table: a canvas in the table's top-left
// corner that shows, from a round's start, the room's base score and the
// flip card's label, or in a match program the match's round, base score,
// kind and description. The box keeps its canvas (made on first use, with
// the size of what it shows first) and the rules of what it draws, where it
// stands and how it appears; the view says when it shows and what the
// round's numbers are.

#include "cards/CardSprite.h"
#include "cards/CardTableLinks.h"

#include <optional>
#include <string>
#include <string_view>

namespace cards {

// What the information box asks of the view that owns it besides its
// canvas and pictures.
class InfoBoxHost : public CardTableCanvas {
public:
    // The box fades in from transparent.
    virtual void FadeIn(engine::CanvasObject& box) = 0;
    virtual CardArea TableArea() const = 0;
    virtual bool IsMatchMode() const = 0;
    virtual bool IsReplayMode() const = 0;
};

// The match's lines on the box, for a player who holds a match seat.
struct MatchInfoLines {
    std::string kind;
    std::string description;
    int round = 0;
    int baseScore = 0;
};

class TableInfoBox {
public:
    explicit TableInfoBox(InfoBoxHost& host)
        : m_host(host)
    {
    }
    TableInfoBox(const TableInfoBox&) = delete;
    TableInfoBox& operator=(const TableInfoBox&) = delete;

    // The canvas, null until made; it belongs to the object module.
    engine::CanvasObject* Canvas() const { return m_box; }
    // The canvas, made with this size on first use (a later size is not
    // taken) and placed.
    engine::CanvasObject* Make(int width, int height);
    // In the table's top-left corner, 10 pixels in; a match program's box
    // stands in the corner itself.
    void Place();
    // Shows the box where it stands: faded in at a table, at once in a
    // replay.
    void Reveal(engine::CanvasObject& box);

    // The room's box: its frame, the base score in the score pen's digits
    // and its unit, the flip card's label and the card corner. Without a
    // base score (no game state) the box is made but not drawn.
    void ShowGame(std::optional<int> baseScore);
    // The match program's box: its frame and the match lines, none for a
    // player without a match seat.
    void ShowMatch(const std::optional<MatchInfoLines>& lines);
    // The match lines on a box (pen, fonts and spacing set here); nothing
    // but the pen without lines. A knockout kind gets the round's title
    // above lines that start at `titled`; the others start at `plain`.
    // Lines are 20 pixels apart.
    static void DrawMatchLines(engine::CanvasObject& box, const std::optional<MatchInfoLines>& lines,
        CardPoint titled, CardPoint plain);

private:
    void Blit(engine::CanvasObject& box, std::string_view name, int frame, int x, int y);
    int BlitNumber(engine::CanvasObject& box, int value, int x, int y);
    engine::CanvasObject* MakeFramed(std::string_view frameName);

    InfoBoxHost& m_host;
    engine::CanvasObject* m_box = nullptr; // not owned
};

} // namespace cards
