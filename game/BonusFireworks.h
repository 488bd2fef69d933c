#pragma once
// The fireworks of a rising bonus count: one animation at the badge of the
// chair whose count rose, played once through and then hidden; a new rise
// starts it again from its first frame wherever it is.
//
// The sprite is made through the view (the object module owns it); the
// animation's end comes back as the view's event, which it hands to
// OnEnded.

namespace engine {
class SpriteObject;
} // namespace engine

namespace cards {
class CardTableHost;
} // namespace cards

namespace game {
using namespace cards;

class BonusFireworks {
public:
    // The animation's end arrives as the view's event `endedCode`.
    BonusFireworks(CardTableHost& host, int endedCode);
    BonusFireworks(const BonusFireworks&) = delete;
    BonusFireworks& operator=(const BonusFireworks&) = delete;

    // The hidden sprite, made once.
    void Create();
    // Played once through, centred at the point.
    void ShowAt(double x, double y);
    void OnEnded();
    engine::SpriteObject* Sprite() const { return m_sprite; }

private:
    CardTableHost& m_host;
    int m_endedCode;
    engine::SpriteObject* m_sprite = nullptr; // not owned: the object module owns it
};

} // namespace game
