#pragma once
// The result box of a round's end: the server's result record drawn on a
// draggable panel in the middle of the table, a row for each chair (the own
// chair first, then the own side, then the others) with its finish place,
// its portrait (the pointer on it shows the large figure), its name in its
// side's colour, its bombs and its score and silver changes, then the next
// round's base and the kind of the result; its close, OK and continue
// buttons are children of the panel.
//
// The panel, its portrait spots and its buttons are made through the view
// (the object module owns them) once, on first use; their events reach the
// view, which closes the box or continues the game.
//
// What the box shows is chosen here and nowhere else: the order of the
// rows, the side each row's name is coloured for (by the friend the play
// revealed, else the one the result names), the signed digits, and the
// pictures of the room's kind and of the result's kind. The view hands in
// the result record and who sits where, nothing already chosen.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class CanvasObject;
class ImageButton;
} // namespace engine

namespace table {
struct FriendResultInfo;
} // namespace table

namespace cards {
class CardTableHost;
} // namespace cards

namespace game {
using namespace cards;

class ResultBox {
public:
    static constexpr int kRows = 4;

    // Who sits where as the box shows it.
    struct Seats {
        std::array<std::string, kRows> names;
        std::array<int, kRows> figures {};
        int own = -1;  // the own chair
        bool lookerOn = false;
        int banker = -1;
        int friendChair = -1; // the friend a play revealed, or -1
    };
    // A button of the view with this picture that sends the view's event.
    using MakeButton = std::function<engine::ImageButton*(std::string_view picture, int code)>;

    // The chairs of the rows: the own chair, then the own side in chair
    // order, then the others. A chair outside the table (a looker-on's own
    // chair) puts nobody first.
    static std::array<int, kRows> ResultRowOrder(int own, int banker, int friendChair);
    // The digits of a change: "+" before positive numbers only.
    static std::string SignedDigits(int value);
    // The friend the box shows the sides by: the one a play revealed, else
    // the one the result names.
    static int FriendChair(const Seats& seats, const table::FriendResultInfo& result);

    explicit ResultBox(CardTableHost& host);
    ResultBox(const ResultBox&) = delete;
    ResultBox& operator=(const ResultBox&) = delete;

    // The panel of a silver room or of a score room, made once, hidden;
    // continuing sends continueCode.
    void CreateResultPanel(bool silverRoom, int continueCode, const MakeButton& makeButton);
    // The box's pictures decoded on the paint module's worker while the
    // table waits, so that the wake where the result (and often the next
    // deal) arrives need not decode them.
    void DecodePicturesAhead(bool silverRoom);
    engine::CanvasObject* Panel() const { return m_panel; }
    engine::ImageButton* OkButton() const { return m_ok; }
    engine::ImageButton* ContinueButton() const { return m_continue; }
    engine::ImageButton* CloseButton() const { return m_close; }
    // The portrait spot of a row (0 the first row), or null.
    engine::CanvasObject* FigureSpot(int row) const
    {
        return row >= 0 && row < kRows ? m_figureSpots[static_cast<size_t>(row)] : nullptr;
    }

    // The panel in the middle of the table, drawn anew from the result,
    // with the OK button alone.
    void ShowResultBox(const table::FriendResultInfo& result, bool silverRoom, const Seats& seats);
    // The OK button alone in the middle of the bottom, or beside the
    // continue button.
    void PlaceResultButtons(bool withContinue);
    // The panel shown (in the table's middle when asked); the continue
    // button keeps what the buttons' placement gave it.
    void ShowResultPanel(bool centred);

private:
    void Centre();
    void DrawResultRow(int row, int chair, const table::FriendResultInfo& result, bool silverRoom,
        const Seats& seats, int friendChair);
    void DrawFigureSpot(engine::CanvasObject& spot, int figure);
    void DrawDigits(std::string_view sheet, int x, int y, const std::string& text);
    void Blit(std::string_view name, int frame, int x, int y, int width = 0, int height = 0);

    CardTableHost& m_host;
    engine::CanvasObject* m_panel = nullptr; // not owned: the object module owns the box's objects
    engine::ImageButton* m_ok = nullptr;
    engine::ImageButton* m_continue = nullptr;
    engine::ImageButton* m_close = nullptr;
    std::array<engine::CanvasObject*, kRows> m_figureSpots {};
    bool m_continueShown = false;
};

} // namespace game
