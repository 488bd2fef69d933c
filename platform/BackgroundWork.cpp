#include "platform/BackgroundWork.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KBZN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define KBZN_LEAK_CHECK 1
#endif
#endif

namespace platform {

BackgroundWork::~BackgroundWork()
{
    std::unique_lock guard(m_lock);
    m_stopping = true;
    m_changed.wait(guard, [this] {
        for (const Job& job : m_jobs)
            if (!job.finished)
                return false;
        return true;
    });
    JoinFinished(guard);
}

BackgroundWork& BackgroundWork::Process()
{
    static BackgroundWork* const work = [] {
        auto* made = new BackgroundWork;
        // A process that exits without the application's end (a test
        // program) still stops and joins its jobs, as far as the bound
        // allows; after the application's end this finds none.
        std::atexit([] { Process().End(kEndLimit); });
        return made;
    }();
    return *work;
}

void BackgroundWork::JoinFinished(std::unique_lock<std::mutex>& guard)
{
    std::vector<std::thread> ended;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->finished) {
            ended.push_back(std::move(it->thread));
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    if (ended.empty())
        return;
    // Each has left its body and only ends its thread (the libraries'
    // per-thread state is freed then): a join that cannot be held up.
    guard.unlock();
    for (std::thread& thread : ended)
        thread.join();
    guard.lock();
}

BackgroundWork::Job* BackgroundWork::Register(std::unique_lock<std::mutex>& guard)
{
    if (m_stopping)
        return nullptr;
    // What ended since the last start is joined here, so finished threads
    // never pile up over a long session.
    JoinFinished(guard);
    if (m_stopping)
        return nullptr;
    return &m_jobs.emplace_back();
}

void BackgroundWork::Finish(Job& job)
{
    std::lock_guard guard(m_lock);
    job.finished = true;
    m_changed.notify_all();
}

bool BackgroundWork::StopRequested()
{
    std::lock_guard guard(m_lock);
    return m_stopping;
}

bool BackgroundWork::End(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_lock);
    m_stopping = true;
    m_changed.notify_all();
    m_changed.wait_for(guard, limit, [this] {
        for (const Job& job : m_jobs)
            if (!job.finished)
                return false;
        return true;
    });
    JoinFinished(guard);
    return m_jobs.empty();
}

void BackgroundWork::EndProcessWork(int status)
{
    if (Process().End(kEndLimit))
        return;
    // A job is still at work on what exit's teardown would free under it:
    // everything stays as it is and the process ends here.
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef KBZN_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace platform
