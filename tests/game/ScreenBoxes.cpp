/*
 * Finds, reads and answers the program's message boxes on the X server named by DISPLAY, through a
 * connection the object opens when made and closes when destroyed. Shown lists direct children of
 * the root window whose class hint name matches the box class and that are viewable. Text reads a
 * box's text property, and PressEnter sends the box a Return key press. Without a connection each
 * method returns empty or does nothing.
 */
#include "tests/game/ScreenBoxes.h"

#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace clienttest {

// Holds Xlib's Display here, so the header needs no X types.
struct ScreenBoxes::Connection {
    Display* display = nullptr;
};

ScreenBoxes::ScreenBoxes()
    : m_connection(std::make_unique<Connection>())
{
    // An unset or empty DISPLAY leaves the display null without trying XOpenDisplay.
    const char* name = std::getenv("DISPLAY");
    if (name && *name)
        m_connection->display = XOpenDisplay(nullptr);
}

ScreenBoxes::~ScreenBoxes()
{
    if (m_connection->display)
        XCloseDisplay(m_connection->display);
}

bool ScreenBoxes::Connected() const
{
    return m_connection->display != nullptr;
}

std::vector<unsigned long> ScreenBoxes::Shown() const
{
    std::vector<unsigned long> found;
    Display* display = m_connection->display;
    if (!display)
        return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint {};
        // Windows without a class hint are skipped; the hint's strings are freed only after a
        // successful read.
        if (!XGetClassHint(display, children[i], &hint))
            continue;
        XWindowAttributes attributes {};
        if (std::string(hint.res_name) == "kbzn-box" && XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            found.push_back(children[i]);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}

std::string ScreenBoxes::Text(unsigned long box) const
{
    Display* display = m_connection->display;
    std::string out;
    if (!display)
        return out;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 16384 bytes are read, and the property is
    // left in place.
    if (XGetWindowProperty(display, box, XInternAtom(display, "_KBZN_TEXT", False), 0, 4096, False, AnyPropertyType,
            &type, &format, &items, &after, &data)
            == Success
        && data) {
        out.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return out;
}

void ScreenBoxes::PressEnter(unsigned long box) const
{
    Display* display = m_connection->display;
    if (!display)
        return;
    XEvent e {};
    e.xkey.type = KeyPress;
    e.xkey.display = display;
    e.xkey.window = box;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    e.xkey.same_screen = True;
    XSendEvent(display, box, True, KeyPressMask, &e);
    // Flushes so the event reaches the server now rather than with a later request.
    XFlush(display);
}

} // namespace clienttest
