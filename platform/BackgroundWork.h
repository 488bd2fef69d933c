#pragma once
// Work on threads that nobody else waits for: a notice's download, a
// browser's launch, a replay's upload, a communication thread that missed
// its stop limit. Each job starts here, on a thread of its own, and polls
// the stop test it is given (a transfer from its progress callback). The
// process's registry is ended by the application's normal end, after
// ExitInstance: it asks every job to stop and joins them within a bound,
// so exit's teardown (libraries' exit handlers, static destructors) never
// runs under one of them. When one is still at work at the bound, the
// process ends without that teardown instead.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

class BackgroundWork {
public:
    // True once the work is asked to stop. Any thread.
    using StopTest = std::function<bool()>;

    // How long the process's end waits for its jobs.
    static constexpr std::chrono::milliseconds kEndLimit { 3000 };

    BackgroundWork() = default;
    // Asks the jobs to stop and joins them, however long they take.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // The process's registry, which the application's end stops; it is
    // never destroyed, so a job still running at the end keeps it. A
    // process that exits without that end (a test program) ends its jobs
    // in an exit handler.
    static BackgroundWork& Process();

    // Runs body(const StopTest&) on a thread of its own until it returns;
    // body may own what it works on (it is moved, never copied) and is
    // destroyed on that thread before the job counts as ended. False (and
    // body not run) when no thread can be made or the end has begun.
    template <typename Body>
    bool Start(Body body);

    // Asks every job to stop, refuses later ones, and waits up to limit for
    // them to end; those that ended are joined. True when none is left.
    bool End(std::chrono::milliseconds limit);

    // The process's normal end, on the main thread after ExitInstance: End
    // on the process's registry with kEndLimit; when a job is still at work
    // the process ends at once with status, without exit's teardown (the
    // standard streams flushed, and under LeakSanitizer its leak check made
    // first, as exit would have).
    static void EndProcessWork(int status);

private:
    struct Job {
        std::thread thread;
        bool finished = false;
    };

    // Joins the jobs that have finished; the lock is released meanwhile.
    void JoinFinished(std::unique_lock<std::mutex>& guard);
    // A new job's place, or null once the end has begun.
    Job* Register(std::unique_lock<std::mutex>& guard);
    // On the job's thread after its body has gone.
    void Finish(Job& job);
    bool StopRequested();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<Job> m_jobs; // the list keeps each job where its thread finds it
    bool m_stopping = false;
};

template <typename Body>
bool BackgroundWork::Start(Body body)
{
    std::unique_lock guard(m_lock);
    Job* job = Register(guard);
    if (!job)
        return false;
    try {
        // The thread cannot finish before the lock is released: it sees its
        // std::thread in place.
        job->thread = std::thread([this, job, body = std::move(body)]() mutable {
            {
                Body running = std::move(body);
                running(StopTest([this] { return StopRequested(); }));
            }
            Finish(*job);
        });
    } catch (const std::system_error&) {
        m_jobs.pop_back();
        return false;
    }
    return true;
}

} // namespace platform
