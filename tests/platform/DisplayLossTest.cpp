// A program whose X server goes ends the same clean way whether a box is
// up over its window or not: the same exit status and no sanitizer report.
// Each run starts an X server of its own (Xvfb), a peer program with a
// window on it (and a box), and kills the server once the window and the
// box are up. Which connection finds the server gone first is a race
// (the box's own, or the window's, when the box's is then closed on the
// way out), so the box's case runs many times.
//
// With the server standing, the peer meets another client's work and
// requests the server refuses: its window destroyed by another client
// while it asks nothing of it (the program ends as a lost display ends
// it), and a stream of refused requests (each said a few times, and the
// program goes on).

#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard output and error on pipes.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;

    // fd3, when given, is the child's descriptor 3.
    Child(std::vector<std::string> args, const std::vector<std::string>& env, int fd3 = -1)
    {
        int o[2];
        int e[2];
        if (::pipe2(o, O_CLOEXEC) != 0 || ::pipe2(e, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, o[1], 1);
        posix_spawn_file_actions_adddup2(&actions, e[1], 2);
        if (fd3 >= 0)
            posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        std::vector<char*> envp;
        for (std::string& v : envCopy)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(o[1]);
        ::close(e[1]);
        out = o[0];
        err = e[0];
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
        if (err >= 0)
            ::close(err);
    }

    // Reads fd into text until it holds want or ends; false at the limit.
    static bool ReadUntil(int fd, std::string& text, const std::string& want, Clock::time_point end)
    {
        while (want.empty() || text.find(want) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return want.empty();
            text.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
};

std::vector<std::string> Environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

bool HasViewableBox(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    bool found = false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XClassHint hint {};
            if (!XGetClassHint(x, children[i], &hint))
                continue;
            XWindowAttributes attributes {};
            found = std::string(hint.res_name) == "kbzn-box" && XGetWindowAttributes(x, children[i], &attributes)
                && attributes.map_state == IsViewable;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

struct Ending {
    int status = -1; // waitpid's
    std::string said; // standard error
};

// An X server of the test's own and its display's name; null (a failure
// said) when it did not start.
struct XServer {
    std::unique_ptr<Child> process;
    std::string display;
};

XServer StartXServer()
{
    XServer server;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return server;
    server.process = std::make_unique<Child>(
        std::vector<std::string> { "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp" },
        Environment(), ready[1]);
    ::close(ready[1]);
    std::string number;
    const bool started = Child::ReadUntil(ready[0], number, "\n", Clock::now() + testsupport::Timeout(std::chrono::seconds(60)));
    ::close(ready[0]);
    EXPECT_TRUE(started) << "Xvfb did not start";
    if (!started)
        server.process.reset();
    else
        server.display = ":" + number.substr(0, number.find('\n'));
    return server;
}

// The peer's whole standard error once it ended, and its status.
std::optional<Ending> WaitForTheEnd(Child& peer)
{
    Ending ending;
    const auto end = Clock::now() + testsupport::Timeout(std::chrono::seconds(60));
    const bool ended = Child::ReadUntil(peer.err, ending.said, "", end);
    EXPECT_TRUE(ended) << "the peer did not end: " << ending.said;
    if (!ended)
        return std::nullopt;
    ::waitpid(peer.pid, &ending.status, 0);
    peer.pid = -1;
    return ending;
}

// One run: an X server, the peer (with a box or not), the server killed
// once both are up; how the peer ended.
std::optional<Ending> RunAndLoseTheDisplay(bool withBox)
{
    XServer server = StartXServer();
    if (!server.process)
        return std::nullopt;
    const std::string display = server.display;

    std::vector<std::string> env = Environment();
    env.push_back("DISPLAY=" + display);
    Child peer({ KBZN_DISPLAY_LOSS_PEER, withBox ? "box" : "window" }, env);
    std::string out;
    const auto end = Clock::now() + testsupport::Timeout(std::chrono::seconds(60));
    EXPECT_TRUE(Child::ReadUntil(peer.out, out, "up\n", end)) << "the peer did not come up: " << out;
    if (withBox) {
        bool shown = false;
        while (!(shown = HasViewableBox(display)) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(shown) << "no box on the screen";
    }

    ::kill(server.process->pid, SIGKILL);
    ::waitpid(server.process->pid, nullptr, 0);
    server.process->pid = -1;
    return WaitForTheEnd(peer);
}

// Xlib's lines saying a connection was lost: one for a program that ends
// at once, more when it spoke to the lost server again on its way out.
int Count(const std::string& said, const std::string& mark)
{
    int count = 0;
    for (size_t at = said.find(mark); at != std::string::npos; at = said.find(mark, at + 1))
        ++count;
    return count;
}

int LostLines(const std::string& said)
{
    return Count(said, "X connection to") + Count(said, "XIO:");
}

void ExpectNoSanitizerReport(const std::string& said)
{
    for (const char* mark : { "Sanitizer", "runtime error:" })
        EXPECT_EQ(said.find(mark), std::string::npos) << said;
}

std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

TEST(DisplayLost, TheProgramEndsAsCleanlyWithABoxUpAsWithout)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    const std::optional<Ending> plain = RunAndLoseTheDisplay(false);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(WIFEXITED(plain->status)) << Describe(plain->status) << "\n" << plain->said;
    EXPECT_EQ(plain->said.find("Sanitizer"), std::string::npos) << plain->said;
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " with a box");
        const std::optional<Ending> boxed = RunAndLoseTheDisplay(true);
        ASSERT_TRUE(boxed);
        EXPECT_EQ(Describe(boxed->status), Describe(plain->status)) << boxed->said;
        EXPECT_EQ(LostLines(boxed->said), LostLines(plain->said)) << "it spoke to the lost server again:\n"
                                                                  << boxed->said;
        ExpectNoSanitizerReport(boxed->said);
        if (HasFailure())
            return;
    }
}

// The peer started on a server of the test's own and up (its window's X id
// read from what it says), in mode.
struct RunningPeer {
    XServer server;
    std::unique_ptr<Child> peer;
    unsigned long window = 0;
};

RunningPeer StartPeer(const char* mode)
{
    RunningPeer running;
    running.server = StartXServer();
    if (!running.server.process)
        return running;
    std::vector<std::string> env = Environment();
    env.push_back("DISPLAY=" + running.server.display);
    running.peer = std::make_unique<Child>(std::vector<std::string> { KBZN_DISPLAY_LOSS_PEER, mode }, env);
    std::string out;
    const auto end = Clock::now() + testsupport::Timeout(std::chrono::seconds(60));
    // The two lines come in one write.
    const bool up = Child::ReadUntil(running.peer->out, out, "up\nwindow ", end)
        && out.find('\n', out.find("window ")) != std::string::npos;
    EXPECT_TRUE(up) << "the peer did not come up: " << out;
    if (up)
        running.window = std::stoul(out.substr(out.find("window ") + 7), nullptr, 16);
    return running;
}

TEST(XErrors, AnIdleProgramEndsOnceWhenAnotherClientDestroysItsWindow)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    RunningPeer running = StartPeer("window");
    ASSERT_NE(running.window, 0u);
    // The peer asks nothing of its window from now on: only the server's
    // notice of the window destroyed can tell it.
    Display* other = XOpenDisplay(running.server.display.c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, running.window);
    XSync(other, False);
    const std::optional<Ending> ending = WaitForTheEnd(*running.peer);
    XCloseDisplay(other);
    ASSERT_TRUE(ending);
    // As a lost display ends it (Xlib's status), with one line saying why.
    EXPECT_EQ(Describe(ending->status), "exit 1") << ending->said;
    EXPECT_EQ(Count(ending->said, "was destroyed by another X client"), 1) << ending->said;
    EXPECT_EQ(LostLines(ending->said), 0) << ending->said;
    ExpectNoSanitizerReport(ending->said);
}

TEST(XErrors, RefusedRequestsAreSaidAFewTimesEachAndPassedOver)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    RunningPeer running = StartPeer("errors");
    ASSERT_NE(running.window, 0u);
    std::string out;
    EXPECT_TRUE(Child::ReadUntil(running.peer->out, out, "went on\n",
        Clock::now() + testsupport::Timeout(std::chrono::seconds(60))))
        << "the peer did not go on past the refused requests";
    const std::optional<Ending> ending = WaitForTheEnd(*running.peer);
    ASSERT_TRUE(ending);
    EXPECT_EQ(Describe(ending->status), "exit 0") << ending->said;
    // Twenty of each kind refused; each kind said three times, in Xlib's
    // words, the last saying no more will be.
    for (const std::string kind : { "BadWindow (invalid Window parameter); major opcode 8 (X_MapWindow)",
             "BadPixmap (invalid Pixmap parameter); major opcode 54 (X_FreePixmap)" }) {
        EXPECT_EQ(Count(ending->said, kind), 3) << ending->said;
        const std::string last = kind + ", minor opcode 0, resource id 0x1: passed over (this kind no more said)";
        EXPECT_EQ(Count(ending->said, last), 1) << ending->said;
    }
    EXPECT_EQ(Count(ending->said, "X Error of failed request"), 6) << ending->said;
    ExpectNoSanitizerReport(ending->said);
}

} // namespace
