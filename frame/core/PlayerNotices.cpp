/*
 * Parses four server notifications from raw bodies into records, refusing bodies too short for
 * their fixed head or holding fields out of range. Each Parse wraps the body in a WireReader and
 * checks its size through NoticeHolds. It then reads 32-bit fields at fixed offsets and validates
 * them through NoticeFieldInRange, and each refusal writes one log line and yields no record.
 * Repeated entries and periods are counted with CountFitting from the declared count, their start
 * offset, their size and a cap.
 */
#include "frame/core/PlayerNotices.h"

#include "frame/core/WireReader.h"
#include "net/DailyLog.h"

#include <cinttypes>
#include <limits>

namespace frame {

namespace {

constexpr uint32_t kSilverNoticeId = 211600;
constexpr uint32_t kPlayerResultId = 211510;
constexpr uint32_t kPlayerScoresId = 211030;
constexpr uint32_t kOpenHoursId = 211137;
// Chairs are accepted from 0 to 7.
constexpr int32_t kNoticeChairs = 8;

bool NoticeHolds(uint32_t id, const WireReader& body, size_t needed)
{
    if (body.Has(needed))
        return true;
    net::LogMessage("notification %u: %zu bytes, %zu needed; refused", id, body.Size(), needed);
    return false;
}

// The value lies in [low, high]; otherwise the record is refused with a
// line naming the field.
bool NoticeFieldInRange(uint32_t id, const char* field, int64_t value, int64_t low, int64_t high)
{
    // Both bounds are inclusive.
    if (value >= low && value <= high)
        return true;
    net::LogMessage("notification %u: %s %" PRId64 " outside %" PRId64 "..%" PRId64 "; refused", id, field, value,
        low, high);
    return false;
}

// The bounds are widened to 64 bits so that a sum of two 32-bit fields can be compared without
// overflowing.
constexpr int64_t kNoticeIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kNoticeIntMax = std::numeric_limits<int32_t>::max();

// hours x 100 + minutes, from 0:00 to 24:00.
bool IsClockTime(int32_t time)
{
    // 2359 and 2400 pass, while 1260 fails on its minutes and 2460 fails on the range. The test
    // against 0 comes first because a negative time has a negative remainder, which would pass the
    // minutes test.
    return time >= 0 && time <= 2400 && time % 100 < 60;
}

} // namespace

std::optional<SilverNotice> SilverNotice::Parse(const uint8_t* data, size_t size)
{
    constexpr size_t kUserId = 0, kChair = 4, kKind = 8, kAmount = 12, kSilver = 16, kBase = 20;
    const WireReader body(data, size);
    if (!NoticeHolds(kSilverNoticeId, body, kSize))
        return std::nullopt;
    SilverNotice notice;
    notice.userId = body.Int(kUserId);
    notice.chair = body.Int(kChair);
    notice.kind = body.Int(kKind);
    notice.amount = body.Int(kAmount);
    notice.silver = body.Int(kSilver);
    // The base silver is read only from a body of at least 24 bytes; a 20-byte body leaves it
    // empty.
    if (body.Has(kSizeWithBase))
        notice.baseSilver = body.Int(kBase);
    // The amount is checked only for kinds 1 to 3; kind 0 and unknown kinds keep the amount as
    // read.
    const bool namesAmount = notice.kind == kTakenOut || notice.kind == kDeposited || notice.kind == kAllowance;
    if (!NoticeFieldInRange(kSilverNoticeId, "chair", notice.chair, 0, kNoticeChairs - 1)
        || (namesAmount && !NoticeFieldInRange(kSilverNoticeId, "amount", notice.amount, 0, kNoticeIntMax)))
        return std::nullopt;
    return notice;
}

std::optional<PlayerResultNotice> PlayerResultNotice::Parse(const uint8_t* data, size_t size)
{
    constexpr size_t kChair = 4, kScoreBefore = 24, kSilverBefore = 28, kScoreChange = 32, kSilverChange = 36;
    constexpr size_t kLevel = 44, kLevelTitle = 48, kLevelTitleSize = 16;
    const WireReader body(data, size);
    if (!NoticeHolds(kPlayerResultId, body, kSize))
        return std::nullopt;
    // Before 2147483600 plus a change of 100 gives 2147483700, which is above the 32-bit maximum,
    // so the record is refused.
    const int64_t score = int64_t { body.Int(kScoreBefore) } + body.Int(kScoreChange);
    const int64_t silver = int64_t { body.Int(kSilverBefore) } + body.Int(kSilverChange);
    PlayerResultNotice notice;
    notice.chair = body.Int(kChair);
    if (!NoticeFieldInRange(kPlayerResultId, "chair", notice.chair, 0, kNoticeChairs - 1)
        || !NoticeFieldInRange(kPlayerResultId, "score after", score, kNoticeIntMin, kNoticeIntMax)
        || !NoticeFieldInRange(kPlayerResultId, "silver after", silver, kNoticeIntMin, kNoticeIntMax))
        return std::nullopt;
    notice.score = static_cast<int32_t>(score);
    notice.silver = static_cast<int32_t>(silver);
    notice.level = body.Int(kLevel);
    // The title spans 48 to 64, so kSize covers it.
    notice.levelTitle = body.Text(kLevelTitle, kLevelTitleSize);
    return notice;
}

std::optional<PlayerScoresNotice> PlayerScoresNotice::Parse(const uint8_t* data, size_t size, size_t maxEntries)
{
    // The count and the user id both sit at 0: the count from the body's start, the user id from
    // each entry's start.
    constexpr size_t kCount = 0, kUserId = 0, kScore = 8, kSilver = 12, kLevel = 16, kLevelTitle = 20;
    const WireReader body(data, size);
    if (!NoticeHolds(kPlayerScoresId, body, kEntries))
        return std::nullopt;
    const size_t count = body.CountFitting(kEntries, kEntrySize, body.Int(kCount), maxEntries);
    PlayerScoresNotice notice;
    notice.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Entry 2 starts at 20 + 2 × 52 = 124.
        const size_t at = kEntries + i * kEntrySize;
        Entry entry;
        entry.userId = body.Int(at + kUserId);
        entry.score = body.Int(at + kScore);
        entry.silver = body.Int(at + kSilver);
        entry.level = body.Int(at + kLevel);
        // The title takes the rest of the entry, 52 − 20 = 32 bytes.
        entry.levelTitle = body.Text(at + kLevelTitle, kEntrySize - kLevelTitle);
        notice.entries.push_back(std::move(entry));
    }
    return notice;
}

std::optional<OpenHoursNotice> OpenHoursNotice::Parse(const uint8_t* data, size_t size)
{
    // The eight start times fill 28 to 60, exactly where the end times begin.
    constexpr size_t kCount = 8, kStarts = 28, kEnds = 60;
    const WireReader body(data, size);
    if (!NoticeHolds(kOpenHoursId, body, kHeadSize))
        return std::nullopt;
    // A period is read when both its times arrived.
    const size_t count = body.CountFitting(kEnds, 4, body.Int(kCount), kPeriodsMax);
    OpenHoursNotice notice;
    for (size_t i = 0; i < count; ++i) {
        const Period period { body.Int(kStarts + 4 * i), body.Int(kEnds + 4 * i) };
        // One bad period drops every period, and the notice is still returned.
        if (!IsClockTime(period.start) || !IsClockTime(period.end)) {
            net::LogMessage("notification %u: period %zu (%d to %d) is no time of day; periods left out", kOpenHoursId,
                i, period.start, period.end);
            notice.periods.clear();
            break;
        }
        notice.periods.push_back(period);
    }
    return notice;
}

} // namespace frame
