#pragma once
// Records a hostile server (or a relay rewriting one message) sends a
// client in the middle of a real deal, for the end-to-end checks of what the
// client does with fields no table holds: the true record rewritten field
// by field, sent just before the true one where the deal has one (the
// round's start and result), or on its own at a person's turn (a table
// state, money and score notices, chat lines). The client must refuse each
// rewritten record and play on with the true ones.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Which records are rewritten, as bits.
enum HostileRecordKind : unsigned {
    kHostileStart = 1u << 0,  // 211040 before the true one
    kHostileState = 1u << 1,  // 211160 at a person's turn
    kHostileResult = 1u << 2, // 211080 before the true one
    kHostileMoney = 1u << 3,  // 211600, 211510, 211030 at a person's turn; 211137 after the result
    kHostileChat = 1u << 4,   // 201210, 211200 at a person's turn
    kHostileSeats = 1u << 5,  // 211028, 211700, 211020 at a person's turn; 211011, 211010 after the result;
                              // 211028, 211700 to a looker-on as a round starts
    kHostileNumbers = 1u << 6, // 404000, 211241 at a person's turn
    kHostileBox = 1u << 7,    // 210530 at a person's turn
    kHostileAllRecords = (1u << 8) - 1,
};

// "start", "state", "result", "money", "chat", "seats", "numbers", "box" or "all",
// several joined by commas; false (and out unchanged) for anything else.
bool ParseHostileRecords(const std::string& text, unsigned& out);

struct HostileRecord {
    uint32_t id = 0;
    std::string what; // what was rewritten, for the server's log
    std::string body;
};

// The round's start as the server sends it to a seat, rewritten.
std::vector<HostileRecord> HostileStarts(const std::string& start);
// The table state as the server holds it for a seat, rewritten.
std::vector<HostileRecord> HostileStates(const std::string& state);
// The round's result, rewritten.
std::vector<HostileRecord> HostileResults(const std::string& result);
// Money and score notices about the player at the chair, with values no
// balance or score holds.
std::vector<HostileRecord> HostileMoney(int32_t userId, int32_t chair);
// Chat lines of more than 255 bytes, a two-byte character across byte 255,
// and a line ending in a lone lead byte, its second byte missing.
std::vector<HostileRecord> HostileChats(int32_t userId, int32_t chair);
// Seat lists that move the player at the chair off the table's four
// chairs, leave him out or take his chair while he plays, and a looker-on's
// departure naming him, seated.
std::vector<HostileRecord> HostileSeats(int32_t userId, int32_t chair, int32_t tableNo);
// Players entering (211011) that would take the seat of the player at the
// chair: another user at his chair, himself at the chair beside; then the
// player leaving his chair (211010, taken: his record goes, he plays on)
// and another user entering at it. Sent when no round runs, where a player
// may enter.
std::vector<HostileRecord> HostileArrivals(int32_t userId, int32_t chair, int32_t tableNo);
// Seat lists that would seat a looker-on watching the chair: a seat list
// (211028) listing him at the chair beside, a chair list (211700) with his
// record there. Sent to lookers-on as a round starts.
std::vector<HostileRecord> HostileLookerSeats(int32_t userId, int32_t chair, int32_t tableNo);
// An award and a player's details with counts no view shows: a win streak
// of -2^31 rounds, a player who lost -4 rounds.
std::vector<HostileRecord> HostileNumbers(int32_t userId);
// A server message box of 768 KB (13,000 lines), longer than any screen
// shows, within the largest message the links carry.
HostileRecord HostileBox();
// The room's open hours (the room is closed now) with times of ±2^31.
HostileRecord HostileOpenHours();

} // namespace tools
