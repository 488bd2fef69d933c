/*
 * Runs a body on a thread of its own that owns a MessageQueue. Start launches the thread and waits
 * until the queue exists, and fails (joining the thread) when the queue is not valid. Join waits
 * for the body to end, with or without a limit. Every shared field sits under m_lock, and
 * m_changed is signalled when the thread is ready and again when it finishes.
 */
#include "platform/MessageThread.h"

#include "platform/Event.h"

#include <SDL.h>

#include <chrono>
#include <system_error>

namespace platform {

MessageThread::~MessageThread()
{
    // Waits without limit, so the thread never outlives the object whose fields it writes.
    Join(kInfinite);
}

bool MessageThread::Start(Body body)
{
    std::unique_lock guard(m_lock);
    // A thread that was started and not yet joined makes Start fail, even if it has finished.
    if (m_thread.joinable())
        return false;
    m_ready = false;
    m_finished = false;
    m_threadId = 0;
    m_exitCode = 0;
    try {
        m_thread = std::thread([this, body = std::move(body)] {
            // Stays -1 when the queue could not be made and the body never ran.
            int code = -1;
            {
                MessageQueue queue;
                {
                    std::lock_guard inner(m_lock);
                    m_threadId = queue.Valid() ? queue.ThreadId() : 0;
                    m_ready = true;
                }
                m_changed.notify_all();
                if (queue.Valid())
                    code = body(queue);
            }
            // SDL keeps per-thread state (its error text) for any thread
            // that called it, and frees it only for threads it made itself.
            SDL_TLSCleanup();
            std::lock_guard inner(m_lock);
            m_exitCode = code;
            m_finished = true;
            m_changed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_changed.wait(guard, [this] { return m_ready; });
    // Id 0 means the queue was not valid and the thread is already ending; the lock is released
    // first because Join takes it.
    if (m_threadId == 0) {
        guard.unlock();
        Join(kInfinite);
        return false;
    }
    return true;
}

bool MessageThread::Join(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    if (!m_thread.joinable())
        return true;
    if (timeoutMs < 0)
        m_changed.wait(guard, [this] { return m_finished; });
    else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; }))
        return false;
    // Another caller that waited beside this one may have taken the thread
    // to join it already.
    std::thread finished = std::move(m_thread);
    m_threadId = 0;
    guard.unlock();
    if (finished.joinable())
        finished.join();
    return true;
}

uint32_t MessageThread::ThreadId() const
{
    std::lock_guard guard(m_lock);
    return m_threadId;
}

int MessageThread::ExitCode() const
{
    std::lock_guard guard(m_lock);
    return m_exitCode;
}

} // namespace platform
