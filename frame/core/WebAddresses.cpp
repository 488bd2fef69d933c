/*
 * Builds and checks web addresses and opens them in the system browser. OpenUrlInBrowser checks
 * the address, shows the wait text, signs it and cuts it into a BrowserOpenRequest.
 * StartBrowserOpen passes that request to a background-work thread. On that thread LaunchBrowser
 * encodes and opens the address, and DeliverBrowserOpen posts the request back to the window.
 * Ownership of the request moves from the caller to the thread, then to the posted message or its
 * disposer, so it is freed exactly once.
 */
#include "frame/core/WebAddresses.h"

#include "frame/core/FrameConfig.h"
#include "frame/core/WaitCursor.h"
#include "platform/BackgroundWork.h"
#include "platform/IniFile.h"
#include "platform/OpenExternal.h"

#include <strings.h>

namespace frame {

namespace {

constexpr size_t kWaitTextAddressBytes = 32;

// The size check comes first, so strncasecmp never compares past the end of text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Every byte from 0x80 up is escaped, so each byte of a GBK character is escaped on its own. '%'
// is not in the list, so %XX sequences already in an address pass through unchanged.
bool NeedsEscape(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

// Reads from the [ADVERT] section; a missing key gives an empty string.
std::string TrimmedIniValue(const std::string& gameIniPath, std::string_view key)
{
    std::string value = platform::IniFile(gameIniPath).GetString("ADVERT", key, "");
    return TrimSpaces(value);
}

} // namespace

std::string AppendUrlQuery(std::string_view base, std::string_view query)
{
    std::string out(base);
    if (query.empty())
        return out;
    out += base.find('?') == std::string_view::npos ? '?' : '&';
    out += query;
    return out;
}

std::string SignQuery(int userId, std::string_view sign)
{
    return "uid=" + std::to_string(userId) + "&sign=" + std::string(sign);
}

std::string BuildSignedUrl(const WebSession& session, std::string_view address, bool sign)
{
    // Checked before fetchSign is called, so an unsigned address never waits for the lobby.
    if (!sign || session.standAlone)
        return std::string(address);
    // Without a fetchSign the query is still appended, as "uid=<id>&sign=" with an empty token.
    const std::string token = session.fetchSign ? session.fetchSign() : std::string();
    return AppendUrlQuery(address, SignQuery(session.userId, token));
}

bool IsWebAddress(std::string_view address)
{
    for (std::string_view scheme : { std::string_view("http://"), std::string_view("https://") }) {
        if (StartsWithNoCase(address, scheme))
            return address.size() > scheme.size();
    }
    return false;
}

std::string EncodeForBrowser(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // For example, a space becomes "%20" and the byte 0xB4 becomes "%B4": the high nibble,
        // then the low nibble, in upper-case hex.
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string BrowserWaitText(std::string_view address)
{
    return "正在打开" + GbkCut(address, kWaitTextAddressBytes) + "...";
}

std::string GetAdvertPageUrl(const std::string& gameIniPath, const RoomInfo& room, int gameId)
{
    std::string url = TrimmedIniValue(gameIniPath, "WWW3");
    if (url.empty())
        url = "http://" + room.AdvertHost() + "/advert/window/" + std::to_string(gameId) + "/vk.htm";
    return url;
}

std::string GetPayPageUrl(const std::string& gameIniPath)
{
    return TrimmedIniValue(gameIniPath, "Pay");
}

// ---- the browser launch ---------------------------------------------------------

bool OpenUrlInBrowser(const WebSession& session, std::string_view address, bool sign)
{
    // Checked before the cursor and the wait text, so a rejected address shows nothing.
    if (!IsWebAddress(address))
        return false;
    // Held for the whole call, including the possibly blocking fetchSign inside BuildSignedUrl.
    WaitCursor cursor;
    if (session.showWaitText)
        session.showWaitText(BrowserWaitText(address), kBrowserWaitSeconds);
    // Signing runs here, on the calling thread. Only the launch and the post run on the background
    // thread.
    return StartBrowserOpen(MakeBrowserOpenRequest(session.mainWindow, BuildSignedUrl(session, address, sign)));
}

std::unique_ptr<BrowserOpenRequest> MakeBrowserOpenRequest(platform::WindowHandle window, std::string_view address)
{
    auto job = std::make_unique<BrowserOpenRequest>();
    job->window = window;
    job->address = GbkCut(address, kBrowserAddressMax);
    return job;
}

void LaunchBrowser(BrowserOpenRequest& job)
{
    // The address is checked again here because any request can reach this function. Encoding
    // happens only at launch; the request keeps the unencoded address.
    job.started = IsWebAddress(job.address) && platform::OpenExternal(EncodeForBrowser(job.address));
}

void DisposeBrowserOpenPost(const platform::Message& message)
{
    // Runs when a posted WM_FRAME_URLOPENED is dropped unhandled, so the request is not leaked.
    delete reinterpret_cast<BrowserOpenRequest*>(message.wParam);
}

std::unique_ptr<BrowserOpenRequest> TakeBrowserOpenRequest(uintptr_t wParam)
{
    // Takes ownership back from the message; a wParam of 0 gives an empty pointer.
    return std::unique_ptr<BrowserOpenRequest>(reinterpret_cast<BrowserOpenRequest*>(wParam));
}

void DeliverBrowserOpen(std::unique_ptr<BrowserOpenRequest> job)
{
    BrowserOpenRequest* raw = job.get();
    // The pointer is released only after the post succeeds. If the post fails, the unique_ptr
    // frees the request when the function returns.
    if (raw
        && platform::PostMessage(raw->window, WM_FRAME_URLOPENED, reinterpret_cast<uintptr_t>(raw), 0,
            DisposeBrowserOpenPost))
        job.release(); // the window owns it now
}

bool StartBrowserOpen(std::unique_ptr<BrowserOpenRequest> job)
{
    if (!job)
        return false;
    // Background work: the program's end waits for the launch before
    // exit's teardown frees the window registry it posts to.
    return platform::BackgroundWork::Process().Start(
        [job = std::move(job)](const platform::BackgroundWork::StopTest&) mutable {
            LaunchBrowser(*job);
            DeliverBrowserOpen(std::move(job));
        });
}

} // namespace frame
