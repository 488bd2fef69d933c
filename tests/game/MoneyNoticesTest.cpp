// The server's notices about a player's money and scores, and the room's
// open hours, at the extremes of their 32-bit fields, through the client as
// it runs beside its lobby: what the seat records hold, what the chat says
// and what the notice box lists.

#include "tests/game/LobbyClientHost.h"

#include "cards/CardTableView.h"
#include "engine/controls/widgets/ImageButton.h"
#include "frame/core/FrameRecords.h"
#include "frame/core/GameNotifyHandler.h"

#include <algorithm>
#include <climits>

namespace {

using clienttest::LobbyClientTest;

// A body of little-endian words at byte offsets, zero elsewhere.
std::string MoneyBody(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words)
{
    std::string out(size, '\0');
    for (const auto& [at, value] : words)
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

class MoneyNotices : public LobbyClientTest {
protected:
    static constexpr int kOwnChair = 2; // the stand-in lobby's default
    static constexpr int kOtherChair = 3;
    static constexpr int32_t kLobbySilver = 100000;

    // Pushes the notifications, then one no layer knows (only stamped),
    // and waits for that one: everything before it has been handled. The
    // last one alternates, so each wait sees a new stamp.
    void Deliver(std::initializer_list<std::pair<uint32_t, std::string>> notices)
    {
        for (const auto& [id, body] : notices)
            ASSERT_TRUE(server.Push(id, body));
        m_marker = m_marker == 219998 ? 219999 : 219998;
        ASSERT_TRUE(server.Push(m_marker, ""));
        ASSERT_TRUE(RunUntil([&] { return app->GetNotifyHandler()->GetLastId() == m_marker; }));
    }
    const frame::PlayerRecord& Own() const { return *app->FindPlayer(kUserId); }
    const frame::PlayerRecord& Other() const { return *app->FindPlayer(kOtherId); }
    bool ChatHas(const std::string& text) const { return ChatText().find(text) != std::string::npos; }
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> out;
        for (const std::string& line : app->log)
            if (line.rfind("notice ", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Presses Start against a server that refuses it with code, the silver
    // carried and the room's limit, and waits until the refusal has come
    // back and Start shows again; the log holds what it brought.
    void PressStartRefused(uint32_t code, int32_t carried, int32_t limit)
    {
        auto* table = dynamic_cast<cards::CardTableView*>(app->GetTableView());
        ASSERT_NE(table, nullptr);
        server.SetReply(201165, { .code = code, .body = MoneyBody(16, { { 8, carried }, { 12, limit } }) });
        const size_t asked = server.Requests().size();
        app->log.clear();
        engine::ImageButton* start = table->GetButtons().Get(cards::CardTableView::kStartButton);
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->IsShown());
        Click(start);
        ASSERT_TRUE(RunUntil([&] { return server.Requests().size() > asked && start->IsShown(); }));
    }

private:
    uint32_t m_marker = 0;
};

// 211600 {0 user, 4 chair, 8 kind, 12 amount, 16 silver now, 20 base}.
std::string SilverBody(int32_t chair, int32_t kind, int32_t amount, int32_t now)
{
    return MoneyBody(24, { { 0, 10001 }, { 4, chair }, { 8, kind }, { 12, amount }, { 16, now }, { 20, 0 } });
}

// A safe-box move or allowance whose amount is below nothing is refused
// whole: the seat keeps its silver and the chat says nothing. A balance
// below 0 is a player in debt and is taken as it came; the largest amounts
// the fields hold are shown as they came.
TEST_F(MoneyNotices, SafeBoxNoticesShowWhatTheFieldsHoldAndRefuseTheImpossible)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_EQ(app->GetChair(), kOwnChair);
    ASSERT_EQ(Own().Silver(), kLobbySilver);

    struct Refused {
        const char* what;
        int32_t kind, amount, now;
    } refused[] = {
        { "taken out below nothing", 1, INT32_MIN, 500 },
        { "deposited below nothing", 2, -1, -500 },
        { "an allowance below nothing", 3, INT32_MIN, 500 },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const std::string before = ChatText();
        Deliver({ { 211600, SilverBody(kOwnChair, r.kind, r.amount, r.now) } });
        EXPECT_EQ(Own().Silver(), kLobbySilver);
        EXPECT_EQ(ChatText(), before);
    }
    EXPECT_FALSE(ChatHas("-2147483648")) << ChatText();

    Deliver({ { 211600, SilverBody(kOwnChair, 1, INT32_MAX, INT32_MAX) } });
    EXPECT_EQ(Own().Silver(), INT32_MAX);
    EXPECT_TRUE(ChatHas("从保险箱中取出2147483647两银子, 现有2147483647两银子")) << ChatText();
    Deliver({ { 211600, SilverBody(kOwnChair, 2, INT32_MAX, 0) } });
    EXPECT_EQ(Own().Silver(), 0);
    EXPECT_TRUE(ChatHas("存入2147483647两银子到保险箱, 现有0两银子")) << ChatText();

    // In debt: the balance is held and shown below 0, down to the lowest
    // the field holds, whatever the kind.
    struct Debt {
        const char* what;
        int32_t kind, amount, now;
        const char* line; // none: the kind names no line
    } debts[] = {
        { "taken out into debt", 1, 300, -200, "从保险箱中取出300两银子, 现有-200两银子" },
        { "deposited at the lowest balance", 2, 0, INT32_MIN, "存入0两银子到保险箱, 现有-2147483648两银子" },
        { "another kind", 7, -9, -5, nullptr },
    };
    for (const Debt& d : debts) {
        SCOPED_TRACE(d.what);
        Deliver({ { 211600, SilverBody(kOwnChair, d.kind, d.amount, d.now) } });
        EXPECT_EQ(Own().Silver(), d.now);
        if (d.line) {
            EXPECT_TRUE(ChatHas(d.line)) << ChatText();
        }
    }
}

// 211510 {4 chair, 24 score before, 28 silver before, 32 score change, 36
// silver change, 44 level, 48 title}: a result whose sums leave the 32-bit
// range is refused instead of wrapped; one that leaves the player in debt is
// taken.
TEST_F(MoneyNotices, APlayersResultIsAddedWideAndRefusedWhenItCannotBeHeld)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const int32_t score = Own().Score();
    const int32_t played = Own().Played();
    auto result = [](int32_t scoreBefore, int32_t silverBefore, int32_t scoreChange, int32_t silverChange) {
        return MoneyBody(64, { { 4, kOwnChair }, { 24, scoreBefore }, { 28, silverBefore }, { 32, scoreChange },
                                 { 36, silverChange }, { 44, 3 } });
    };
    struct Refused {
        const char* what;
        std::string body;
    } refused[] = {
        { "silver above the range", result(0, INT32_MAX, 0, 1) },
        { "silver below the range", result(0, INT32_MIN, 0, -1) },
        { "silver in debt below the range", result(0, -100, 0, INT32_MIN) },
        { "score above the range", result(INT32_MAX, 100, 1, 0) },
        { "score below the range", result(INT32_MIN, 100, -1, 0) },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        Deliver({ { 211510, r.body } });
        EXPECT_EQ(Own().Silver(), kLobbySilver);
        EXPECT_EQ(Own().Score(), score);
        EXPECT_EQ(Own().Played(), played);
    }

    // At the edges of the range the sums are taken as they are.
    Deliver({ { 211510, result(INT32_MIN + 5, INT32_MAX - 10, -5, 10) } });
    EXPECT_EQ(Own().Silver(), INT32_MAX);
    EXPECT_EQ(Own().Score(), INT32_MIN);
    EXPECT_EQ(Own().Level(), 3);
    EXPECT_EQ(Own().Played(), played + 1);

    // A loss larger than the purse leaves the player in debt; a debt is
    // carried into the next result, and the lowest balance is held.
    struct Debt {
        const char* what;
        std::string body;
        int32_t silver;
    } debts[] = {
        { "a loss into debt", result(0, 100, 0, -101), -1 },
        { "deeper in debt", result(0, -1, 0, -999), -1000 },
        { "out of debt", result(0, -1000, 0, 1500), 500 },
        { "silver before at the lowest, then a win", result(0, INT32_MIN, 0, INT32_MAX), -1 },
        { "the lowest balance", result(0, -1, 0, INT32_MIN + 1), INT32_MIN },
    };
    for (const Debt& d : debts) {
        SCOPED_TRACE(d.what);
        Deliver({ { 211510, d.body } });
        EXPECT_EQ(Own().Silver(), d.silver);
    }
}

// 211030 {0 count, 20 entries of 52 bytes {0 user, 8 score, 12 silver, 16
// level, 20 title}}: every entry is taken as it stands, a player in debt
// with a balance below 0 as well as one at the top of the range.
TEST_F(MoneyNotices, AScoreListTakesEveryBalanceTheFieldHolds)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto list = [](int32_t ownSilver, int32_t otherSilver) {
        return MoneyBody(20 + 2 * 52, { { 0, 2 }, { 20, kUserId }, { 28, 700 }, { 32, ownSilver }, { 72, kOtherId },
                                          { 80, INT32_MIN }, { 84, otherSilver } });
    };
    Deliver({ { 211030, list(5000, INT32_MIN) } });
    EXPECT_EQ(Own().Silver(), 5000);
    EXPECT_EQ(Own().Score(), 700);
    EXPECT_EQ(Other().Silver(), INT32_MIN) << "a player in debt";
    EXPECT_EQ(Other().Score(), INT32_MIN) << "scores may be below 0";

    Deliver({ { 211030, list(-1, INT32_MAX) } });
    EXPECT_EQ(Own().Silver(), -1);
    EXPECT_EQ(Other().Silver(), INT32_MAX);
}

// 211137 {8 count, 28 starts, 60 ends}: the notice that the room is closed
// always shows; its list of open periods only when every time is a time of
// day.
TEST_F(MoneyNotices, ClosedHoursListOnlyTimesOfDay)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const std::string closed = "notice |已超出限定时间，不能继续游戏。";
    const std::string listed = closed + "下列时间段开放：\r\n\r\n9点00分 ~ 12点00分\r\n";
    struct Case {
        const char* what;
        int32_t start, end;
        const char* line; // the second period's line; none: no period is listed
    } cases[] = {
        { "a whole day", 0, 2400, "0点00分 ~ 24点00分\r\n" },
        { "the lowest start", INT32_MIN, 2230, nullptr },
        { "the highest end", 830, INT32_MAX, nullptr },
        { "a negative time", -30, 2230, nullptr },
        { "sixty minutes", 860, 2230, nullptr },
        { "past midnight", 830, 2401, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->log.clear();
        Deliver({ { 211137, MoneyBody(92, { { 8, 2 }, { 28, 900 }, { 60, 1200 }, { 32, c.start }, { 64, c.end } }) } });
        EXPECT_EQ(Notices(), std::vector<std::string> { c.line ? listed + c.line : closed });
    }
}

// The server refuses the start because the player carries too little or
// too much silver, {8 carried, 12 the room's limit}: the question names the
// difference, also for a player in debt, never a wrapped one. A difference
// past what a transfer's amount holds cannot be moved, so the player is told
// the silver is short rather than asked a question OK cannot carry out; a
// limit below 0 or amounts on the wrong side of the limit ask nothing.
TEST_F(MoneyNotices, ACarryRefusalAsksAboutTheDifferenceOrNothing)
{
    options.roomOptionsA = frame::RoomInfo::kOptionASilver;
    options.roomOptionsB = 0x40 | 0x80 | frame::RoomInfo::kOptionBSafeBoxTransfer;
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const std::string shortNotice = "notice vkf没钱|对不起，您的银子不够啦！";
    struct Case {
        const char* what;
        uint32_t code; // 210541: too little, 210542: too much
        int32_t carried, limit;
        const char* box; // none: no question
        bool notice; // the player is told the silver is short
    } cases[] = {
        { "too little", 210541, 300, 1000,
            "box vkf财神|本房间最少需携带银子1000两\r\n您只携带了300两\r\n仍少了700两,是否从保险箱划银？", false },
        { "too much at the top of the range", 210542, INT32_MAX, 0,
            "box vkf财神|本房间最多可携带银子0两\r\n您携带了2147483647两\r\n仍超了2147483647两,是否将银子存入保险箱？",
            false },
        { "too little, in debt", 210541, -500, 1000,
            "box vkf财神|本房间最少需携带银子1000两\r\n您只携带了-500两\r\n仍少了1500两,是否从保险箱划银？", false },
        { "too little, the largest difference a transfer holds", 210541, INT32_MIN + 1, 0,
            "box vkf财神|本房间最少需携带银子0两\r\n您只携带了-2147483647两\r\n仍少了2147483647两,是否从保险箱划银？",
            false },
        { "too little, the largest difference up to the largest limit", 210541, 0, INT32_MAX,
            "box vkf财神|本房间最少需携带银子2147483647两\r\n您只携带了0两\r\n仍少了2147483647两,是否从保险箱划银？",
            false },
        { "too little, one past what a transfer holds", 210541, INT32_MIN, 0, nullptr, true },
        { "too little, one past against the largest limit", 210541, -1, INT32_MAX, nullptr, true },
        { "too little, at the lowest balance", 210541, INT32_MIN, 1000, nullptr, true },
        { "too little, both amounts at the top of the range", 210541, -INT32_MAX, INT32_MAX, nullptr, true },
        { "too little, the widest difference", 210541, INT32_MIN, INT32_MAX, nullptr, true },
        { "too little, a limit below nothing", 210541, INT32_MIN, -1, nullptr, false },
        { "too much, a limit below nothing", 210542, INT32_MAX, INT32_MIN, nullptr, false },
        { "too little, carrying more than the limit", 210541, 5000, 1000, nullptr, false },
        { "too little, carrying the whole limit", 210541, INT32_MAX, INT32_MAX, nullptr, false },
        { "too much, carrying less than the limit", 210542, -5, 1000, nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PressStartRefused(c.code, c.carried, c.limit));
        std::vector<std::string> boxes;
        for (const std::string& line : app->log)
            if (line.rfind("box ", 0) == 0)
                boxes.push_back(line);
        EXPECT_EQ(boxes, c.box ? std::vector<std::string> { c.box } : std::vector<std::string> {});
        EXPECT_EQ(Notices(), c.notice ? std::vector<std::string> { shortNotice } : std::vector<std::string> {});
    }
}

// A player the lobby sends in debt, in a room that moves no silver from the
// safe box, presses Start and is told why the server does not start, down
// to the lowest balance the refusal holds.
TEST_F(MoneyNotices, APlayerInDebtPressingStartIsToldTheSilverIsShort)
{
    options.roomOptionsA = frame::RoomInfo::kOptionASilver;
    options.roomOptionsB = 0x40 | 0x80;
    options.silver = -300;
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_EQ(Own().Silver(), -300);
    for (const int32_t carried : { -300, INT32_MIN }) {
        SCOPED_TRACE(carried);
        ASSERT_NO_FATAL_FAILURE(PressStartRefused(210541, carried, 1000));
        EXPECT_EQ(Notices(), std::vector<std::string> { "notice vkf没钱|对不起，您的银子不够啦！" });
    }
}

} // namespace
