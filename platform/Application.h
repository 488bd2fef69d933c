#pragma once
// The program's application object. Run takes the command line, calls
// InitInstance, runs the user-interface thread's message loop while it
// succeeded, and always ends with ExitInstance, whose result is the
// process's exit code (as the message loop's quit code, or the failure's).
// Then the background work (platform/BackgroundWork.h) is stopped and joined
// within a bound; when some is still at work, the process ends there with
// that exit code, without exit's teardown.
//
// A process that must end at once instead (its display went from under it,
// or another X client destroyed its main window) ends through EndAbruptly:
// no ExitInstance and no destructor, static or not, runs, since its other
// threads are still at work on what they would free; the running
// application first writes what a normal end keeps (SaveBeforeAbruptEnd).

#include <string>

namespace platform {

// Why a process ends at once.
enum class AbruptEnd {
    kDisplayLost,          // a connection to the X server was lost
    kMainWindowDestroyed,  // another X client destroyed the main window
};

class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // argv as main receives it; the arguments after the program's name
    // become the command line (GBK, joined by single spaces).
    int Run(int argc, char** argv);
    int Run(std::string commandLine);

    // The arguments after the program's own name, GBK.
    const std::string& CommandLine() const { return m_commandLine; }
    void SetCommandLine(std::string commandLine) { m_commandLine = std::move(commandLine); }

    // Joins argv[1..] with spaces, each argument converted to GBK.
    static std::string JoinArguments(int argc, char** argv);

    // Ends the process with status at once, from the main thread: the
    // application that is running (from InitInstance until ExitInstance
    // begins) saves what it keeps of a normal end, the standard streams
    // are flushed, and the process ends without exit's teardown.
    [[noreturn]] static void EndAbruptly(int status, AbruptEnd why);

protected:
    // False ends the program: ExitInstance runs, then Run returns.
    virtual bool InitInstance() = 0;
    // Runs last; the default answers the exit code of the message loop (1
    // when InitInstance failed).
    virtual int ExitInstance() { return m_exitCode; }
    // The loop between the two; the default runs the message loop until a
    // quit message.
    virtual int RunLoop();
    // What ExitInstance would have written that must outlive the process
    // (the player's settings, say), when the process ends at once instead
    // (EndAbruptly, for the reason why). It runs on the main thread in the
    // middle of whatever the loop was doing, while the other threads run
    // on: it may write files, but must neither wait for another thread nor
    // speak to the display, and frees nothing. The default writes nothing.
    virtual void SaveBeforeAbruptEnd(AbruptEnd /*why*/) { }

    int m_exitCode = 0;

private:
    std::string m_commandLine;
};

} // namespace platform
