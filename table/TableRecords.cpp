/*
 * Converts fixed-layout records (table info, card, round result, per-player result item, result
 * header) between structs and byte buffers. It does this with the platform helpers that load and
 * store 32-bit integers at fixed byte offsets. Read fills the caller's struct and Write fills the
 * caller's buffer; most of them first compare the buffer with kWireSize and return false without
 * touching anything. ResultRecord reads and writes its leading words through one shared field
 * walk, so both directions use the same order. The Write methods fill gaps and trailing words with
 * zeros.
 */
#include "table/TableRecords.h"

#include "platform/Bytes.h"

#include <algorithm>

namespace table {

using platform::LoadI32;
using platform::StoreI32;
using platform::LoadI32Array;
using platform::StoreI32Array;

bool TableInfo::Read(std::span<const uint8_t> bytes, TableInfo& out)
{
    // A short buffer fails before any field is assigned, so out keeps its previous contents.
    if (bytes.size() < kWireSize)
        return false;
    out.tableNumber = LoadI32(bytes, 0);
    out.roomNumber = LoadI32(bytes, 4);
    out.chairCount = LoadI32(bytes, 8);
    out.baseScore = LoadI32(bytes, 12);
    out.baseSilver = LoadI32(bytes, 16);
    // The eight chair flags take bytes 20 to 51, four each, which is why roundCount sits at 52.
    LoadI32Array(bytes, 20, out.chairFlags, 8);
    out.roundCount = LoadI32(bytes, 52);
    out.kickTime = LoadI32(bytes, 56);
    return true;
}

bool TableInfo::Write(std::span<uint8_t> bytes) const
{
    if (bytes.size() < kWireSize)
        return false;
    StoreI32(bytes, 0, tableNumber);
    StoreI32(bytes, 4, roomNumber);
    StoreI32(bytes, 8, chairCount);
    StoreI32(bytes, 12, baseScore);
    StoreI32(bytes, 16, baseSilver);
    StoreI32Array(bytes, 20, chairFlags, 8);
    StoreI32(bytes, 52, roundCount);
    StoreI32(bytes, 56, kickTime);
    // Bytes from 60 up to kWireSize carry no field and are zeroed, so the output never holds
    // whatever was in the buffer before.
    std::fill(bytes.begin() + 60, bytes.begin() + kWireSize, uint8_t { 0 });
    return true;
}

} // namespace table

namespace table {

void CardRecord::Read(std::span<const uint8_t> bytes, CardRecord& out)
{
    int v[8];
    LoadI32Array(bytes, 0, v, 8);
    // The aggregate takes the eight words in declaration order, which must match the order Write
    // lists them in.
    out = CardRecord { v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7] };
}

void CardRecord::Write(std::span<uint8_t> bytes) const
{
    const int v[8] = { id, value, suit, face, state, owner, position, extra };
    StoreI32Array(bytes, 0, v, 8);
}

} // namespace table

#include <cstring>
#include <iterator>

namespace table {

namespace {
// The 32-bit words of the result record before the titles, in order.
template <typename Record, typename F>
void ForEachWord(Record& r, F f)
{
    // This order is the wire layout for both Read and Write. Moving a line here moves that field
    // for both directions at once. The template also accepts a const record, so Write receives
    // const int pointers. The words add up to 72, ending at byte 288.
    f(&r.kind, 1);
    f(&r.flags, 1);
    f(&r.chairCount, 1);
    f(&r.roundCount, 1);
    f(&r.banker, 1);
    f(r.team, 8);
    f(&r.bankerSide, 1);
    f(r.teamPoints, 8);
    f(&r.baseScore, 1);
    f(&r.baseSilver, 1);
    f(r.scoreBefore, 8);
    f(r.silverBefore, 8);
    f(r.scoreChange, 8);
    f(r.silverChange, 8);
    f(r.fee, 8);
    f(r.levelAfter, 8);
}
} // namespace

bool ResultRecord::Read(std::span<const uint8_t> bytes, ResultRecord& out)
{
    if (bytes.size() < kWireSize)
        return false;
    size_t at = 0;
    ForEachWord(out, [&](int* words, size_t n) {
        LoadI32Array(bytes, at, words, n);
        // The offset grows by four bytes per word. For example, after kind through banker it is
        // 20, and after team's eight words it is 52.
        at += 4 * n;
    });
    const std::span<const uint8_t> titles = platform::ByteReader(bytes).Bytes(kTitleOffset, sizeof out.title);
    // The title rows are filled as one contiguous run of bytes, row after row.
    std::ranges::copy(titles, &out.title[0][0]);
    out.baseSilverRecomputed = LoadI32(bytes, 416);
    out.emptyChairMask = LoadI32(bytes, 420);
    out.doubledMask = LoadI32(bytes, 424);
    return true;
}

bool ResultRecord::Write(std::span<uint8_t> bytes) const
{
    if (bytes.size() < kWireSize)
        return false;
    size_t at = 0;
    ForEachWord(*this, [&](const int* words, size_t n) {
        StoreI32Array(bytes, at, words, n);
        at += 4 * n;
    });
    // Row by row: GCC 12's bounds check, under ThreadSanitizer, takes the
    // whole block for an object of no size.
    for (size_t row = 0; row < std::size(title); ++row)
        std::memcpy(bytes.data() + kTitleOffset + row * sizeof title[0], title[row], sizeof title[0]);
    StoreI32(bytes, 416, baseSilverRecomputed);
    StoreI32(bytes, 420, emptyChairMask);
    StoreI32(bytes, 424, doubledMask);
    // Read never looks at the word at 428; Write always puts zero there.
    StoreI32(bytes, 428, 0);
    return true;
}

} // namespace table

namespace table {

bool PlayerResultItem::Read(std::span<const uint8_t> bytes, PlayerResultItem& out)
{
    if (bytes.size() < kWireSize)
        return false;
    // Words 0 to 11 (bytes 0 to 47) load in one call. The word at 48 is skipped here and written
    // as zero by Write.
    int head[12];
    LoadI32Array(bytes, 0, head, 12);
    out.userId = head[0];
    out.tableNumber = head[1];
    out.roomNumber = head[2];
    out.chair = head[3];
    out.value = head[4];
    out.baseScore = head[5];
    out.baseSilver = head[6];
    out.scoreBefore = head[7];
    out.silverBefore = head[8];
    out.minutes = head[9];
    out.seconds = head[10];
    out.one = head[11];
    out.win = LoadI32(bytes, 52);
    out.loss = LoadI32(bytes, 56);
    out.draw = LoadI32(bytes, 60);
    out.scoreChange = LoadI32(bytes, 64);
    out.silverChange = LoadI32(bytes, 68);
    out.level = LoadI32(bytes, 72);
    std::memcpy(out.title, bytes.data() + 76, sizeof out.title);
    out.fee = LoadI32(bytes, 92);
    return true;
}

bool PlayerResultItem::Write(std::span<uint8_t> bytes) const
{
    if (bytes.size() < kWireSize)
        return false;
    const int head[12] = { userId, tableNumber, roomNumber, chair, value, baseScore, baseSilver, scoreBefore,
        silverBefore, minutes, seconds, one };
    StoreI32Array(bytes, 0, head, 12);
    StoreI32(bytes, 48, 0);
    StoreI32(bytes, 52, win);
    StoreI32(bytes, 56, loss);
    StoreI32(bytes, 60, draw);
    StoreI32(bytes, 64, scoreChange);
    StoreI32(bytes, 68, silverChange);
    StoreI32(bytes, 72, level);
    std::memcpy(bytes.data() + 76, title, sizeof title);
    StoreI32(bytes, 92, fee);
    return true;
}

bool ResultHeader::Read(std::span<const uint8_t> bytes, ResultHeader& out)
{
    if (bytes.size() < kWireSize)
        return false;
    out.count = LoadI32(bytes, 0);
    out.tableNumber = LoadI32(bytes, 4);
    out.value = LoadI32(bytes, 8);
    // The two flags are single bytes. Bytes 12 to 15 and 18 to 23 are not read.
    out.flags[0] = bytes[16];
    out.flags[1] = bytes[17];
    // The casts keep the bit pattern, so a tick above INT32_MAX round-trips through a negative
    // int.
    out.creationTick = static_cast<uint32_t>(LoadI32(bytes, 24));
    return true;
}

bool ResultHeader::Write(std::span<uint8_t> bytes) const
{
    if (bytes.size() < kWireSize)
        return false;
    // Zeroing the whole record first leaves the unused gaps between fields as zeros.
    std::fill(bytes.begin(), bytes.begin() + kWireSize, uint8_t { 0 });
    StoreI32(bytes, 0, count);
    StoreI32(bytes, 4, tableNumber);
    StoreI32(bytes, 8, value);
    bytes[16] = flags[0];
    bytes[17] = flags[1];
    StoreI32(bytes, 24, static_cast<int32_t>(creationTick));
    return true;
}

} // namespace table
