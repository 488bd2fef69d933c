#pragma once
// The server's notifications about the players' money and scores, read once
// into typed records.
//
// A balance of silver may be below 0 (a player in debt), but an amount moved
// is never below 0, and what a record adds to a balance or a score must fit
// the 32-bit field it lands in: the sum is taken wide and a record whose
// result does not fit is refused, never wrapped. A refused record is logged
// with one line that names the notification and the field, and changes
// nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frame {

// 211600 {0 user id, 4 chair, 8 kind, 12 amount, 16 silver now, 20 base
// silver}: a player's silver after a safe-box move or an allowance. Kind 0
// says the record holds no change. The base silver is optional.
struct SilverNotice {
    static constexpr size_t kSize = 20;
    static constexpr size_t kSizeWithBase = 24;
    enum Kind : int32_t { kNoChange = 0, kTakenOut = 1, kDeposited = 2, kAllowance = 3 };

    int32_t userId = 0;
    int32_t chair = 0;
    int32_t kind = kNoChange;
    int32_t amount = 0; // read for kinds 1 to 3
    int32_t silver = 0;
    std::optional<int32_t> baseSilver;

    // Refused: shorter than kSize, a chair outside 0..7, or an amount below
    // 0 where the kind names one.
    static std::optional<SilverNotice> Parse(const uint8_t* data, size_t size);
};

// 211510 {4 chair, 24 score before, 28 silver before, 32 score change, 36
// silver change, 44 level, 48 level title char[16]}: a player's result,
// with the sums the record stands for.
struct PlayerResultNotice {
    static constexpr size_t kSize = 64;

    int32_t chair = 0;
    int32_t score = 0;  // before + change
    int32_t silver = 0; // before + change
    int32_t level = 0;
    std::string levelTitle;

    // Refused: shorter than kSize, a chair outside 0..7, or a score or
    // silver outside the 32-bit range after the change.
    static std::optional<PlayerResultNotice> Parse(const uint8_t* data, size_t size);
};

// 211030 {0 count, 20 entries of 52 bytes {0 user id, 8 score, 12 silver,
// 16 level, 20 level title}}: scores of the players the client holds.
struct PlayerScoresNotice {
    static constexpr size_t kEntries = 20;
    static constexpr size_t kEntrySize = 52;
    struct Entry {
        int32_t userId = 0;
        int32_t score = 0;
        int32_t silver = 0;
        int32_t level = 0;
        std::string levelTitle;
    };
    std::vector<Entry> entries;

    // At most maxEntries entries, and only those the body holds whole.
    // Refused: shorter than its head.
    static std::optional<PlayerScoresNotice> Parse(const uint8_t* data, size_t size, size_t maxEntries);
};

// 211137 {8 count, 28 start times int[8], 60 end times int[8]}: the room is
// closed now and opens in these periods, each time hours x 100 + minutes.
struct OpenHoursNotice {
    static constexpr size_t kHeadSize = 12;
    static constexpr size_t kPeriodsMax = 8;
    struct Period {
        int32_t start = 0;
        int32_t end = 0;
    };
    // The periods whose two times arrived; empty when one of them is no time
    // of a day (0000 to 2400, minutes below 60), which is logged: the notice
    // still tells that the room is closed.
    std::vector<Period> periods;

    // Refused: shorter than its head.
    static std::optional<OpenHoursNotice> Parse(const uint8_t* data, size_t size);
};

} // namespace frame
