/*
 * Builds the match player's detail either from a match seat record or from a notification body,
 * formats win and disconnect rates as percentage text, and picks where the detail panel opens on
 * the table. Both readers pull fixed byte offsets through WireReader. Only the notification reader
 * checks the body length and refuses negative counts, logging which field failed. The two rate
 * functions share one check that every count is at least 0, and they return "--" when it fails.
 */
#include "frame/ui/PlayerDetail.h"

#include "frame/core/FrameRecords.h"
#include "frame/core/WireReader.h"
#include "net/DailyLog.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace frame {

namespace {

// Places in the 160-byte record of notification 211241.
constexpr size_t kUserIdAt = 0;
constexpr size_t kFigureAt = 16;
// Each text field is given as a start and a size: the name spans bytes 20 to 51 and the nickname
// 52 to 67, right up to the level word at 68.
constexpr size_t kNameAt = 20, kNameSize = 32;
constexpr size_t kNicknameAt = 52, kNicknameSize = 16;
constexpr size_t kLevelAt = 68;
constexpr size_t kRankPointsAt = 72;
constexpr size_t kNextPointsAt = 76;
constexpr size_t kWonAt = 80, kLostAt = 84, kDrawnAt = 88;
// Bytes 92 to 115 are not read here; each match count is a 4-byte word following the one before.
constexpr size_t kMatchWonAt = 116, kMatchLostAt = 120, kMatchDrawnAt = 124;
// Where the match seat keeps this match's won, lost and drawn.
constexpr size_t kSeatMatchWon = 196;

// Formats with two decimals and a literal percent sign, so 75 becomes "75.00%"; snprintf cuts
// anything longer than the 31 characters the buffer holds.
std::string Percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

} // namespace

MatchPlayerDetail MatchDetailFromSeat(const MatchSeatRecord& seat)
{
    const auto& bytes = seat.Bytes();
    const WireReader r(bytes.data(), bytes.size());
    MatchPlayerDetail d;
    d.userId = r.Int(MatchSeatRecord::kUserId);
    d.figure = r.Int(MatchSeatRecord::kFigure);
    d.name = r.Text(MatchSeatRecord::kName, MatchSeatRecord::kNameSize);
    d.nickname = r.Text(MatchSeatRecord::kNickname, MatchSeatRecord::kNicknameSize);
    d.level = r.Int(MatchSeatRecord::kWord96);
    d.rankPoints = r.Int(MatchSeatRecord::kRankPoints);
    d.nextLevelPoints = r.Int(MatchSeatRecord::kNextLevelPoints);
    d.won = r.Int(MatchSeatRecord::kTotalWon);
    d.lost = r.Int(MatchSeatRecord::kTotalLost);
    d.drawn = r.Int(MatchSeatRecord::kTotalDrawn);
    // The seat's eight words from byte 184 land at 104 of the detail; this
    // match's three are the fourth to sixth of them.
    d.matchWon = r.Int(kSeatMatchWon);
    // The seat's words from 184 are 4 bytes each, so the fourth sits at 184 + 3 × 4 = 196; lost
    // follows at 200 and drawn at 204.
    d.matchLost = r.Int(kSeatMatchWon + 4);
    d.matchDrawn = r.Int(kSeatMatchWon + 8);
    return d;
}

std::optional<MatchPlayerDetail> ReadMatchPlayerDetail(const uint8_t* data, size_t size)
{
    const WireReader r(data, size);
    // A body shorter than 160 bytes gives nothing, and bytes past the record are ignored; every
    // offset read below lies inside the first 128 bytes.
    if (!data || !r.Has(MatchPlayerDetail::kSize))
        return std::nullopt;
    MatchPlayerDetail d;
    d.userId = r.Int(kUserIdAt);
    d.figure = r.Int(kFigureAt);
    d.name = r.Text(kNameAt, kNameSize);
    d.nickname = r.Text(kNicknameAt, kNicknameSize);
    d.level = r.Int(kLevelAt);
    d.rankPoints = r.Int(kRankPointsAt);
    d.nextLevelPoints = r.Int(kNextPointsAt);
    d.won = r.Int(kWonAt);
    d.lost = r.Int(kLostAt);
    d.drawn = r.Int(kDrawnAt);
    d.matchWon = r.Int(kMatchWonAt);
    d.matchLost = r.Int(kMatchLostAt);
    d.matchDrawn = r.Int(kMatchDrawnAt);
    // The panel shows the counts and a rate made of them: a count below 0
    // is none a player has.
    const std::pair<const char*, int32_t> counts[] = { { "won", d.won }, { "lost", d.lost }, { "drawn", d.drawn },
        { "won in the match", d.matchWon }, { "lost in the match", d.matchLost },
        { "drawn in the match", d.matchDrawn } };
    // The first negative count stops the loop and is logged with its label, for example "won -1",
    // and the counts after it are not examined.
    for (const auto& [field, value] : counts) {
        if (value < 0) {
            net::LogMessage("notification 211241: %s %d below 0; refused", field, value);
            return std::nullopt;
        }
    }
    return d;
}

namespace {

constexpr const char* kNoRate = "--";

bool CountsHoldARate(std::initializer_list<int> counts)
{
    return std::all_of(counts.begin(), counts.end(), [](int count) { return count >= 0; });
}

} // namespace

std::string WinRate(int won, int lost, int drawn)
{
    if (!CountsHoldARate({ won, lost, drawn }))
        return kNoRate;
    const double games = static_cast<double>(won) + lost + drawn;
    // With no games the result is "100%" rather than a division; otherwise won 3, lost 1, drawn 0
    // gives 3 / 4 × 100 = "75.00%". The sum is taken in double, so large counts cannot overflow an
    // int.
    return games == 0 ? "100%" : Percent(won / games * 100);
}

std::string DisconnectRate(int disconnects, int won, int lost, int drawn)
{
    if (!CountsHoldARate({ disconnects, won, lost, drawn }))
        return kNoRate;
    const double games = static_cast<double>(won) + lost + drawn;
    // Disconnects are not part of the game total: 2 disconnects over 4 games gives "50.00%".
    return games == 0 ? "0.00%" : Percent(disconnects / games * 100);
}

DetailPlacement PlaceDetailNear(const engine::Rect& table, int panelWidth, int panelHeight, int margin, int x, int y)
{
    const int w = table.right - table.left;
    const int h = table.bottom - table.top;
    // The centre moves half a panel toward the larger side of the click: on a table 800 wide, a
    // panel 200 wide and a click at x 600 (right of 400) puts the centre at 500, so the panel's
    // right edge meets the click.
    x = x > table.left + w / 2 ? x - panelWidth / 2 : x + panelWidth / 2;
    y = y > table.top + h / 2 ? y - panelHeight / 2 : y + panelHeight / 2;
    // The upper bound first: on a table too low for the panel the top wins.
    y = std::min(y, table.top + h - panelHeight / 2 - margin);
    // For example, with top 0, height 100, panel 120 and margin 10, the min caps y at 30 and this
    // max then raises it to 70.
    y = std::max(y, table.top + panelHeight / 2 + margin);
    x = std::max(x, table.left + panelWidth / 2 + margin);
    return { x, y };
}

} // namespace frame
