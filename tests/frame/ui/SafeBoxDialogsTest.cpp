// The safe box dialogs, the preset dialog and the password keypad in the
// headless host window, against a connection that answers as the server
// would: what is sent, what the player is told, what is remembered; and
// over the main view, where the input bar keeps them centred on the screen
// and an open safe box shows what a transfer from the menu left in it.
#include "tests/engine/objects/HostFixture.h"

#include "engine/controls/widgets/ImageButton.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/ui/DepositKeypad.h"
#include "frame/ui/FrameEdit.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/SafeBoxDialogs.h"
#include "platform/IniFile.h"
#include "tests/frame/core/HeadlessEngine.h"
#include "tests/frame/ui/BoxView.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/LeBytes.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

using namespace frame;

namespace {

using testsupport::PutLe32;

// ---- pure parts --------------------------------------------------------------------

TEST(RecentAmounts, LoadKeepsTheNonZeroNumbers)
{
    // Each row pairs the stored "|"-separated text with the numbers Load should keep. For example,
    // "0|300|abc|" keeps only 300, because zero and text with no number are dropped. "-5|12x|"
    // keeps -5 and 12, so negatives survive and a number followed by letters still counts.
    struct Case {
        const char* stored;
        std::vector<int> values;
    };
    const Case cases[] = {
        { "", {} },
        { "0|300|abc|", { 300 } },
        { "100|200|", { 100, 200 } },
        { "7", { 7 } },
        { "-5|12x|", { -5, 12 } },
    };
    // A fresh RecentAmounts per row keeps one row's values from leaking into the next. Streaming
    // the stored text names the failing row.
    for (const Case& c : cases) {
        RecentAmounts recent;
        recent.Load(c.stored);
        EXPECT_EQ(recent.Values(), c.values) << c.stored;
    }
}

TEST(RecentAmounts, RememberKeepsSixDistinctOldestFirst)
{
    RecentAmounts recent;
    recent.Load("100|200|300|400|500|");
    // 500 is already in the list, so Remember reports false and neither moves it to the end nor
    // stores it twice.
    EXPECT_FALSE(recent.Remember(500));
    EXPECT_EQ(recent.ToString(), "100|200|300|400|500|");
    // 600 makes six entries. 700 would be a seventh, so the oldest, 100, leaves from the front and
    // the string becomes "200|300|400|500|600|700|".
    EXPECT_TRUE(recent.Remember(600));
    EXPECT_TRUE(recent.Remember(700));
    EXPECT_EQ(recent.ToString(), "200|300|400|500|600|700|");
}

TEST(PasswordResponse, GroupsOfFourFromTheLeftPlusTheChallengeHalves)
{
    struct Case {
        const char* password;
        int challenge;
        int response;
    };
    // The password is cut into groups of four from the left, with a shorter last group ("90"
    // counts as 90). The challenge adds its quotient and remainder by 10000: 123456789 gives 12345
    // + 6789, and 10000 gives 1 + 0. So "0000000100000" yields 0 + 1 + 0 + 0 = 1.
    const Case cases[] = {
        { "12345678", 0, 1234 + 5678 },
        { "1234567890", 0, 1234 + 5678 + 90 },
        { "1111222233334444", 0, 1111 + 2222 + 3333 + 4444 },
        { "0000000100000", 0, 0 + 1 + 0 + 0 },
        { "12345678", 123456789, 1234 + 5678 + 12345 + 6789 },
        { "00000000", 10000, 1 },
    };
    // Streaming the password names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(PasswordResponse(c.password, c.challenge), c.response) << c.password;
}

TEST(DepositPresets, AllDefaultsUnlessTheLastKeyHoldsAValue)
{
    // The process id in the file name keeps concurrent runs from overwriting each other's preset
    // file.
    const std::filesystem::path path
        = std::filesystem::temp_directory_path() / ("kbzn_presets_" + std::to_string(getpid()) + ".dat");
    struct Case {
        const char* text;
        DepositPresets presets;
    };
    // The last key, Fix5, decides. With it absent or empty, all six defaults come back even though
    // Fix0 to Fix4 are set. With Fix5=-6, every key is read as written, and the text "x" or a
    // missing key becomes 0.
    const Case cases[] = {
        { "", { 100, 200, 500, 1000, 10000, 30000 } },
        { "[FIXDEPOSIT]\nFix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\n", { 100, 200, 500, 1000, 10000, 30000 } },
        { "[FIXDEPOSIT]\nFix0=1\nFix5=\n", { 100, 200, 500, 1000, 10000, 30000 } },
        { "[FIXDEPOSIT]\nFix0=1\nFix1=x\nFix5=-6\n", { 1, 0, 0, 0, 0, -6 } },
    };
    for (const Case& c : cases) {
        // The temporary stream writes and closes at the end of this statement, so the file is
        // complete before LoadDepositPresets reads it. Each row replaces the previous text.
        std::ofstream(path) << c.text;
        EXPECT_EQ(LoadDepositPresets(path.string()), c.presets) << c.text;
    }
    // Removed after all rows so no file is left in the temp directory.
    std::filesystem::remove(path);
}

// ---- the dialogs in the host ----------------------------------------------------------

using frameuitest::Box;
using frameuitest::BoxView;

// A fake server. Each call answers from the public switches below and records what the dialogs
// sent, so tests change a switch before an action and then inspect the counters and lists.
class SafeBoxConnection : public GameConnection {
public:
    // A refused query sets the reply text and returns 0. Otherwise the 32-byte reply carries the
    // balance at offset 0, which the safe box dialog shows as its amount.
    int QuerySafeBox(std::string& text, std::span<uint8_t, 32> out) override
    {
        ++queries;
        if (!queryOk) {
            text = "refused";
            return 0;
        }
        PutLe32(out, 0, amount);
        PutLe32(out, 4, 77);
        return 1;
    }
    // A save succeeds only when saveCode is 10. Code 60092 also rewrites the amount through the
    // reference to 450, which the save dialog is expected to put back into its input.
    int GameToSafeBox(std::string& text, int& value, uint32_t& code) override
    {
        saves.push_back(value);
        code = saveCode;
        if (code == 10)
            return 1;
        text = "存入失败";
        if (code == 60092)
            value = 450;
        return 0;
    }
    // Only code 10 succeeds. The challenge is written at offset 4 of the 24-byte reply, where the
    // take dialog reads it to hand to the keypad.
    int RequestPasswordChallenge(std::string& text, std::span<uint8_t, 24> out, uint32_t& code) override
    {
        ++challenges;
        code = challengeCode;
        if (code != 10) {
            text = "查询失败";
            return 0;
        }
        PutLe32(out, 4, challenge);
        return 1;
    }
    // Each take is recorded as the amount plus the password response, so tests can check both what
    // was asked for and what was answered.
    int SafeBoxToGame(std::string& text, int value, int response) override
    {
        takes.push_back({ value, response });
        if (takeOk)
            return 1;
        text = "取出失败";
        return 0;
    }

    // Switches read by the calls above; the defaults make every request succeed with a 5000
    // balance.
    bool queryOk = true;
    int amount = 5000;
    uint32_t saveCode = 10;
    uint32_t challengeCode = 10;
    int challenge = 123456789;
    bool takeOk = true;
    // The counts and lists below grow with each call, so a test compares before and after an
    // action to prove exactly one request went out.
    int queries = 0;
    int challenges = 0;
    std::vector<int> saves;
    std::vector<std::pair<int, int>> takes;
};

// The main view in an engine of its own, attached as the main view
// attaches itself.
class SafeBoxApp : public CGameFrameApp {
public:
    // The view binds to an object owned by m_views. That works because m_views is declared before
    // view and so is built before this initialiser runs.
    explicit SafeBoxApp(std::string name)
        : CGameFrameApp(std::move(name), 21534, 1, 1)
        , view(*m_views.Add(std::make_unique<BoxView>()))
    {
        AttachMainView(view, view);
    }
    // The dialogs reach this fake connection and the recording view through these overrides.
    GameConnection* GetConnection() override { return &connection; }
    engine::RectObject* GetMainView() const override { return &view; }

private:
    frametest::HeadlessEngine m_views;

public:
    SafeBoxConnection connection;
    // It records each message box's text, flags and the event its OK button sends, which the tests
    // read through Boxes().
    BoxView& view;
};

// The input bar as the take dialog sees it: it opens the real keypad and
// hands on the keypad's response.
class FakeInputBar : public engine::BoundObject, public PasswordPadOwner {
public:
    // Each request is recorded, then the real keypad is opened with this bar as its owner, so the
    // keypad's OK comes back here.
    void ShowPasswordPad(int show, int challenge, int mode) override
    {
        shown.push_back({ show, challenge, mode });
        pad = frame::ShowPasswordPad(*this, show, challenge, mode);
    }
    // Returns 0 until a keypad has been opened.
    int GetPasswordValue() const override { return pad ? pad->GetResponse() : 0; }
    int OnEvent(const engine::EngineEvent& event) override
    {
        // Recorded so the keypad test can see which event mode 1 sends to its owner.
        events.push_back(event.code);
        return 1;
    }

    struct Shown {
        int show;
        int challenge;
        int mode;
    };
    std::vector<Shown> shown;
    std::vector<int> events;
    // Set by the first ShowPasswordPad and kept for the tests to press keys on.
    NumKeyPadDlg* pad = nullptr;
};

class SafeBox : public objectstest::HostEngine {
protected:
    void SetUp() override
    {
        HostEngine::SetUp();
        // Nothing below can run when the host could not be created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A template picture: pixels in the rectangle x 3 to 8, y 20 to 24 are 0, and all others
        // are opaque grey.
        host.AddPicture("系统信息框模板", 12, 28, 2, 0, [](int, int x, int y) -> uint32_t {
            const bool inside = x >= 3 && x < 9 && y >= 20 && y < 25;
            return inside ? 0 : engine::CanvasObject::MakePixel(0x808080, engine::kNoColourKey);
        });
        MakePicture("系统通知框_按钮", 40, 16, 0xff0000, 4, 0);
        MakePicture("保险箱按钮", 60, 20, 0x00ff00, 4, 0);
        MakePicture("系统信息框_关闭", 8, 8, 0x0000ff, 4, 0);
        MakePicture("保险箱广告", 300, 40, 0x404040);
        MakePicture("保险箱框线", 200, 60, 0x505050);
        // Registered under the input bar's name so the dialogs find it by name. The frame lets the
        // registration take effect before any test opens a dialog.
        inputBar = static_cast<FakeInputBar*>(root->RegisterObject(std::make_unique<FakeInputBar>()));
        inputBar->SetName(kInputBarName);
        Frame();
    }
    void TearDown() override
    {
        // Removes the game ini so amounts remembered by one test are never loaded by the next.
        std::filesystem::remove(app.GetGameIniPath());
        HostEngine::TearDown();
    }

    // Returns null when the safe box dialog was never created, as after a refused query.
    SafeBoxDlg* Open()
    {
        OpenSafeBox(*inputBar);
        Frame();
        return dynamic_cast<SafeBoxDlg*>(root->FindObjectByName(kSafeBoxName));
    }
    template <typename T>
    T* Named(const char* name)
    {
        return dynamic_cast<T*>(root->FindObjectByName(name));
    }
    // The event is addressed by id and followed by one frame, so its effects are visible when Send
    // returns.
    void Send(engine::EngineObject* to, int code, intptr_t param = 0)
    {
        root->SendEvent(engine::EngineEvent(to->GetId(), code, param));
        Frame();
    }
    // Clears the input first so the text replaces any earlier entry instead of appending to it.
    void Type(TransferDialog* dialog, const std::string& text)
    {
        dialog->GetAmountInput()->Clear();
        dialog->GetAmountInput()->AppendText(text);
    }
    // Returns an empty string when the DEPOSIT key is absent.
    std::string Ini(const char* key) const
    {
        return platform::IniFile(app.GetGameIniPath()).GetString("DEPOSIT", key, "");
    }
    const std::vector<Box>& Boxes() const { return app.view.boxes; }

    // The process id makes the game ini path unique to this run.
    SafeBoxApp app { "SafeBoxTest" + std::to_string(getpid()) };
    FakeInputBar* inputBar = nullptr;
};

TEST_F(SafeBox, OpeningShowsTheAmountOnceCreatedAndTellsAFailure)
{
    // A refused query creates no dialog and tells the player once in a message box.
    app.connection.queryOk = false;
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "保险箱打开失败。");
    EXPECT_EQ(Boxes()[0].flags, 0x30u);

    app.connection.queryOk = true;
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetAmount(), 5000);
    // The dialog sits at its own depth constant, checked so it stays above or below its siblings
    // as intended.
    EXPECT_EQ(box->GetZ(), kSafeBoxDepth);

    Send(box, EVT_SAFEBOX_CLOSE);
    EXPECT_FALSE(box->IsShown());
    app.connection.amount = 6000;
    // Reopening reuses the hidden object but queries again, so the new balance of 6000 shows.
    EXPECT_EQ(Open(), box) << "created once";
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetAmount(), 6000);
}

TEST_F(SafeBox, AnAmountBelowOneIsRefusedBeforeAnyRequest)
{
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_SAVE);
    Send(box, EVT_SAFEBOX_OPEN_TAKE);
    auto* save = Named<SaveDepositDlg>(kSaveDepositName);
    auto* take = Named<TakeDepositDlg>(kTakeDepositName);
    ASSERT_TRUE(save && take);
    // Each of the four inputs is tried on both dialogs. Every attempt gives the same message box
    // and no request, so 4 × 2 = 8 boxes and nothing sent.
    for (const char* typed : { "", "0", "-3", "abc" }) {
        Type(save, typed);
        Send(save, EVT_SAVE_OK);
        Type(take, typed);
        Send(take, EVT_TAKE_OK);
    }
    EXPECT_TRUE(app.connection.saves.empty());
    EXPECT_EQ(app.connection.challenges, 0);
    ASSERT_EQ(Boxes().size(), 8u);
    for (const Box& b : Boxes())
        EXPECT_EQ(b.text, "请输入银子数额。");
}

TEST_F(SafeBox, SavingConfirmsSendsRefreshesRemembersAndTheSuccessBoxClosesTheSafeBox)
{
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_SAVE);
    auto* save = Named<SaveDepositDlg>(kSaveDepositName);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->IsShown());
    EXPECT_EQ(save->GetZ(), kSaveDepositDepth);

    Type(save, "500");
    Send(save, EVT_SAVE_OK);
    ASSERT_EQ(Boxes().size(), 1u);
    // The confirmation box's OK is wired to send EVT_SAVE_CONFIRMED back to the save dialog, which
    // hides meanwhile.
    EXPECT_EQ(Boxes()[0].text, "确定要从【】划出【500两】银子到保险箱?");
    EXPECT_EQ(Boxes()[0].flags, 0x35u);
    EXPECT_EQ(Boxes()[0].ok.code, static_cast<uint32_t>(EVT_SAVE_CONFIRMED));
    EXPECT_EQ(Boxes()[0].ok.receiver, static_cast<uint32_t>(save->GetId()));
    EXPECT_FALSE(save->IsShown());
    EXPECT_TRUE(app.connection.saves.empty()) << "nothing leaves before the confirmation";

    // The query count before confirming, so the refresh after the save can be counted as exactly
    // one.
    const int queries = app.connection.queries;
    app.connection.amount = 5500;
    // Confirming sends 500, queries once more, shows the new balance of 5500 and remembers 500 in
    // the ini.
    Send(save, EVT_SAVE_CONFIRMED);
    EXPECT_EQ(app.connection.saves, std::vector<int> { 500 });
    EXPECT_EQ(app.connection.queries, queries + 1);
    EXPECT_EQ(box->GetAmount(), 5500);
    EXPECT_EQ(Ini("Save"), "500|");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "银子已经存入保险箱！");
    EXPECT_EQ(Boxes()[1].ok.code, static_cast<uint32_t>(EVT_DEPOSIT_DONE));

    // The same amount again leaves the list as it is.
    Send(save, EVT_SAVE_CONFIRMED);
    EXPECT_EQ(Ini("Save"), "500|");

    // The success box's OK event closes the safe box, not only the save dialog.
    Send(save, EVT_DEPOSIT_DONE);
    EXPECT_FALSE(box->IsShown());
}

TEST_F(SafeBox, ARefusedSaveShowsTheReplyAndTakesOverTheCorrectedAmount)
{
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_SAVE);
    auto* save = Named<SaveDepositDlg>(kSaveDepositName);
    ASSERT_NE(save, nullptr);
    Type(save, "900");
    Send(save, EVT_SAVE_OK);
    app.connection.saveCode = 60092;
    // Code 60092 makes the fake rewrite the amount to 450. The dialog shows the server's reply,
    // takes over 450, and remembers nothing because the save failed.
    Send(save, EVT_SAVE_CONFIRMED);
    EXPECT_EQ(Boxes().back().text, "存入失败");
    EXPECT_EQ(save->GetAmountInput()->GetText(), "450");
    EXPECT_EQ(Ini("Save"), "");
}

TEST_F(SafeBox, TakingWithoutAProtectPasswordSendsResponseZero)
{
    // Starts from an empty ini so the stored "0|300|abc|" loads as just 300, which also becomes
    // the input's single history entry.
    std::filesystem::remove(app.GetGameIniPath());
    platform::IniFile(app.GetGameIniPath()).WriteString("DEPOSIT", "Take", "0|300|abc|");
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_TAKE);
    auto* take = Named<TakeDepositDlg>(kTakeDepositName);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->GetRecent().Values(), std::vector<int> { 300 });
    EXPECT_EQ(take->GetAmountInput()->GetHistory().size(), 1u);

    // With challenge code 60000 the tests expect no keypad and a direct take. Code 1011, in a
    // later test, is instead shown as a refusal.
    app.connection.challengeCode = 60000;
    Type(take, "800");
    Send(take, EVT_TAKE_OK);
    EXPECT_TRUE(inputBar->shown.empty()) << "no keypad";
    ASSERT_EQ(app.connection.takes.size(), 1u);
    // With no keypad there is no password, so the response sent is 0.
    EXPECT_EQ(app.connection.takes[0], std::make_pair(800, 0));
    EXPECT_FALSE(take->IsShown());
    // 800 is remembered after the loaded 300, oldest first.
    EXPECT_EQ(Ini("Take"), "300|800|");
    EXPECT_EQ(Boxes().back().ok.code, static_cast<uint32_t>(EVT_DEPOSIT_DONE));
}

TEST_F(SafeBox, TakingWithAPasswordCarriesTheAskedAmountAcrossTheKeypad)
{
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_TAKE);
    auto* take = Named<TakeDepositDlg>(kTakeDepositName);
    ASSERT_NE(take, nullptr);
    Type(take, "1200");
    Send(take, EVT_TAKE_OK);
    ASSERT_EQ(inputBar->shown.size(), 1u);
    // The keypad gets the server's challenge and mode 0, and no take is sent until the player
    // answers.
    EXPECT_EQ(inputBar->shown[0].challenge, 123456789);
    EXPECT_EQ(inputBar->shown[0].mode, 0);
    EXPECT_TRUE(app.connection.takes.empty());
    NumKeyPadDlg* pad = inputBar->pad;
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsShown());

    // The player reopens the take dialog and types something else meanwhile.
    Type(take, "7");
    // Positions whose shown digits spell 12345678.
    for (const char digit : std::string("12345678"))
        for (int position = 0; position < 10; ++position)
            if (pad->GetKeyDigit(position) == digit - '0')
                Send(pad, EVT_KEYPAD_DIGIT, position);
    // The keypad shuffles its digits, so each wanted digit is pressed at whichever position
    // currently shows it.
    EXPECT_EQ(pad->GetPassword(), "12345678");
    Send(pad, EVT_KEYPAD_OK);
    EXPECT_FALSE(pad->IsShown());
    ASSERT_EQ(app.connection.takes.size(), 1u);
    // The take uses 1200, the amount held when the challenge was asked, not the 7 typed
    // afterwards. The response is 1234 + 5678 from the password plus 12345 + 6789 from the
    // challenge, which is 26046.
    EXPECT_EQ(app.connection.takes[0], std::make_pair(1200, 1234 + 5678 + 12345 + 6789));
}

TEST_F(SafeBox, ARefusedChallengeKeepsTheTakeDialogOpen)
{
    SafeBoxDlg* box = Open();
    ASSERT_NE(box, nullptr);
    Send(box, EVT_SAFEBOX_OPEN_TAKE);
    auto* take = Named<TakeDepositDlg>(kTakeDepositName);
    ASSERT_NE(take, nullptr);
    // A refused challenge shows the reply and leaves the take dialog open, with no take sent.
    app.connection.challengeCode = 1011;
    Type(take, "100");
    Send(take, EVT_TAKE_OK);
    EXPECT_TRUE(take->IsShown());
    EXPECT_EQ(Boxes().back().text, "查询失败");
    EXPECT_TRUE(app.connection.takes.empty());
}

TEST_F(SafeBox, TheKeypadTypesTheShownDigitsWithinSixteenAndChecksTheLength)
{
    // Opened directly with challenge 5 and mode 1. SeedShuffle(1) then a frame fixes the key order
    // for the checks below.
    NumKeyPadDlg* pad = frame::ShowPasswordPad(*inputBar, 1, 5, 1);
    ASSERT_NE(pad, nullptr);
    pad->SeedShuffle(1);
    Frame();
    // Every key but OK and backspace sends its position.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(pad->GetKey(k)->GetClickEvent().param, k);

    // Backspace on an empty password leaves it empty.
    Send(pad, EVT_KEYPAD_BACKSPACE);
    EXPECT_EQ(pad->GetPassword(), "");
    // Position 3 types whatever digit is shown there, and the display shows only a mask character.
    Send(pad, EVT_KEYPAD_DIGIT, 3);
    EXPECT_EQ(pad->GetPassword(), std::string(1, static_cast<char>('0' + pad->GetKeyDigit(3))));
    EXPECT_EQ(pad->GetDisplay()->GetText(), "*");
    // Positions outside 0 to 9 are ignored, so the password stays one digit long.
    Send(pad, EVT_KEYPAD_DIGIT, 10);
    Send(pad, EVT_KEYPAD_DIGIT, -1);
    EXPECT_EQ(pad->GetPassword().size(), 1u);

    // One digit is seven short of the minimum of 8, so the pad stays open and the length rule is
    // shown.
    Send(pad, EVT_KEYPAD_OK);
    EXPECT_TRUE(pad->IsShown()) << "seven digits short";
    EXPECT_EQ(Boxes().back().text, "保护密码至少要有8位,不能超过16位。");

    // Twenty presses stop at the 16-digit maximum, and the mask grows with them.
    for (int i = 0; i < 20; ++i)
        Send(pad, EVT_KEYPAD_DIGIT, 0);
    EXPECT_EQ(pad->GetPassword().size(), 16u);
    EXPECT_EQ(pad->GetDisplay()->GetText(), std::string(16, '*'));
    // At 16 digits OK closes the pad. In mode 1 it answers its owner with EVT_INPUTBAR_TAKE_NOW.
    Send(pad, EVT_KEYPAD_OK);
    EXPECT_FALSE(pad->IsShown());
    EXPECT_EQ(inputBar->events, std::vector<int> { EVT_INPUTBAR_TAKE_NOW }) << "mode 1 answers the input bar";
}

TEST_F(SafeBox, EveryShowingShufflesTheKeysAndClearsThePassword)
{
    NumKeyPadDlg* pad = frame::ShowPasswordPad(*inputBar, 1, 5, 0);
    ASSERT_NE(pad, nullptr);
    // A digit is typed first so the reshow below can be seen to clear it.
    Send(pad, EVT_KEYPAD_DIGIT, 0);
    std::vector<int> before;
    for (int k = 0; k < 10; ++k)
        before.push_back(pad->GetKeyDigit(k));
    // Passing 0 as show hides the pad without destroying it, so the next show returns the same
    // object.
    frame::ShowPasswordPad(*inputBar, 0, 0, 0);
    EXPECT_FALSE(pad->IsShown());
    EXPECT_EQ(frame::ShowPasswordPad(*inputBar, 1, 9, 0), pad);
    std::vector<int> after;
    for (int k = 0; k < 10; ++k)
        after.push_back(pad->GetKeyDigit(k));
    // The reshow deals the digits into a new order, but still one of each from 0 to 9, and the
    // typed digit is gone.
    EXPECT_NE(before, after);
    std::vector<int> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(pad->GetPassword(), "");
}

TEST_F(SafeBox, ThePresetDialogShowsTheInputBarsPresets)
{
    // The six presets passed in fill the dialog's boxes in order.
    SetDepositDlg* dialog = OpenQuickSetDialog(*inputBar, { 1, 2, 3, 4, 5, 6 });
    ASSERT_NE(dialog, nullptr);
    Frame();
    EXPECT_TRUE(dialog->IsShown());
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_EQ(dialog->GetBox(i)->GetText(), std::to_string(i + 1));
    // A second call reuses the open dialog and refreshes its boxes with the new presets.
    EXPECT_EQ(OpenQuickSetDialog(*inputBar, { 10, 20, 30, 40, 50, 60 }), dialog);
    EXPECT_EQ(dialog->GetBox(5)->GetText(), "60");
    Send(dialog, EVT_PRESETS_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
}

// ---- over the main view --------------------------------------------------------------

// The application whose main view is the one on the host window.
class MainViewApp : public CGameFrameApp {
public:
    // The view stays null until the fixture's SetUp points it at the GameFrame it hands to the
    // host.
    MainViewApp()
        : CGameFrameApp("SafeBoxView" + std::to_string(getpid()), 21534, 1, 1)
    {
    }
    GameConnection* GetConnection() override { return &connection; }
    engine::RectObject* GetMainView() const override { return view; }

    SafeBoxConnection connection;
    engine::RectObject* view = nullptr;
};

class SafeBoxOverMainView : public ::testing::Test {
protected:
    // Windows off any screen and sound into nothing where the run named
    // no drivers, for the test's life.
    testsupport::HeadlessDrivers m_drivers;

    void SetUp() override
    {
        // A fixed tick before the window exists, so every frame's timing is the same on each run.
        platform::SetFixedTick(m_tick);
        if (!host.Create("safebox-view", 800, 600))
            GTEST_SKIP() << "no video driver";
        // The raw pointer is taken before the host takes ownership of the frame in Init.
        auto view = std::make_unique<GameFrame>(1280);
        app.view = view.get();
        ASSERT_TRUE(host.Init(std::move(view)));
        host.AddPicture("系统信息框模板", 12, 28, 2, 0, [](int, int x, int y) -> uint32_t {
            const bool inside = x >= 3 && x < 9 && y >= 20 && y < 25;
            return inside ? 0 : engine::CanvasObject::MakePixel(0x808080, engine::kNoColourKey);
        });
        // Small opaque pictures for the buttons; the large ones below are for the box art and the
        // input bar.
        for (const char* name : { "系统通知框_按钮", "保险箱按钮", "系统信息框_关闭", "btnQuickChat", "btnSendChat" })
            Picture(name, 40, 16);
        for (const char* name : { "保险箱广告", "保险箱框线", "SystemInputBar", "InputBoxBkg" })
            Picture(name, 200, 40);
        // The pictures are in: the window's next size lays the pane out
        // with its input bar.
        host.OnSize(790, 590);
        Frame();
        // The bar only exists after the resize lays the pane out, and a zero width would mean it
        // was not laid out.
        bar = dynamic_cast<InputBar*>(app.view->FindObjectByName(kInputBarName));
        ASSERT_NE(bar, nullptr);
        ASSERT_GT(bar->GetWidth(), 0);
        // The player in chair 1 carries 1000 silver, the figure the carry-silver menu amounts are
        // weighed against.
        app.GetHallArgs().chair = 1;
        app.GetSeatPlayer(1)->SetSilver(1000);
    }
    // Restores the real clock for later tests.
    void TearDown() override { platform::SetFixedTick(std::nullopt); }

    void Picture(const char* name, int w, int h)
    {
        const uint32_t pixel = engine::CanvasObject::MakePixel(0x406080, engine::kNoColourKey);
        host.AddPicture(name, w, h, 1, 0, [pixel](int, int, int) { return pixel; });
    }
    void Frame()
    {
        // Each frame advances the fixed clock by 30.
        m_tick += 30;
        platform::SetFixedTick(m_tick);
        host.RunFrame();
    }
    // What the bar's menu items and the application's prompts send it.
    void ToBar(int code, int param = 0)
    {
        // Sent through the main view to the bar's id, as its menu items do, followed by one frame.
        app.view->SendEvent(engine::EngineEvent(bar->GetId(), code, static_cast<engine::MessageWord>(param), 0));
        Frame();
    }
    engine::GameObject* Named(const char* name) const
    {
        return dynamic_cast<engine::GameObject*>(app.view->FindObjectByName(name));
    }

    MainViewApp app;
    tools::TestHost host;
    InputBar* bar = nullptr;

private:
    uint32_t m_tick = 100000;
};

TEST_F(SafeBoxOverMainView, ShownDialogsStayCentredWhenTheWindowChangesSize)
{
    // The safe box is opened from the bar's menu, then the save dialog from it, the preset dialog,
    // and finally the keypad.
    ToBar(EVT_INPUT_SAFE_BOX);
    auto* box = dynamic_cast<SafeBoxDlg*>(Named(kSafeBoxName));
    ASSERT_NE(box, nullptr);
    app.view->SendEvent(engine::EngineEvent(box->GetId(), EVT_SAFEBOX_OPEN_SAVE));
    ToBar(EVT_INPUT_QUICK_SET);
    ToBar(EVT_INPUT_CARRY_SILVER, 5000); // above the silver carried: the keypad asks for the password
    const char* shown[] = { kSafeBoxName, kSaveDepositName, kSetDepositName, kNumKeyPadName };
    for (const char* name : shown) {
        engine::GameObject* dialog = Named(name);
        ASSERT_NE(dialog, nullptr) << name;
        ASSERT_TRUE(dialog->IsShown()) << name;
        // At a window of 790 × 590, each dialog's position is (395, 295), half of each side.
        EXPECT_EQ(dialog->GetX(), 395) << name;
        EXPECT_EQ(dialog->GetY(), 295) << name;
        dialog->MoveTo(60, 50); // dragged aside by the player
    }
    // After the player drags them aside, a resize to 700 × 500 moves every shown dialog back to
    // the new centre (350, 250).
    host.OnSize(700, 500);
    Frame();
    for (const char* name : shown) {
        EXPECT_EQ(Named(name)->GetX(), 350) << name;
        EXPECT_EQ(Named(name)->GetY(), 250) << name;
    }
}

TEST_F(SafeBoxOverMainView, AnOpenSafeBoxShowsWhatATransferFromTheMenuLeftInIt)
{
    ToBar(EVT_INPUT_SAFE_BOX);
    auto* box = dynamic_cast<SafeBoxDlg*>(Named(kSafeBoxName));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAmount(), 5000);
    const int queries = app.connection.queries;
    app.connection.amount = 5600;
    // Asking to carry 400 of the 1000 carried sends 600 to the safe box. Because the box is open,
    // it is queried once more and shows 5600.
    ToBar(EVT_INPUT_CARRY_SILVER, 400); // 600 of the 1000 carried go into the safe box
    EXPECT_EQ(app.connection.saves, std::vector<int> { 600 });
    EXPECT_EQ(app.connection.queries, queries + 1);
    EXPECT_EQ(box->GetAmount(), 5600);

    // A closed safe box is not asked again.
    app.view->SendEvent(engine::EngineEvent(box->GetId(), EVT_SAFEBOX_CLOSE));
    Frame();
    ASSERT_FALSE(box->IsShown());
    // With the safe box hidden, a further transfer sends no new query.
    ToBar(EVT_INPUT_CARRY_SILVER, 300);
    EXPECT_EQ(app.connection.queries, queries + 1);
}

} // namespace
