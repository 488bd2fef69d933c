#pragma once
// One timer of a part of the table view: the view's event it sends and the
// action that sends it, started, stopped and cancelled here once for every
// part. A part keeps one value per timer, as a timer id, and asks the view
// (CardTableLinks) for nothing else of its timers.

#include "cards/CardTableLinks.h"

#include <cstdint>

namespace cards {

class ViewTimer {
public:
    // The timer sends the view's event `code`.
    ViewTimer(CardTableLinks& links, int code)
        : m_links(links)
        , m_code(code)
    {
    }
    ViewTimer(const ViewTimer&) = delete;
    ViewTimer& operator=(const ViewTimer&) = delete;
    ~ViewTimer() = default;

    // The event every `intervalMs` from now on, in place of a running one.
    void Repeat(uint32_t intervalMs);
    // The same, the intervals due at one turn of the engine in one event
    // whose param is their number.
    void RepeatBatched(uint32_t intervalMs);
    // The event once, `delayMs` from now, in place of a running one.
    void Once(uint32_t delayMs);
    // The running action is cancelled; false when none ran.
    bool Cancel();
    // A one-time event came: the action is over and is forgotten.
    void Fired() { m_action = 0; }
    // The running action's id, 0 while none runs.
    uint64_t Action() const { return m_action; }
    bool IsRunning() const { return m_action != 0; }

private:
    CardTableLinks& m_links;
    int m_code;
    uint64_t m_action = 0;
};

} // namespace cards
