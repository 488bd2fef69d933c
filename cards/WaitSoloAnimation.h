#pragma once
// The waiting animation of the card table: while a room seats its players
// itself, a player who pressed start waits for the table to fill under the
// looping picture "waitsolo". The animation keeps its sprite (made hidden on
// first use), where it stands (three quarters down the table, or out of the
// way of the own character figure) and how it shows and goes; the view says
// when.

#include "cards/CardSprite.h"
#include "cards/CardTableLinks.h"

#include <optional>

namespace engine {
class SpriteObject;
}

namespace cards {

class WaitSoloAnimation {
public:
    static constexpr double kDepth = 52000.0;

    // The sprite of the picture "waitsolo" is made through the view's host,
    // which runs its frames in a loop until stopped.
    explicit WaitSoloAnimation(CardTableHost& host)
        : m_host(host)
    {
    }
    WaitSoloAnimation(const WaitSoloAnimation&) = delete;
    WaitSoloAnimation& operator=(const WaitSoloAnimation&) = delete;

    // The sprite, null until made; it belongs to the object module.
    engine::SpriteObject* Sprite() const { return m_sprite; }
    // The sprite, made hidden on first use.
    engine::SpriteObject* Make();
    // Three quarters down the table; beside the own character figure (the
    // own board of `figureBoardHeight` below it) in the table's middle, or
    // higher where the figure would cover it.
    void Place(CardArea table, std::optional<int> figureBoardHeight);
    // Shown above the table's objects, its frames looping.
    void Show();
    // Hidden, its frames stopped.
    void Hide();

private:
    CardTableHost& m_host;
    engine::SpriteObject* m_sprite = nullptr; // not owned
};

} // namespace cards
