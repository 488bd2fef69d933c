// recording-client: the client program with the room's recording option
// obeyed, and a trace of the table as the client sees it. It is otherwise
// KbZn, and is built next to it so that it finds the same skin.
//
// Recording: this game's application keeps recording off whatever the room
// says; the replay end-to-end check needs a replay of a deal really played
// against a server, so this program answers the recording question as the
// frame does (option word C, bit 0x20000, from the lobby's room record).
//
// The trace: with KBZN_TABLE_TRACE naming a file, every play and pass the
// client has handled, and every result it took, appends a line of what the
// client then holds, in the words the table server prints for its own state (see
// tools/tableserver/TableServerMain.cpp), so that the play check can hold the two
// against each other move by move:
//   state D.N: cards A B C D; last C IDS|last -; turn C; banker C; friend C|-
//   settled D: score changes ...; silver changes ...; scores ...; silver ...
//   next base D: score N|silver N
// Cards left are the hand cards the table shows at each chair, the last play
// the one the table keeps (its card ids sorted), turn and banker the game
// state's words, the friend the one the table revealed; the settlement is
// the result the client took and the seat records' scores after it, the next
// base what its result box announces for the next deal (the silver base in a
// silver room).

#include "cards/CardSprite.h"
#include "engine/controls/richtext/RichEdit.h"
#include "engine/controls/richtext/RichText.h"
#include "engine/controls/richtext/RichTextNode.h"
#include "engine/objects/CanvasObject.h"
#include "frame/ui/ChatBox.h"
#include "frame/ui/ChatView.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/SubSystem.h"
#include "game/FriendGameApp.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "table/FriendRecords.h"
#include "tools/tableserver/SettlementLine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A player's chat line, the own one as the server sends it back.
constexpr uint32_t kChatText = 201210;

class TracingNotifyHandler : public game::FriendNotifyHandler {
public:
    TracingNotifyHandler(game::FriendGameApp& app, std::string path)
        : FriendNotifyHandler(app)
        , m_path(std::move(path))
    {
    }

    // A round's start or result counts when the client took it (it entered
    // or left the game): one it refused leaves the trace as it was.
    void Dispatch(uint32_t id, const uint8_t* body, size_t length) override
    {
        const bool wasInGame = App().IsInGame();
        FriendNotifyHandler::Dispatch(id, body, length);
        const bool inGame = App().IsInGame();
        if (id == game::kNotifyRoundStart && !wasInGame && inGame) {
            ++m_deal;
            m_move = 0;
            WriteInputPlace();
        } else if (id == cards::kNotifyCardsThrown || id == cards::kNotifyPassed) {
            ++m_move;
            WriteState();
        } else if (id == game::kNotifyRoundResult && wasInGame && !inGame) {
            WriteSettlement();
        } else if (id == kChatText) {
            WriteChat();
        }
    }

private:
    void WriteState() const
    {
        const auto* view = dynamic_cast<const game::FriendTableView*>(App().GetTableView());
        const auto* data = dynamic_cast<const game::FriendGameData*>(App().GetGameState());
        if (!view || !data)
            return Write("state " + std::to_string(m_deal) + "." + std::to_string(m_move) + ": no table");
        std::array<int, 4> cards {};
        for (int i = 0; i < view->GetCreatedCardCount(); ++i) {
            const cards::CardSprite* card = view->GetCard(i);
            if (card && card->state == cards::kCardInHand && card->ownerChair >= 0 && card->ownerChair < 4)
                ++cards[static_cast<size_t>(card->ownerChair)];
        }
        std::string line = "state " + std::to_string(m_deal) + "." + std::to_string(m_move) + ": cards "
            + tools::WordRow(cards) + "; last ";
        if (view->GetLastPlayChair() < 0) {
            line += "-";
        } else {
            const table::PlayRecord& play = view->GetLastPlay();
            std::vector<int> ids(play.cards, play.cards + std::clamp(play.count, 0, table::kMaxPlayCards));
            std::sort(ids.begin(), ids.end());
            line += std::to_string(view->GetLastPlayChair());
            for (const int id : ids) {
                line += ' ';
                line += std::to_string(id);
            }
        }
        const int revealed = data->GetTableState().friendRevealed;
        line += "; turn " + std::to_string(data->GetTableWord56());
        line += "; banker " + std::to_string(data->GetTableWord52());
        line += "; friend " + (revealed < 0 ? std::string("-") : std::to_string(revealed));
        Write(line);
    }

    void WriteSettlement() const
    {
        const auto* data = dynamic_cast<const game::FriendGameData*>(App().GetGameState());
        if (!data)
            return Write("settled " + std::to_string(m_deal) + ": no table");
        std::array<int, 4> scores {};
        std::array<int, 4> silver {};
        for (int c = 0; c < 4; ++c) {
            if (const frame::PlayerRecord* player = App().GetSeatPlayer(c)) {
                scores[static_cast<size_t>(c)] = player->Score();
                silver[static_cast<size_t>(c)] = player->Silver();
            }
        }
        Write(tools::SettlementLine(m_deal, data->GetResultRecord(), scores, silver));
        const table::FriendResultInfo& result = data->GetResultRecord();
        Write("next base " + std::to_string(m_deal) + ": "
            + (App().IsSilverRoom() ? "silver " + std::to_string(result.base.baseSilverRecomputed)
                                    : "score " + std::to_string(result.baseAmount)));
    }

    // Where a player clicks to type a chat line, in the window:
    //   input X Y
    void WriteInputPlace() const
    {
        const auto* pane = dynamic_cast<const frame::SubSystem*>(App().GetSystemPane());
        const frame::InputBar* bar = pane ? pane->GetInputBar() : nullptr;
        const engine::RichEdit* input = bar ? bar->GetInputBox() : nullptr;
        if (input)
            Write("input " + std::to_string(static_cast<int>(input->GetX())) + " "
                + std::to_string(static_cast<int>(input->GetY())));
    }

    // A chat line handled: the chat view's last line and the line over
    // each seat of the table (screen seat 0 is the own):
    //   chat: view TEXT; seats TEXT|TEXT|TEXT|TEXT
    void WriteChat() const
    {
        std::string text;
        auto* pane = dynamic_cast<engine::GameObject*>(App().GetSystemPane());
        const auto* box = pane ? dynamic_cast<const frame::ChatBox*>(pane->FindObjectByName(frame::kChatBoxName)) : nullptr;
        for (const engine::RichTextNode* n = box && box->GetView() ? box->GetView()->GetFirstNode() : nullptr; n;
             n = n->next) {
            if (n->flags & engine::NODE_OBJECT)
                continue;
            text.push_back(static_cast<char>(n->code & 0xFF));
            if (n->code > 0xFF)
                text.push_back(static_cast<char>(n->code >> 8));
        }
        // The last line that holds anything.
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        const size_t lineStart = text.find_last_of("\r\n");
        std::string line = "chat: view " + (lineStart == std::string::npos ? text : text.substr(lineStart + 1)) + "; seats ";
        const auto* view = dynamic_cast<const game::FriendTableView*>(App().GetTableView());
        for (int position = 0; position < game::SeatChat::kSeats; ++position) {
            const engine::CanvasObject* bubble = view ? view->GetSeatChat().Bubble(position) : nullptr;
            line += (position ? "|" : "") + (bubble && bubble->IsShown() ? view->GetSeatChat().Text(position) : "");
        }
        Write(line);
    }

    void Write(const std::string& line) const
    {
        if (std::FILE* f = std::fopen(m_path.c_str(), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }

    std::string m_path;
    int m_deal = 0;
    int m_move = 0;
};

class RecordingClientApp : public game::FriendGameApp {
public:
    RecordingClientApp()
    {
        if (const char* path = std::getenv("KBZN_TABLE_TRACE"); path && *path)
            m_tracing = std::make_unique<TracingNotifyHandler>(*this, path);
    }

    bool IsRoomOptionC20000() const override { return CGameFrameApp::IsRoomOptionC20000(); }
    GameNotifyHandler* GetNotifyHandler() override
    {
        return m_tracing ? m_tracing.get() : FriendGameApp::GetNotifyHandler();
    }

private:
    std::unique_ptr<TracingNotifyHandler> m_tracing;
};

} // namespace

int main(int argc, char** argv)
{
    RecordingClientApp app;
    return app.Run(argc, argv);
}
