// The game's notifications read into their records: the one place where
// their offsets and the rules of their fields live.

#include "game/FriendGameRecords.h"

#include "frame/core/FrameRecords.h"
#include "frame/core/WireReader.h"

namespace game {

namespace {

using frame::WireReader;

constexpr size_t kNameField = 32;

RecordFault Short(size_t length, size_t needed)
{
    return { RecordFault::kShort, length, needed, 0 };
}

bool IsChair(int chair, int chairs)
{
    return chair >= 0 && chair < chairs;
}

RecordFault ChairFault(int chair, size_t length)
{
    return { RecordFault::kChair, length, 0, chair };
}

// The text from `offset` to the end of the body (up to its first zero).
std::string TextToEnd(const WireReader& reader, size_t offset)
{
    return reader.Text(offset, reader.Size() - offset);
}

std::string AwardName(const WireReader& reader, size_t offset)
{
    return frame::GbkCut(reader.Text(offset, kNameField), kNameField - 1);
}

} // namespace

Parsed<RoundStart> RoundStart::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    RoundStart record;
    table::FriendStartInfo::Read(reader.Bytes(0, kSize), record.info);
    return record;
}

Parsed<RoundResult> RoundResult::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    RoundResult record;
    table::FriendResultInfo::Read(reader.Bytes(0, kSize), record.result);
    record.common.Load(body, length);
    return record;
}

Parsed<TableStateSent> TableStateSent::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    TableStateSent record;
    table::FriendTableState::Read(reader.Bytes(0, kSize), record.state);
    return record;
}

Parsed<BonusCounts> BonusCounts::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    BonusCounts record;
    reader.Ints(8, record.counts.data(), record.counts.size());
    return record;
}

Parsed<WinStreakAward> WinStreakAward::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    WinStreakAward record;
    record.name = AwardName(reader, 0);
    record.rounds = reader.Int(32);
    return record;
}

Parsed<SilverAward> SilverAward::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    SilverAward record;
    record.name = AwardName(reader, 4);
    record.count = reader.Int(36);
    record.silver = reader.Int(40);
    record.doubleRounds = reader.Int(44);
    return record;
}

Parsed<SeatChatLine> SeatChatLine::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return Short(reader.Size(), kHead);
    SeatChatLine record;
    record.chair = reader.Int(12);
    if (!IsChair(record.chair, chairs))
        return ChairFault(record.chair, reader.Size());
    record.text = TextToEnd(reader, kHead);
    return record;
}

Parsed<TableChatLine> TableChatLine::Parse(const uint8_t* body, size_t length, int /*chairs*/)
{
    const WireReader reader(body, length);
    if (!reader.Has(kHead))
        return Short(reader.Size(), kHead);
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
        return Short(reader.Size(), kText + 1);
    QrCodeText record;
    record.text = TextToEnd(reader, kText);
    return record;
}

Parsed<PlayerLeft> PlayerLeft::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    PlayerLeft record;
    record.userId = reader.Int(0);
    record.chair = reader.Int(4);
    record.agreed = reader.Int(32) != 0;
    if (!IsChair(record.chair, chairs))
        return ChairFault(record.chair, reader.Size());
    return record;
}

Parsed<GameAborted> GameAborted::Parse(const uint8_t* body, size_t length, int chairs)
{
    const WireReader reader(body, length);
    if (!reader.Has(kSize))
        return Short(reader.Size(), kSize);
    GameAborted record;
    if (const int chair = reader.Int(4); IsChair(chair, chairs))
        record.chair = chair;
    record.forced = reader.Int(8) != 0;
    record.scoreChange = reader.Int(20);
    record.silverChange = reader.Int(24);
    return record;
}

} // namespace game
