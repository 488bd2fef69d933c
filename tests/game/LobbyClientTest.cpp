// The client beside its lobby, as KbZn runs: what the enter reply, the
// lobby's data and the welcome bring about (the idle kick armed, the advert
// page and the room's notice loaded, the window in front), the advert
// page's own links, the complaint button and the user list reaching the
// lobby, calls of players the client holds no record of, the boards and
// score tab that the entry fills in, the lobby's figure pictures where the
// skin has none, and the splitter's arrows.

#include "tests/game/LobbyClientHost.h"

#include "cards/CardPlayerBoard.h"
#include "cards/CardTableView.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/PictureData.h"
#include "engine/modules/PaintModule.h"
#include "engine/objects/CanvasObject.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/GameTableView.h"
#include "frame/ui/SplitterBar.h"
#include "frame/ui/WebPageCtrl.h"
#include "frame/ui/AdvertBar.h"
#include "frame/ui/MainViewProtocol.h"
#include "frame/ui/FramePopupMenu.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/SafeBoxDialogs.h"
#include "frame/ui/UserListBar.h"
#include "platform/HtmlView.h"
#include "table/FriendRecords.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendPlayerBoard.h"
#include "game/FriendTableView.h"
#include "tests/game/FriendBodies.h"
#include "tools/pack/PackWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

using clienttest::LobbyClientTest;
using clienttest::Log;

std::string Words(std::initializer_list<int32_t> words, size_t size)
{
    std::string out(size, '\0');
    size_t at = 0;
    for (int32_t w : words) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(w) >> (8 * i)) & 0xFF);
        at += 4;
    }
    return out;
}

bool Contains(const Log& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A page of link bands 30 pixels high, one under the other from the top.
std::string LinkBands(std::initializer_list<std::pair<std::string, std::string>> links)
{
    std::string page = "<body style=\"margin:0\">";
    for (const auto& [href, text] : links)
        page += "<a href=\"" + href + "\" style=\"display:block;height:30px;background-color:#00ff00\">" + text
            + "</a>";
    return page + "</body>";
}

TEST_F(LobbyClientTest, EnteringArmsTheIdleKickFromTheEnterReply)
{
    // A room that sends idle players away, after 3 seconds.
    options.roomOptionsB = 0x40 | 0x80;
    enterInfo.replace(kIdleSecondsAt, 4, Words({ 3 }, 4));
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* table = dynamic_cast<frame::GameTableView*>(app->GetTableView());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetIdleKickSeconds(), 3);
    EXPECT_NE(table->GetIdleKickAction(), 0u) << "the start button arms the kick";

    const std::string kick = "notice vkf抱歉|由于您长时间没有开始游戏，系统请您离开游戏";
    EXPECT_FALSE(Contains(app->log, kick));
    Run(3200);
    EXPECT_TRUE(Contains(app->log, kick));
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), kick), 1);
    EXPECT_EQ(table->GetIdleKickAction(), 0u);
}

// The pictures the table's window is built with were asked for while the
// program started, from the skin's packs, before the window existed: building
// it decodes none that nobody asked for ahead (a picture added to the table
// and left out of the list would be decoded there, at the entry).
TEST_F(LobbyClientTest, BuildingTheTableDecodesNoPictureNotAskedForAhead)
{
    size_t unasked = 0;
    size_t filed = 0;
    afterStart = [&] {
        auto* paint = dynamic_cast<engine::PaintModule*>(app->GetMainWindow()->GetCore().FindModule(engine::MODULE_PAINT));
        ASSERT_NE(paint, nullptr);
        unasked = paint->Pictures().DecodedUnaskedCount();
        filed = paint->Pictures().Size();
    };
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    EXPECT_GT(filed, 0u) << "the window was built with the skin's pictures";
    EXPECT_EQ(unasked, 0u);
}

// The main window carries the skin's game icon, for the window manager and
// the task bar, pixel for pixel with its transparency.
TEST_F(LobbyClientTest, TheMainWindowTakesTheSkinsIcon)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* root = dynamic_cast<engine::GameObject*>(app->GetMainWindow()->GetRootObject());
    ASSERT_NE(root, nullptr);
    engine::PictureDesc picture;
    root->LookupPicture(&picture, "GameIcon", 0);
    ASSERT_NE(picture.record, nullptr) << "the skin draws the game icon";
    ASSERT_EQ(picture.record->flags & engine::kPicturePalette, 0u);

    const platform::Window::Icon& icon = app->GetMainWindow()->GetWindow().GetIcon();
    ASSERT_EQ(icon.width, picture.width);
    ASSERT_EQ(icon.height, picture.height);
    ASSERT_EQ(icon.pixels.size(), static_cast<size_t>(icon.width) * icon.height);
    int clear = 0;
    int opaque = 0;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const uint8_t* p = picture.record->pixels.data() + *engine::PicturePixelOffset(*picture.record, 0, x, y);
            const uint32_t expected = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | uint32_t { p[3] } << 24;
            const uint32_t got = icon.pixels[static_cast<size_t>(y) * icon.width + x];
            ASSERT_EQ(got, expected) << "at " << x << "," << y;
            clear += (got >> 24) == 0;
            opaque += (got >> 24) == 0xFF;
        }
    }
    EXPECT_GT(clear, 0) << "the icon's corners show through";
    EXPECT_GT(opaque, 0);
}

TEST_F(LobbyClientTest, EnteringLoadsTheAdvertPageOnceAndShowsTheRoomsNotice)
{
    Serve("advert/window/7/vk.htm", LinkBands({ { "next.htm", "next" } }));
    Serve("notify/game/7.txt", "<notify>今天的通知：欢迎光临</notify>");
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    EXPECT_GE(app->GetMainWindow()->GetWindow().TimesBroughtToFront(), 1);

    auto* bar = PaneChild<frame::AdvertBar>(frame::kAdvertBarName);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetPage(), nullptr);
    ASSERT_NE(bar->GetPage()->View(), nullptr);
    const std::string page = "http://" + WebHost() + "/advert/window/7/vk.htm";
    EXPECT_TRUE(RunUntil([&] { return WebRequests("/advert/window/7/vk.htm") > 0 && !bar->GetPage()->View()->IsBusy(); }));
    EXPECT_EQ(bar->GetPage()->View()->Url(), page);

    EXPECT_TRUE(RunUntil([&] { return ChatText().find("今天的通知：欢迎光临") != std::string::npos; }))
        << ChatText();
    Run(1000);
    EXPECT_EQ(WebRequests("/advert/window/7/vk.htm"), 1);
}

TEST_F(LobbyClientTest, AdvertPageLinksReachTheLobbyAndOpenInPlaceSigned)
{
    const std::string host = WebHost();
    Serve("advert/window/7/vk.htm",
        LinkBands({ { "qheapp://changeclothing/", "clothes" }, { "QHEAPP://becomemember/", "member" },
            { "qheold://" + host + "/old.htm?from=page", "old" }, { "qhenew://" + host + "/new.htm", "new" } }));
    Serve("old.htm", LinkBands({ { "advert/window/7/vk.htm", "back" } }));
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* bar = PaneChild<frame::AdvertBar>(frame::kAdvertBarName);
    ASSERT_NE(bar, nullptr);
    frame::WebPageCtrl* page = bar->GetPage();
    ASSERT_TRUE(RunUntil([&] { return WebRequests("/advert/window/7/vk.htm") > 0 && !page->View()->IsBusy(); }));
    Run(200);
    // The page shows once its tab is chosen, and again after the window
    // has laid its panes out anew.
    Click(bar->GetAdvertTab());
    ASSERT_TRUE(bar->IsPageVisible());
    app->GetMainWindow()->Relayout();
    Run(100);
    EXPECT_TRUE(page->IsShown());
    const double left = page->Canvas()->GetLeft() + 20;
    const double top = page->Canvas()->GetTop();
    auto band = [&](int k) { return top + 30 * k + 15; };

    Click(left, band(0));
    const auto clothes = LobbyPosted(frame::WM_HALL_CHANGECLOTHING);
    ASSERT_TRUE(clothes);
    EXPECT_EQ(clothes->wParam, static_cast<uintptr_t>(kUserId));
    EXPECT_EQ(clothes->lParam, 0);
    Click(left, band(1));
    const auto member = LobbyPosted(frame::WM_HALL_BECOMEMEMBER);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->wParam, static_cast<uintptr_t>(kUserId));

    // In place, as an http address with the user's signature.
    Click(left, band(2));
    EXPECT_TRUE(RunUntil([&] { return WebRequests("/old.htm?from=page&uid=10001&sign=") > 0; }));
    EXPECT_TRUE(RunUntil([&] { return !page->View()->IsBusy(); }));
    EXPECT_EQ(page->View()->Url().rfind("http://" + host + "/old.htm?from=page&uid=10001&sign=", 0), 0u)
        << page->View()->Url();
    EXPECT_TRUE(LobbyPosted(frame::WM_HALL_GETSIGN));

    // Back on the advert page: the new-window link goes to the system's
    // browser (none here), never into the page.
    Click(left, band(0));
    ASSERT_TRUE(RunUntil([&] { return WebRequests("/advert/window/7/vk.htm") > 1 && !page->View()->IsBusy(); }));
    Run(200);
    Click(left, band(3));
    EXPECT_TRUE(RunUntil([&] {
        for (const std::string& text : waitTexts->Take())
            if (text.find("http://" + host + "/new.htm") != std::string::npos)
                return true;
        return false;
    }));
    Run(500);
    EXPECT_EQ(WebRequests("/new.htm"), 0);
    EXPECT_EQ(page->View()->Url(), "http://" + host + "/advert/window/7/vk.htm");
}

TEST_F(LobbyClientTest, ComplaintButtonHandsTheComplaintPageToTheLobby)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* input = PaneChild<frame::InputBar>(frame::kInputBarName);
    ASSERT_NE(input, nullptr);
    // Emoticons, clear, screenshot, complaint.
    Click(input->GetButton(3));
    std::vector<frame::HallTextMessage> texts;
    EXPECT_TRUE(RunUntil([&] {
        texts = LobbyTexts();
        return !texts.empty();
    }));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text(), "http://service.kbzn.example/advice.aspx?gameid=7");
    EXPECT_EQ(texts[0].Value(), 1);
    EXPECT_EQ(texts[0].UserId(), kUserId);
}

TEST_F(LobbyClientTest, UserListShowsAPlayersDetailsThroughTheLobby)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* list = PaneChild<frame::UserListBar>(frame::kUserListBarName);
    ASSERT_NE(list, nullptr);
    frame::UserListBlock* block = list->GetBlock();
    ASSERT_NE(block, nullptr);
    int row = -1;
    for (int i = 0; i < block->GetRowCount(); ++i)
        if (block->GetRowUserId(i) == kOtherId)
            row = i;
    ASSERT_GE(row, 0);
    engine::PictureDesc picture;
    block->LookupPicture(&picture, "UserListBlock", 0);
    ASSERT_GT(picture.height, 0);
    const double x = block->GetLeft() + 20;
    const double y = block->GetTop() + picture.height * row + picture.height / 2.0;

    auto shown = [&] {
        std::vector<tools::LobbyEvent> events;
        for (const tools::LobbyEvent& e : lobby->Events())
            if (e.kind == tools::LobbyEvent::Kind::kPosted && e.message == frame::WM_HALL_SHOWPLAYER)
                events.push_back(e);
        return events;
    };
    // A left press on the row.
    Click(x, y);
    EXPECT_TRUE(RunUntil([&] { return shown().size() == 1; }));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].wParam, lobby->ClientWindow());
    EXPECT_EQ(shown()[0].lParam, kOtherId);
    EXPECT_EQ(block->GetSelectedRow(), row);

    // The row's menu, "查看详细".
    Click(x, y, true);
    frame::FramePopupMenu* menu = block->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsShown());
    Click(menu->GetItem(frame::UserListBlock::kEntryDetails));
    EXPECT_TRUE(RunUntil([&] { return shown().size() == 2; }));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].lParam, kOtherId);
    EXPECT_FALSE(menu->IsShown());
}

// The rows' heads are the lobby's character pictures, loaded from its
// character folders; a figure without a picture shows the first figure's.
TEST_F(LobbyClientTest, UserListHeadsAreTheLobbysCharacterPictures)
{
    constexpr int kThirdId = 10003;
    constexpr uint32_t kFigureColour = 0x3366CC; // 0xRRGGBB
    prepareLobby = [&] {
        frame::HallInitGame init = lobby->DefaultInitGame();
        ASSERT_EQ(init.seated.size(), 2u);
        init.seated[0].SetFigure(41); // a picture in the lobby's folder
        init.seated[1].SetFigure(99); // none anywhere
        frame::PlayerRecord third = init.seated[1];
        third.SetUserId(kThirdId);
        third.SetChair((options.chair + 2) % 4);
        third.SetFigure(0);
        init.seated.push_back(third);
        lobby->SetInitGame(init);
        const std::filesystem::path folder
            = std::filesystem::path(lobby->HallDir()) / "Share" / "Image" / "Character" / "41";
        std::filesystem::create_directories(folder);
        const std::vector<uint8_t> png
            = tools::EncodePng(tools::DrawPicture(32, 32, 1, [](int, int, int) { return 0xFF000000u | kFigureColour; }));
        std::ofstream(folder / "32x32.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    };
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* list = PaneChild<frame::UserListBar>(frame::kUserListBarName);
    ASSERT_NE(list, nullptr);
    frame::UserListBlock* block = list->GetBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(list->GetColumns().at(0).kind, frame::kColumnNameAndHead);
    engine::CanvasObject* canvas = block->GetCanvas();
    auto rowOf = [&](int userId) {
        for (int i = 0; i < block->GetRowCount(); ++i)
            if (block->GetRowUserId(i) == userId)
                return i;
        return -1;
    };
    // The middle of a row's head box (32 x 30 at 1, 1), pixel by pixel
    // as 0xRRGGBB.
    auto head = [&](int userId) {
        std::vector<uint32_t> pixels;
        const int row = rowOf(userId);
        if (row < 0)
            return pixels;
        const int width = canvas->GetBufferWidth();
        const uint8_t* p = canvas->GetPixels();
        for (int y = 10; y < 22; ++y)
            for (int x = 11; x < 23; ++x) {
                const uint8_t* px = p + 4 * (static_cast<size_t>(row * block->GetRowHeight() + y) * width + x);
                pixels.push_back(static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0]);
            }
        return pixels;
    };
    ASSERT_FALSE(head(kThirdId).empty());
    // The figure's own picture, its colour as the blit leaves it.
    const std::vector<uint32_t> own = head(kUserId);
    ASSERT_FALSE(own.empty());
    auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [&](uint32_t pixel) {
        for (int shift : { 0, 8, 16 })
            if (std::abs(channel(pixel, shift) - channel(kFigureColour, shift)) > 2)
                return false;
        return true;
    })) << std::hex << own.front();
    EXPECT_EQ(head(kOtherId), head(kThirdId)) << "the first figure's picture";
    const std::vector<uint32_t> third = head(kThirdId);
    EXPECT_NE(std::count(third.begin(), third.end(), third.front()), static_cast<long>(third.size()))
        << "a picture, not the row's plain background";
}

// Every place that shows a figure names its picture through the main view:
// a figure the skin lacks is loaded from the lobby's character folder, on
// the own board's plate, as its large figure beside the board, and on the
// result box.
TEST_F(LobbyClientTest, FiguresTheSkinLacksShowTheLobbysPicturesAtTheTable)
{
    constexpr int kFigure = 41;
    constexpr uint32_t kSmall = 0x3366CC; // 0xRRGGBB
    constexpr uint32_t kLarge = 0xCC6633;
    prepareLobby = [&] {
        frame::HallInitGame init = lobby->DefaultInitGame();
        ASSERT_FALSE(init.seated.empty());
        ASSERT_EQ(init.seated[0].UserId(), kUserId);
        init.seated[0].SetFigure(kFigure);
        lobby->SetInitGame(init);
        const std::filesystem::path folder = std::filesystem::path(lobby->HallDir()) / "Share" / "Image" / "Character"
            / std::to_string(kFigure);
        std::filesystem::create_directories(folder);
        const struct {
            const char* file;
            int width;
            int height;
            uint32_t colour;
        } files[] = { { "32x32.png", 32, 32, kSmall }, { "135x270.png", 135, 270, kLarge } };
        for (const auto& f : files) {
            const std::vector<uint8_t> png = tools::EncodePng(
                tools::DrawPicture(f.width, f.height, 1, [&](int, int, int) { return 0xFF000000u | f.colour; }));
            std::ofstream(folder / f.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    };
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* view = dynamic_cast<game::FriendTableView*>(app->GetTableView());
    ASSERT_NE(view, nullptr);
    // A canvas's pixel (0xBBGGRR) against a colour (0xRRGGBB), as the blit
    // leaves it.
    auto shows = [](const engine::CanvasObject* canvas, int x, int y, uint32_t colour) {
        if (!canvas || x >= canvas->GetBufferWidth() || y >= canvas->GetBufferHeight())
            return false;
        const uint32_t pixel = canvas->GetPixel(x, y);
        for (int shift : { 0, 8, 16 })
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> (16 - shift)) & 0xFF))
                > 2)
                return false;
        return true;
    };
    cards::CardPlayerBoard* own = nullptr;
    for (int position = 0; position < 4; ++position)
        if (cards::CardPlayerBoard* board = view->GetPlayerBoard(position); board && board->GetChair() == options.chair)
            own = board;
    ASSERT_NE(own, nullptr);
    const engine::CanvasObject* plate = own->GetBoardCanvas();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(shows(plate, 80 + 16, plate->GetBufferHeight() - 33 + 16, kSmall)) << "the plate's portrait";
    auto* ownFigure = dynamic_cast<game::FriendPlayerBoard*>(own);
    ASSERT_NE(ownFigure, nullptr);
    EXPECT_TRUE(own->IsCharacterFigureShown());
    EXPECT_TRUE(shows(ownFigure->GetGameFigure(), 67, 135, kLarge)) << "the large figure";

    // A round ends: the own chair's row, the first, shows its portrait.
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    ASSERT_TRUE(Hold([&] { return app->IsInGame(); }));
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    const game::ResultBox& box = view->GetResultBox();
    ASSERT_TRUE(RunUntil([&] { return box.Panel() && box.Panel()->IsShown(); }));
    EXPECT_TRUE(shows(box.FigureSpot(0), 16, 16, kSmall)) << "the result box's portrait";
}

// The splitter beside the side pane shows the skin's arrow, and the other
// arrow once pressed has folded the pane away.
TEST_F(LobbyClientTest, TheSplitterShowsItsArrowEitherWay)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* main = dynamic_cast<frame::GameFrame*>(app->GetMainView());
    ASSERT_NE(main, nullptr);
    frame::SplitterBar* splitter = main->GetSplitter();
    ASSERT_NE(splitter, nullptr);
    engine::CanvasObject* arrow = splitter->GetArrowCanvas();
    ASSERT_NE(arrow, nullptr);
    // The arrow's pixels, those the colour key leaves transparent as 0.
    auto drawn = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < arrow->GetBufferHeight(); ++y)
            for (int x = 0; x < arrow->GetBufferWidth(); ++x)
                pixels.push_back(arrow->GetPixelAlpha(x, y) ? 0xFF000000u | arrow->GetPixel(x, y) : 0u);
        return pixels;
    };
    auto inked = [](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    };
    ASSERT_TRUE(arrow->IsShown());
    const std::vector<uint32_t> shown = drawn();
    EXPECT_GT(inked(shown), static_cast<long>(shown.size() / 2)) << "the pane's arrow is drawn";

    Click(arrow);
    ASSERT_EQ(splitter->GetCollapsed(), 1);
    Input(platform::kWmMouseMove, 5, 5); // off the arrow: its plain frame
    const std::vector<uint32_t> collapsed = drawn();
    EXPECT_GT(inked(collapsed), static_cast<long>(collapsed.size() / 2)) << "the folded pane's arrow is drawn";
    EXPECT_NE(collapsed, shown);
}

// Chat texts longer than a line holds (255 bytes) are cut between
// characters: here the 255th byte starts a character, which goes whole.
TEST_F(LobbyClientTest, LongChatTextsAreCutBetweenCharacters)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const std::string kept(254, 'a');
    const std::string text = kept + "中文";
    // 201210: user id at 0, text at 48; 211200: user id at 0, kind at 8
    // (2 a text, 8 a player's line), text at 36.
    ASSERT_TRUE(server.Push(201210, Words({ kOtherId }, 48) + text + std::string(1, '\0')));
    ASSERT_TRUE(server.Push(211200, Words({ kOtherId, 0, 2 }, 36) + text + std::string(1, '\0')));
    ASSERT_TRUE(server.Push(211200, Words({ kOtherId, 0, 8 }, 36) + text + std::string(1, '\0')));
    // Known to nobody, only stamped: once it is, the lines are in.
    ASSERT_TRUE(server.Push(299990, ""));
    ASSERT_TRUE(RunUntil([&] { return app->GetNotifyHandler()->GetLastId() == 299990; }));
    const std::string chat = ChatText();
    EXPECT_NE(chat.find("对手说: " + kept + "\n" + kept + " 对手说: " + kept), std::string::npos) << chat;
    EXPECT_TRUE(chat.ends_with(" 对手说: " + kept)) << chat;
}

TEST_F(LobbyClientTest, CallsOfPlayersWithoutARecordStillShow)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    // From a player the client has no record of, to oneself.
    ASSERT_TRUE(server.Push(201200, Words({ 4242, 1, 5, 0, kUserId }, 40)));
    EXPECT_TRUE(RunUntil([&] { return Contains(app->log, "sound SndAhoo"); }));
    EXPECT_NE(ChatText().find("呼叫 玩家10001"), std::string::npos) << ChatText();
    // From oneself to a player gone from the table: the line, no ring.
    app->log.clear();
    ASSERT_TRUE(server.Push(201200, Words({ kUserId, 1, 5, 2, 4343 }, 40)));
    EXPECT_TRUE(RunUntil([&] { return ChatText().find("玩家10001呼叫") != std::string::npos; })) << ChatText();
    EXPECT_FALSE(Contains(app->log, "sound SndAhoo"));
}

// Entering the table, to play or to look on, shows the players already
// seated on their boards, and the score tab draws the rounds the enter
// reply restored.
struct EnteringCase {
    const char* what;
    bool lookOn;
    uint32_t reply;
    size_t size;   // of the reply's body
    size_t rounds; // where the body holds the rounds' count, each chair's
    size_t ring;   // scores and the totals
    size_t totals;
    size_t chairs;
};

void PrintTo(const EnteringCase& c, std::ostream* out)
{
    *out << c.what;
}

class LobbyEntering : public LobbyClientTest, public ::testing::WithParamInterface<EnteringCase> { };

TEST_P(LobbyEntering, BindsTheSeatedPlayersBoardsAndDrawsTheRestoredScores)
{
    const EnteringCase& c = GetParam();
    constexpr int kRounds = 30;
    options.lookOn = c.lookOn ? 1 : 0;
    enterCode = c.reply;
    if (c.lookOn) {
        // A looker-on's reply is the table's state, nobody playing.
        table::FriendTableState state;
        table::InitTableState(&state);
        std::vector<uint8_t> bytes(table::FriendTableState::kWireSize);
        state.Write(bytes);
        enterInfo.assign(bytes.begin(), bytes.end());
    }
    enterInfo.resize(c.size, '\0');
    enterInfo.replace(c.rounds, 4, Words({ kRounds }, 4));
    for (size_t chair = 0; chair < c.chairs; ++chair) {
        for (int r = 0; r < kRounds; ++r)
            enterInfo.replace(c.ring + 4 * (chair * kRounds + static_cast<size_t>(r)), 4,
                Words({ static_cast<int32_t>(10 * chair) + r }, 4));
        enterInfo.replace(c.totals + 4 * chair, 4, Words({ 100 }, 4));
    }
    // Besides the lobby's own two, a third player sits across from the
    // chair the client takes or watches.
    const int across = (options.chair + 2) % 4;
    initGame = tools::StandInLobby(platform::DesktopChannel::Desktop(), options).DefaultInitGame();
    frame::PlayerRecord third = initGame->seated.back();
    third.SetUserId(kOtherId + 1);
    third.SetChair(across);
    third.SetName("对家");
    initGame->seated.push_back(third);
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_EQ(app->IsLookOn(), c.lookOn);
    ASSERT_EQ(app->GetScoreHistory().RoundCount(), kRounds);

    // The lobby seats another player beside the player, or at the chair
    // the looker-on watches; the third sits across.
    auto* table = dynamic_cast<cards::CardTableView*>(app->GetTableView());
    ASSERT_NE(table, nullptr);
    const int other = c.lookOn ? options.chair : (options.chair + 1) % 4;
    for (int chair = 0; chair < 4; ++chair) {
        SCOPED_TRACE(chair);
        const cards::CardPlayerBoard* board = table->GetChairBoard(chair);
        ASSERT_NE(board, nullptr);
        const bool seated = chair == other || chair == across || (!c.lookOn && chair == options.chair);
        EXPECT_EQ(board->IsShown(), seated);
        EXPECT_EQ(board->GetChair(), seated ? chair : -1);
    }

    auto* bar = PaneChild<frame::AdvertBar>(frame::kAdvertBarName);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetHistory(), nullptr);
    // The table was drawn anew from the restored history: a column for
    // each round and one for the totals beside the names.
    const int column = bar->GetIntProperty(frame::kAdvertHeightProperty);
    ASSERT_GT(column, 0);
    EXPECT_GE(bar->GetHistory()->GetWidth(), frame::AdvertBar::kNameColumnWidth + column * (kRounds + 1));
}

INSTANTIATE_TEST_SUITE_P(Entries, LobbyEntering,
    ::testing::Values(EnteringCase { "player", false, 210200, 1096, 52, 88, 1048, 8 },
        EnteringCase { "looker_on", true, 210210, 5488, 4536, 4040, 4520, 4 }),
    [](const ::testing::TestParamInfo<EnteringCase>& info) { return std::string(info.param.what); });

} // namespace
