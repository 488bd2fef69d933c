// The card layer's notifications read into their records: the one place
// where their offsets and the rules of their fields live.

#include "cards/CardRecords.h"

#include "frame/core/WireReader.h"

#include <cinttypes>
#include <cstdio>

namespace cards {

namespace {

using frame::WireReader;

// `count` ids of 4 bytes from `offset`: no fewer than none, no more than a
// hand, and all of them inside the body.
std::optional<RecordFault> CardsFault(const WireReader& reader, size_t offset, int count)
{
    // A negative count, or one above a hand, is a kCount fault that carries the count read.
    if (count < 0 || count > kMaxHandCards)
        return RecordFault { RecordFault::kCount, reader.Size(), 0, count };
    // Since the count is already bounded, the size needed cannot overflow. From offset 16 with 3
    // ids, it needs 28 bytes.
    if (const size_t needed = offset + 4 * static_cast<size_t>(count); !reader.Has(needed))
        return ShortFault(reader.Size(), needed);
    return std::nullopt;
}

std::vector<int> ReadIds(const WireReader& reader, size_t offset, int count)
{
    // Callers run CardsFault first, so the count is non-negative and every id lies inside the
    // body.
    std::vector<int> ids(static_cast<size_t>(count));
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = reader.Int(offset + 4 * i);
    return ids;
}

std::optional<RecordFault> SecondsFault(int seconds, size_t length)
{
    return RangeFault("seconds", seconds, 0, kMaxRecordSeconds, length);
}

} // namespace

RecordFault ShortFault(size_t length, size_t needed)
{
    return { RecordFault::kShort, length, needed, 0 };
}

std::optional<RecordFault> ChairFault(int chair, int chairs, size_t length)
{
    // Valid chairs run from 0 to chairs - 1; with chairs at 0, every chair faults.
    if (chair >= 0 && chair < chairs)
        return std::nullopt;
    return RecordFault { RecordFault::kChair, length, 0, chair };
}

std::optional<RecordFault> RangeFault(const char* field, int64_t value, int64_t low, int64_t high, size_t length)
{
    // Both bounds are inclusive, and a fault names the field and the value.
    if (value >= low && value <= high)
        return std::nullopt;
    return RecordFault { RecordFault::kRange, length, 0, value, field };
}

std::optional<RecordFault> CardIdCheck::Take(int id, bool emptyAllowed)
{
    // An empty slot passes only when allowed, and it is not recorded, so several empty slots may
    // appear.
    if (id == table::kNoCard && emptyAllowed)
        return std::nullopt;
    if (id < 0 || id >= kDeckCardIds)
        return RecordFault { RecordFault::kCard, m_length, 0, id };
    // The seen set lasts as long as the checker, so a shared checker also catches repeats between
    // lists.
    if (m_seen.test(static_cast<size_t>(id)))
        return RecordFault { RecordFault::kRepeat, m_length, 0, id };
    m_seen.set(static_cast<size_t>(id));
    return std::nullopt;
}

std::optional<RecordFault> CardIdCheck::TakeAll(std::span<const int> ids, bool emptyAllowed)
{
    // Stops at the first fault, and that fault is returned.
    for (const int id : ids)
        if (auto fault = Take(id, emptyAllowed))
            return fault;
    return std::nullopt;
}

std::string RecordFault::Describe() const
{
    // Text that runs past 95 characters is truncated by snprintf.
    char text[96];
    switch (kind) {
    case kShort: std::snprintf(text, sizeof text, "%zu bytes, %zu needed", length, needed); break;
    case kChair: std::snprintf(text, sizeof text, "chair %" PRId64 " outside the table", value); break;
    case kCount: std::snprintf(text, sizeof text, "%" PRId64 " cards", value); break;
    case kPayload: std::snprintf(text, sizeof text, "payload of %" PRId64 " bytes in %zu", value, length); break;
    case kCard: std::snprintf(text, sizeof text, "card %" PRId64 " is no card of the decks", value); break;
    case kRepeat: std::snprintf(text, sizeof text, "card %" PRId64 " named twice", value); break;
    case kRange: std::snprintf(text, sizeof text, "%s %" PRId64 " out of range", field ? field : "value", value); break;
    case kText: std::snprintf(text, sizeof text, "%s without its end", field ? field : "text"); break;
    }
    return text;
}

Parsed<PlayerStarted> PlayerStarted::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    // Every field lies inside the fixed size, so the single size check covers the reads below.
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    PlayerStarted record;
    record.chair = reader.Int(12);
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    return record;
}

Parsed<ShownCards> ShownCards::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return ShortFault(reader.Size(), kHead);
    ShownCards record;
    record.chair = reader.Int(4);
    const int count = reader.Int(8);
    // The chair is checked before the count, so a bad chair is reported even when the count is
    // also bad.
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    if (auto fault = CardsFault(reader, kHead, count))
        return *fault;
    record.cards = ReadIds(reader, kHead, count);
    // A fresh checker rejects empty slots and any id named twice in this list.
    if (auto fault = CardIdCheck(reader.Size()).TakeAll(record.cards, false))
        return *fault;
    return record;
}

Parsed<TableMessage> TableMessage::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return ShortFault(reader.Size(), kHead);
    const uint32_t declared = reader.Word(16);
    // Has(kHead) passed, so the subtraction cannot wrap; the declared payload must fit after the
    // head.
    if (declared > reader.Size() - kHead)
        return RecordFault { RecordFault::kPayload, reader.Size(), 0, declared };
    TableMessage record;
    record.kind = reader.Int(8);
    const WireReader payload(reader.Data() + kHead, declared);
    // A chair is taken only when valid; otherwise record.chair keeps its default, and an invalid
    // chair is no fault here.
    if (payload.Has(4) && !ChairFault(payload.Int(0), chairs, payload.Size()))
        record.chair = payload.Int(0);
    // If the payload does not parse as shown cards, the message is still returned, just without
    // them.
    if (record.kind == kTableMsgShowCards)
        if (auto shown = ShownCards::Parse(payload.Data(), payload.Size(), chairs))
            record.shown = *shown;
    return record;
}

Parsed<PlayerOffline> PlayerOffline::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    PlayerOffline record;
    record.userId = reader.Int(0);
    return record;
}

Parsed<ViewCardsRequest> ViewCardsRequest::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    ViewCardsRequest record;
    record.requester = reader.Int(0);
    return record;
}

Parsed<ViewCardsAnswer> ViewCardsAnswer::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    ViewCardsAnswer record;
    record.userId = reader.Int(0);
    record.chair = reader.Int(12);
    record.requester = reader.Int(16);
    // Any nonzero word counts as permission.
    record.allowed = reader.Int(20) != 0;
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    return record;
}

Parsed<PassedTurn> PassedTurn::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    PassedTurn record;
    record.chair = reader.Int(8);
    record.nextChair = reader.Int(16);
    record.clearsTable = reader.Int(20) != 0;
    record.seconds = reader.Int(32);
    // Both the player who passed and the next player must be valid chairs.
    for (const int chair : { record.chair, record.nextChair })
        if (auto fault = ChairFault(chair, chairs, reader.Size()))
            return *fault;
    if (auto fault = SecondsFault(record.seconds, reader.Size()))
        return *fault;
    return record;
}

Parsed<ThrownPlay> ThrownPlay::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return ShortFault(reader.Size(), kHead);
    ThrownPlay record;
    record.chair = reader.Int(12);
    record.nextChair = reader.Int(20);
    record.finishPlace = reader.Int(24);
    record.seconds = reader.Int(28);
    const int count = reader.Int(60);
    for (const int chair : { record.chair, record.nextChair })
        if (auto fault = ChairFault(chair, chairs, reader.Size()))
            return *fault;
    // The finish place may range from 0 up to the chair count inclusive.
    if (auto fault = RangeFault("finish place", record.finishPlace, 0, chairs, reader.Size()))
        return *fault;
    if (auto fault = SecondsFault(record.seconds, reader.Size()))
        return *fault;
    if (auto fault = CardsFault(reader, kHead, count))
        return *fault;
    // The play record is built from three words and the count, and its card slots are filled just
    // below.
    record.play = table::PlayRecord(reader.Int(48), reader.Int(52), reader.Int(56), count);
    for (int i = 0; i < count; ++i)
        record.play.cards[i] = reader.Int(kHead + 4 * static_cast<size_t>(i));
    // Only the count ids copied in are checked, for range and for repeats.
    if (auto fault = CardIdCheck(reader.Size()).TakeAll(std::span(record.play.cards, static_cast<size_t>(count)), false))
        return *fault;
    return record;
}

Parsed<TurnNotice> TurnNotice::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return ShortFault(reader.Size(), kSize);
    TurnNotice record;
    // The chair sits at offset 4, and the fixed size covers it.
    record.chair = reader.Int(4);
    if (auto fault = ChairFault(record.chair, chairs, reader.Size()))
        return *fault;
    return record;
}

} // namespace cards
