#include "platform/Application.h"

#include "platform/BackgroundWork.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/X11Window.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The application between InitInstance and ExitInstance, whose saves an
// abrupt end makes. The process runs one.
std::atomic<Application*> g_running { nullptr };

} // namespace

void Application::EndAbruptly(int status, AbruptEnd why)
{
    if (Application* running = g_running.exchange(nullptr))
        running->SaveBeforeAbruptEnd(why);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

std::string Application::JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.push_back(' ');
        line += Gbk::FromUtf8(argv[i] ? argv[i] : "");
    }
    return line;
}

int Application::Run(int argc, char** argv)
{
    return Run(JoinArguments(argc, argv));
}

int Application::Run(std::string commandLine)
{
    m_commandLine = std::move(commandLine);
    // Before any connection to the X server opens: a display lost at any
    // moment of the start ends the process as one lost later does, never
    // through exit's teardown under the threads the start has begun.
    WatchForDisplayLoss();
    // A write to a peer that went (the X server killed, whichever
    // connection writes first) fails with EPIPE, which the lost display's
    // own end then takes, instead of killing the process with SIGPIPE
    // before that end can run. Programs the process starts get the default
    // back (platform/Process.cpp, platform/OpenExternal.cpp).
    std::signal(SIGPIPE, SIG_IGN);
    {
        // Until ExitInstance, which writes what the application keeps
        // itself (and on an exception's way out).
        struct Running {
            explicit Running(Application* app) { g_running = app; }
            ~Running() { g_running = nullptr; }
            Running(const Running&) = delete;
            Running& operator=(const Running&) = delete;
        } running(this);
        if (InitInstance())
            m_exitCode = RunLoop();
        else
            m_exitCode = 1;
    }
    const int exitCode = ExitInstance();
    // A thread whose display connection was lost while this one ended
    // waits for the main thread to end the process as the loss does.
    EndIfDisplayLost();
    // The threads nobody waits for stop before exit's teardown begins; one
    // that does not ends the process here, without that teardown.
    BackgroundWork::EndProcessWork(exitCode);
    return exitCode;
}

int Application::RunLoop()
{
    return MessageLoop::Run();
}

} // namespace platform
