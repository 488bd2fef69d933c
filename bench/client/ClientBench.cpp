// What the whole client costs at the table, measured from outside: the
// table server of tools/tableserver, the stand-in lobby and KbZn under an Xvfb of the
// program's own, each run in a fresh temporary tree.
//
//   BM_StartToSeated/L       from starting the lobby (which starts the
//                            client) to the server seeing the user sit down,
//                            with stress-ng's CPU workers (spinning threads
//                            of this program where it is not installed)
//                            bringing the threads runnable on the machine up
//                            to L (0: the machine as it is): a first start,
//                            with a new lobby tree and data directory (it
//                            writes the desktop entry and runs the desktop
//                            tools), and a repeat start with the same two
//                            (it finds them written and runs none); beside
//                            each the load average and the threads runnable
//                            as the client started, and the files the repeat
//                            wrote
//   BM_DealFrames/W/H        each frame that drew while the 108 cards are
//                            dealt and fly, on a W x H screen: CPU and wall
//                            time (the client's test switch KBZN_FRAME_TIMES
//                            writes them), p50, p95 and max of the run, and
//                            the share of frames that handed the window more
//                            than half its pixels
//   BM_WakeupsAfterDeal      the client seated after a deal was dealt, the
//                            robots waiting for its move: wake-ups
//                            (context switches of all its threads) a second
//   BM_EntryAndResult/W/H    three quick deals on a W x H screen: the CPU of
//                            the window's thread until its first frame, the
//                            entry by itself (that thread's CPU from the
//                            table's window being made to the end of its
//                            first frame, start-up before it left out) and
//                            its minor page faults, the dearest frame until
//                            the deal starts, the wake where the player sits
//                            down (of the wakes that decode the pictures
//                            first shown there, however late, the one that
//                            decodes the most: its frame with the messages
//                            and timers handled before it, its page faults
//                            and how long after the deal it began, and how
//                            many wakes decoded them; left out, with a line
//                            saying so, from a run without them), the
//                            dearest wake within a second either side of
//                            each of the first two results (which arrive
//                            with the next deal; the second before holds
//                            the round's last plays) and the page faults of
//                            all the wakes of those two seconds, and, of
//                            every wake from the entry to the third deal,
//                            how many took more than 8 ms
//                            of the window thread's CPU and how many touched
//                            memory the kernel had not backed yet; beside
//                            them the machine's drops of memory a watching
//                            thread of this program saw (DropWatch), and of
//                            the wakes over 8 ms, those that touched fresh
//                            memory and those that began within a second
//                            after a drop
//   BM_IdleAtTable           the client seated, no deal running: CPU time
//                            of all its threads per second (% of a core) and
//                            their wake-ups (context switches) per second
//   BM_MemoryAfterFiveDeals  resident memory once five deals are over
//   BM_MachineStalls         no client: a fixed piece of work as dear as
//                            the dearest frames, 500 times at the frames'
//                            pace, timed by the thread CPU clock as the
//                            frames are; what it is charged beyond its
//                            median is the machine's; it copies between
//                            buffers it has written before, so it shows
//                            nothing of a cost of fresh memory, which
//                            the client's page faults per wake show; where
//                            the host drops the machine's memory (see
//                            DropWatch), its turns after a drop show it
//
// Every figure is reported over the repetitions as mean, median, min and
// max, and beside each the machine's load average over the last minute at
// the run's end (load1; the start-up's at each start). Each run keeps its
// files (and the client its data directory, where it registers its file
// type) in a temporary tree of its own under $TMPDIR; a repeat start shares
// its first start's lobby tree and data directory there. The programs come
// from the build tree this program belongs to, or from the one named by
// KBZN_BENCH_BUILD (to measure another build with the same yardstick).
#include "bench/client/FrameTimes.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clientbench::FrameTime;
using clientbench::ParseFrameTimes;
using clientbench::SitDownWake;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kUser = 10001;

std::string BuildDir()
{
    const char* other = std::getenv("KBZN_BENCH_BUILD");
    return other && *other ? std::string(other) : std::string(KBZN_BUILD_DIR);
}

std::string ClientPath()
{
    std::ifstream named(BuildDir() + "/client-path.txt");
    std::string path;
    if (named && std::getline(named, path) && !path.empty())
        return path;
    return BuildDir() + "/game/KbZn";
}

int64_t MonotonicMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One child process with its output in a file; stopped (TERM, then KILL)
// when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    void Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e)
            envText.emplace_back(*e);
        for (const std::string& e : env) {
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(envText, [&](const std::string& t) { return t.rfind(name, 0) == 0; });
            envText.push_back(e);
        }
        std::vector<char*> envp;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own: the lobby's client is ended with it.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int failed = posix_spawnp(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) {
            m_pid = 0;
            throw std::runtime_error("cannot start " + args[0]);
        }
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(-m_pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                kill(-m_pid, SIGKILL); // what it left behind in its group
                m_pid = 0;
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0 && kill(m_pid, 0) == 0; }

private:
    pid_t m_pid = 0;
};

// Waits until the file has a line starting with prefix; the time it was
// seen (monotonic ms), or nothing after the limit.
std::optional<int64_t> WaitForLine(const std::string& path, const std::string& prefix, std::chrono::milliseconds limit,
    std::chrono::milliseconds step = 2ms)
{
    const auto end = Clock::now() + limit;
    size_t from = 0;
    std::string carry;
    while (Clock::now() < end) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        from += chunk.size();
        carry += chunk;
        size_t start = 0;
        for (size_t nl = carry.find('\n'); nl != std::string::npos; nl = carry.find('\n', start)) {
            if (carry.compare(start, prefix.size(), prefix) == 0)
                return MonotonicMs();
            start = nl + 1;
        }
        carry.erase(0, start);
        std::this_thread::sleep_for(step);
    }
    return std::nullopt;
}

// The pids of the process's children.
std::vector<pid_t> Children(pid_t parent)
{
    std::vector<pid_t> found;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task")) {
        std::ifstream in(task.path() / "children");
        pid_t pid = 0;
        while (in >> pid)
            found.push_back(pid);
    }
    return found;
}

// CPU nanoseconds and context switches of every thread of the process.
struct ThreadTotals {
    int64_t cpuNs = 0;
    int64_t switches = 0;
};

ThreadTotals Totals(pid_t pid)
{
    ThreadTotals totals;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream sched(task.path() / "schedstat");
        int64_t ns = 0;
        if (sched >> ns)
            totals.cpuNs += ns;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                totals.switches += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    return totals;
}

int64_t ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

// One table: an X server of the given size, the table server with its
// robots and the lobby that starts the client, in a temporary tree.
class Table {
public:
    // lasting: a directory holding the lobby's tree and the client's data
    // directory when they are to outlive the run, as a user's do from one
    // start to the next (else both are in the run's tree).
    Table(int width, int height, std::vector<std::string> serverArgs, bool frameTimes = false,
        const std::string& lasting = {})
        : m_lobbyRoot(lasting + "/lobby")
    {
        std::string pattern = (fs::temp_directory_path() / "kbzn-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        m_dir = pattern;
        if (lasting.empty())
            m_lobbyRoot = m_dir + "/lobby";
        fs::create_directories(m_dir + "/runtime");
        fs::permissions(m_dir + "/runtime", fs::perms::owner_all);
        fs::create_directories(m_lobbyRoot);

        const std::string displayFile = m_dir + "/display";
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_xvfb.Start({ "sh", "-c", "exec Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>" + displayFile },
            {}, m_dir + "/xvfb.log");
        const auto end = Clock::now() + 20s;
        while (Clock::now() < end && ReadAll(displayFile).find('\n') == std::string::npos)
            std::this_thread::sleep_for(10ms);
        std::string number = ReadAll(displayFile);
        number.erase(number.find_last_not_of("\r\n") + 1);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        m_env = { "DISPLAY=:" + number, "XDG_RUNTIME_DIR=" + m_dir + "/runtime", "XDG_STATE_HOME=" + m_dir + "/state",
            "XDG_CONFIG_HOME=" + m_dir + "/config", "XDG_DATA_HOME=" + (lasting.empty() ? m_dir : lasting) + "/data", "SDL_AUDIODRIVER=dummy" };
        if (frameTimes)
            m_env.push_back("KBZN_FRAME_TIMES=" + FrameTimesPath());

        std::vector<std::string> server = { BuildDir() + "/tools/tableserver/table-server", "--listen", "127.0.0.1:0" };
        server.insert(server.end(), serverArgs.begin(), serverArgs.end());
        m_server.Start(server, m_env, ServerLog());
        if (!WaitForLine(ServerLog(), "listening on ", 20s, 10ms))
            throw std::runtime_error("the table server did not start");
        const std::string log = ReadAll(ServerLog());
        const size_t colon = log.find(':', log.find("listening on "));
        m_port = log.substr(colon + 1, log.find('\n', colon) - colon - 1);
    }
    ~Table()
    {
        m_lobby.Stop();
        // The client runs in a group of its own; the lobby ends it as it
        // goes, and here in case it could not.
        if (m_client > 0 && kill(m_client, 0) == 0) {
            kill(-m_client, SIGTERM);
            std::this_thread::sleep_for(500ms);
            kill(-m_client, SIGKILL);
        }
        m_server.Stop();
        m_xvfb.Stop();
        // KBZN_BENCH_KEEP keeps the run's tree (logs, frame times) to look at.
        if (const char* keep = std::getenv("KBZN_BENCH_KEEP"); keep && *keep) {
            std::fprintf(stderr, "kept %s\n", m_dir.c_str());
            return;
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Starts the lobby and so the client; the time it was started.
    int64_t StartClient()
    {
        const int64_t started = MonotonicMs();
        m_lobby.Start({ BuildDir() + "/tools/lobby/stand-in-lobby", "--client", ClientPath(), "--server",
                          "127.0.0.1:" + m_port, "--root", m_lobbyRoot, "--timeout", "86400", "--table", "1",
                          "--user", std::to_string(kUser) },
            m_env, m_dir + "/lobby.log");
        return started;
    }
    // "chair C: user U sits down", C unknown: the time it was seen.
    std::optional<int64_t> WaitSeated(std::chrono::milliseconds limit = 60s)
    {
        const auto end = Clock::now() + limit;
        const std::string wanted = ": user " + std::to_string(kUser) + " sits down";
        while (Clock::now() < end) {
            if (ReadAll(ServerLog()).find(wanted) != std::string::npos)
                return MonotonicMs();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }
    std::optional<int64_t> WaitForServer(const std::string& prefix, std::chrono::milliseconds limit,
        std::chrono::milliseconds step = 2ms)
    {
        return WaitForLine(ServerLog(), prefix, limit, step);
    }
    // The client's pid (the lobby's child).
    pid_t ClientPid()
    {
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end) {
            const std::vector<pid_t> children = Children(m_lobby.Pid());
            if (!children.empty())
                return m_client = children.front();
            std::this_thread::sleep_for(10ms);
        }
        throw std::runtime_error("the lobby started no client");
    }
    std::string FrameTimesPath() const { return m_dir + "/frames.txt"; }
    std::string ServerLog() const { return m_dir + "/server.log"; }
    std::string DropsPath() const { return m_dir + "/drops.txt"; }

private:
    std::string m_lobbyRoot;
    std::string m_dir;
    std::vector<std::string> m_env;
    std::string m_port;
    Child m_xvfb;
    Child m_server;
    Child m_lobby;
    pid_t m_client = 0;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(values.size())));
    return values[at];
}

std::vector<FrameTime> ReadFrameTimes(const std::string& path)
{
    return ParseFrameTimes(ReadAll(path));
}

void Fail(benchmark::State& state, const std::exception& error)
{
    state.SkipWithError(error.what());
}

// The machine's load average over the last minute, and the threads
// runnable at this moment.
double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

double RunnableNow()
{
    std::ifstream in("/proc/loadavg");
    double skip = 0;
    int runnable = 0;
    in >> skip >> skip >> skip >> runnable;
    return runnable;
}

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The machine's own drops of memory. Some hosts take the pages of a
// virtual machine back every few seconds, from all its processes at once;
// the next touch of each page then costs tens of microseconds, yet the
// guest counts no page fault, so a wake that touches a few hundred pages
// after a drop takes over 8 ms whatever it draws. A thread of this program
// touches a buffer of its own, one byte a page, every few milliseconds, and
// notes when a touch is charged far beyond what a warm one costs (a few
// microseconds): that is a drop, seen within a few milliseconds of it.
class DropWatch {
public:
    DropWatch()
        : m_thread([this] { Run(); })
    {
    }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;
    ~DropWatch()
    {
        m_stop = true;
        m_thread.join();
    }

    // When the drops were seen (monotonic ms), oldest first.
    std::vector<int64_t> Drops()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_drops;
    }

private:
    static constexpr size_t kPages = 1024;
    static constexpr size_t kPageBytes = 4096;
    static constexpr double kDropMs = 5.0;

    void Run()
    {
        std::vector<char> pages(kPages * kPageBytes, 1);
        unsigned sum = 0;
        while (!m_stop) {
            const int64_t at = MonotonicMs();
            const double start = ThreadCpuMs();
            for (size_t page = 0; page < kPages; ++page)
                sum += static_cast<unsigned char>(pages[page * kPageBytes]);
            benchmark::DoNotOptimize(sum);
            if (ThreadCpuMs() - start > kDropMs) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_drops.push_back(at);
            }
            std::this_thread::sleep_for(4ms);
        }
    }

    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<int64_t> m_drops;
    std::thread m_thread;
};

// A temporary directory that lasts as long as the program.
class LastingDir {
public:
    LastingDir()
    {
        std::string pattern = (fs::temp_directory_path() / "kbzn-bench-data-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~LastingDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Work that keeps the given number of threads runnable until the object
// goes: stress-ng's CPU workers where it is installed, so that this load is
// the one a run of stress-ng beside the client gives, else spinning threads
// of this program.
class Load {
public:
    explicit Load(int threads)
    {
        if (threads <= 0)
            return;
        if (std::system("command -v stress-ng >/dev/null 2>&1") == 0) {
            m_stressNg.Start({ "stress-ng", "--cpu", std::to_string(threads), "--quiet" }, {}, "/dev/null");
            return;
        }
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
        }
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    bool ByStressNg() const { return m_stressNg.Pid() > 0; }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
    Child m_stressNg;
};

// The files under a directory with their modification times.
std::vector<std::pair<std::string, int64_t>> FilesWithTimes(const std::string& dir)
{
    std::vector<std::pair<std::string, int64_t>> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        const auto written = fs::last_write_time(it->path(), statError);
        files.emplace_back(it->path().string(), static_cast<int64_t>(written.time_since_epoch().count()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Waits until the client has registered its file type (its desktop entry is
// there) and has no child process left (the desktop tools it runs).
bool WaitRegistered(const std::string& dataHome, pid_t client, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    int quiet = 0;
    while (Clock::now() < end) {
        std::error_code error;
        bool entry = false;
        for (const auto& file : fs::directory_iterator(dataHome + "/applications", error))
            entry = entry || file.path().extension() == ".desktop";
        quiet = entry && Children(client).empty() ? quiet + 1 : 0;
        if (quiet >= 5)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// A start to seated, timed from the lobby's start; the load is brought to
// wantedLoad runnable threads first (0: the machine as it is).
double TimedStart(benchmark::State& state, const std::string& lasting, int wantedLoad, const std::string& prefix,
    pid_t* client = nullptr)
{
    Table table(1024, 768, { "--auto-start", "0" }, false, lasting);
    std::optional<Load> load;
    const int extraLoad = wantedLoad - static_cast<int>(RunnableNow());
    if (wantedLoad > 0 && extraLoad > 0) {
        load.emplace(extraLoad);
        // A moment for the load to take hold of the cores.
        std::this_thread::sleep_for(1s);
    }
    const double runnable = RunnableNow();
    const int64_t started = table.StartClient();
    const std::optional<int64_t> seated = table.WaitSeated();
    if (!seated)
        throw std::runtime_error("the client did not sit down");
    const double seconds = static_cast<double>(*seated - started) / 1000.0;
    state.counters[prefix + "_s"] = seconds;
    state.counters[prefix + "_runnable"] = runnable;
    state.counters[prefix + "_load1"] = LoadAverage();
    // 1 where stress-ng's workers added load to either start of the run.
    benchmark::Counter& byStressNg = state.counters["load_by_stress_ng"];
    byStressNg.value = std::max(byStressNg.value, load && load->ByStressNg() ? 1.0 : 0.0);
    load.reset();
    if (client) {
        // The first start registers the file type on a thread of its own;
        // the repeat is to find it registered.
        const pid_t pid = table.ClientPid();
        if (!WaitRegistered(lasting + "/data", pid, 30s))
            throw std::runtime_error("the client did not register its file type");
        *client = pid;
    }
    return seconds;
}

void BM_StartToSeated(benchmark::State& state)
{
    const int wantedLoad = static_cast<int>(state.range(0));
    for (auto _ : state) {
        try {
            // A new lobby tree and data directory for the first start; the
            // repeat start uses the same two, as a user's next start does:
            // its file type is registered, with the same desktop entry, so
            // it writes nothing and runs no desktop tool.
            const LastingDir lasting;
            pid_t first = 0;
            TimedStart(state, lasting.Path(), wantedLoad, "first", &first);
            const auto registered = FilesWithTimes(lasting.Path() + "/data");
            const double repeat = TimedStart(state, lasting.Path(), wantedLoad, "repeat");
            // Files of the data directory the repeat start wrote (0: none,
            // so no desktop tool ran).
            const auto after = FilesWithTimes(lasting.Path() + "/data");
            int written = 0;
            for (const auto& file : after)
                written += std::find(registered.begin(), registered.end(), file) == registered.end() ? 1 : 0;
            state.counters["repeat_files_written"] = written;
            state.SetIterationTime(repeat);
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

void BM_DealFrames(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    constexpr int kDealShowMs = 5000;
    for (auto _ : state) {
        try {
            Table table(width, height,
                { "--auto-start", "1", "--deals", "1", "--keep-open", "1", "--turn-seconds", "30", "--robot-delay",
                    "150", "--deal-show", std::to_string(kDealShowMs) },
                true);
            table.StartClient();
            const std::optional<int64_t> dealt = table.WaitForServer("deal 1 starts", 60s, 1ms);
            if (!dealt)
                throw std::runtime_error("no deal started");
            // The server holds the first move back while the deal is shown.
            std::this_thread::sleep_for(std::chrono::milliseconds(*dealt + kDealShowMs - MonotonicMs()));
            // The deal's frames: from the deal's start (less the moment the
            // log took to show it) to the end of its show.
            std::vector<double> cpu;
            std::vector<double> wall;
            int overHalf = 0;
            for (const FrameTime& frame : ReadFrameTimes(table.FrameTimesPath())) {
                if (frame.at + 5 < *dealt || frame.at > *dealt + kDealShowMs)
                    continue;
                cpu.push_back(frame.cpuMs);
                wall.push_back(frame.wallMs);
                overHalf += frame.windowPixels > 0 && 2 * frame.shownPixels > frame.windowPixels ? 1 : 0;
            }
            if (cpu.empty())
                throw std::runtime_error("no frame times (is this a client with the KBZN_FRAME_TIMES switch?)");
            state.SetIterationTime(Percentile(cpu, 50) / 1000.0);
            state.counters["frames"] = static_cast<double>(cpu.size());
            state.counters["cpu_p50_ms"] = Percentile(cpu, 50);
            state.counters["cpu_p95_ms"] = Percentile(cpu, 95);
            state.counters["cpu_max_ms"] = *std::max_element(cpu.begin(), cpu.end());
            state.counters["wall_p50_ms"] = Percentile(wall, 50);
            state.counters["wall_p95_ms"] = Percentile(wall, 95);
            state.counters["wall_max_ms"] = *std::max_element(wall.begin(), wall.end());
            state.counters["over_4ms"] = static_cast<double>(std::count_if(cpu.begin(), cpu.end(),
                [](double ms) { return ms > 4.0; }));
            state.counters["over_half_window_pct"] = 100.0 * overHalf / static_cast<double>(cpu.size());
            state.counters["load1"] = LoadAverage();
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

// The wakes (each a frame with what was handled before it) among frames
// from..to (monotonic ms), the entry's first frame left out: the dearest
// one's CPU and its frame's, and the page faults of them all.
struct Wakes {
    double ms = 0;
    double frameMs = 0;
    long long faults = 0;
};

Wakes WakesBetween(const std::vector<FrameTime>& frames, long long from, long long to)
{
    Wakes wakes;
    for (size_t i = 1; i < frames.size(); ++i) {
        const FrameTime& frame = frames[i];
        if (frame.at < from || frame.at > to)
            continue;
        wakes.faults += std::max(frame.faults, 0LL);
        if (frame.cpuMs + frame.beforeMs > wakes.ms) {
            wakes.ms = frame.cpuMs + frame.beforeMs;
            wakes.frameMs = frame.cpuMs;
        }
    }
    return wakes;
}

void BM_EntryAndResult(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    constexpr long long kWakeMs = 1000;
    for (auto _ : state) {
        try {
            DropWatch watch;
            Table table(width, height,
                { "--auto-start", "1", "--deals", "3", "--keep-open", "1", "--turn-seconds", "1", "--grace", "0",
                    "--robot-delay", "20", "--deal-show", "1000" },
                true);
            table.StartClient();
            const std::optional<int64_t> dealt = table.WaitForServer("deal 1 starts", 60s, 1ms);
            if (!dealt)
                throw std::runtime_error("no deal started");
            const std::optional<int64_t> over = table.WaitForServer("deal 1 over", 300s, 1ms);
            if (!over || !table.WaitForServer("deal 2 starts", 10s, 1ms))
                throw std::runtime_error("the first deal did not end in the second");
            const std::optional<int64_t> secondOver = table.WaitForServer("deal 2 over", 300s, 1ms);
            if (!secondOver || !table.WaitForServer("deal 3 starts", 10s, 1ms))
                throw std::runtime_error("the second deal did not end in the third");
            std::this_thread::sleep_for(std::chrono::milliseconds(kWakeMs + 200));
            const std::vector<FrameTime> frames = ReadFrameTimes(table.FrameTimesPath());
            if (frames.empty())
                throw std::runtime_error("no frame times (is this a client with the KBZN_FRAME_TIMES switch?)");
            // The entry: the dearest frame until the deal starts. A
            // result's wakes: from a second before the result was seen (the
            // round's last plays) to a second after, the dearest with what
            // was handled before it, and the page faults of them all.
            double entryFrame = 0;
            for (const FrameTime& frame : frames) {
                if (frame.at <= *dealt)
                    entryFrame = std::max(entryFrame, frame.cpuMs);
            }
            // The sit-down's records (the seat reply, the players, the
            // round's start) come together as the server deals; the wakes
            // that draw them decode the pictures first shown there,
            // however long the entry's frame kept them waiting.
            const std::optional<clientbench::SitDown> sitDown = SitDownWake(frames);
            const Wakes result = WakesBetween(frames, *over - kWakeMs, *over + kWakeMs);
            const Wakes secondResult = WakesBetween(frames, *secondOver - kWakeMs, *secondOver + kWakeMs);
            // Every wake after the entry's first frame, to a second into the
            // third deal: how many took over 8 ms of CPU, and how many
            // touched memory the kernel had not backed yet.
            const long long end = *secondOver + kWakeMs;
            int over8 = 0;
            int faulting = 0;
            int wakes = 0;
            const std::vector<int64_t> drops = watch.Drops();
            {
                std::ofstream out(table.DropsPath());
                for (int64_t drop : drops)
                    out << drop << '\n';
            }
            // Of the wakes over 8 ms, those that touched fresh memory, and
            // those that began within a second after a drop of the
            // machine's (a page dropped earlier costs as much whenever it
            // is next touched, so the rest may be the machine's too).
            int over8Faulting = 0;
            int over8AfterDrop = 0;
            for (size_t i = 1; i < frames.size() && frames[i].at <= end; ++i) {
                ++wakes;
                faulting += frames[i].faults > 0 ? 1 : 0;
                if (frames[i].cpuMs + frames[i].beforeMs <= 8.0)
                    continue;
                ++over8;
                over8Faulting += frames[i].faults > 0 ? 1 : 0;
                const auto after = std::upper_bound(drops.begin(), drops.end(),
                    frames[i].at + static_cast<long long>(frames[i].wallMs));
                over8AfterDrop += after != drops.begin() && frames[i].at - *(after - 1) <= 1000 ? 1 : 0;
            }
            state.counters["wakes_over_8ms_faulting"] = over8Faulting;
            state.counters["wakes_over_8ms_after_drop"] = over8AfterDrop;
            state.counters["machine_drops"] = static_cast<double>(std::count_if(drops.begin(), drops.end(),
                [&](int64_t at) { return at >= frames[1].at && at <= end; }));
            state.SetIterationTime(result.ms / 1000.0);
            state.counters["startup_cpu_ms"] = frames.front().beforeMs;
            state.counters["entry_cpu_ms"] = frames.front().entryMs;
            state.counters["entry_faults"] = static_cast<double>(frames.front().faults);
            state.counters["entry_frame_ms"] = entryFrame;
            // A run without that wake has no figure for it: the counters
            // are left out (the aggregates take the runs that have them).
            if (sitDown) {
                const FrameTime& wake = frames[sitDown->wake];
                state.counters["sitdown_wake_ms"] = wake.cpuMs + wake.beforeMs;
                state.counters["sitdown_wake_faults"] = static_cast<double>(wake.faults);
                state.counters["sitdown_wake_after_deal_ms"] = static_cast<double>(wake.at - *dealt);
                state.counters["sitdown_wakes"] = sitDown->wakes;
            } else {
                std::fprintf(stderr,
                    "BM_EntryAndResult/%d/%d: no wake after the entry decoded a picture%s; no sit-down figures\n",
                    width, height, frames.front().decoded < 0 ? " (this client does not count them)" : "");
            }
            state.counters["result_wake_ms"] = result.ms;
            state.counters["result_wake_frame_ms"] = result.frameMs;
            state.counters["result_faults"] = static_cast<double>(result.faults);
            state.counters["result2_wake_ms"] = secondResult.ms;
            state.counters["result2_faults"] = static_cast<double>(secondResult.faults);
            state.counters["wakes"] = wakes;
            state.counters["wakes_over_8ms"] = over8;
            state.counters["wakes_faulting"] = faulting;
            state.counters["load1"] = LoadAverage();
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

void BM_IdleAtTable(benchmark::State& state)
{
    constexpr auto kSettle = 5s;
    constexpr auto kMeasured = 10s;
    for (auto _ : state) {
        try {
            Table table(1024, 768, { "--auto-start", "0" });
            table.StartClient();
            if (!table.WaitSeated())
                throw std::runtime_error("the client did not sit down");
            const pid_t client = table.ClientPid();
            std::this_thread::sleep_for(kSettle);
            const ThreadTotals before = Totals(client);
            const auto start = Clock::now();
            std::this_thread::sleep_for(kMeasured);
            const ThreadTotals after = Totals(client);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpuSeconds = static_cast<double>(after.cpuNs - before.cpuNs) / 1e9;
            state.SetIterationTime(cpuSeconds);
            state.counters["core_pct"] = 100.0 * cpuSeconds / seconds;
            state.counters["wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / seconds;
            state.counters["load1"] = LoadAverage();
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

void BM_WakeupsAfterDeal(benchmark::State& state)
{
    constexpr int kDealShowMs = 1000;
    constexpr auto kSettle = 3s;
    constexpr auto kMeasured = 10s;
    for (auto _ : state) {
        try {
            // The robots play at once and then wait for the client, whose
            // turn lasts longer than the measurement.
            Table table(1024, 768,
                { "--auto-start", "1", "--deals", "1", "--keep-open", "1", "--turn-seconds", "60", "--robot-delay",
                    "100", "--deal-show", std::to_string(kDealShowMs) });
            table.StartClient();
            const std::optional<int64_t> dealt = table.WaitForServer("deal 1 starts", 60s, 1ms);
            if (!dealt)
                throw std::runtime_error("no deal started");
            const pid_t client = table.ClientPid();
            std::this_thread::sleep_for(std::chrono::milliseconds(*dealt + kDealShowMs - MonotonicMs()) + kSettle);
            const ThreadTotals before = Totals(client);
            const auto start = Clock::now();
            std::this_thread::sleep_for(kMeasured);
            const ThreadTotals after = Totals(client);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double wakeups = static_cast<double>(after.switches - before.switches) / seconds;
            state.SetIterationTime(wakeups / 1000.0);
            state.counters["wakeups_per_s"] = wakeups;
            state.counters["core_pct"] = 100.0 * static_cast<double>(after.cpuNs - before.cpuNs) / 1e9 / seconds;
            state.counters["load1"] = LoadAverage();
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

void BM_MemoryAfterFiveDeals(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            Table table(1024, 768,
                { "--auto-start", "1", "--deals", "5", "--keep-open", "1", "--turn-seconds", "1", "--grace", "0",
                    "--robot-delay", "20", "--deal-show", "1000" });
            table.StartClient();
            if (!table.WaitSeated())
                throw std::runtime_error("the client did not sit down");
            const pid_t client = table.ClientPid();
            if (!table.WaitForServer("deal 5 over", 600s, 200ms))
                throw std::runtime_error("five deals were not played");
            std::this_thread::sleep_for(1s);
            const double mb = static_cast<double>(ResidentKb(client)) / 1024.0;
            state.SetIterationTime(mb / 1000.0);
            state.counters["rss_mb"] = mb;
            state.counters["load1"] = LoadAverage();
        } catch (const std::exception& error) {
            Fail(state, error);
            return;
        }
    }
}

// The machine's own yardstick for the spikes: the same piece of work
// every time (copying 24 MB, about as dear as the table's dearest frames),
// done at the frames' pace with this program's thread CPU clock, as the
// client times its frames. Where the work alone is charged far more than
// it costs in some turns, the client's frames are too, whatever they draw.
void BM_MachineStalls(benchmark::State& state)
{
    constexpr int kTurns = 500;
    std::vector<char> from(4u << 20, 1);
    std::vector<char> to(from.size());
    for (auto _ : state) {
        std::vector<double> cpu;
        cpu.reserve(kTurns);
        for (int turn = 0; turn < kTurns; ++turn) {
            const double start = ThreadCpuMs();
            for (int k = 0; k < 6; ++k) {
                std::memcpy(to.data(), from.data(), from.size());
                from[static_cast<size_t>(k)] ^= to[static_cast<size_t>(k) + 1];
            }
            benchmark::DoNotOptimize(to.data());
            cpu.push_back(ThreadCpuMs() - start);
            std::this_thread::sleep_for(15ms);
        }
        state.SetIterationTime(Percentile(cpu, 50) / 1000.0);
        state.counters["cpu_p50_ms"] = Percentile(cpu, 50);
        state.counters["cpu_p99_ms"] = Percentile(cpu, 99);
        state.counters["cpu_max_ms"] = *std::max_element(cpu.begin(), cpu.end());
        state.counters["over_8ms"] = static_cast<double>(std::count_if(cpu.begin(), cpu.end(), [](double ms) { return ms > 8; }));
        state.counters["load1"] = LoadAverage();
    }
}

int Repetitions(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

void Spread(benchmark::internal::Benchmark* b, int repetitions)
{
    b->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    const int runs = Repetitions("KBZN_BENCH_RUNS", 3);
    Spread(benchmark::RegisterBenchmark("BM_StartToSeated", BM_StartToSeated)->Arg(0)->Arg(20),
        Repetitions("KBZN_BENCH_START_RUNS", 5));
    Spread(benchmark::RegisterBenchmark("BM_DealFrames", BM_DealFrames)->Args({ 1024, 768 })->Args({ 1920, 1080 }),
        runs);
    Spread(benchmark::RegisterBenchmark("BM_EntryAndResult", BM_EntryAndResult)->Args({ 1024, 768 })->Args({ 1920, 1080 }),
        runs);
    Spread(benchmark::RegisterBenchmark("BM_IdleAtTable", BM_IdleAtTable), runs);
    Spread(benchmark::RegisterBenchmark("BM_WakeupsAfterDeal", BM_WakeupsAfterDeal), runs);
    Spread(benchmark::RegisterBenchmark("BM_MachineStalls", BM_MachineStalls), runs);
    Spread(benchmark::RegisterBenchmark("BM_MemoryAfterFiveDeals", BM_MemoryAfterFiveDeals),
        Repetitions("KBZN_BENCH_MEMORY_RUNS", 2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
