#pragma once
// The card layer's application for the game's table view tests on the
// headless host: the card table's test application (four chairs, the table
// view and the connection the test lends it) with the game's data as its
// game state and enter buffers, the side pane's chat kept, and a main view
// only where the test lends one. Beside it, the start requests a test
// answers itself and the rooms that count down to a start.

#include "frame/core/FrameRecords.h"
#include "frame/core/GameConnection.h"
#include "game/FriendGameData.h"
#include "game/FriendTableCalls.h"
#include "tests/cards/CardTableFixture.h"
#include "tests/game/ViewHostTest.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace friendtest {

// The rooms where a seated player who does not start is sent away.
inline constexpr uint32_t kCountdownRoom = frame::RoomInfo::kOptionB40 | frame::RoomInfo::kOptionB80;

// The card table's test application with the game's data as its state.
class CardTableApp : public cards::testing::TableApp, public game::FriendAppCalls {
public:
    CardTableApp() { state = &data; }
    std::span<uint8_t> GetEnterDataBuffer() override { return data.TableInfoBuffer(); }
    size_t LoadLookOnData(std::span<const uint8_t> bytes) override { return data.LoadTableState(bytes); }

    // The players' names at the four chairs, chair 1's the long one.
    void NamePlayers()
    {
        const char* names[] = { "东家", "南家老王", "西家", "北家" };
        for (int chair = 0; chair < 4; ++chair)
            GetSeatPlayer(chair)->SetName(names[chair]);
    }
    // Named players seated at their chairs, user ids from `firstUser` in
    // chair order.
    void SeatNamedPlayers(int firstUser)
    {
        NamePlayers();
        for (int chair = 0; chair < 4; ++chair) {
            GetSeatPlayer(chair)->SetUserId(firstUser + chair);
            GetSeatPlayer(chair)->SetChair(chair);
        }
    }

    game::FriendGameData data;
    // The side pane the test host holds (ViewHostTest::AttachViews).
    ChatPane* pane = nullptr;
};

// The start requests and the change of table, each logged by its request id
// and answered as the test says; a refused start says why.
class StartConnection : public GameConnection {
public:
    int RequestStartChecked(std::string&) override { return Sent("201165", checkedAnswer); }
    int RequestStart(std::string& text) override
    {
        text = "no start";
        return Sent("201160", startAnswer);
    }
    int ChangeTable(std::string&) override { return Sent("201300", 1); }
    int checkedAnswer = 1;
    int startAnswer = 1;
    std::vector<std::string> sent;

private:
    int Sent(const char* id, int answer)
    {
        sent.emplace_back(id);
        return answer;
    }
};

} // namespace friendtest
