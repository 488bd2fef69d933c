#pragma once
// Message boxes with the system's type flags and answer codes: a small
// window of their own on the X server, drawn with the program's fonts (the
// caption, the text wrapped, the buttons "确定", "取消", "是", "否"), which
// answers a click on a button, Enter (the focused button, the first at
// first), Esc (Cancel or No where the box has one, else OK), Tab and the
// arrows (the focus), and a close request of the window manager (as Esc).
// The window's class is "kbzn-box", its title the caption, and its text
// (as far as it shows it) stands in its "_KBZN_TEXT" property, for tools
// that read what it says. A box whose window another X client destroys is
// answered 0, as one that could not be shown.
//
// Without a screen (no display, or SDL's offscreen or dummy driver) no box
// is shown: one line on standard error says so, with the caption and the
// text, and the answer is 0. A process-wide test mode replaces the box: the
// text is logged and the set answer returned at once, so code that asks the
// user can run unattended.
//
// User-interface thread (or, before any window exists, the one thread
// that asks).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FontRenderer;
class Window;

// Buttons (low four bits).
constexpr uint32_t kMbOk = 0x00;
constexpr uint32_t kMbOkCancel = 0x01;
constexpr uint32_t kMbYesNoCancel = 0x03;
constexpr uint32_t kMbYesNo = 0x04;
// Icons.
constexpr uint32_t kMbIconHand = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;

// Answers; 0 when no box could be shown.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The most a box takes of its text, "…" included: text past either bound
// is cut after a whole character and ends in "…" (lines the box wraps count
// as well), so that a box of any text fits a screen of 640 x 480 with its
// buttons on it, and costs no more than a box of a short text. A lone lead
// byte never stands before the "…" (it would take the mark's first byte
// for its own), and where only line breaks are past a bound they are left
// out with no "…".
constexpr size_t kMessageBoxTextBytes = 1024;
constexpr size_t kMessageBoxTextLines = 16;
// The text as a box takes it: within both bounds as it is, else its
// beginning and "…". Callers that keep a text for a box keep this.
std::string MessageBoxText(std::string_view text);

// The widest line of a box's text, in pixels of the box's font.
constexpr int kMessageBoxTextWidth = 440;
// A box's text as the box draws it.
struct MessageBoxLines {
    std::vector<std::string> lines; // GBK, top to bottom
    std::string text;               // what the box says: its lines joined by the line breaks they had
};
// The lines a box draws of text (the box's font is selected on font): the
// text as MessageBoxText takes it, wrapped where a line would pass
// kMessageBoxTextWidth, within kMessageBoxTextLines lines. Where the
// wrapped lines pass the bound, the last line shown ends in "…", beside as
// much of it as leaves the mark room; the mark never starts a line (blank
// lines at the bound are left out, and the line before them makes room for
// it), nor follows a lone "\r" or a lone lead byte.
MessageBoxLines LayOutMessageBoxText(std::string_view text, FontRenderer& font);

// Shows a box with GBK text and caption and waits for the answer. With an
// owner it is the owner's modal box: the thread's loop runs on meanwhile
// (the owner's messages, timers and paints), the owner takes no input, and
// a quit message ends the box (answer 0) and is passed on. Without an
// owner (before the program has a window) only the box runs.
int MessageBox(const Window* owner, std::string_view text, std::string_view caption, uint32_t type);

// The answer to a box opened by OpenMessageBox: a button's code, or 0 when
// no box could be shown, or its owner or its window went before it was
// answered.
using MessageBoxDone = std::function<void(int answer)>;
// Opens a box over owner and returns at once: the owner takes no input
// until it is answered (every box of an owner), while its messages, timers
// and paints go on. done runs on this thread's loop once the player
// answers; without a screen, or in test mode, before this returns. Boxes
// opened while another is up stand over it.
void OpenMessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t type,
    MessageBoxDone done);
// Boxes open on this thread (not yet answered).
size_t OpenMessageBoxCount();

struct MessageBoxRecord {
    std::string text;    // GBK
    std::string caption; // GBK
    uint32_t type = 0;
    int answer = 0;
};

// Test mode: while an answer is set, MessageBox shows nothing, writes the
// box to standard error and the log below, and returns the answer. nullopt
// shows real boxes again.
void SetMessageBoxAnswer(std::optional<int> answer);
// The boxes answered in test mode since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxLog();

} // namespace platform
