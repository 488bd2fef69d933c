#pragma once
// A display connection of this program refused once, as by an X server that
// turns a client away: the program's next XOpenDisplay, whoever calls it,
// finds no display. Every other call is the real one.

namespace clienttest {

class RefusedDisplay {
public:
    // Arms the refusal of the next connection.
    RefusedDisplay();
    // A refusal not used by then is taken back: the tests after this one
    // connect as usual.
    ~RefusedDisplay();
    RefusedDisplay(const RefusedDisplay&) = delete;
    RefusedDisplay& operator=(const RefusedDisplay&) = delete;

    // Whether a connection was refused.
    bool Used() const;
};

} // namespace clienttest
