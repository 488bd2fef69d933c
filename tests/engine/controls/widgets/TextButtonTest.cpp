// Text buttons and menu items: each look drawn on the canvas, input through
// the window, the click sent at once.

#include "ButtonHost.h"

#include "engine/controls/widgets/MenuItem.h"
#include "engine/controls/widgets/TextButton.h"
#include "engine/objects/CanvasObject.h"

using namespace engine;
using namespace buttonstest;

namespace {

// The event a finished click sends to the owner, which counts how many times each code arrives.
constexpr int kTextClicked = 7001;
// Colours are laid out as 0x00BBGGRR, so red is the low byte and blue is the third. This
// background has red 0x60, green 0x40 and blue 0x20.
constexpr uint32_t kBackground = 0x204060; // 0x00BBGGRR
constexpr uint32_t kBorder = 0x3080C0;
constexpr int kTextX = 100;
constexpr int kTextY = 60;

class TextButtons : public ButtonHost {
protected:
    // Builds a 60 by 24 button and places it under the window's test point. It then shows and
    // invalidates it and runs one frame. Only after that frame is the normal look painted on the
    // canvas that the pixel checks read.
    template <typename Button = TextButton>
    Button* Make(const char* caption = "OK")
    {
        auto* b = static_cast<Button*>(root->RegisterObject(std::make_unique<Button>()));
        const EngineEvent click(owner->GetId(), kTextClicked);
        // The button is expected to return its own canvas here, which is the same one GetCanvas
        // hands back later.
        CanvasObject* canvas = b->Create(caption, 60, 24, 12, kBackground, kBorder, &click);
        EXPECT_NE(canvas, nullptr);
        EXPECT_EQ(canvas, b->GetCanvas());
        b->MoveTo(kTextX, kTextY);
        b->Show();
        b->Invalidate();
        Frame();
        return b;
    }
    // A corner pixel (the border) and a blank inside pixel far from the
    // caption.
    static uint32_t Corner(const TextButton* b) { return b->GetCanvas()->GetPixel(0, 0); }
    static uint32_t Inside(const TextButton* b) { return b->GetCanvas()->GetPixel(2, 2); }
    // Copies the button's darkening so the test can check it. The amount becomes k = amount * 255,
    // cut down to a whole number, and each channel becomes channel * (255 - k) >> 8. For example,
    // 0.5 gives k 127, so the background's red 0x60 becomes 96 * 128 >> 8 = 48, or 0x30.
    static uint32_t Darkened(uint32_t colour, double amount)
    {
        const uint32_t k = static_cast<uint32_t>(static_cast<int>(amount * 255));
        uint32_t out = 0;
        for (int shift : { 0, 8, 16 })
            out |= (((colour >> shift & 0xff) * (255 - k)) >> 8) << shift;
        return out;
    }
};

TEST_F(TextButtons, LooksFollowTheMouseAndTheClickIsSent)
{
    TextButton* b = Make();
    EXPECT_EQ(Corner(b), kBorder);
    EXPECT_EQ(Inside(b), kBackground);

    MoveMouse(kTextX, kTextY);
    // Hovering inverts only the border. 0x3080C0 ^ 0xFFFFFF gives 0xCF7F3F, while the inside keeps
    // the plain background.
    EXPECT_EQ(Corner(b), kBorder ^ 0xFFFFFFu); // inverted border
    EXPECT_EQ(Inside(b), kBackground);

    Press(kTextX, kTextY);
    EXPECT_EQ(Corner(b), kBorder ^ 0xFFFFFFu); // drawn after the tint
    EXPECT_EQ(Inside(b), Darkened(kBackground, 0.5));
    EXPECT_EQ(owner->Count(kTextClicked), 0);

    // The click event is sent on release, not on press, and the pressed tint goes away.
    Release(kTextX, kTextY);
    EXPECT_EQ(owner->Count(kTextClicked), 1);
    EXPECT_EQ(Corner(b), kBorder ^ 0xFFFFFFu);
    EXPECT_EQ(Inside(b), kBackground);

    MoveMouse(5, 5);
    EXPECT_EQ(Corner(b), kBorder);

    b->OnClick(); // sent before it returns
    EXPECT_EQ(owner->Count(kTextClicked), 2);
}

TEST_F(TextButtons, ReleaseOutsideAndDisabledDeliverNothing)
{
    TextButton* b = Make();
    MoveMouse(kTextX, kTextY);
    Press(kTextX, kTextY);
    // Leaving the button while the mouse is held down and releasing outside it cancels the click.
    MoveMouse(5, 5);
    Release(5, 5);
    EXPECT_EQ(owner->Count(kTextClicked), 0);

    b->SetEnabled(false);
    EXPECT_EQ(Corner(b), Darkened(kBorder, 0.2)); // the tint comes last
    EXPECT_EQ(Inside(b), Darkened(kBackground, 0.2));
    ClickAt(kTextX, kTextY);
    EXPECT_EQ(owner->Count(kTextClicked), 0);
    EXPECT_EQ(Inside(b), Darkened(kBackground, 0.2));

    b->SetEnabled(true);
    EXPECT_EQ(Corner(b), kBorder); // not hovered while it was disabled
    ClickAt(kTextX, kTextY);
    EXPECT_EQ(owner->Count(kTextClicked), 1);
    // Disabled and enabled again under the mouse: the hover look at once.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(Corner(b), kBorder ^ 0xFFFFFFu);
}

TEST_F(TextButtons, CaptionAndTextColourRedrawTheNormalLook)
{
    TextButton* b = Make("");
    // The button was made with an empty caption. Setting the caption and then the pen colour must
    // redraw the normal look, which the border check confirms.
    b->SetCaption("Go");
    EXPECT_EQ(b->GetCaption(), "Go");
    b->SetTextColour(0x0000FF);
    EXPECT_EQ(b->GetCanvas()->GetPenColour(), 0x0000FFu);
    EXPECT_EQ(Corner(b), kBorder);
    // The caption is drawn in the pen colour: reddish pixels appear.
    int reddish = 0;
    // Scans every pixel inside the one-pixel border of the 60 by 24 canvas. A pixel counts as
    // reddish when its red byte, the low byte, is above its blue byte and it is not plain
    // background.
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 59; ++x) {
            const uint32_t p = b->GetCanvas()->GetPixel(x, y);
            reddish += p != kBackground && (p & 0xff) > (p >> 16 & 0xff);
        }
    EXPECT_GT(reddish, 0);
}

TEST_F(TextButtons, HandCursorOnEnterAndLeave)
{
    TextButton* b = Make();
    b->SetHandCursor(true);
    MoveMouse(kTextX, kTextY);
    EXPECT_EQ(input->GetCursorHandle(), platform::LoadSystemCursor(platform::SystemCursor::kHand));
    MoveMouse(5, 5);
    EXPECT_EQ(input->GetCursorHandle(), platform::LoadSystemCursor(platform::SystemCursor::kArrow));
}

TEST_F(TextButtons, MenuItemLooks)
{
    MenuItem* item = Make<MenuItem>("Item");
    CanvasObject* c = item->GetCanvas();
    EXPECT_EQ(c->GetPixel(0, 0), kBackground); // no border in the normal look
    EXPECT_DOUBLE_EQ(c->GetOpacity(), 1.0);

    MoveMouse(kTextX, kTextY);
    // The hover look of a menu item paints this colour into the corner and switches to a bold
    // weight.
    EXPECT_EQ(c->GetPixel(0, 0), 0xBB5B6Cu);
    EXPECT_EQ(c->Style().weight, 700);
    // Tinted toward blue by 0.2.
    const uint32_t k = 51;
    uint32_t tinted = 0;
    const uint32_t tint[3] = { 0, 0, 0xFF }; // red, green, blue of 0xFF0000
    // Blends each channel as (tint * k + background * (255 - k)) >> 8. With k 51 this gives red 96
    // * 204 >> 8 = 76, green 51, and blue (255 * 51 + 32 * 204) >> 8 = 76, so tinted is 0x4C334C.
    for (int i = 0; i < 3; ++i)
        tinted |= ((tint[i] * k + (kBackground >> (8 * i) & 0xff) * (255 - k)) >> 8) << (8 * i);
    EXPECT_EQ(c->GetPixel(2, 2), tinted);

    Press(kTextX, kTextY); // inverted in place
    EXPECT_EQ(c->GetPixel(0, 0), 0xBB5B6Cu ^ 0xFFFFFFu);
    EXPECT_EQ(c->GetPixel(2, 2), tinted ^ 0xFFFFFFu);
    Release(kTextX, kTextY);
    EXPECT_EQ(owner->Count(kTextClicked), 1);

    item->SetEnabled(false);
    // A disabled menu item is drawn at 0.3 opacity with normal weight and a plain background
    // instead of the hover tint.
    EXPECT_NEAR(c->GetOpacity(), 0.3, 1e-9);
    EXPECT_EQ(c->Style().weight, 400);
    EXPECT_EQ(c->GetPixel(2, 2), kBackground);
    // An item may name itself as its next item, and the getter returns that same pointer.
    item->SetNextItem(item);
    EXPECT_EQ(item->GetNextItem(), item);
}

} // namespace
