#include "engine/core/EngineMessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Installed {
    const MessageBoxHandlerScope* scope;
    MessageBoxHandler handler;
};

struct HandlerState {
    std::mutex lock;
    std::vector<Installed> handlers; // oldest first
};

HandlerState& HandlerSlot()
{
    static HandlerState state;
    return state;
}

} // namespace

void ShowEngineMessageBox(const MessageBoxRequest& request)
{
    // Called outside the lock: a handler may show a box that runs a loop,
    // or install and remove handlers of its own.
    MessageBoxHandler handler;
    {
        auto& s = HandlerSlot();
        std::lock_guard guard(s.lock);
        if (!s.handlers.empty())
            handler = s.handlers.back().handler;
    }
    if (handler)
        handler(request);
    else
        std::fprintf(stderr, "[message box] %s: %s\n", request.caption.c_str(), request.text.c_str());
}

MessageBoxHandlerScope::MessageBoxHandlerScope(MessageBoxHandler handler)
{
    auto& s = HandlerSlot();
    std::lock_guard guard(s.lock);
    s.handlers.push_back({ this, std::move(handler) });
}

MessageBoxHandlerScope::~MessageBoxHandlerScope()
{
    auto& s = HandlerSlot();
    std::lock_guard guard(s.lock);
    std::erase_if(s.handlers, [this](const Installed& installed) { return installed.scope == this; });
}

} // namespace engine
