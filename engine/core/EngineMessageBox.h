#pragma once
// Message boxes that the engine shows (module faults, directories that
// cannot be made, system errors). The host program's main window installs
// the handler that really shows them, for as long as it stands; without one
// the text goes to stderr. Tests install a handler that records what would
// have been shown.

#include <functional>
#include <string>

namespace engine {

enum class MessageBoxIcon {
    None,
    Error,
};

struct MessageBoxRequest {
    std::string text;
    std::string caption; // empty: the box has no caption of its own
    MessageBoxIcon icon = MessageBoxIcon::None;
};

// Hands the box to the handler installed last of those still installed.
void ShowEngineMessageBox(const MessageBoxRequest& request);

using MessageBoxHandler = std::function<void(const MessageBoxRequest& request)>;

// Installs a handler for its own life. Installations stack: the one made
// last of those alive shows the boxes, and whichever goes, the others keep
// their places, so a handler is never left behind by its owner nor lost to
// a later one that has gone.
class MessageBoxHandlerScope {
public:
    explicit MessageBoxHandlerScope(MessageBoxHandler handler);
    ~MessageBoxHandlerScope();
    MessageBoxHandlerScope(const MessageBoxHandlerScope&) = delete;
    MessageBoxHandlerScope& operator=(const MessageBoxHandlerScope&) = delete;
};

} // namespace engine
