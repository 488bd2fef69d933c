// The card layer's request records and how their results are read. Records
// are zero-filled; the throw is cut to the cards it names, and a table
// message is sent with exactly its payload.

#include "cards/CardGameConnection.h"

#include "frame/core/CGameFrameApp.h"
#include "frame/core/RequestRecord.h"
#include "net/DailyLog.h"
#include "platform/Clock.h"

#include <algorithm>

namespace cards {

namespace {

// Request id under which ReportNotifyError sends its 56-byte report.
constexpr uint32_t kNotifyError = 201162;
// The notification that relays a table message; its report names the kind.
constexpr uint32_t kTableMessageNotify = 229500;
// Seconds that GetRequestTimeout answers for every id above kLastFrameRequest.
constexpr int kCardLayerTimeout = 5;

// The word at +8 of a table message, the kind the stamp and report keep.
int32_t KindWord(uint32_t id, const uint8_t* data, uint32_t length)
{
    // Only a table message notification has a kind word, and only when its data reaches bytes
    // +8..+11. A 10-byte table message, or any other notification id, gives 0.
    if (id != kTableMessageNotify || !data || length < 12)
        return 0;
    return static_cast<int32_t>(frame::LoadLe32(data + 8));
}

// Request 229510: {room id, user id, kind, 0, payload length, payload}, sent
// with exactly its payload.
class TableMessageRecord
    : public frame::RequestRecord<CardGameConnection::kTableMessageHead + CardGameConnection::kMaxTableMessagePayload> {
public:
    // False for a payload too long or missing.
    bool Set(const CGameFrameApp* app, int kind, const uint8_t* payload, uint32_t length)
    {
        // The refusal comes before anything is written. A zero length with a null payload is
        // accepted and copies nothing.
        if (!app || length > CardGameConnection::kMaxTableMessagePayload || (length && !payload))
            return false;
        // The word at +12 is not written and stays zero, between the kind and the payload length.
        Int<0>(app->GetRoomId()).Int<4>(app->GetUserId()).Int<8>(kind).Int<16>(static_cast<int32_t>(length));
        std::copy(payload, payload + length, MutableBytes().begin() + CardGameConnection::kTableMessageHead);
        // Only the head and the payload go out. A 100-byte payload makes 20 + 100 = 120 bytes, not
        // the record's full 20 + 8192.
        m_length = static_cast<uint32_t>(CardGameConnection::kTableMessageHead) + length;
        return true;
    }
    uint32_t WireLength() const { return m_length; }

private:
    uint32_t m_length = 0;
};

} // namespace

bool ThrowRecord::SetPlay(const table::PlayRecord& play)
{
    // The play's count lands at +60 (kCount), which WireLength reads back to size the throw.
    return play.Write(MutableBytes().subspan(kPlay));
}

size_t ThrowRecord::WireLength() const
{
    const int32_t count = CardCount();
    // A count of -1 or 65 answers 0, which SendThrow takes as a refusal and sends nothing.
    if (count < 0 || count > table::kMaxPlayCards)
        return 0;
    // For example, 5 cards give 64 + 4 * 5 = 84 bytes.
    return kCards + 4 * static_cast<size_t>(count);
}

int CardGameConnection::Request(std::string& errorText, uint32_t requestId, const uint8_t* data, uint32_t length,
    RequestReply& reply, bool wait)
{
    // The frame's call is made for every id. For ids up to kLastFrameRequest its result passes
    // through unchanged.
    const int result = GameConnection::Request(errorText, requestId, data, length, reply, wait);
    if (requestId <= kLastFrameRequest)
        return result;
    // Only a waiting request logs its failure. A request that did not wait, or that got no reply,
    // is not logged here.
    if (result == 0 && wait)
        LogFailedRequest(requestId, reply.code);
    // Any nonzero frame result becomes 1, so callers above 220000 see only 1 or 0.
    return result ? 1 : 0;
}

void CardGameConnection::LogFailedRequest(uint32_t requestId, uint32_t code) const
{
    net::LogMessage("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(requestId),
        static_cast<long>(code));
}

int CardGameConnection::GetRequestTimeout(uint32_t requestId) const
{
    return requestId > kLastFrameRequest ? kCardLayerTimeout : GameConnection::GetRequestTimeout(requestId);
}

int CardGameConnection::ReportNotifyError(uint32_t notificationId, const uint8_t* data, uint32_t length,
    const NotifyStamp& last)
{
    CGameFrameApp* app = GetApp();
    if (!app)
        return 0;
    // The report is 56 bytes. The table number is written at both +8 and +12, and +52 stays zero.
    frame::RequestRecord<56> record;
    record.Int<0>(app->GetUserId())
        .Int<4>(app->GetRoomId())
        .Int<8>(app->GetTableNo())
        .Int<12>(app->GetTableNo())
        .Int<16>(app->IsLookOn() ? 1 : 0)
        .Int<20>(static_cast<int32_t>(notificationId))
        .Int<24>(KindWord(notificationId, data, length))
        .Int<28>(static_cast<int32_t>(length))
        .Int<32>(static_cast<int32_t>(platform::TickMs()))
        .Int<36>(last.id)
        .Int<40>(last.word)
        .Int<44>(last.length)
        .Int<48>(static_cast<int32_t>(last.tick));
    std::string text;
    RequestReply reply;
    // Sent without waiting, so the result says only whether the report was handed to the socket.
    return Request(text, kNotifyError, record.Data(), record.kLength, reply, false);
}

int CardGameConnection::SendViewCardsRequest()
{
    CGameFrameApp* app = GetApp();
    if (!app)
        return 0;
    const frame::RequestHead<32> record(*app);
    std::string text;
    RequestReply reply;
    return Request(text, kRequestViewCards, record.Data(), record.kLength, reply, false);
}

uint32_t CardGameConnection::SendThrow(std::string& errorText, const ThrowRecord& record)
{
    errorText.clear();
    // A zero length means the card count was outside 0..64. It is logged and refused before
    // Request is called.
    const size_t length = record.WireLength();
    if (length == 0) {
        net::LogMessage("throw of %d cards refused", record.CardCount());
        return kRequestFailed;
    }
    RequestReply reply;
    // Request answers 1 for any reply, so every reply code is forwarded, including codes other
    // than kReplyOk.
    if (!Request(errorText, kRequestThrow, record.Bytes().data(), static_cast<uint32_t>(length), reply, true))
        return kRequestFailed;
    return reply.code;
}

uint32_t CardGameConnection::SendPass(std::string& errorText, const PassRecord& record)
{
    errorText.clear();
    RequestReply reply;
    // A pass is always sent as its whole 56-byte record.
    if (!Request(errorText, kRequestPass, record.Bytes().data(), PassRecord::kSize, reply, true))
        return kRequestFailed;
    return reply.code;
}

int CardGameConnection::SendPlayOption(int option, int value)
{
    CGameFrameApp* app = GetApp();
    if (!app)
        return 0;
    frame::RequestHead<40> record(*app);
    record.Int<16>(option).Int<20>(value);
    std::string text;
    RequestReply reply;
    if (!Request(text, kRequestPlayOption, record.Data(), record.kLength, reply, true))
        return 0;
    // A failed request and a reply with another code both give 0, so the caller cannot tell them
    // apart.
    return reply.code == kReplyOk ? 1 : 0;
}

uint32_t CardGameConnection::SendTableMessage(int kind, const uint8_t* payload, uint32_t length, bool wait)
{
    // The waiting case goes through SendTableMessageWait, so both paths build and check the record
    // the same way.
    if (wait)
        return SendTableMessageWait(kind, payload, length).code;
    TableMessageRecord record;
    if (!record.Set(GetApp(), kind, payload, length))
        return kRequestFailed;
    std::string text;
    RequestReply reply;
    const int sent = Request(text, kRequestTableMessage, record.Data(), record.WireLength(), reply, false);
    // No reply is read here. kReplyOk only means the record reached the socket.
    return sent ? kReplyOk : kRequestFailed;
}

RequestReply CardGameConnection::SendTableMessageWait(int kind, const uint8_t* payload, uint32_t length)
{
    RequestReply reply;
    TableMessageRecord record;
    std::string text;
    if (!record.Set(GetApp(), kind, payload, length)
        || !Request(text, kRequestTableMessage, record.Data(), record.WireLength(), reply, true)) {
        // The reply is reset, so a refusal or failure returns no data, whatever Request left in
        // it.
        reply = {};
        reply.code = kRequestFailed;
    }
    return reply;
}

} // namespace cards
