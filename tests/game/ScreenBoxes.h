#pragma once
// The program's message boxes as a player meets them on the X server of
// DISPLAY: found by their window class, read from their text property and
// answered with Enter, through a display connection of the test's own.

#include <memory>
#include <string>
#include <vector>

namespace clienttest {

class ScreenBoxes {
public:
    // Without a display (or one that refuses the connection) Connected()
    // is false and no box is ever found.
    ScreenBoxes();
    ~ScreenBoxes();
    ScreenBoxes(const ScreenBoxes&) = delete;
    ScreenBoxes& operator=(const ScreenBoxes&) = delete;

    bool Connected() const;
    // The boxes on the screen (viewable windows of class "kbzn-box").
    std::vector<unsigned long> Shown() const;
    // What a box says ("_KBZN_TEXT"), UTF-8.
    std::string Text(unsigned long box) const;
    // Enter on a box: its focused (first) button.
    void PressEnter(unsigned long box) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace clienttest
