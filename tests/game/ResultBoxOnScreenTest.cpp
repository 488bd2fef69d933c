// The result box's buttons on the screen of the assembled client: the box
// is made as the first deal ends and stays hidden until a round's result,
// and neither a window resized during play nor the results button before
// any result brings its close, OK or continue button onto the table. What
// the window's last frame shows is read pixel by pixel.

#include "tests/game/LobbyClientHost.h"

#include "cards/CardNotifyHandler.h"
#include "cards/CardPlayerBoard.h"
#include "cards/TableButtons.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/GameCore.h"
#include "engine/core/PictureRef.h"
#include "engine/modules/GdiPaintModule.h"
#include "engine/objects/SpriteObject.h"
#include "game/FriendCardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "game/ResultBox.h"
#include "tests/game/FriendBodies.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using clienttest::LobbyClientTest;

// Of a sprite's opaque pixels, how many a frame shows in their own colours.
struct Pixels {
    int opaque = 0;
    int shown = 0;
};
// A rectangle of the screen, the whole screen unless given.
struct Area {
    double left = -1e9, top = -1e9, right = 1e9, bottom = 1e9;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class ResultBoxOnScreen : public LobbyClientTest {
protected:
    game::FriendTableView* Table() const { return dynamic_cast<game::FriendTableView*>(app->GetTableView()); }
    const game::ResultBox& Box() const { return Table()->GetResultBox(); }

    // The box's three buttons, each with its name.
    std::vector<std::pair<const char*, const engine::ImageButton*>> Buttons() const
    {
        return { { "close", Box().CloseButton() }, { "OK", Box().OkButton() }, { "continue", Box().ContinueButton() } };
    }

    // Two colours alike but for the rounding of the blend that draws them.
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift : { 0, 8, 16 }) {
            const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
            if (d < -3 || d > 3)
                return false;
        }
        return true;
    }
    // Screen pixels a sprite covers, and of those within the rectangle
    // how many opaque pixels of its picture the window's last frame shows in
    // their own colours (shown) out of how many there are (opaque).
    Pixels ShownPixels(const engine::SpriteObject* sprite, const Area& within = {}) const
    {
        auto* paint = dynamic_cast<engine::GdiPaintModule*>(
            app->GetMainWindow()->GetCore().FindModule(engine::MODULE_PAINT));
        Pixels pixels;
        if (!paint || !sprite)
            return pixels;
        const std::span<const uint32_t> frame = paint->FinishedFrame();
        const int width = paint->GetWidth();
        const int height = paint->GetHeight();
        engine::PictureRef* picture = const_cast<engine::SpriteObject*>(sprite)->GetPicture();
        const int left = static_cast<int>(sprite->GetLeft());
        const int top = static_cast<int>(sprite->GetTop());
        for (int y = 0; y < static_cast<int>(sprite->GetHeight()); ++y) {
            for (int x = 0; x < static_cast<int>(sprite->GetWidth()); ++x) {
                const int sx = left + x;
                const int sy = top + y;
                if (picture->GetAlpha(x, y) != 255 || sx < 0 || sy < 0 || sx >= width || sy >= height
                    || !within.Holds(sx, sy))
                    continue;
                ++pixels.opaque;
                // The picture's 0x00BBGGRR against the frame's 0xAARRGGBB.
                const uint32_t bgr = picture->GetPixel(x, y);
                const uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
                pixels.shown += Near(frame[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)], rgb);
            }
        }
        return pixels;
    }
    // Whether the window's last frame shows the button: most of the opaque
    // pixels of its picture stand at its place on the screen, in their own
    // colours.
    bool Drawn(const engine::ImageButton* button) const
    {
        const Pixels pixels = ShownPixels(button ? button->GetSprite() : nullptr);
        return pixels.opaque > 0 && pixels.shown * 2 > pixels.opaque;
    }
    std::vector<std::string> DrawnButtons() const
    {
        std::vector<std::string> drawn;
        for (const auto& [name, button] : Buttons())
            if (Drawn(button))
                drawn.emplace_back(name);
        return drawn;
    }

    // The cards in the own hand.
    int OwnHand() const
    {
        int n = 0;
        for (int i = 0; i < game::kGameCards; ++i)
            if (const game::FriendCardSprite* card = Table()->GetGameCard(i))
                n += card->state == cards::kCardInHand && card->ownerChair == app->GetChair();
        return n;
    }
    void Resize(int width, int height)
    {
        app->GetMainWindow()->GetWindow().SetClientSize(width, height);
        Run(300);
    }
    void PressResults()
    {
        ASSERT_NE(Table()->GetButtons().Get(cards::TableButtons::kResultButton), nullptr);
        Click(Table()->GetButtons().Get(cards::TableButtons::kResultButton));
        Run(100);
    }
};

TEST_F(ResultBoxOnScreen, ItsButtonsStayOffTheTableUntilAResultShowsTheBox)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_NE(Table(), nullptr);
    const platform::Window& window = app->GetMainWindow()->GetWindow();
    const int width = window.ClientWidth();
    const int height = window.ClientHeight();

    // The first round, dealt to its end: the box is made, hidden.
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    ASSERT_TRUE(RunUntil([&] { return Box().Panel() && app->GetGameData().GetStatus() == 0x101; }))
        << "the deal never ended";
    for (const auto& [name, button] : Buttons())
        ASSERT_NE(button, nullptr) << name;
    ASSERT_FALSE(Box().Panel()->IsShown());

    // The window resized during play lays the table out again (the second
    // size takes the table's middle under the resting pointer), and the
    // pointer crosses the table's middle, where the box would stand, and
    // is pressed there.
    for (const auto& [w, h] : { std::pair { width - 120, height - 80 }, std::pair { 1400, 1000 },
             std::pair { 800, 600 } }) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Resize(w, h);
        EXPECT_EQ(DrawnButtons(), std::vector<std::string> {}) << "after the resize";
        for (const auto& [name, button] : Buttons()) {
            Input(platform::kWmMouseMove, static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
            EXPECT_EQ(DrawnButtons(), std::vector<std::string> {}) << "with the pointer where " << name << " stands";
        }
        Click(Box().ContinueButton());
        EXPECT_EQ(app->GetGameData().GetStatus(), 0x101) << "the round plays on";
        EXPECT_EQ(OwnHand(), 27);
    }

    // The results button has no result to show yet.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        PressResults();
        EXPECT_FALSE(Box().Panel()->IsShown());
        EXPECT_EQ(DrawnButtons(), std::vector<std::string> {});
    }
    Resize(width, height);
    EXPECT_EQ(DrawnButtons(), std::vector<std::string> {}) << "after a second resize";

    // The round's result shows the box with its close and OK buttons, and
    // they keep to it when the window is resized.
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    ASSERT_TRUE(RunUntil([&] { return Box().Panel()->IsShown(); }));
    Run(100);
    EXPECT_EQ(DrawnButtons(), (std::vector<std::string> { "close", "OK" }));
    Resize(width - 120, height - 80);
    EXPECT_EQ(DrawnButtons(), (std::vector<std::string> { "close", "OK" })) << "after a resize at the result";

    // OK closes it (between rounds the results button is put away).
    Click(Box().OkButton());
    Run(100);
    EXPECT_FALSE(Box().Panel()->IsShown());
    EXPECT_EQ(DrawnButtons(), std::vector<std::string> {});

    // In the next round the results button shows the last result's box,
    // with OK alone while the round runs, and hides it again.
    const std::vector<uint8_t> next = friendtest::StartBody(2, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(next.begin(), next.end())));
    ASSERT_TRUE(Hold([&] { return Table()->IsDealing(); }));
    ASSERT_TRUE(RunUntil([&] { return app->GetGameData().GetStatus() == 0x101; })) << "the deal never ended";
    PressResults();
    EXPECT_TRUE(Box().Panel()->IsShown());
    EXPECT_EQ(DrawnButtons(), (std::vector<std::string> { "close", "OK" }));
    PressResults();
    EXPECT_FALSE(Box().Panel()->IsShown());
    EXPECT_EQ(DrawnButtons(), std::vector<std::string> {});
}

} // namespace

namespace {

// On a small window the result box, shown at the table's middle, stands
// over the ready signs of the players beside it, who have pressed start
// for the next round: the box's lines stay readable, and a sign's part
// outside it still shows.
TEST_F(ResultBoxOnScreen, StandsOverTheReadySignsOfThePlayersBesideIt)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_NE(Table(), nullptr);
    Resize(1024, 768);
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    ASSERT_TRUE(RunUntil([&] { return Box().Panel() && app->GetGameData().GetStatus() == 0x101; }))
        << "the deal never ended";
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    ASSERT_TRUE(RunUntil([&] { return Box().Panel()->IsShown(); }));

    // The three others press start.
    std::vector<const engine::SpriteObject*> signs;
    for (int chair = 0; chair < 4; ++chair) {
        if (chair == app->GetChair())
            continue;
        std::string started(16, '\0');
        started[12] = static_cast<char>(chair);
        ASSERT_TRUE(server.Push(cards::kNotifyPlayerStarted, started));
        ASSERT_TRUE(RunUntil([&] {
            const cards::CardPlayerBoard* board = Table()->GetChairBoard(chair);
            return board && board->GetAnimationSprite() && board->GetAnimationSprite()->IsShown();
        })) << "no ready sign at chair " << chair;
        signs.push_back(Table()->GetChairBoard(chair)->GetAnimationSprite());
    }
    Run(200);

    const engine::CanvasObject* panel = Box().Panel();
    const Area box { panel->GetLeft(), panel->GetTop(), panel->GetRight(), panel->GetBottom() };
    Pixels under;
    Pixels beside;
    for (const engine::SpriteObject* sign : signs) {
        const Pixels inside = ShownPixels(sign, box);
        const Pixels all = ShownPixels(sign);
        under.opaque += inside.opaque;
        under.shown += inside.shown;
        beside.opaque += all.opaque - inside.opaque;
        beside.shown += all.shown - inside.shown;
    }
    // What stands outside the box is drawn as the signs are (which also
    // shows that the frame is read where they stand).
    ASSERT_GT(beside.opaque, 0) << "no ready sign stands beside the box at this size";
    EXPECT_GT(beside.shown * 10, beside.opaque * 9) << beside.shown << " of " << beside.opaque
                                                   << " pixels of the ready signs beside the box drawn";
    ASSERT_GT(under.opaque, 0) << "no ready sign reaches under the box at this size";
    EXPECT_LT(under.shown * 10, under.opaque) << under.shown << " of " << under.opaque
                                              << " pixels of the ready signs drawn over the result box";
}

} // namespace
