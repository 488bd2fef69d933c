#pragma once
// What players say at their seats (notification 201210): a chat line as a
// text bubble at the speaker's screen seat that goes after three seconds
// (a second line restarts them), or, when the line is only an emoticon
// code, the emoticon's animation beside the seat's board. Each of the four
// screen seats keeps its bubble, its text canvas, its line, its emoticon
// sprite and the actions that hide them.
//
// The bubbles and sprites are made through the view (the object module owns
// them), on first use; the hide actions come back as the view's events,
// which it hands to OnTextEnded and OnEmoticonEnded.

#include "cards/CardSprite.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class CanvasObject;
class SpriteObject;
} // namespace engine

namespace cards {
class CardTableHost;
} // namespace cards

namespace game {
using namespace cards;


// The text of a chat line without its '<' … '>' markup (pairs nested
// counted); false when nothing remains to show as text (empty, or a "#"
// emoticon code).
bool StripMarkup(std::string_view text, std::string& out);

class SeatChat {
public:
    static constexpr int kSeats = 4;

    // The view's events that end a seat's text and its emoticon; their
    // parameter is the screen seat.
    struct Events {
        int textEnded;
        int emoticonEnded;
    };

    SeatChat(CardTableHost& host, Events events);
    SeatChat(const SeatChat&) = delete;
    SeatChat& operator=(const SeatChat&) = delete;

    // A chat line at a screen seat: true when plain text remains (at most
    // 63 bytes, whole characters), which becomes the seat's line; false for
    // an emoticon code and outside the seats.
    bool TakeLine(int position, std::string_view text);
    // The seat's line in its bubble (made and placed before) for three
    // seconds.
    void ShowSeatText(int position);
    // The bubble and its text canvas of a seat, made once; the view places
    // them (Bubble, TextCanvas).
    void CreateSeatChat(int position);
    // The emoticon of a code ("#" and the picture's name) at a screen seat,
    // standing at `at`; an unknown code shows nothing.
    void ShowSeatEmoticonAt(int position, std::string_view text, CardPoint at);

    // The seat's hide actions came: the line is forgotten and the bubble
    // hidden; the emoticon stops and hides.
    void OnTextEnded(int position);
    void OnEmoticonEnded(int position);

    engine::CanvasObject* Bubble(int position) const { return IsSeat(position) ? At(position).bubble : nullptr; }
    engine::CanvasObject* TextCanvas(int position) const { return IsSeat(position) ? At(position).text : nullptr; }
    const std::string& Text(int position) const;
    engine::SpriteObject* Emoticon(int position) const { return IsSeat(position) ? At(position).emoticon : nullptr; }

private:
    struct Seat {
        engine::CanvasObject* bubble = nullptr; // not owned: the object module owns the parts
        engine::CanvasObject* text = nullptr;   // not owned
        std::string line;
        uint64_t hideAction = 0;
        engine::SpriteObject* emoticon = nullptr; // not owned
        uint64_t emoticonAction = 0;
    };
    static bool IsSeat(int position) { return position >= 0 && position < kSeats; }
    Seat& At(int position) { return m_seats[static_cast<size_t>(position)]; }
    const Seat& At(int position) const { return m_seats[static_cast<size_t>(position)]; }

    CardTableHost& m_host;
    Events m_events;
    std::array<Seat, kSeats> m_seats {};
};

} // namespace game
