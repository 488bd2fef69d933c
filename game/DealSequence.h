#pragma once
// The deal of the game's table: the cards handed out one per interval of
// the view's repeating action, the engine's shortest action interval (those
// due at one turn of the engine in one event, so that each hand is laid out
// once for them), chair after chair in play order from the round's first
// chair, then a pause before the deal ends and another before the banker's
// turn. The sequence keeps the count, the chairs and the three
// timed actions, and decides which chair each card goes to and in which
// place of its hand; the view turns the card sprites over to the chairs and
// carries out the deal's end and the banker's turn when their time comes.
//
// A deal the round overtakes (a play, a pass or the result arriving while
// it is still shown) is caught up at once: the cards left, the end and the
// banker's turn are taken from the timers (TakeEnd, TakePlay) so that none
// of them comes again later.

#include "cards/ViewTimer.h"

#include <cstdint>
#include <optional>

namespace game {
using namespace cards;

class DealSequence {
public:
    static constexpr uint32_t kPauseMs = 1000;

    // The view's events of the deal's three timed actions.
    struct Events {
        int step;
        int end;
        int play;
    };
    // The card the next step deals.
    struct Card {
        int index; // the step, and the card sprite dealt
        int chair;
        int order; // its place in the chair's hand: a card each time round the table
    };

    // `cards` cards for `seats` chairs; play passes from a chair to the one
    // before it.
    DealSequence(CardTableLinks& links, int cards, int seats, Events events);
    DealSequence(const DealSequence&) = delete;
    DealSequence& operator=(const DealSequence&) = delete;

    // A deal from this chair, a card every stepMs: the engine's shortest
    // action interval, a card a turn of the table's motions (the repeating
    // action keeps the interval it is given, so a shorter one would deal
    // two cards a turn, the whole deal in half the time). Its steps
    // replace a running deal's.
    void Begin(int firstChair, uint32_t stepMs);
    // The card the next step deals; none while no deal runs.
    std::optional<Card> Next() const;
    // The card Next named went out. True when it was the last one: the
    // steps have stopped; the view settles the hands and calls
    // PauseBeforeEnd.
    bool Dealt();
    // The deal's end comes after the pause.
    void PauseBeforeEnd();
    // The deal's end came by its timer.
    void EndFired() { m_endTimer.Fired(); }
    // The deal ended; the banker's turn comes after the pause.
    void PauseBeforePlay();
    // The banker's turn came by its timer.
    void PlayFired() { m_playTimer.Fired(); }
    // Catching up: true when the deal's end (the banker's turn) was still
    // to come; its timer is stopped and the caller carries it out now.
    bool TakeEnd();
    bool TakePlay();
    // Every timer of the deal stopped, nothing dealt further.
    void Cancel();

    bool IsDealing() const { return m_dealing; }
    int Count() const { return m_count; }
    int FirstChair() const { return m_firstChair; }
    int Chair() const { return m_chair; }
    // The running steps' action, 0 while none run.
    uint64_t Action() const { return m_stepTimer.Action(); }

private:
    int m_cards;
    int m_seats;
    Events m_events;
    bool m_dealing = false;
    int m_count = 0;
    int m_firstChair = 0;
    int m_chair = 0;
    ViewTimer m_stepTimer;
    ViewTimer m_endTimer;
    ViewTimer m_playTimer;
};

} // namespace game
