/*
 * Hosts the engine in a platform window. The constructor routes the window's events and messages
 * here, Create makes the window, and Init builds the modules (resources, objects, paint, an
 * optional music module, input), lays them out to the client size and starts a frame timer. Each
 * tick runs a core frame and then sets the timer from when the core next has work, while window
 * activity brings it back to the normal pace. Paints, resizes and mouse input go to the paint,
 * object and input modules. When KBZN_FRAME_TIMES names a file, a timing line is appended for each
 * timed frame a paint shows.
 */
#include "engine/objects/COrbitVaneWnd.h"

#include "engine/core/EngineRunLog.h"
#include "engine/objects/DrawingObjectModule.h"
#include "engine/objects/EnginePaintModule.h"
#include "engine/objects/RectObject.h"
#include "engine/objects/StaleCheck.h"
#include "engine/modules/InputModule.h"
#include "engine/modules/MusicModule.h"
#include "engine/modules/ResourceModule.h"

#include "platform/WindowAttention.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

namespace engine {

namespace {

// Process-wide: every host window's frame timer has its own id.
std::atomic<uint32_t> g_nextTimerId { kFirstFrameTimerId };

int64_t NowNs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    // Example: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Minor page faults of the calling thread so far: first touches of memory
// the kernel had not backed yet.
int64_t ThreadMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<int64_t>(usage.ru_minflt);
}

// The object services' sound calls onto the engine's music module.
MusicModule& Music(ModuleBase& module)
{
    // The cast assumes the module handed to these calls is a MusicModule; SetMusicModule replaces
    // the factory and the calls together.
    return static_cast<MusicModule&>(module);
}

SoundCalls MusicModuleCalls()
{
    SoundCalls calls;
    calls.playSound = [](ModuleBase& m, std::string_view name, int loops, const EngineEvent* endEvent) {
        return static_cast<int>(Music(m).PlaySound(name, loops, endEvent));
    };
    calls.stop = [](ModuleBase& m, int channel) { Music(m).Stop(static_cast<uint32_t>(channel)); };
    calls.resume = [](ModuleBase& m, int channel, int restart) {
        Music(m).Resume(static_cast<uint32_t>(channel), restart);
    };
    calls.pause = [](ModuleBase& m, int channel) { Music(m).Pause(static_cast<uint32_t>(channel)); };
    calls.unloadSound = [](ModuleBase& m, std::string_view name) { Music(m).UnloadSound(name); };
    calls.stopAll = [](ModuleBase& m) { Music(m).StopAll(); };
    calls.setMute = [](ModuleBase& m, int flag) { Music(m).SetMute(flag); };
    return calls;
}

} // namespace

COrbitVaneWnd::COrbitVaneWnd()
    : m_musicFactory([] { return std::make_unique<MusicModule>(); })
    , m_soundCalls(MusicModuleCalls())
{
    m_window.SetEventHandler([this](const platform::WindowEvent& event) { OnEvent(event); });
    m_window.SetMessageHandler([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return DispatchMessage(message, wParam, lParam);
    });
}

COrbitVaneWnd::~COrbitVaneWnd()
{
    if (m_frameTimes >= 0)
        ::close(m_frameTimes);
    // The main window is cleared only while it is still this one, so another window set later
    // keeps it.
    if (platform::MainWindowHandle() == m_window.Handle())
        platform::SetMainWindow(nullptr);
    if (m_window.IsCreated())
        m_window.Destroy();
    m_core.UnloadAllModules();
}

bool COrbitVaneWnd::Create(std::string_view title, int width, int height, uint32_t style)
{
    // The entry is counted from here: the table's window and everything it
    // builds before its first frame (KBZN_FRAME_TIMES).
    m_createdCpuNs = NowNs(CLOCK_THREAD_CPUTIME_ID);
    // The fault count starts here too, so the first timing line's faults cover the whole entry.
    m_shownFaults = ThreadMinorFaults();
    if (!m_window.Create(title, width, height, style))
        return false;
    // The engine's window is the one that flashes for attention.
    platform::SetMainWindow(&m_window);
    return true;
}

void COrbitVaneWnd::SetMusicModule(MusicModuleFactory factory, const SoundCalls& calls)
{
    // Read only by Init, so a replacement must come before it.
    m_musicFactory = std::move(factory);
    m_soundCalls = calls;
}

bool COrbitVaneWnd::Init(std::unique_ptr<RectObject> root, std::unique_ptr<ResourceModule> resources)
{
    // When the caller passes no resource module, an empty one is used.
    if (!resources)
        resources = std::make_unique<ResourceModule>();
    auto objects = std::make_unique<DrawingObjectModule>();
    objects->SetSoundCalls(m_soundCalls);
    auto paint = std::make_unique<EnginePaintModule>(&m_window);
    // Pictures prepared before Init are handed to the paint module once, leaving m_picturesAhead
    // moved-from.
    if (m_picturesAhead)
        paint->UseAhead(std::move(m_picturesAhead));
    std::unique_ptr<ModuleBase> music = m_musicFactory ? m_musicFactory() : nullptr;
    auto input = std::make_unique<InputModule>(std::make_unique<SystemInputPlatform>(&m_window));

    m_core.Init(this);
    m_core.LoadModule(std::move(resources), true, true);
    m_core.LoadModule(std::move(objects), true, false);
    m_core.LoadModule(std::move(paint), true, true);
    if (music)
        m_core.LoadModule(std::move(music), true, false);
    else
        LogPrintf("COrbitVaneWnd: no music module; sounds are off");
    m_core.LoadModule(std::move(input), true, true);

    // Layout needs the paint module as a GdiPaintModule and the object module; without both there
    // is no first layout or redraw.
    auto* paintModule = dynamic_cast<GdiPaintModule*>(m_core.FindModule(MODULE_PAINT));
    auto* objectModule = dynamic_cast<ObjectModule*>(m_core.FindModule(MODULE_OBJECT));
    if (paintModule && objectModule) {
        paintModule->Resize(m_clientWidth, m_clientHeight);
        // The decoded-picture count so far is the base the first timing line subtracts.
        m_shownDecoded = paintModule->Pictures().DecodedUnaskedCount();
        objectModule->SetViewCentre(m_clientWidth / 2, m_clientHeight / 2);
        objectModule->SetViewSize(m_clientWidth, m_clientHeight);
        if (root) {
            // A plain pointer is kept before the object module takes ownership; OnDestroy clears
            // it when the modules go.
            m_root = root.get();
            objectModule->AddObject(std::move(root), nullptr);
            m_root->SetRect({ 0, 0, m_clientWidth, m_clientHeight });
        }
        objectModule->RedrawAll();
    }

    // The timing file is opened at most once, for appending, and only for a non-empty name.
    if (const char* times = std::getenv("KBZN_FRAME_TIMES"); times && *times && m_frameTimes < 0)
        m_frameTimes = ::open(times, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (!m_staleCheck)
        m_staleCheck = StaleCheck::FromEnvironment();
    // A fresh id from the process-wide counter, so two host windows' frame timers never share one.
    m_timerId = g_nextTimerId.fetch_add(1);
    SetFrameTimer(kFrameIntervalMs);
    // Init succeeds only when the frame timer could be set.
    return m_frameInterval != 0;
}

void COrbitVaneWnd::SetFrameTimer(uint32_t intervalMs)
{
    // An unchanged interval leaves the running timer alone.
    if (intervalMs == m_frameInterval)
        return;
    const bool set = m_window.SetTimer(m_timerId, intervalMs, [this](uint32_t) {
        // Without a timing file, the frame runs with no clock reads.
        if (m_frameTimes < 0) {
            RunFrame();
            ScheduleNextFrame();
            return;
        }
        m_frameStartNs = NowNs(CLOCK_MONOTONIC);
        const int64_t cpu = NowNs(CLOCK_THREAD_CPUTIME_ID);
        // CPU time spent since the last frame was shown, before this frame began.
        m_frameBeforeNs = cpu - m_shownCpuNs;
        RunFrame();
        ScheduleNextFrame();
        m_frameCpuNs = NowNs(CLOCK_THREAD_CPUTIME_ID) - cpu;
        m_frameWallNs = NowNs(CLOCK_MONOTONIC) - m_frameStartNs;
    });
    // 0 marks that no frame timer runs; WakeFrames and ScheduleNextFrame then leave it off.
    m_frameInterval = set ? intervalMs : 0;
}

void COrbitVaneWnd::WakeFrames()
{
    // After an idle stretch, window activity brings the timer back to the normal interval; a
    // stopped timer stays stopped.
    if (m_frameInterval != 0)
        SetFrameTimer(kFrameIntervalMs);
}

void COrbitVaneWnd::ScheduleNextFrame()
{
    if (m_frameInterval == 0)
        return; // the window went during the frame
    // A stale check that is waiting wants the next frame at the normal pace.
    if (m_staleCheck && m_staleCheck->WantsFrame()) {
        SetFrameTimer(kFrameIntervalMs);
        return;
    }
    const uint32_t due = m_core.MsUntilNextFrame();
    if (due <= kFrameIntervalMs) {
        SetFrameTimer(kFrameIntervalMs);
        return;
    }
    // Whole frame intervals, so that a busy engine keeps the pace it had;
    // the longest sleep still looks at the engine now and then.
    const uint32_t steps = std::min(due, kIdleFrameMs) / kFrameIntervalMs;
    const uint32_t rounded = steps * kFrameIntervalMs;
    // Rounded up to a whole interval, so the timer never fires before the work is due. Example
    // with a 10 ms interval and 25 ms due: steps 2, rounded 20 < 25, so the timer is set to 30 ms.
    // With 40 ms due, it is set to 40 ms.
    SetFrameTimer(rounded < std::min(due, kIdleFrameMs) ? rounded + kFrameIntervalMs : rounded);
}

void COrbitVaneWnd::Relayout()
{
    // The same steps as Init's layout, repeated on each size change.
    if (auto* paint = dynamic_cast<GdiPaintModule*>(m_core.FindModule(MODULE_PAINT)))
        paint->Resize(m_clientWidth, m_clientHeight);
    auto* objects = dynamic_cast<ObjectModule*>(m_core.FindModule(MODULE_OBJECT));
    if (!objects)
        return;
    objects->SetViewCentre(m_clientWidth / 2, m_clientHeight / 2);
    objects->SetViewSize(m_clientWidth, m_clientHeight);
    if (m_root)
        m_root->SetRect({ 0, 0, m_clientWidth, m_clientHeight });
    objects->RedrawAll();
}

void COrbitVaneWnd::RunFrame()
{
    m_core.RunFrame();
    // Runs after the core frame, so the check sees what this frame drew.
    if (m_staleCheck)
        CheckStale();
}

void COrbitVaneWnd::CheckStale()
{
    // Not from a frame run inside another (which the core refuses), and not
    // while minimised, when the render pass waits.
    if (m_core.InFrame() || IsMinimised())
        return;
    auto* paint = dynamic_cast<GdiPaintModule*>(m_core.FindModule(MODULE_PAINT));
    auto* objects = dynamic_cast<ObjectModule*>(m_core.FindModule(MODULE_OBJECT));
    // Both modules are needed; otherwise the check is skipped for this frame.
    if (paint && objects)
        m_staleCheck->AfterFrame(*objects, *paint, m_core.GetTime());
}

size_t COrbitVaneWnd::StaleAreas() const
{
    return m_staleCheck ? m_staleCheck->Records() : 0;
}

bool COrbitVaneWnd::StaleCheckWaiting() const
{
    return m_staleCheck && m_staleCheck->WantsFrame();
}

void COrbitVaneWnd::OnSize(int width, int height)
{
    // A zero width or height, like an unchanged size, leaves the layout as it was.
    if (width == 0 || height == 0)
        return;
    if (width == m_clientWidth && height == m_clientHeight)
        return;
    m_clientWidth = width;
    m_clientHeight = height;
    Relayout();
}

void COrbitVaneWnd::OnPaint()
{
    // Only the parts the window asked for; a call of its own shows it all.
    const std::vector<Rect> areas = std::exchange(m_paintAreas, {});
    // The paint module receives the list through the message word; null asks for the whole frame.
    void* context = areas.empty() ? nullptr : const_cast<std::vector<Rect>*>(&areas);
    // No timing line unless a timed frame ran since the last paint: the frame timer sets
    // m_frameStartNs, and the end of this method clears it.
    if (m_frameTimes < 0 || m_frameStartNs == 0) {
        m_core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_PRESENT, ToWord(context), 0);
        return;
    }
    const int64_t cpu = NowNs(CLOCK_THREAD_CPUTIME_ID);
    const int64_t wall = NowNs(CLOCK_MONOTONIC);
    m_core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_PRESENT, ToWord(context), 0);
    const long long window = static_cast<long long>(m_clientWidth) * m_clientHeight;
    const long long shown = m_window.PresentedPixels();
    char line[200];
    m_shownCpuNs = NowNs(CLOCK_THREAD_CPUTIME_ID);
    // Entry time is reported only on the first timed paint after Create, then zeroed.
    const int64_t entryNs = m_createdCpuNs > 0 ? m_shownCpuNs - m_createdCpuNs : 0;
    m_createdCpuNs = 0;
    const int64_t faults = ThreadMinorFaults();
    // Faults, and below them decoded pictures, are counted since the previous shown frame; the new
    // totals become the next base.
    const int64_t wakeFaults = faults - std::exchange(m_shownFaults, faults);
    auto* paint = dynamic_cast<PaintModule*>(m_core.FindModule(MODULE_PAINT));
    const size_t decoded = paint ? paint->Pictures().DecodedUnaskedCount() : m_shownDecoded;
    const size_t wakeDecoded = decoded - std::exchange(m_shownDecoded, decoded);
    // Fields: frame start in ms; CPU time of frame plus present in µs; their wall time in µs; CPU
    // time before the frame in µs; presented and window pixels; entry CPU time in µs; then minor
    // faults and unasked decodes since the last shown frame.
    const int n = std::snprintf(line, sizeof line, "%lld %lld %lld %lld %lld %lld %lld %lld %zu\n",
        static_cast<long long>(m_frameStartNs / 1000000),
        static_cast<long long>((m_frameCpuNs + m_shownCpuNs - cpu) / 1000),
        static_cast<long long>((m_frameWallNs + NowNs(CLOCK_MONOTONIC) - wall) / 1000),
        static_cast<long long>(m_frameBeforeNs / 1000), shown, window, static_cast<long long>(entryNs / 1000),
        static_cast<long long>(wakeFaults), wakeDecoded);
    if (n > 0 && ::write(m_frameTimes, line, static_cast<size_t>(n)) < 0) {
        ::close(m_frameTimes); // the benchmark went: stop recording
        m_frameTimes = -1;
    }
    m_frameStartNs = 0;
}

void COrbitVaneWnd::OnDestroy()
{
    // The modules go first; the root belonged to the object module, so its pointer is dropped with
    // them.
    m_core.UnloadAllModules();
    m_root = nullptr;
    if (m_timerId)
        m_window.KillTimer(m_timerId);
    // 0 tells a frame still running that the window went, so ScheduleNextFrame sets no new timer.
    m_frameInterval = 0;
}

void COrbitVaneWnd::OnCopyData(const platform::CopyDataRecord& record)
{
    // Copied data goes to the root object only; without a root it is dropped.
    if (m_root)
        m_root->OnCopyData(record);
}

void COrbitVaneWnd::OnClose()
{
    m_window.Destroy();
}

// Hooks for other timers and messages; here they do nothing, and an unhandled message returns 0.
void COrbitVaneWnd::OnTimer(uint32_t) { }

intptr_t COrbitVaneWnd::OnMessage(uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

bool COrbitVaneWnd::SetTimer(uint32_t timerId, uint32_t intervalMs)
{
    // The frame timer's id is refused, so a caller cannot replace its callback.
    if (timerId == m_timerId && m_timerId != 0) {
        LogPrintf("COrbitVaneWnd: timer id %u is the engine's frame timer", timerId);
        return false;
    }
    return m_window.SetTimer(timerId, intervalMs, [this](uint32_t id) {
        // The handle is taken before the handler runs, so a window the handler closed is noticed.
        const platform::WindowHandle handle = m_window.Handle();
        OnTimer(id);
        // What the handler asked of the engine (objects drawn again, actions
        // begun, messages posted) is work the engine reports as due; a timer
        // that asked nothing of it costs no frame. The handler may have
        // closed the window.
        if (handle != 0 && platform::IsWindow(handle))
            ScheduleNextFrame();
    });
}

bool COrbitVaneWnd::KillTimer(uint32_t timerId)
{
    // The frame timer cannot be stopped through this call.
    if (timerId == m_timerId)
        return false;
    return m_window.KillTimer(timerId);
}

void COrbitVaneWnd::OnEvent(const platform::WindowEvent& event)
{
    using namespace platform;
    // Any event other than a paint or a destroy puts the frame timer back to the normal pace, so
    // input after an idle stretch is answered at once.
    if (event.message != kWmPaint && event.message != kWmDestroy)
        WakeFrames();
    switch (event.message) {
    case kWmPaint:
        // A paint without an area shows the whole frame.
        m_paintAreas.clear();
        // The areas come from the window's list; when that list is empty, the event's own
        // rectangle is used.
        if (event.width > 0 && event.height > 0) {
            for (const platform::Rect& part : m_window.PaintAreas())
                m_paintAreas.push_back(Rect { part.left, part.top, part.right, part.bottom });
            if (m_paintAreas.empty())
                m_paintAreas.push_back(Rect { event.x, event.y, event.x + event.width, event.y + event.height });
        }
        OnPaint();
        return;
    case kWmSize:
        OnSize(event.width, event.height);
        return;
    case kWmDestroy:
        OnDestroy();
        return;
    case kWmClose:
        OnClose();
        return;
    default:
        break;
    }
    // Input: nothing at all, not even the focus and capture, without the
    // input module.
    auto* input = dynamic_cast<InputModule*>(m_core.FindModule(MODULE_INPUT));
    if (!input)
        return;
    switch (event.message) {
    case kWmLButtonDown:
        // A left press takes the focus and captures the mouse, so the release arrives here even
        // outside the window; a right press captures without taking the focus.
        m_window.SetFocus();
        m_window.SetCapture();
        input->OnLButtonDown(event.x, event.y);
        return;
    case kWmLButtonUp:
        m_window.ReleaseCapture();
        input->OnLButtonUp(event.x, event.y);
        return;
    case kWmRButtonDown:
        m_window.SetCapture();
        input->OnRButtonDown(event.x, event.y);
        return;
    case kWmRButtonUp:
        m_window.ReleaseCapture();
        input->OnRButtonUp(event.x, event.y);
        return;
    default:
        DispatchWindowInput(*input, event);
        return;
    }
}

intptr_t COrbitVaneWnd::DispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Every message wakes the frames, as most events do.
    WakeFrames();
    switch (message) {
    case platform::kWmCopyData:
        if (lParam)
            OnCopyData(*reinterpret_cast<const platform::CopyDataRecord*>(lParam));
        // Reported as handled even when no record came with it.
        return 1;
    case platform::kWmClose:
        OnClose();
        return 0;
    default:
        return OnMessage(message, wParam, lParam);
    }
}

Point COrbitVaneWnd::ClientToScreen(Point client) const
{
    const platform::Point p = m_window.ClientToScreen(platform::Point { client.x, client.y });
    return Point { p.x, p.y };
}

Rect COrbitVaneWnd::GetCursorClip() const
{
    // With no clip set, the cursor is bounded by the desktop.
    if (auto clip = m_window.GetClipCursor())
        return Rect { clip->left, clip->top, clip->right, clip->bottom };
    const platform::Rect desktop = platform::DesktopRect();
    return Rect { desktop.left, desktop.top, desktop.right, desktop.bottom };
}

void COrbitVaneWnd::ClipCursor(const Rect& screen)
{
    const platform::Rect desktop = platform::DesktopRect();
    // A rectangle covering the whole desktop lifts the clip instead of setting it, which matches
    // what GetCursorClip reports when no clip is set.
    if (screen.left <= desktop.left && screen.top <= desktop.top && screen.right >= desktop.right
        && screen.bottom >= desktop.bottom) {
        m_window.ClipCursor(std::nullopt);
        return;
    }
    m_window.ClipCursor(platform::Rect { screen.left, screen.top, screen.right, screen.bottom });
}

bool COrbitVaneWnd::IsMinimised() const
{
    return m_window.IsMinimized();
}

} // namespace engine
