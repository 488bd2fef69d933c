#include "cards/CardGameApp.h"

#include "engine/objects/RectObject.h"
#include "frame/core/GameFrameCalls.h"
#include "net/Paths.h"
#include "platform/FileTypeRegistry.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Process.h"

#include <algorithm>
#include <system_error>

namespace cards {

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The card application made last, while it lives: with the frame's current
// application it answers Current() without a dynamic_cast, which the table
// asks for for every card it lays out.
CardGameApp* g_lastCardApp = nullptr;

} // namespace

CardGameApp::CardGameApp(std::string gameName, int defaultPort, int versionMajor, int versionMinor)
    : CGameFrameApp(std::move(gameName), defaultPort, versionMajor, versionMinor)
{
    g_lastCardApp = this;
}

CardGameApp::~CardGameApp()
{
    WaitForReplayFileType();
    if (g_lastCardApp == this)
        g_lastCardApp = nullptr;
}

CardGameApp* CardGameApp::Current()
{
    // The frame's current application is the one made last, so it is a card
    // application exactly when it is the card application made last.
    ::CGameFrameApp* current = ::CGameFrameApp::Current();
    return current && current == g_lastCardApp ? g_lastCardApp : nullptr;
}

bool CardGameApp::InitInstance()
{
    // Video first, while the program is still one thread: the file type is
    // registered on a thread of its own.
    HoldVideoForStart();
    RegisterReplayFileType();
    return CGameFrameApp::InitInstance();
}

int CardGameApp::ExitInstance()
{
    WaitForReplayFileType();
    return CGameFrameApp::ExitInstance();
}

void CardGameApp::PlayGameSound(const std::string& name, int /*flags*/)
{
    engine::RectObject* view = GetMainView();
    if (IsSoundOn() && view)
        view->PlaySound(name, 1, nullptr);
}

void CardGameApp::ParseCommandLine()
{
    std::string line = CommandLine();
    std::replace(line.begin(), line.end(), '"', ' ');
    line = Trimmed(line);
    // The line holds the arguments; a line that starts with the program's
    // own path (as a shell association may pass it) is read after it.
    std::string argument = line;
    const std::string self = platform::ExecutablePath();
    if (!self.empty() && line.compare(0, self.size(), self) == 0)
        argument = Trimmed(line.substr(self.size()));
    if (argument.empty() || !net::PathExists(argument, false))
        return;
    if (EndsWith(line, kReplayExtension))
        SetReplayMode(1);
    m_replayPath = argument;
}

void CardGameApp::OnNetworkError()
{
    if (IsStandAlone())
        return;
    if (frame::TableViewCalls* table = GetTableViewCalls()) {
        table->ResetCards();
        table->OnRoundStart();
    }
    SetRestartPending(true);
    ShowNoticeBox("您的网络出现了异常，请重新登录大厅。", 10, 0, "");
}

platform::FileType CardGameApp::ReplayFileType() const
{
    const std::string hallDir = Paths().GetHallDir();
    platform::FileType type;
    type.id = "kbzn-vududivi";
    type.mimeType = "application/x-vududivi";
    type.extension = kReplayExtension;
    type.comment = platform::Gbk::ToUtf8("觅友存盘文件");
    type.iconPath = platform::NativePath(hallDir + "share\\Image\\common\\replayico.ico");
    type.opener = platform::NativePath(hallDir + "Zovudave.exe");
    return type;
}

void CardGameApp::RegisterReplayFileType()
{
    WaitForReplayFileType();
    // The worker takes its own copy of the description: nothing of the
    // application is read off its thread.
    platform::FileType type = ReplayFileType();
    try {
        m_fileTypeWorker = std::thread([type] { platform::RegisterFileType(type); });
    } catch (const std::system_error&) {
        platform::RegisterFileType(type); // no thread to be had: here, then
    }
}

void CardGameApp::WaitForReplayFileType()
{
    if (m_fileTypeWorker.joinable())
        m_fileTypeWorker.join();
}

} // namespace cards
