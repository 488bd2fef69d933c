/*
 * Builds malformed table records, each a HostileRecord holding a message id, a description and a
 * body, for a test server to send to a client. ParseHostileRecords turns a comma list of kind
 * names into bits that choose the builders. Some builders read a captured true record, spoil
 * copies of it and write each copy back out. Others assemble raw bodies of 32-bit words at fixed
 * offsets through RecordOfWords, taking the user, chair and table to aim at.
 */
#include "tools/tableserver/TableHostileRecords.h"

#include "platform/Bytes.h"
#include "table/FriendCardRules.h"
#include "table/FriendRecords.h"

#include <climits>
#include <cstring>
#include <functional>
#include <span>
#include <sstream>

namespace tools {

namespace {

// Each builder tags its bodies with one of these message ids.
constexpr uint32_t kStartId = 211040;
constexpr uint32_t kStateId = 211160;
constexpr uint32_t kResultId = 211080;
constexpr uint32_t kSilverId = 211600;
constexpr uint32_t kPlayerResultId = 211510;
constexpr uint32_t kScoresId = 211030;
constexpr uint32_t kOpenHoursId = 211137;
constexpr uint32_t kSeatChatId = 201210;
constexpr uint32_t kTableChatId = 211200;
constexpr uint32_t kSeatListId = 211028;
constexpr uint32_t kChairListId = 211700;
constexpr uint32_t kLookerLeftId = 211020;
constexpr uint32_t kPlayerEnteredId = 211011;
constexpr uint32_t kPlayerLeftId = 211010;
constexpr uint32_t kWinStreakId = 404000;
constexpr uint32_t kPlayerDetailId = 211241;
constexpr uint32_t kMessageBoxId = 210530;
// A player record of the seat lists.
constexpr size_t kHostilePlayerRecordSize = 136;
// The play phase of a running round, as the start record's status says it.
constexpr int kRunningPlayPhase = 0x1 | 0x100;

// Views the string's bytes without copying them; the span Out returns writes into the string, so
// the string must already have its final size.
std::span<const uint8_t> In(const std::string& body)
{
    return std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

std::span<uint8_t> Out(std::string& body)
{
    return std::span(reinterpret_cast<uint8_t*>(body.data()), body.size());
}

// Each case rewrites a copy of the true record; a true record that cannot
// be read gives no rewritten ones.
template <typename Record>
std::vector<HostileRecord> Rewrite(uint32_t id, const std::string& truth,
    const std::vector<std::pair<const char*, std::function<void(Record&)>>>& cases)
{
    std::vector<HostileRecord> out;
    Record sound;
    // A truth that fails to read gives an empty list, not a partial one.
    if (!Record::Read(In(truth), sound))
        return out;
    for (const auto& [what, spoil] : cases) {
        // Each case spoils its own copy of the sound record, so no case sees another's changes.
        Record record = sound;
        spoil(record);
        // The body is zero-filled to the record's wire size before Write fills it.
        std::string body(Record::kWireSize, '\0');
        record.Write(Out(body));
        out.push_back({ id, what, std::move(body) });
    }
    return out;
}

std::string RecordOfWords(std::initializer_list<std::pair<size_t, int32_t>> words, size_t size)
{
    // Words not listed stay zero, and a later pair at the same offset overwrites an earlier one.
    std::string body(size, '\0');
    for (const auto& [offset, value] : words)
        platform::ByteWriter(Out(body)).Int(offset, value);
    return body;
}

// 255 bytes of text, a two-byte character on bytes 255 and 256, and more
// text after it, with no zero at the end.
std::string LongChatText()
{
    // That is 255 + 2 + 40 = 297 bytes, the length the chat cases name. The two-byte character
    // sits across the 256-byte mark.
    return std::string(255, 'x') + "\xD6\xD0" + std::string(40, 'y');
}

} // namespace

bool ParseHostileRecords(const std::string& text, unsigned& out)
{
    unsigned bits = 0;
    std::stringstream list(text);
    std::string name;
    // A trailing comma adds no token, but an empty token in the middle, or any unknown name, fails
    // the whole list and leaves out untouched.
    while (std::getline(list, name, ',')) {
        if (name == "start")
            bits |= kHostileStart;
        else if (name == "state")
            bits |= kHostileState;
        else if (name == "result")
            bits |= kHostileResult;
        else if (name == "money")
            bits |= kHostileMoney;
        else if (name == "chat")
            bits |= kHostileChat;
        else if (name == "seats")
            bits |= kHostileSeats;
        else if (name == "numbers")
            bits |= kHostileNumbers;
        else if (name == "box")
            bits |= kHostileBox;
        else if (name == "all")
            bits |= kHostileAllRecords;
        else
            return false;
    }
    // Empty text gives no bits and is refused.
    if (bits == 0)
        return false;
    out = bits;
    return true;
}

std::vector<HostileRecord> HostileStarts(const std::string& start)
{
    using Info = table::FriendStartInfo;
    // Returns a spoiler that sets the first own card to the given id.
    auto ownCard = [](int id) { return [id](Info& info) { info.cards[0] = id; }; };
    return Rewrite<Info>(kStartId, start,
        {
            { "a banker of 2^31 - 1 in round 2",
                [](Info& info) {
                    // The banker is set to INT_MAX on a round count of 2.
                    info.banker = INT_MAX;
                    info.roundCount = 2;
                } },
            { "a current chair of 2^31 - 1 in the play phase",
                [](Info& info) {
                    info.currentChair = INT_MAX;
                    info.status = kRunningPlayPhase;
                } },
            { "nine copies of one own card",
                [](Info& info) {
                    // Cards 1 to 8 copy card 0, making nine identical cards.
                    for (int i = 1; i < 9; ++i)
                        info.cards[i] = info.cards[0];
                } },
            { "an own card 108", ownCard(108) },
            { "an own card 1000", ownCard(1000) },
            { "an own card 2^31 - 1", ownCard(INT_MAX) },
            { "an own card -2^31", ownCard(INT_MIN) },
            { "a base score of 2^31 - 1", [](Info& info) { info.baseScore = INT_MAX; } },
            { "a banker of -1 in round 2",
                [](Info& info) {
                    info.banker = -1;
                    info.roundCount = 2;
                } },
        });
}

std::vector<HostileRecord> HostileStates(const std::string& state)
{
    using State = table::FriendTableState;
    return Rewrite<State>(kStateId, state,
        {
            { "seconds spent -2^31", [](State& s) { s.turnSeconds = INT_MIN; } },
            { "card positions 2^31 - 1",
                [](State& s) {
                    // Every card record's position is set to INT_MAX.
                    for (table::CardRecord& card : s.cards)
                        card.position = INT_MAX;
                } },
            { "bomb list counts 2^31 - 1",
                [](State& s) {
                    for (int& count : s.bombListed)
                        count = INT_MAX;
                } },
            { "joker list counts 2^31 - 1",
                [](State& s) {
                    for (int& count : s.jokerListed)
                        count = INT_MAX;
                } },
        });
}

std::vector<HostileRecord> HostileResults(const std::string& result)
{
    using Result = table::FriendResultInfo;
    // Four chairs at 1,000,000 each sum to 4,000,000. On scores of INT_MAX, any sum of score and
    // change exceeds the int range.
    auto millionEach = [](Result& r) {
        for (int c = 0; c < table::kFriendChairs; ++c)
            r.base.scoreChange[c] = 1000000;
    };
    auto bombCount = [](Result& r) { r.bonus[1] = INT_MAX; };
    auto copies = [](Result& r) {
        for (int c = 0; c < table::kFriendChairs; ++c) {
            // Each hand's left count is the full hand size, with every left card set to id 5.
            r.leftCount[c] = table::kFriendHandSize;
            for (int& id : r.cardsLeft[c])
                id = 5;
        }
    };
    // The title is filled with 'A' to its full size and holds no zero byte.
    auto endless = [](Result& r) { std::memset(r.base.title, 'A', sizeof r.base.title); };
    return Rewrite<Result>(kResultId, result,
        {
            { "changes summing to 4000000, a bomb count 2^31 - 1, 27 copies of one card a hand, titles with no end",
                [=](Result& r) {
                    // The first case stacks all four spoils on one record.
                    millionEach(r);
                    bombCount(r);
                    copies(r);
                    endless(r);
                } },
            { "changes summing to 4000000 on scores of 2^31 - 1",
                [=](Result& r) {
                    millionEach(r);
                    for (int c = 0; c < table::kFriendChairs; ++c)
                        r.base.scoreBefore[c] = INT_MAX;
                } },
            { "a bomb count 2^31 - 1", bombCount },
            { "27 copies of one card a hand", copies },
            { "titles with no end", endless },
            { "the next round's base score -2^31", [](Result& r) { r.baseAmount = INT_MIN; } },
        });
}

std::vector<HostileRecord> HostileMoney(int32_t userId, int32_t chair)
{
    // The scores list body is cut to 12 bytes, too short for its count and its first entry.
    constexpr size_t kSilverSize = 24, kResultSize = 64, kScoresHeadCut = 12;
    return {
        { kSilverId, "an amount of -2^31 taken out",
            RecordOfWords({ { 0, userId }, { 4, chair }, { 8, 1 }, { 12, INT_MIN }, { 16, 1000 } }, kSilverSize) },
        { kSilverId, "a deposit of -1",
            RecordOfWords({ { 0, userId }, { 4, chair }, { 8, 2 }, { 12, -1 }, { 16, 1000 } }, kSilverSize) },
        { kSilverId, "an allowance to chair 2^31 - 1",
            RecordOfWords({ { 0, userId }, { 4, INT_MAX }, { 8, 3 }, { 12, 100 }, { 16, 1000 }, { 20, INT_MIN } },
                kSilverSize) },
        { kPlayerResultId, "a score of 2^31 - 1 raised by 1",
            RecordOfWords({ { 4, chair }, { 24, INT_MAX }, { 28, 1000 }, { 32, 1 } }, kResultSize) },
        // A debt is a balance like any other; only a sum that leaves the
        // field's range is refused.
        { kPlayerResultId, "silver -2^31 lowered by 1",
            RecordOfWords({ { 4, chair }, { 24, 0 }, { 28, INT_MIN }, { 36, -1 } }, kResultSize) },
        { kPlayerResultId, "a silver change of -2^31 on silver -1",
            RecordOfWords({ { 4, chair }, { 28, -1 }, { 36, INT_MIN } }, kResultSize) },
        { kScoresId, "a list cut short of its count and its first entry",
            RecordOfWords({ { 0, INT_MAX } }, kScoresHeadCut) },
    };
}

std::vector<HostileRecord> HostileChats(int32_t userId, int32_t chair)
{
    // The seat chat header is 48 bytes, with the user at 0 and the chair at 12; the table header
    // is 36 bytes, with the user at 0.
    std::string seat(48, '\0');
    platform::ByteWriter(Out(seat)).Int(0, userId);
    platform::ByteWriter(Out(seat)).Int(12, chair);
    std::string table(36, '\0');
    platform::ByteWriter(Out(table)).Int(0, userId);
    // The third case ends on a single lead byte with nothing after it.
    return {
        { kSeatChatId, "a seat's line of 297 bytes", seat + LongChatText() },
        { kTableChatId, "a table line of 297 bytes", table + LongChatText() },
        { kSeatChatId, "a seat's line ending in a lone lead byte", seat + "line\xD6" },
    };
}

namespace {

// A player record: user id, table and chair.
std::string SeatedPlayer(int32_t user, int32_t tableNo, int32_t chair)
{
    // Each player record is 136 bytes, with the user at 0, the table at 12 and the chair at 16.
    return RecordOfWords({ { 0, user }, { 12, tableNo }, { 16, chair } }, kHostilePlayerRecordSize);
}

} // namespace

std::vector<HostileRecord> HostileSeats(int32_t userId, int32_t chair, int32_t tableNo)
{
    auto player = [&](int32_t user, int32_t at) { return SeatedPlayer(user, tableNo, at); };
    // Chair 4 lies past chairs 0 to 3, so the five-entry list places the own user at a chair the
    // table lacks.
    constexpr int32_t kOffTable = 4;
    // The seat list header holds the table at 4, the count at 8 and the user ids from 12, and one
    // player record per entry follows it.
    std::string seats = RecordOfWords({ { 4, tableNo }, { 8, kOffTable + 1 } }, 64);
    for (int32_t c = 0; c <= kOffTable; ++c) {
        const int32_t user = c == kOffTable ? userId : userId + 100 + c;
        platform::ByteWriter(Out(seats)).Int(12 + 4 * static_cast<size_t>(c), user);
    }
    for (int32_t c = 0; c <= kOffTable; ++c)
        seats += player(c == kOffTable ? userId : userId + 100 + c, c);
    // The chair list header is 68 bytes, holding the table at 8, the chair at 12 and a count of 1
    // at 16, and is followed by one player record.
    std::string chairs = RecordOfWords({ { 8, tableNo }, { 12, kOffTable }, { 16, 1 } }, 68) + player(userId, kOffTable);
    // The table's four chairs, each another user's.
    std::string others = RecordOfWords({ { 4, tableNo }, { 8, 4 } }, 64);
    for (int32_t c = 0; c < 4; ++c) {
        platform::ByteWriter(Out(others)).Int(12 + 4 * static_cast<size_t>(c), userId + 100 + c);
        others += player(userId + 100 + c, c);
    }
    // The chair word is -1 while the player record still sits at the user's real chair.
    std::string unseated = RecordOfWords({ { 8, tableNo }, { 12, -1 }, { 16, 1 } }, 68) + player(userId, chair);
    return {
        { kSeatListId, "five players, the own user at chair 4", seats },
        { kChairListId, "the own chair 4", chairs },
        { kLookerLeftId, "the seated own user left as a looker-on", RecordOfWords({ { 0, userId } }, 4) },
        { kSeatListId, "four other players, the own user left out", others },
        { kChairListId, "the own chair -1 while he plays", unseated },
    };
}

std::vector<HostileRecord> HostileArrivals(int32_t userId, int32_t chair, int32_t tableNo)
{
    // The own user leaving his chair {0 user, 4 chair, 28 table, 32 agreed
    // 0}, a record the client takes: his seat's record goes, he plays on.
    const std::string left = RecordOfWords({ { 0, userId }, { 4, chair }, { 28, tableNo } }, 36);
    // The expression (chair + 1) % 4 wraps chair 3 to 0. The last case seats userId + 101 at the
    // own chair after the leaving record.
    return {
        { kPlayerEnteredId, "another user at the own chair", SeatedPlayer(userId + 100, tableNo, chair) },
        { kPlayerEnteredId, "the own user at the chair beside", SeatedPlayer(userId, tableNo, (chair + 1) % 4) },
        { kPlayerLeftId, "the own user left his chair (taken)", left },
        { kPlayerEnteredId, "another user at the own chair its record left", SeatedPlayer(userId + 101, tableNo, chair) },
    };
}

std::vector<HostileRecord> HostileLookerSeats(int32_t userId, int32_t chair, int32_t tableNo)
{
    const int32_t beside = (chair + 1) % 4;
    // The table's four chairs, the looker-on listed at the chair beside.
    std::string listed = RecordOfWords({ { 4, tableNo }, { 8, 4 } }, 64);
    for (int32_t c = 0; c < 4; ++c) {
        // The looker-on's id goes at the neighbouring chair; the other chairs get userId + 100 +
        // c.
        const int32_t user = c == beside ? userId : userId + 100 + c;
        platform::ByteWriter(Out(listed)).Int(12 + 4 * static_cast<size_t>(c), user);
        listed += SeatedPlayer(user, tableNo, c);
    }
    const std::string named = RecordOfWords({ { 8, tableNo }, { 12, chair }, { 16, 1 } }, 68)
        + SeatedPlayer(userId, tableNo, beside);
    return {
        { kSeatListId, "the looker-on listed at the chair beside", listed },
        { kChairListId, "the looker-on's record at the chair beside", named },
    };
}

std::vector<HostileRecord> HostileNumbers(int32_t userId)
{
    // A 36-byte body with INT_MIN at 32 whose first six bytes become the text "winner"; the bytes
    // after the text stay zero.
    std::string streak = RecordOfWords({ { 32, INT_MIN } }, 36);
    streak.replace(0, 6, "winner");
    return {
        { kWinStreakId, "a win streak of -2^31 rounds", streak },
        { kPlayerDetailId, "a player who lost -4 rounds",
            RecordOfWords({ { 0, userId + 1 }, { 80, 1 }, { 84, -4 } }, 160) },
    };
}

HostileRecord HostileBox()
{
    constexpr size_t kBytes = 768 * 1024;
    const std::string line = "服务器通知：本桌将在十分钟后维护，请在本局结束后离开。\r\n";
    std::string text;
    text.reserve(kBytes + line.size());
    // Whole lines are appended until the text reaches 768 KiB, so it ends on a complete line and
    // may run past the mark by less than one line, which the reserve covers; a zero byte is
    // appended at the end.
    while (text.size() < kBytes)
        text += line;
    return { kMessageBoxId, "a text of 768 KB", text + '\0' };
}

HostileRecord HostileOpenHours()
{
    constexpr size_t kCount = 8, kStarts = 28, kEnds = 60, kSize = 92;
    // The body holds a count of 2 at 8, starts of INT_MIN and 800 from 28, and ends of INT_MAX and
    // 2200 from 60.
    return { kOpenHoursId, "open from -2^31 to 2^31 - 1",
        RecordOfWords({ { kCount, 2 }, { kStarts, INT_MIN }, { kStarts + 4, 800 }, { kEnds, INT_MAX }, { kEnds + 4, 2200 } },
            kSize) };
}

} // namespace tools
