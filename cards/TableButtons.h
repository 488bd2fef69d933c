#pragma once
// The buttons of the card table: start, the play row (pass, throw, hint)
// above the own hand, the select and sort row in the lower right corner,
// and automatic play, the results and asking to see the cards in the lower
// left. The bar keeps the buttons the view made and the rules of the
// table: which picture, event, tool tip and cursor each one has, where the
// rows stand, which of them a seated player or a looker-on sees and when a
// play button may be used. The view makes the buttons (the object module
// owns them) and decides when each rule applies.

#include "cards/CardSprite.h"

#include <array>
#include <span>

namespace engine {
class ImageButton;
}

namespace cards {

class TableButtons {
public:
    // The buttons, in the order they are made.
    enum Button {
        kStartButton,
        kThrowButton,
        kPassButton,
        kHintButton,
        kSinglesButton,
        kPairsButton,
        kTriplesButton,
        kBombsButton,
        kSortBySizeButton,
        kSortByCountButton,
        kAutoPlayButton,
        kResultButton,
        kAskViewButton,
        kButtonCount
    };
    // What a button is made of: its picture, the view's event its click
    // sends, its tool tip (empty: none) and whether it shows the hand
    // cursor.
    struct Spec {
        Button which;
        const char* picture;
        int code;
        const char* toolTip;
        bool handCursor;
    };
    // Every button's make, in the order they are made.
    static std::span<const Spec> Specs();

    TableButtons() = default;
    TableButtons(const TableButtons&) = delete;
    TableButtons& operator=(const TableButtons&) = delete;

    // The button the view made, null while there is none; every operation
    // on a button does nothing without it.
    engine::ImageButton* Get(Button which) const { return m_buttons[which]; }
    void Set(Button which, engine::ImageButton* button) { m_buttons[which] = button; }

    void Place(Button which, int x, int y);
    void SetShown(Button which, bool shown);
    void SetEnabled(Button which, bool enabled);

    // Pass, throw and hint 80 pixels apart round the table's middle, their
    // centres half the pass button's height above the row's top.
    void PlacePlayRow(int centreX, int rowTop);
    // The select and sort row from the lower right corner leftwards, 30
    // pixels apart; automatic play, the results and asking to see the cards
    // in the lower left.
    void PlaceCorners(CardArea table);
    // Automatic play belongs to the players at the table and asking to see
    // the cards to the lookers-on; the two share their corner, and the
    // other one's button hides.
    void KeepCornerOf(bool lookerOn);
    // A new turn's options: a looker-on gets the ask button; a player the
    // results button and, while `shown`, the select, sort and automatic
    // play buttons (without them the results button hides too).
    void ShowOptions(bool lookerOn, bool shown);

    // The throw button may be used while it is shown and enabled; a game
    // without one plays all the same. The same for the pass button.
    bool IsThrowUsable() const { return IsUsable(kThrowButton); }
    bool IsPassUsable() const { return IsUsable(kPassButton); }
    // The play buttons are up (a game without a throw button counts as
    // up).
    bool IsThrowShown() const;

private:
    bool IsUsable(Button which) const;

    std::array<engine::ImageButton*, kButtonCount> m_buttons {}; // not owned
};

} // namespace cards
