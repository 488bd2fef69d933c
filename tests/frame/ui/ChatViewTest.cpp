// The chat view's markup as the chat writes it (twips, bold growth, self
// links, emoticons, bad tags), what its links may open, and the emoticon
// index the chat box reads.

#include "SidePaneHost.h"

#include "engine/controls/richtext/RichTextLink.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/modules/ResourceModule.h"
#include "platform/Files.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace frameuitest;
using frame::ChatLinkAction;
using frame::ClassifyChatLink;

namespace {

using Lines = std::vector<std::string>;
// The colour a self link's text takes whatever colour was set before it: "<c=255>看<e=l>…" gives
// the link kLink, not 255.
constexpr uint32_t kLink = 0xFF0000;

// Builds the look suffix the expected pieces carry: "@", the colour in decimal, "/", the size in
// pixels, then the style letters, so Look(255, 17, "b") is "@255/17b".
std::string Look(uint32_t colour, int size, const char* flags = "")
{
    return "@" + std::to_string(colour) + "/" + std::to_string(size) + flags;
}

// The pictures are made before the chat box, so the emoticon cases find them; a code with no "vkf"
// picture of its name, like "#无图", stays text.
class ChatViews : public SidePaneHost {
protected:
    void SetUp() override
    {
        SidePaneHost::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakePicture("vkf胜利", 20, 20, 0x00C0FF, 2);
        MakePicture("vkf角40", 16, 21, 0xFFFFFF);
        // The name "#角4好" would look up if the code could end inside "好".
        MakePicture(std::string("vkf角4") + std::string("好").substr(0, 1), 16, 21, 0xFFFFFF);
        // An assert failing here ends SetUp, and gtest then skips the test body, so the tests may
        // use view without a null check.
        box = MakeChatBox();
        view = box->GetView();
        ASSERT_NE(view, nullptr);
    }
    frame::ChatBox* box = nullptr;
    frame::ChatView* view = nullptr;
};

// Bold adds one pixel to the size: "s=180" is 12 pixels and "e=b" makes it 13; 240 twips with bold
// gives 17. The cap of 30 applies whether the size came from "size=" or from twips.
TEST_F(ChatViews, MarkupBecomesPiecesOfTheirLook)
{
    struct Case {
        const char* line;
        Lines pieces;
    };
    const Case cases[] = {
        { "abc", { "abc" + Look(0, 12) } },
        { "<c=255>红<>黑", { "红" + Look(255, 12), "黑" + Look(0, 12) } },
        // "s=" counts twips: 240 is 16 pixels, 180 is 12.
        { "<s=240>大", { "大" + Look(0, 16) } },
        { "<s=180,e=b>粗", { "粗" + Look(0, 13, "b") } },
        { "<c=255,e=b,s=240>会员", { "会员" + Look(255, 17, "b") } },
        // Sizes stop at the view's maximum.
        { "<size=100>x", { "x" + Look(0, 30) } },
        { "<s=1440>x", { "x" + Look(0, 30) } },
        // "size=" in the same tag has the last word.
        { "<s=240,size=20>x", { "x" + Look(0, 20) } },
        { "<notify>x", { "x" + Look(0, 12) } },
        { "a\r\nb", { "a" + Look(0, 12), "\\n", "b" + Look(0, 12) } },
        // Emoticons: "#" and a two-character code with a picture.
        { "#胜利好", { "[#胜利]", "好" + Look(0, 12) } },
        { "<#胜利>好", { "[#胜利]", "好" + Look(0, 12) } },
        // A card's corner: one character and two digits.
        { "翻牌 #角40,坐庄", { "翻牌 " + Look(0, 12), "[#角40]", ",坐庄" + Look(0, 12) } },
        // A code never ends inside a character.
        { "#角4好", { "#角4好" + Look(0, 12) } },
        // Bad tags and unknown codes stay text.
        { "#无图x", { "#无图x" + Look(0, 12) } },
        // "#>" is the escaped '>': a '#' alone is no emoticon tag.
        { "<#>", { "<>" + Look(0, 12) } },
        { "<#胜>", { "<#胜>" + Look(0, 12) } },
        { "end#胜", { "end#胜" + Look(0, 12) } },
        { "<c=255", { "<c=255" + Look(0, 12) } },
        { "<##>", { "<#>" + Look(0, 12) } },
    };
    for (const Case& c : cases) {
        // Each case starts from an empty box so that no piece from an earlier line is counted in
        // this one.
        box->Clear();
        box->AddLine(c.line);
        EXPECT_EQ(Pieces(*view), c.pieces) << c.line;
    }
}

// The link piece takes kLink with the "ul" letters, and the text after the empty tag returns to
// the colour set before the link, 255 in the first case.
TEST_F(ChatViews, SelfLinksTakeTheTextUpToTheEmptyTagAndKeepTheStyleAfterIt)
{
    struct Case {
        const char* line;
        Lines pieces;
    };
    const Case cases[] = {
        { "<c=255>看<e=l>http://a.test/x<>后",
            { "看" + Look(255, 12), "http://a.test/x" + Look(kLink, 12, "ul"), "后" + Look(255, 12) } },
        // "url=l" is the same and makes no link to "l".
        { "<url=l>http://b.test<>.", { "http://b.test" + Look(kLink, 12, "ul"), "." + Look(0, 12) } },
        // Without the empty tag right after the text there is no link.
        { "<e=l>http://c.test 完", { "http://c.test 完" + Look(0, 12) } },
        { "<e=l>http://c.test<c=255>x", { "http://c.test" + Look(0, 12), "x" + Look(255, 12) } },
        { "<e=l><>x", { "x" + Look(0, 12) } },
    };
    for (const Case& c : cases) {
        box->Clear();
        box->AddLine(c.line);
        EXPECT_EQ(Pieces(*view), c.pieces) << c.line;
    }
}

TEST_F(ChatViews, ChatLinesStayWithinThirtyPixelsAfterANotice)
{
    // A notice keeps its size of 100 while the chat line after it is held to 30, so the cap
    // belongs to chat lines only; the notice's trailing newline gives the "\\n" piece.
    box->AddNotice("<size=100>N\n");
    box->AddLine("<size=100>L");
    EXPECT_EQ(Pieces(*view), (Lines { "N" + Look(0, 100), "\\n", "L" + Look(0, 30) }));
}

// Only "http" or "https" in any case, with a host, opens as a web page, and any shell character,
// quote or newline refuses it. A folder opens only when it equals a trusted entry exactly: ".."
// below a trusted folder is refused.
TEST(ChatLinks, OnlyPlainWebAddressesAndTrustedFoldersOpen)
{
    const std::set<std::string> trusted { "D:\\KbZn\\screenshots" };
    struct Case {
        const char* target;
        ChatLinkAction action;
    };
    const Case cases[] = {
        { "http://example.test/page?a=1&b=2", ChatLinkAction::kWebPage },
        { "HTTPS://example.test/", ChatLinkAction::kWebPage },
        { "D:\\KbZn\\screenshots", ChatLinkAction::kLocalFolder },
        { "C:\\Windows\\system32\\cmd.exe", ChatLinkAction::kRefused },
        { "D:\\KbZn\\screenshots\\..\\..", ChatLinkAction::kRefused },
        { "file:///etc/passwd", ChatLinkAction::kRefused },
        { "/usr/bin/xterm", ChatLinkAction::kRefused },
        { "../../bin/sh", ChatLinkAction::kRefused },
        { "screenshots", ChatLinkAction::kRefused },
        { "javascript:alert(1)", ChatLinkAction::kRefused },
        { "http://", ChatLinkAction::kRefused },
        { "ftp://example.test/", ChatLinkAction::kRefused },
        { "http://a.test/;rm -rf ~", ChatLinkAction::kRefused },
        { "http://a.test/$(reboot)", ChatLinkAction::kRefused },
        { "http://a.test/`id`", ChatLinkAction::kRefused },
        { "http://a.test/|cat", ChatLinkAction::kRefused },
        { "http://a.test/\"x", ChatLinkAction::kRefused },
        { "http://a.test/\nx", ChatLinkAction::kRefused },
        { "", ChatLinkAction::kRefused },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyChatLink(c.target, trusted), c.action) << c.target;
}

class ChatLinkClicks : public ChatViews {
protected:
    // Clicks the middle of the first link run of the view.
    void ClickFirstLink()
    {
        // The redraw and the frame come first so that each node carries its laid-out position
        // before one is chosen.
        view->RedrawNow(false);
        Frame();
        const engine::Rect area = view->GetTextArea();
        for (const engine::RichTextNode* n = view->GetFirstNode(); n; n = n->next) {
            // Only the first node of a link run has this flag, so one click is made for the run
            // however many nodes it spans.
            if (!(n->flags & engine::NODE_LINK_FIRST))
                continue;
            // Text-area origin plus the node's offset, less the scroll, plus half the node's size
            // gives the node's centre on screen.
            const int x = area.left + n->x - view->GetScrollX() + n->width / 2;
            const int y = area.top + n->y - view->GetScrollY() + n->height / 2;
            ClickAt(x, y);
            Frames(3);
            return;
        }
        // Reached only when no node starts a link, so a line that made no link fails instead of
        // passing with nothing opened.
        ADD_FAILURE() << "no link in the view";
    }
    OpenerRecorder opener;
};

// In "url_text=" the text before the comma is the target and the text after it is what is shown;
// the opener gets the target alone.
TEST_F(ChatLinkClicks, AWebLinkFromAPlayerOpensTheBrowserWithTheAddressAlone)
{
    box->AddLine("<url_text=http://example.test/a,网页>");
    ClickFirstLink();
    EXPECT_EQ(opener.opened, (Lines { "http://example.test/a" }));
}

TEST_F(ChatLinkClicks, ALocalPathFromAPlayerOpensNothing)
{
    box->AddLine("<url_text=C:\\Windows,文件夹>");
    ClickFirstLink();
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ChatLinkClicks, TheClientsOwnFolderLinkOpensTheFolder)
{
    const std::string folder = "D:\\KbZn\\截图";
    // The folder passed beside the line is what lets its link open. The same kind of local path in
    // a player's line opens nothing.
    box->AddFolderLine("截图已保存 <url_text=" + folder + ",打开>", folder);
    ClickFirstLink();
    EXPECT_EQ(opener.opened, (Lines { platform::NativePath(folder) }));
}

// Pieces are split on '|' and empty ones are dropped. A trailing CR LF is ignored, a number that
// does not parse gives 0, a piece with no '=' is dropped, and an empty name is kept.
TEST(FaceIndex, PiecesBetweenBarsWithAnEqualsSign)
{
    struct Case {
        const char* text;
        std::vector<frame::FaceIndexEntry> entries;
    };
    const Case cases[] = {
        { "微笑=1|大哭=2|胜利=3", { { "微笑", 1 }, { "大哭", 2 }, { "胜利", 3 } } },
        { "微笑=1||胜利=3|", { { "微笑", 1 }, { "胜利", 3 } } },
        { "微笑=1|\r\n", { { "微笑", 1 } } },
        { "微笑=x|无号|=5", { { "微笑", 0 }, { "", 5 } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame::ParseFaceIndex(c.text), c.entries) << c.text;
}

} // namespace

namespace {

// A frame piece whose left half is one colour and right half another.
class ChatFrames : public SidePaneHost {
protected:
    static constexpr uint32_t kLeft = 0x0000C0;
    static constexpr uint32_t kRight = 0xC00000;
    void SetUp() override
    {
        SidePaneHost::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const uint32_t left = engine::CanvasObject::MakePixel(kLeft, engine::kNoColourKey);
        const uint32_t right = engine::CanvasObject::MakePixel(kRight, engine::kNoColourKey);
        // The picture is 100 pixels wide, and columns 0–49 take kLeft while columns 50–99 take
        // kRight, so its halves can be told apart once drawn.
        host.AddPicture("SystemChatBox1", 100, 10, 1, 0, [=](int, int x, int) { return x < 50 ? left : right; });
    }
};

TEST_F(ChatFrames, AWideBoxKeepsThePicturesHalvesAndStretchesTheMiddle)
{
    frame::ChatBox* box = MakeChatBox(180, 100);
    engine::CanvasObject* back = box->GetView()->GetBackgroundCanvas();
    ASSERT_EQ(back->GetBufferWidth(), 180);
    ASSERT_EQ(back->GetBufferHeight(), 100);
    struct Case {
        int x;
        uint32_t colour;
    };
    // Halves of 50 at each end; the two middle columns fill the 80 between.
    const Case cases[] = { { 0, kLeft }, { 49, kLeft }, { 60, kLeft }, { 120, kRight }, { 130, kRight },
        { 179, kRight } };
    // With 180 pixels, 0–49 and 130–179 are the picture's halves unchanged, and the 80 between
    // come from its middle columns: 60 is still kLeft and 120 already kRight.
    for (const Case& c : cases)
        EXPECT_EQ(back->GetPixel(c.x, 5), c.colour) << c.x;
}

TEST_F(ChatFrames, ANarrowBoxShowsThePictureScaledDownOnce)
{
    // At 60 pixels, under the picture's 100, the whole picture is scaled by 0.6, so its edge at 50
    // falls at 30. The checks take 29 and 31, beside it.
    frame::ChatBox* box = MakeChatBox(60, 100);
    engine::CanvasObject* back = box->GetView()->GetBackgroundCanvas();
    ASSERT_EQ(back->GetBufferWidth(), 60);
    EXPECT_EQ(back->GetPixel(0, 5), kLeft);
    EXPECT_EQ(back->GetPixel(29, 5), kLeft);
    EXPECT_EQ(back->GetPixel(31, 5), kRight);
    EXPECT_EQ(back->GetPixel(59, 5), kRight);
}

} // namespace

namespace {

// The game's picker as the chat box sees it: an object that takes the
// index's entries.
class FakePicker : public engine::BoundObject, public frame::FacePickerCalls {
public:
    void AddEntry(std::string_view name, std::string_view code, int number) override
    {
        // Each entry is kept as "name code number", so the test can see the "#" code the box built
        // from each name.
        entries.push_back(std::string(name) + " " + std::string(code) + " " + std::to_string(number));
    }
    void DrawEntries() override { ++draws; }
    std::vector<std::string> entries;
    int draws = 0;
};

// Replacing CreateFacePicker gives the box a FakePicker of 60 by 40 in place of the game's picker.
class PickerBox : public frame::ChatBox {
protected:
    std::unique_ptr<engine::EngineObject> CreateFacePicker() override
    {
        auto picker = std::make_unique<FakePicker>();
        picker->ScaleTo(60, 40);
        return picker;
    }
};

class FacePickers : public SidePaneHost {
protected:
    void SetUp() override
    {
        SidePaneHost::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The "||" gives an empty piece that the parser drops, leaving three entries for the
        // picker.
        const std::string index = "微笑=1|大哭=2||胜利=3|";
        // The copy and the size given to the resource both include the terminating NUL:
        // index.size() + 1.
        auto bytes = std::make_unique<char[]>(index.size() + 1);
        std::memcpy(bytes.get(), index.c_str(), index.size() + 1);
        root->GetResourceModule()->AddEntry(frame::kFaceIndexResource, std::move(bytes),
            static_cast<uint32_t>(index.size() + 1));
        button = static_cast<engine::ImageButton*>(root->RegisterObject(std::make_unique<engine::ImageButton>()));
        const engine::EngineEvent click(0, 0, 0, 0);
        button->Create(MakePicture("faces", 20, 20, 0x80C0F0, 4), &click, 0, 0);
        button->SetName(frame::kFaceButtonName);
        button->MoveTo(20, 140);
        button->Show();
        box = static_cast<PickerBox*>(root->RegisterObject(std::make_unique<PickerBox>()));
        box->SetFaceButton(button);
        box->ScaleTo(150, 100);
        box->MoveTo(100, 60);
        box->Show();
        box->Layout();
        Frame();
    }
    engine::ImageButton* button = nullptr;
    PickerBox* box = nullptr;
};

// The first toggle creates and fills the picker and selects the button; the second hides it and
// clears the button. The third shows the same picker again without adding its entries twice.
TEST_F(FacePickers, TheButtonOpensAndClosesThePickerFilledFromTheIndex)
{
    box->ToggleFacePicker();
    auto* picker = dynamic_cast<FakePicker*>(box->GetPicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_TRUE(button->IsSelected());
    EXPECT_EQ(picker->entries, (std::vector<std::string> { "微笑 #微笑 1", "大哭 #大哭 2", "胜利 #胜利 3" }));
    EXPECT_EQ(picker->draws, 1);
    box->ToggleFacePicker();
    EXPECT_FALSE(picker->IsShown());
    EXPECT_FALSE(button->IsSelected());
    box->ToggleFacePicker();
    EXPECT_TRUE(picker->IsShown());
    EXPECT_EQ(picker->entries.size(), 3u); // filled once
}

TEST_F(FacePickers, AClickElsewhereClosesThePickerAndFreesTheButton)
{
    box->ToggleFacePicker();
    Frame();
    // The box covers 100–250 by 60–160 and the button sits at 20,140, so 180,20 is outside both.
    ClickAt(180, 20);
    Frame();
    EXPECT_FALSE(box->GetPicker()->IsShown());
    EXPECT_FALSE(button->IsSelected());
}

} // namespace
