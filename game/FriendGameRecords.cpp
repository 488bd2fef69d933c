// The game's notifications read into their records: the one place where
// their offsets and the rules of their fields live.

#include "game/FriendGameRecords.h"

#include "frame/core/FrameRecords.h"
#include "frame/core/WireReader.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <span>

namespace game {

namespace {

using frame::WireReader;

constexpr size_t kNameField = 32;

// The text from `offset` to the end of the body (up to its first zero).
std::string TextToEnd(const WireReader& reader, size_t offset)
{
    return reader.Text(offset, reader.Size() - offset);
}

std::string AwardName(const WireReader& reader, size_t offset)
{
    return frame::GbkCut(reader.Text(offset, kNameField), kNameField - 1);
}

// The fault a rule finds, or none.
using MaybeFault = std::optional<RecordFault>;

// A chair of the table or -1 (none yet).
MaybeFault ChairOrNone(const char* field, int chair, int chairs, size_t length)
{
    return RangeFault(field, chair, -1, chairs - 1, length);
}

MaybeFault BonusFault(int count, size_t length)
{
    return RangeFault("bonus count", count, 0, kMaxBonusCount, length);
}

// A wire score or silver after a round's change: both are 32-bit words,
// and a sum the word cannot hold is no score.
MaybeFault SumFault(const char* field, int32_t before, int32_t change, size_t length)
{
    const int64_t after = int64_t { before } + change;
    return RangeFault(field, after, INT32_MIN, INT32_MAX, length);
}

// A text field of `size` bytes holds its terminating zero.
MaybeFault TextFault(const char* field, const char* text, size_t size, size_t length)
{
    if (std::find(text, text + size, '\0') != text + size)
        return std::nullopt;
    return RecordFault { RecordFault::kText, length, 0, 0, field };
}

// The start record's fields, as a round start and as the head of a table
// state: the banker, the chair to play and the friend each a chair or none;
// the turn's seconds within an hour; the banker's shown card a place of a
// hand; the called card a card or none; the own hand distinct cards or empty
// places.
MaybeFault StartInfoFault(const table::FriendStartInfo& info, int chairs, size_t length)
{
    if (auto fault = RangeFault("round", info.roundCount, 0, INT32_MAX, length))
        return fault;
    if (auto fault = ChairOrNone("banker", info.banker, chairs, length))
        return fault;
    // From the second round on the banker deals first: he is a chair.
    if (info.roundCount >= 2)
        if (auto fault = RangeFault("banker after the first round", info.banker, 0, chairs - 1, length))
            return fault;
    if (auto fault = RangeFault("base score", info.baseScore, 0, kMaxRoundBase, length))
        return fault;
    if (auto fault = RangeFault("base silver", info.baseSilver, 0, kMaxRoundBase, length))
        return fault;
    if (auto fault = ChairOrNone("current chair", info.currentChair, chairs, length))
        return fault;
    if (auto fault = ChairOrNone("friend's chair", info.friendChair, chairs, length))
        return fault;
    if (auto fault = RangeFault("turn seconds", info.constant20, 0, kMaxRecordSeconds, length))
        return fault;
    if (auto fault = RangeFault("shown card's place", info.calledRound, 0, table::kFriendHandSize - 1, length))
        return fault;
    if (auto fault = CardIdCheck(length).Take(info.calledCard, true))
        return fault;
    return CardIdCheck(length).TakeAll(info.cards, true);
}

// A card record of the table state: a card of the decks (or hidden), a
// chair or the deck, a state the table knows, a place within the deal and
// a count within a hand. A card dealt out is one physical card, named by
// no other record; the deck of a table not yet dealt names card 0 in every
// record.
MaybeFault CardRecordFault(const table::CardRecord& card, int chairs, size_t length, CardIdCheck& ids)
{
    if (card.state != table::kCardInDeck) {
        if (auto fault = ids.Take(card.id, true))
            return fault;
    } else if (auto fault = CardIdCheck(length).Take(card.id, true)) {
        return fault;
    }
    if (auto fault = ChairOrNone("card owner", card.owner, chairs, length))
        return fault;
    if (auto fault = RangeFault("card state", card.state, table::kCardInDeck, table::kCardPlayed, length))
        return fault;
    if (auto fault = RangeFault("card position", card.position, 0, table::kFriendCards - 1, length))
        return fault;
    return RangeFault("card count", card.extra, 0, table::kFriendHandSize, length);
}

// A chair's bomb and joker lists: the two counts fit the list together,
// and the listed ids are cards, none listed twice at the table.
MaybeFault ListsFault(const table::FriendTableState& state, int chair, size_t length, CardIdCheck& ids)
{
    const int bombs = state.bombListed[chair];
    const int jokers = state.jokerListed[chair];
    if (auto fault = RangeFault("bomb list count", bombs, 0, table::kChairListSize, length))
        return fault;
    if (auto fault = RangeFault("joker list count", jokers, 0, table::kChairListSize - bombs, length))
        return fault;
    const std::span<const int> list(state.lists[chair]);
    if (auto fault = ids.TakeAll(list.first(static_cast<size_t>(bombs)), false))
        return fault;
    return ids.TakeAll(list.last(static_cast<size_t>(jokers)), false);
}

MaybeFault TableStateFault(const table::FriendTableState& state, int chairs, size_t length)
{
    if (auto fault = StartInfoFault(state.header, chairs, length))
        return fault;
    if (auto fault = ChairOrNone("last play's chair", state.lastPlayChair, chairs, length))
        return fault;
    const table::PlayRecord& last = state.lastPlay;
    if (auto fault = RangeFault("last play's count", last.count, 0, kMaxHandCards, length))
        return fault;
    if (auto fault = CardIdCheck(length).TakeAll(std::span(last.cards, static_cast<size_t>(last.count)), false))
        return fault;
    CardIdCheck cards(length);
    for (const table::CardRecord& card : state.cards)
        if (auto fault = CardRecordFault(card, chairs, length, cards))
            return fault;
    if (auto fault = ChairOrNone("revealed friend", state.friendRevealed, chairs, length))
        return fault;
    if (auto fault = RangeFault("seconds spent", state.turnSeconds, 0, kMaxRecordSeconds, length))
        return fault;
    CardIdCheck listed(length);
    for (int chair = 0; chair < table::kFriendChairs; ++chair) {
        if (auto fault = BonusFault(state.runningScore[chair], length))
            return fault;
        if (auto fault = BonusFault(state.chair[chair][table::kChairScore], length))
            return fault;
        if (auto fault = RangeFault("cards in hand", state.chair[chair][table::kCardsInHand], 0,
                table::kFriendHandSize, length))
            return fault;
        if (auto fault = RangeFault("place", state.place[chair], 0, chairs, length))
            return fault;
        if (auto fault = ListsFault(state, chair, length, listed))
            return fault;
    }
    return std::nullopt;
}

// The result: every score and silver after its change a 32-bit word, every
// title ended within its field, the places, the friend and the bonus
// counts within the table, the cards left and the cards dealt each hands
// of distinct cards.
MaybeFault ResultFault(const table::FriendResultInfo& result, int chairs, size_t length)
{
    const table::ResultRecord& base = result.base;
    for (int chair = 0; chair < static_cast<int>(std::size(base.title)); ++chair) {
        if (auto fault = SumFault("score", base.scoreBefore[chair], base.scoreChange[chair], length))
            return fault;
        if (auto fault = SumFault("silver", base.silverBefore[chair], base.silverChange[chair], length))
            return fault;
        if (auto fault = TextFault("title", base.title[chair], sizeof base.title[chair], length))
            return fault;
    }
    if (auto fault = ChairOrNone("friend's chair", result.friendChair, chairs, length))
        return fault;
    if (auto fault = RangeFault("next base score", result.baseAmount, 0, kMaxRoundBase, length))
        return fault;
    if (auto fault = RangeFault("next base silver", base.baseSilverRecomputed, 0, kMaxRoundBase, length))
        return fault;
    if (auto fault = RangeFault("seconds to clear", result.constant5, 0, kMaxRecordSeconds, length))
        return fault;
    CardIdCheck left(length);
    CardIdCheck dealt(length);
    for (int chair = 0; chair < table::kFriendChairs; ++chair) {
        if (auto fault = RangeFault("place", result.place[chair], 0, chairs, length))
            return fault;
        if (auto fault = BonusFault(result.bonus[chair], length))
            return fault;
        if (auto fault = RangeFault("cards left", result.leftCount[chair], 0, table::kFriendHandSize, length))
            return fault;
        if (auto fault = left.TakeAll(result.cardsLeft[chair], true))
            return fault;
        if (auto fault = dealt.TakeAll(result.dealt[chair], true))
            return fault;
    }
    return std::nullopt;
}

} // namespace

Parsed<RoundStart> RoundStart::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    RoundStart record;
    table::FriendStartInfo::Read(reader.Bytes(0, kSize), record.info);
    if (auto fault = StartInfoFault(record.info, chairs, reader.Size()))
        return *fault;
    return record;
}

Parsed<RoundResult> RoundResult::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    RoundResult record;
    table::FriendResultInfo::Read(reader.Bytes(0, kSize), record.result);
    if (auto fault = ResultFault(record.result, chairs, reader.Size()))
        return *fault;
    record.common.Load(body, length);
    return record;
}

Parsed<TableStateSent> TableStateSent::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    TableStateSent record;
    table::FriendTableState::Read(reader.Bytes(0, kSize), record.state);
    if (auto fault = TableStateFault(record.state, chairs, reader.Size()))
        return *fault;
    return record;
}

std::optional<RecordFault> TableStateSent::Check(const table::FriendTableState& state, int chairs, size_t length)
{
    return TableStateFault(state, chairs, length);
}

Parsed<BonusCounts> BonusCounts::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    BonusCounts record;
    reader.Ints(8, record.counts.data(), record.counts.size());
    for (const int count : record.counts)
        if (auto fault = BonusFault(count, reader.Size()))
            return *fault;
    return record;
}

Parsed<WinStreakAward> WinStreakAward::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    WinStreakAward record;
    record.name = AwardName(reader, 0);
    record.rounds = reader.Int(32);
    if (auto fault = RangeFault("rounds won in a row", record.rounds, 1, kMaxAwardCount, reader.Size()))
        return *fault;
    return record;
}

Parsed<SilverAward> SilverAward::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    SilverAward record;
    record.name = AwardName(reader, 4);
    record.count = reader.Int(36);
    record.silver = reader.Int(40);
    record.doubleRounds = reader.Int(44);
    if (auto fault = RangeFault("award count", record.count, 0, kMaxAwardCount, reader.Size()))
        return *fault;
    if (auto fault = RangeFault("award silver", record.silver, 0, INT32_MAX, reader.Size()))
        return *fault;
    if (auto fault = RangeFault("rounds of double score", record.doubleRounds, 0, kMaxAwardCount, reader.Size()))
        return *fault;
    return record;
}

Parsed<SeatChatLine> SeatChatLine::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return ShortFault(reader.Size(), kHead);
    SeatChatLine record;
    record.chair = reader.Int(12);
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    record.text = TextToEnd(reader, kHead);
    return record;
}

Parsed<TableChatLine> TableChatLine::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return ShortFault(reader.Size(), kHead);
    TableChatLine record;
    record.userId = reader.Int(0);
    record.kind = reader.Int(8);
    record.text = TextToEnd(reader, kHead);
    return record;
}

Parsed<QrCodeText> QrCodeText::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kText + 1))
        return ShortFault(reader.Size(), kText + 1);
    QrCodeText record;
    record.text = TextToEnd(reader, kText);
    return record;
}

Parsed<PlayerLeft> PlayerLeft::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    PlayerLeft record;
    record.userId = reader.Int(0);
    record.chair = reader.Int(4);
    record.agreed = reader.Int(32) != 0;
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    return record;
}

Parsed<GameAborted> GameAborted::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    GameAborted record;
    if (const int chair = reader.Int(4); !ChairFault(chair, chairs, reader.Size()))
        record.chair = chair;
    record.forced = reader.Int(8) != 0;
    record.scoreChange = reader.Int(20);
    record.silverChange = reader.Int(24);
    return record;
}

} // namespace game
