#include "frame/core/CGameFrameApp.h"

#include "engine/controls/widgets/ModalPanel.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/RectObject.h"
#include "frame/core/CGameFrameWnd.h"
#include "frame/core/FormatLine.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/core/GameState.h"
#include "frame/core/HallRecords.h"
#include "frame/core/WaitDialog.h"
#include "frame/core/WireReader.h"
#include "net/DailyLog.h"
#include "platform/DesktopChannel.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Screen.h"
#include "platform/SdlVideo.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

CGameFrameApp* g_current = nullptr;

// The client's log: "Game<date>.log", lines ending CR LF, written to the file.
constexpr const char* kLogStem = "Game";
constexpr uint32_t kLogOptions = 0xA001D;

// The [CommColors] keys of the skin and their defaults, in accessor order.
struct ColorKey {
    const char* key;
    uint32_t fallback;
};
constexpr ColorKey kCommColors[7] = {
    { "AdvHeader", 0x355808 },
    { "AdvText", 0 },
    { "AdvBk", 0xE5F1E1 },
    { "AdvGrid", 0xD9E6D8 },
    { "PlayerViewHeader", 0 },
    { "PlayerViewText", 0 },
    { "TitleText", 0 },
};

} // namespace

CGameFrameApp::CGameFrameApp(std::string gameName, int defaultPort, int versionMajor, int versionMinor)
    : FrameRecordStore(std::move(gameName), defaultPort, versionMajor, versionMinor)
{
    g_current = this;
    m_paths = std::make_unique<frame::FramePaths>(GetGameName(), platform::ExecutableDir(), platform::SystemDirectory());
    SetMatchMode(platform::IniFile(m_paths->GetGameIniPath()).GetInt("Test", "IsMatch", 0) != 0);
    m_skinIniPath = m_paths->GetSkinIniPath();
    ReadCommColors();
}

CGameFrameApp::~CGameFrameApp()
{
    if (m_restartPending)
        RelaunchWithHallArgs();
    m_mainRegistration.reset();
    m_signWindow.reset();
    m_mainWindow.reset();
    StopCommThread();
    if (g_current == this)
        g_current = nullptr;
}

CGameFrameApp* CGameFrameApp::Current()
{
    return g_current;
}

void CGameFrameApp::ReadCommColors()
{
    const platform::IniFile skin(m_skinIniPath);
    for (size_t i = 0; i < std::size(kCommColors); ++i) {
        const std::string text = m_skinIniPath.empty() ? std::string() : skin.GetString("CommColors", kCommColors[i].key, "");
        m_colors[i] = frame::ParseRgbColor(text, kCommColors[i].fallback);
    }
}

// ---- start-up ---------------------------------------------------------------

void CGameFrameApp::HoldVideoForStart()
{
    if (!m_startVideo)
        m_startVideo = std::make_unique<platform::SdlVideoShare>();
}

bool CGameFrameApp::InitInstance()
{
    HoldVideoForStart();
    net::LogInit(kLogStem, kLogOptions);
    if (!IsStandAlone() && !ParseHallArgs(CommandLine())) {
        Fail(StartFailure::kNotFromLobby);
        const int answer = platform::MessageBox(nullptr, "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(dedur2.0)",
            GetGameName(), platform::kMbYesNo | platform::kMbIconInformation);
        if (answer == platform::kIdYes)
            StartHall();
        return false;
    }
    if (!ReachesScreen())
        return false;
    if (!StartCommThread()) {
        Fail(StartFailure::kCommThread);
        return false;
    }
    return ConnectServer() != 0;
}

int CGameFrameApp::ExitInstance()
{
    m_startVideo.reset();
    net::LogShutdown();
    StopCommThread();
    return platform::Application::ExitInstance();
}

void CGameFrameApp::SaveBeforeAbruptEnd(platform::AbruptEnd why)
{
    // The display may go before InitInstance names the log; the line
    // belongs in the client's log all the same.
    net::LogInit(kLogStem, kLogOptions);
    if (why == platform::AbruptEnd::kMainWindowDestroyed)
        net::LogMessage("the main window was destroyed by another X client: the program ends at once");
    else
        net::LogMessage("the display went: the program ends at once");
}

bool CGameFrameApp::ReachesScreen()
{
    // SDL falls back to its offscreen driver when no display answers at the
    // start ($DISPLAY unset, or its X server gone by then). Asked for
    // (SDL_VIDEODRIVER, as tests and headless runs do), it is what the
    // caller wants; otherwise the client would take its seat and play on
    // unseen, a player the lobby and the table count who sees nothing.
    if (!m_startVideo || !platform::SdlVideo::FellBackToNoScreen())
        return true;
    Fail(StartFailure::kNoScreen);
    const char* display = std::getenv("DISPLAY");
    const std::string line = (display && *display)
        ? frame::FormatLine("no screen to show the game on: the display \"%s\" cannot be reached (SDL's %s driver "
                            "instead); the program ends",
              display, platform::SdlVideo::DriverName())
        : frame::FormatLine("no screen to show the game on: DISPLAY is not set (SDL's %s driver instead); the program "
                            "ends",
              platform::SdlVideo::DriverName());
    std::fprintf(stderr, "%s: %s\n", GetGameName().c_str(), line.c_str());
    net::LogWriteLine(line.c_str());
    // The lobby started the client for its seat: told at once, as when the
    // server cannot be reached, it counts the player gone.
    NotifyHallClosing(0);
    return false;
}

int CGameFrameApp::ConnectServer()
{
    if (IsStandAlone())
        return 1;
    GameConnection* connection = GetConnection();
    if (!connection) {
        Fail(StartFailure::kServer);
        return 0;
    }
    ShowWaitText("正在连接游戏服务器......", true);
    connection->LoadProxySettings(GetHallIniPath());
    connection->SetCipherKey();
    connection->SetNotifyThread(m_commThread ? m_commThread->ThreadId() : 0);
    connection->SetProgramVersion(GetVersionMajor(), GetVersionMinor());

    bool proxyFailed = false;
    if (!connection->Connect("", GetServerHost(), GetServerPort(), proxyFailed)) {
        std::string text;
        if (proxyFailed) {
            text = frame::FormatLine("无法连接代理服务器【%s】，请检查设置是否正确。",
                connection->GetProxyHost().c_str());
            Fail(StartFailure::kProxy);
        } else {
            text = "无法连接游戏服务器，请稍后再试。";
            Fail(StartFailure::kServer);
        }
        ShowWaitText(text, true);
        PauseAfterFailure(2000);
        NotifyHallClosing(0);
        return 0;
    }

    std::string text;
    if (!connection->CheckVersion(text, m_newerMajor, m_newerMinor)) {
        Fail(StartFailure::kVersion);
        ShowWaitText(text, true);
        PauseAfterFailure(3000);
        NotifyHallClosing(0);
        return 0;
    }
    ShowWaitText("", false);
    return 1;
}

void CGameFrameApp::CloseConnection()
{
    if (GameConnection* connection = GetConnection())
        connection->Close();
}

void CGameFrameApp::LeaveTableAndClose()
{
    if (GameConnection* connection = GetConnection())
        connection->LeaveTable(GetUserId(), GetChair());
    CloseConnection();
}

void CGameFrameApp::PauseAfterFailure(int ms) const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(ms * m_pauseScale)));
}

// ---- the main window ----------------------------------------------------------

std::unique_ptr<CGameFrameWnd> CGameFrameApp::NewMainWindow()
{
    return std::make_unique<CGameFrameWnd>(*this);
}

bool CGameFrameApp::CreateMainWindow()
{
    // The engine's message and system-detail overlays are built on the
    // controls' modal panels, which the object layer cannot make itself.
    engine::InstallModalPanels();
    std::unique_ptr<CGameFrameWnd> window = NewMainWindow();
    // The screen's size and the window under one start of the video
    // subsystem: each start is a display connection of its own.
    const platform::SdlVideoShare video;
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    m_narrowScreen = screen.width < 801;
    const int width = screen.width;
    const int height = screen.height - 2 * platform::kCaptionHeight;
    if (!window || !window->Create(GetTitleText(), width, height) || !window->Init(CreateMainView())) {
        Fail(StartFailure::kMainWindow);
        m_startVideo.reset();
        return false;
    }
    // The window holds video now.
    m_startVideo.reset();
    window->GetWindow().Show(platform::ShowCommand::kShow);
    // The skin's icon for the window manager and the task bar; a skin
    // without one leaves the system's.
    window->SetIconFromPicture(CGameFrameWnd::kIconPicture);
    // Started from the lobby, the table comes up in front of it.
    window->GetWindow().BringToFront();
    m_mainWindow = std::move(window);
    // The lobby sends its records to this window.
    m_mainRegistration = std::make_unique<platform::DesktopRegistration>(platform::DesktopChannel::Desktop(),
        "KbZnFrame", m_mainWindow->GetWindow().Handle());
    AnnounceMainWindow(m_mainWindow->GetWindow().Handle());
    return true;
}

namespace {

// The main view until the frame's panels provide one: refreshed once the
// lobby's init data was accepted, it enters the table.
class FrameRootView : public engine::RectObject {
public:
    explicit FrameRootView(CGameFrameApp& app)
        : m_app(app)
    {
        SetName("GameFrame");
    }
    void OnRefresh() override { m_app.EnterRoom(); }

private:
    CGameFrameApp& m_app;
};

} // namespace

std::unique_ptr<engine::RectObject> CGameFrameApp::CreateMainView()
{
    return std::make_unique<FrameRootView>(*this);
}

// ---- the communication thread -------------------------------------------------

bool CGameFrameApp::StartCommThread()
{
    if (m_commThread)
        return true;
    // The wait dialog over the skin unless another display was asked for.
    auto thread = std::make_unique<CGameCommThread>(
        m_waitDisplayFactory ? m_waitDisplayFactory : MakeWaitDialogFactory(m_skinIniPath));
    if (!thread->Start()) {
        platform::MessageBox(nullptr, "通讯线程创建失败。", GetGameName(), platform::kMbOk | platform::kMbIconHand);
        return false;
    }
    m_commThread = std::move(thread);
    return true;
}

void CGameFrameApp::StopCommThread()
{
    if (!m_commThread)
        return;
    m_commThread->Stop();
    m_commThread.reset();
}

void CGameFrameApp::ShowWaitText(const std::string& text, bool show)
{
    if (!m_commThread)
        return;
    if (show)
        m_commThread->PostWaitText(text, 0);
    else
        m_commThread->PostHideWaitText();
}

void CGameFrameApp::ShowWaitTextTimed(const std::string& text, int seconds)
{
    if (m_commThread)
        m_commThread->PostWaitText(text, seconds);
}

// ---- the lobby and relaunching --------------------------------------------------

void CGameFrameApp::StartHall()
{
    const std::string hall = m_paths->GetHallExePath();
    if (hall.empty() || !platform::SpawnProgram(hall, std::nullopt)) {
        const std::string text = hall.empty() ? "找不到游戏大厅：runo.ini 中没有 [SYSTEM] ExePath。"
                                              : "无法启动游戏大厅：" + hall;
        platform::MessageBox(nullptr, text, GetGameName(), platform::kMbOk | platform::kMbIconHand);
    }
}

void CGameFrameApp::RelaunchWithHallArgs()
{
    platform::SpawnProgram(platform::ExecutablePath(), BuildRelaunchLine());
}

void CGameFrameApp::RelaunchSelf(const std::string& argument)
{
    BuildRelaunchLine(); // marks the stored argument as a relaunch
    platform::SpawnProgram(platform::ExecutablePath(), argument.substr(0, 1024));
}

// ---- the views ------------------------------------------------------------------

engine::COrbitVaneWnd* CGameFrameApp::GetMainWindow() const
{
    return m_mainWindow.get();
}

platform::WindowHandle CGameFrameApp::GetMainWindowHandle() const
{
    return m_mainWindow ? m_mainWindow->GetWindow().Handle() : 0;
}

engine::RectObject* CGameFrameApp::GetMainView() const
{
    return m_mainWindow ? m_mainWindow->GetRootObject() : nullptr;
}

const engine::ObjectModule* CGameFrameApp::MainViewModule() const
{
    // As the engine registered it (a game object answers its own module
    // lookup otherwise).
    const engine::EngineObject* root = GetMainView();
    return root ? root->GetObjectModule() : nullptr;
}

engine::EngineObject* CGameFrameApp::GetTableView() const
{
    return MainViewChild(m_tableView);
}

engine::EngineObject* CGameFrameApp::GetSystemPane() const
{
    return MainViewChild(m_systemPane);
}

engine::RectObject* CGameFrameApp::GetTableViewObject() const
{
    return MainViewChild(m_tableView);
}

engine::RectObject* CGameFrameApp::GetSystemPaneObject() const
{
    return MainViewChild(m_systemPane);
}

void CGameFrameApp::AttachMainView(engine::RectObject& view, frame::GameFrameCalls& calls)
{
    if (MayAttach(view))
        m_mainViewCalls = frame::ObjectHandle<frame::GameFrameCalls>(&view, &calls);
}

void CGameFrameApp::AttachTableView(engine::RectObject& view, frame::TableViewCalls* calls)
{
    if (!MayAttach(view))
        return;
    m_tableView = frame::ObjectHandle<engine::RectObject>::Of(&view);
    m_tableViewCalls = frame::ObjectHandle<frame::TableViewCalls>(&view, calls);
}

void CGameFrameApp::AttachSystemPane(engine::RectObject& pane)
{
    if (MayAttach(pane))
        m_systemPane = frame::ObjectHandle<engine::RectObject>::Of(&pane);
}

frame::GameFrameCalls* CGameFrameApp::GetMainViewCalls() const
{
    return MainViewChild(m_mainViewCalls);
}

frame::TableViewCalls* CGameFrameApp::GetTableViewCalls() const
{
    return MainViewChild(m_tableViewCalls);
}

namespace {

void SendEvent(engine::EngineObject* object, int code, intptr_t param)
{
    if (object)
        object->OnEvent(engine::EngineEvent(0, code, static_cast<engine::MessageWord>(param), 0));
}

} // namespace

void CGameFrameApp::SendToSystemPane(int code, intptr_t param) const
{
    SendEvent(GetSystemPane(), code, param);
}

void CGameFrameApp::SendToTableView(int code, intptr_t param) const
{
    SendEvent(GetTableView(), code, param);
}

// ---- the side pane's bars -----------------------------------------------------------

bool CGameFrameApp::MayAttach(const engine::EngineObject& view) const
{
    // Compared as the engine registered them (a game object answers its
    // own module lookup otherwise).
    const engine::EngineObject* root = m_mainWindow ? m_mainWindow->GetRootObject() : nullptr;
    return !root || view.GetObjectModule() == root->GetObjectModule();
}

template <class T>
T* CGameFrameApp::PaneChild(const frame::ObjectHandle<T>& handle) const
{
    const engine::EngineObject* pane = GetSystemPane();
    return pane ? handle.Get(*pane) : nullptr;
}

engine::EngineObject* CGameFrameApp::PaneChildObject(const frame::ObjectHandle<engine::EngineObject>& handle) const
{
    return PaneChild(handle);
}

void CGameFrameApp::AttachAdvertBar(engine::EngineObject& bar, frame::AdvertPageCalls& page)
{
    if (MayAttach(bar))
        m_advertBar = frame::ObjectHandle<frame::AdvertPageCalls>(&bar, &page);
}

void CGameFrameApp::AttachUserListBar(engine::EngineObject& bar)
{
    if (MayAttach(bar))
        m_userListBar = frame::ObjectHandle<engine::EngineObject>(&bar, &bar);
}

void CGameFrameApp::AttachInputBar(engine::EngineObject& bar)
{
    if (MayAttach(bar))
        m_inputBar = frame::ObjectHandle<engine::EngineObject>(&bar, &bar);
}

frame::AdvertPageCalls* CGameFrameApp::GetAdvertPage() const
{
    return PaneChild(m_advertBar);
}

void CGameFrameApp::AddSystemChatLine(const std::string& text) const
{
    SendToSystemPane(80000057, reinterpret_cast<intptr_t>(text.c_str()));
}

void CGameFrameApp::ShowMessageBox(const std::string& text, const frame::BoxEvent* ok,
    const frame::BoxEvent* cancel, int seconds, uint32_t flags, const std::string& head) const
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->ShowMessageBox(text, ok, cancel, seconds, flags, head);
}

void CGameFrameApp::ShowNoticeBox(const std::string& text, int seconds, uint32_t flags, const std::string& head) const
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->ShowConfirmBox(text, seconds, flags, head);
}

void CGameFrameApp::ShowResultBox(const std::string& text, const std::string& link, bool signedLink, int seconds,
    uint32_t flags, const std::string& head, const std::string& okPicture, const std::string& cancelPicture) const
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->ShowConfirmBoxEx(text, link, signedLink, seconds, flags, head, okPicture, cancelPicture);
}

// ---- the record store's hooks ---------------------------------------------------

void CGameFrameApp::RefreshAdvertBar()
{
    const engine::EngineObject* pane = GetSystemPane();
    SendEvent(pane ? m_advertBar.GetObject(*pane) : nullptr, 80000054, 0);
}

void CGameFrameApp::RefreshUserList()
{
    SendEvent(PaneChildObject(m_userListBar), 80000055, 0);
}

void CGameFrameApp::RefreshUserListAll()
{
    SendEvent(PaneChildObject(m_userListBar), 80000056, 0);
}

void CGameFrameApp::ShowSelectedPlayerDetail()
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->ShowSelectedPlayerDetail();
}

void CGameFrameApp::OnSilverNotice(const uint8_t* data, size_t size)
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnSilverNotice(data, size);
}

void CGameFrameApp::OnServerText(const uint8_t* data, size_t size)
{
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnServerText(data, size);
}

void CGameFrameApp::OnMatchRankingSorted()
{
    SendToSystemPane(80000022);
    SendToTableView(80000022);
}

int CGameFrameApp::GetDetailPanelUserId() const
{
    frame::GameFrameCalls* view = GetMainViewCalls();
    return view ? view->DetailPanelUserId() : 0;
}

// ---- enter and match replies ------------------------------------------------------

namespace {

// The enter replies treat an unknown chair (-1) as chair 0.
void DefaultChair(frame::FrameRecordStore& store)
{
    if (store.GetChair() == -1)
        store.SetOwnChair(0);
}

} // namespace

void CGameFrameApp::OnEnterReply210200(const uint8_t* data, size_t size)
{
    DefaultChair(*this);
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnEnterGameReply(data, size);
}

void CGameFrameApp::OnEnterReply210210(const uint8_t* data, size_t size)
{
    DefaultChair(*this);
    BeginGame();
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnEnterLookOnReply(data, size);
}

void CGameFrameApp::OnEnterReply210220(const uint8_t* data, size_t size)
{
    DefaultChair(*this);
    BeginGame();
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnEnterReplyAlt(data, size);
}

void CGameFrameApp::OnMatchReply210500(const uint8_t* data, size_t size)
{
    DefaultChair(*this);
    // {0 the first 260 bytes of match seat 0, 260 MatchStateBlock (68),
    // 296 rank points needed for the next level}
    constexpr size_t kSeatPart = 260;
    constexpr size_t kNextLevelAt = 296;
    frame::MatchSeatRecord* seat = GetMatchSeat(0);
    if (seat && data && size >= kSeatPart + frame::MatchStateBlock::kSize) {
        std::copy(data, data + kSeatPart, seat->MutableBytes().begin());
        GetMatchStateBlock().Load(data + kSeatPart, frame::MatchStateBlock::kSize);
        if (size >= kNextLevelAt + 4)
            seat->SetNextLevelPoints(frame::LoadLe32(data + kNextLevelAt));
        if (frame::PlayerRecord* player = GetSeatPlayer(0)) {
            player->Clear();
            MatchSeatToPlayer(*player, *seat, 0, GetTableNo());
        }
    }
    if (frame::GameFrameCalls* view = GetMainViewCalls())
        view->OnMatchEnterReply(data, size);
}

#define FORWARD_MATCH_REPLY(id, call)                                         \
    void CGameFrameApp::OnMatchReply##id(const uint8_t* data, size_t size)    \
    {                                                                         \
        if (frame::GameFrameCalls* view = GetMainViewCalls())                 \
            view->call(data, size);                                           \
    }
FORWARD_MATCH_REPLY(210521, ShowNotSignedUp)
FORWARD_MATCH_REPLY(210531, ShowWashout)
FORWARD_MATCH_REPLY(210534, ShowMatchEnded)
FORWARD_MATCH_REPLY(210540, ShowMatchLate)
FORWARD_MATCH_REPLY(210533, ShowMatchStarted)
FORWARD_MATCH_REPLY(210536, ShowMatchSystemCancel)
FORWARD_MATCH_REPLY(210537, ShowMatchSelfCancel)
FORWARD_MATCH_REPLY(210538, ShowWaitSignUpCheck)
FORWARD_MATCH_REPLY(210539, ShowMatchRejected)
#undef FORWARD_MATCH_REPLY

void CGameFrameApp::OnMatchReply210530(const std::string& text)
{
    ShowWaitText(text, true);
    PauseAfterFailure(5000);
    ShowWaitText("", false);
    if (m_mainWindow)
        m_mainWindow->GetWindow().PostMessage(platform::kWmClose, 0, 0);
}

// ---- silver limits and allowances ---------------------------------------------------

namespace {

// The difference between two 32-bit amounts is worked out in 64 bits: it
// reaches 2^32 - 1, which no 32-bit field holds.
std::string Format(const char* format, int a, int b, int64_t c)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// {8 silver carried, 12 the room's limit} of a carry refusal: the limit is
// an amount of silver, the silver carried may be below 0 (a player in debt,
// down to the lowest the field holds), and the refusal names the side of the
// limit it is on (below it when too little is carried). Anything else is
// logged and asks nothing.
bool ReadCarryLimit(const uint8_t* data, size_t size, bool tooLittle, int& carried, int& limit, int64_t& difference)
{
    const frame::WireReader body(data, size);
    carried = body.Int(8);
    limit = body.Int(12);
    difference = tooLittle ? int64_t { limit } - carried : int64_t { carried } - limit;
    if (body.Has(16) && limit >= 0 && difference > 0)
        return true;
    net::LogMessage("carry refusal: %d carried against a limit of %d; no question", carried, limit);
    return false;
}

} // namespace

void CGameFrameApp::PromptCarryMinSilver(const uint8_t* data, size_t size)
{
    int carried = 0;
    int limit = 0;
    int64_t difference = 0;
    if (!ReadCarryLimit(data, size, true, carried, limit, difference))
        return;
    PromptSafeBoxTransfer("对不起，您的银子不够啦！", "vkf没钱",
        Format("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%" PRId64 "两,是否从保险箱划银？", limit, carried,
            difference),
        limit, difference);
}

void CGameFrameApp::PromptCarryMaxSilver(const uint8_t* data, size_t size)
{
    int carried = 0;
    int limit = 0;
    int64_t difference = 0;
    if (!ReadCarryLimit(data, size, false, carried, limit, difference))
        return;
    PromptSafeBoxTransfer("客官，您的银子也太多了，快去存起来吧！", "vkf财神",
        Format("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%" PRId64 "两,是否将银子存入保险箱？", limit, carried,
            difference),
        limit, difference);
}

void CGameFrameApp::PromptSafeBoxTransfer(const std::string& refusal, const std::string& refusalHead,
    const std::string& question, int limit, int64_t difference)
{
    // OK would move the difference in one transfer, whose amount is a
    // 32-bit field: a larger one cannot be moved, and a question whose OK
    // ends in nothing is worse than saying why the game does not start.
    if (!IsSafeBoxTransferAllowed() || difference > std::numeric_limits<int32_t>::max()) {
        ShowNoticeBox(refusal, 10, 0x30, refusalHead);
        return;
    }
    const engine::EngineObject* input = PaneChildObject(m_inputBar);
    if (!input)
        return;
    // OK asks the input bar to move the limit between safe box and game.
    const frame::BoxEvent ok { static_cast<uint32_t>(input->GetId()), 80000076, limit, 0 };
    ShowMessageBox(question, &ok, nullptr, 10, 0x35, "vkf财神");
}

namespace {

// The server's text whole: a fixed buffer would cut it, maybe inside a
// character.
std::string ChatLine(const std::string& text)
{
    return frame::FormatLine(" <z=qh系统通知> <c=255>%s\r\n", text.c_str());
}

} // namespace

void CGameFrameApp::OnAllowanceConfigReply(bool ok, const std::string& text, int, const uint8_t*)
{
    if (!ok)
        AddSystemChatLine(ChatLine(text.empty() ? "获取低保活动配置失败!" : text));
}

void CGameFrameApp::OnAllowanceReply(bool ok, const std::string& text, int, int, int amount)
{
    if (ok) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "已赠送银子%d两到%s中!", amount, "游戏");
        ShowMessageBox(buffer, nullptr, nullptr, 10, 0x34, "vkf财神");
        return;
    }
    AddSystemChatLine(ChatLine(text.empty() ? "领取银子失败!" : text));
}

// ---- what the notification handler needs ------------------------------------------

int CGameFrameApp::GetExitRequestCount() const
{
    // The hook is not const for the layers that implement it; asking for
    // the state changes nothing.
    const GameState* state = const_cast<CGameFrameApp*>(this)->GetGameState();
    return state ? state->GetExitRequestCount() : 0;
}

void CGameFrameApp::SetAdvertText(std::string_view text)
{
    constexpr size_t kAdvertTextMax = 255;
    m_advertText = frame::GbkCut(text, kAdvertTextMax);
}
