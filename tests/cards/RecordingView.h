/*
 * Records which table view hooks are called, as an ordered log of strings that tests compare with
 * what they expect. RecordingView writes each overridden hook as a short line into a Log owned by
 * the test. It answers board queries with fixed values and makes real board objects only once it
 * is attached to a host. The CardTableHost fixture builds the view through Make, registers it
 * under the host's root object and keeps a raw pointer to it. Placed and At turn object positions
 * into integer pairs that gtest can compare and print.
 */
#pragma once
// The card table view with its hooks written into a log, on the headless
// host: a view whose boards are stand-in objects that may show a character
// figure and tell where the clock goes, and the places of objects as the
// tests compare them.

#include "cards/CardTableView.h"

#include "engine/objects/RectObject.h"
#include "tests/cards/CardTableFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cards::testing {

using Log = std::vector<std::string>;

// A view whose hooks write their calls into a log; boards are stand-in
// objects that may show a character figure and tell where the clock goes.
class RecordingView : public cards::CardTableView {
public:
    // The view keeps only a reference to the log, so the log must outlive every call that notes a
    // line.
    explicit RecordingView(Log& log)
        : m_log(log)
    {
    }
    // The tests hand the view a result panel and switch automatic play on
    // as the game would.
    using CardTableView::AutoPlayPart;
    using CardTableView::ResultSlotPart;
    void OnCardEvent(const engine::EngineEvent& e) override { Note("card " + std::to_string(e.code)); }
    void OnStartClicked() override { Note("start"); }
    // Both message words are written as numbers, so a test can check the requester and the allow
    // value in the log.
    void AnswerViewCards(engine::MessageWord requester, engine::MessageWord allow) override
    {
        Note("answer " + std::to_string(requester) + " " + std::to_string(allow));
    }
    void RefreshMyBoard() override { Note("refresh my board"); }
    void RefreshBoards() override { Note("refresh boards"); }
    void RefreshSeatedBoards() override { Note("refresh seated"); }
    void OnPlayerEnter(engine::MessageWord) override { Note("player enter"); }
    void OnPlayerLeave(engine::MessageWord) override { Note("player leave"); }
    void OnLookerEnter(engine::MessageWord) override { Note("looker enter"); }
    void OnLookerLeave(engine::MessageWord) override { Note("looker leave"); }
    void OnRandomSeat() override { Note("random seat"); }
    void OnTableChanged() override { Note("table changed"); }
    void ShowMatchRanks() override { Note("match ranks"); }
    void RedrawMyBoard() override { Note("redraw my board"); }
    void StopTurnClock() override { Note("stop clock"); }
    void ApplySoundSettings() override { Note("sound settings"); }
    void RequestChangeTable() override { Note("change table"); }
    void RequestNewTable() override { Note("new table"); }
    void DealStep() override { Note("deal step"); }
    void OnClockTick() override { Note("clock tick"); }
    void OnRoundCleared() override { Note("round cleared"); }
    void OnTableArranged() override { Note("arranged"); }
    void OnTableReset() override { Note("reset"); }
    void ResetRoundState() override { Note("reset round"); }
    void OnThrowClicked() override { Note("throw"); }
    void OnPassClicked() override { Note("pass"); }
    void OnHintClicked() override { Note("hint"); }
    void SelectSingles(int code) override { Note("singles " + std::to_string(code)); }
    void SelectPairs(int code) override { Note("pairs " + std::to_string(code)); }
    void SelectTriples(int code) override { Note("triples " + std::to_string(code)); }
    void SelectBombs(int code) override { Note("bombs " + std::to_string(code)); }
    void ToggleSortBySize() override { Note("sort by size"); }
    void ToggleSortByCount() override { Note("sort by count"); }
    void ToggleSortMode3() override { Note("sort mode 3"); }
    void OnAutoPlayClicked() override { Note("auto play"); }
    void OnCheckResultClicked() override { Note("check result"); }
    void AskViewCards() override { Note("ask view"); }
    void CloseResultPanel() override { Note("close result"); }
    void ContinueGame() override { Note("continue"); }
    void SendPlayOption(int option, int value) override
    {
        Note("option " + std::to_string(option) + " " + std::to_string(value));
    }
    void OnTableNotice(const uint8_t*, size_t size) override { Note("table notice " + std::to_string(size)); }

    // The call is always logged as chair@position. A board object is made and stored at the
    // position only when the view is attached, so a view not yet attached still records the call
    // but gets no board.
    void CreatePlayerBoard(int chair, int position) override
    {
        Note("board " + std::to_string(chair) + "@" + std::to_string(position));
        if (IsAttached())
            SetBoard(position, CreateObject());
    }
    // Only position 0 can show a figure, and only while the test sets ownFigure.
    bool BoardShowsCharacter(int position) const override { return position == 0 && ownFigure; }
    bool GetBoardClockPosition(int position, bool noLastPlay, cards::CardPoint& out) const override
    {
        // The arguments are encoded in the point so a test can read them back: position 2 with no
        // last play gives (201, 50), and with one gives (200, 50). It always reports success.
        out = { 100 * position + (noLastPlay ? 1 : 0), 50 };
        return true;
    }

    // Gives the picture names a test registers, such as figure2 for figure 2.
    std::string CharacterPictureName(int figure) const override { return "figure" + std::to_string(figure); }
    void BindOwnBoard(int chair) override { Note("bind own board " + std::to_string(chair)); }
    void OpenReplayFile(engine::EngineObject*, const std::string& path) override { Note("open " + path); }

protected:
    // A plain rectangle object stands in for the recorder, whatever the flag.
    std::unique_ptr<engine::EngineObject> MakeReplayRecorder(bool) override
    {
        return std::make_unique<engine::RectObject>();
    }

public:
    bool ownFigure = false;
    // Cleared to keep hook calls out of the log, for example during setup that a test does not
    // compare.
    bool logging = true;

private:
    void Note(const std::string& line)
    {
        if (logging)
            m_log.push_back(line);
    }
    Log& m_log;
};

struct Placed {
    int x;
    int y;
    // Defaulted equality compares x and y, so EXPECT_EQ can compare positions directly.
    bool operator==(const Placed&) const = default;
};

// Found by gtest through argument-dependent lookup, so failures print as (x, y).
inline void PrintTo(const Placed& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

inline Placed At(const engine::EngineObject* object)
{
    // The casts truncate toward zero: a coordinate of 93.5 becomes 93.
    return { static_cast<int>(object->GetX()), static_cast<int>(object->GetY()) };
}

class CardTableHost : public cards::testing::TableHostTest {
protected:
    // ASSERT_NE only returns from Make, so a test carries on after a failed registration unless it
    // checks for a fatal failure. The registered base pointer is cast back, which holds because it
    // is the RecordingView made here.
    void Make()
    {
        auto made = std::make_unique<RecordingView>(log);
        made->SetName("MainGame");
        view = static_cast<RecordingView*>(host.GetRootObject()->RegisterObject(std::move(made)));
        ASSERT_NE(view, nullptr);
    }

    Log log;
    RecordingView* view = nullptr;
};

} // namespace cards::testing
