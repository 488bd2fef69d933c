/*
 * Formats a message into 1024 bytes, cutting longer text, and passes it to the installed sink, or
 * to net::WriteDailyLog when none is set.
 */
#include "engine/core/EngineDailyLog.h"

#include "net/DailyLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

struct SinkState {
    std::mutex lock;
    DailyLogSink sink;
};

SinkState& SinkSlot()
{
    static SinkState state;
    return state;
}

} // namespace

void EngineDailyLog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // The sink is copied under the lock and called outside it, so a sink that logs cannot deadlock
    // on the mutex.
    DailyLogSink sink;
    {
        auto& s = SinkSlot();
        std::lock_guard guard(s.lock);
        sink = s.sink;
    }
    if (sink)
        sink(text);
    else
        net::WriteDailyLog("%s", text);
}

void SetEngineDailyLogSink(DailyLogSink sink)
{
    auto& s = SinkSlot();
    std::lock_guard guard(s.lock);
    s.sink = std::move(sink);
}

} // namespace engine
