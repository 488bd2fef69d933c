/*
 * Tests the GDI paint module, which composes render lists of pictures into a background layer and
 * a finished frame, then converts that frame to the screen's colour depth. Render lists are built
 * by hand from draw items placed in a memory pool and sent through the core as paint-render
 * messages. Several tests redraw only a set of dirty rectangles and check the result pixel by
 * pixel against a full recompose. Other tests cover resizing, depth conversion, the frame-rate
 * average, repairing stale picture handles from the image cache, freeing images, drawing straight
 * into the background, pictures read from a pack, and the object module's render pass driving the
 * module.
 */
#include "engine/modules/GdiPaintModule.h"

#include "engine/core/EngineObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/ObjectModule.h"
#include "engine/modules/Rasteriser.h"
#include "engine/modules/ResourceModule.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace engine;

// Copies the layer so a snapshot stays fixed when later renders change the module's buffers.
std::vector<uint32_t> LayerWords(std::span<const uint32_t> layer) { return { layer.begin(), layer.end() }; }

// A card-like picture: opaque with transparent corners, colours from a seed.
std::unique_ptr<PictureData> Card(int w, int h, uint32_t seed)
{
    // Pixels are 32-bit words written in host byte order, with alpha in the top byte.
    auto p = std::make_unique<PictureData>();
    p->serial = 2;
    p->frameWidth = static_cast<uint16_t>(w);
    p->frameHeight = static_cast<uint16_t>(h);
    p->frameCount = 1;
    p->flags = kPictureAlpha;
    p->pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each corner has a 2x2 block with alpha 0. Column 2 and row 2 get alpha 128 and the
            // rest 255; for example, (0, 0) is transparent, (2, 5) is half-covered and (5, 5) is
            // opaque. The right and bottom edges have no half-alpha line.
            bool corner = (x < 2 || x >= w - 2) && (y < 2 || y >= h - 2);
            uint32_t a = corner ? 0 : (x == 2 || y == 2) ? 128 : 255;
            // The seed spreads the colours so different cards differ, and the x and y terms make
            // neighbouring pixels differ.
            uint32_t v = (a << 24) | ((seed * 2654435761u + uint32_t(x) * 7 + uint32_t(y) * 131) & 0xFFFFFF);
            std::memcpy(p->pixels.data() + (static_cast<size_t>(y) * w + x) * 4, &v, 4);
        }
    return p;
}

// The reference points at the record without owning it, so the record must outlive every use of
// the reference.
PictureRef RefTo(PictureData* record)
{
    PictureDesc desc;
    desc.serial = record->serial;
    desc.record = record;
    desc.width = record->frameWidth;
    desc.height = record->frameHeight;
    desc.matteColour = kNoMatte;
    PictureRef ref;
    ref.SetDesc(desc);
    return ref;
}

struct PaintFixture : ::testing::Test {
    enginetest::ScratchDir dir;
    GameCore core;
    GdiPaintModule* paint = nullptr;
    MemoryPool pool;

    void SetUp() override
    {
        ASSERT_EQ(core.LoadModule(std::make_unique<ResourceModule>(), true, false), ORBITVANE_RETURN_OK);
        auto module = std::make_unique<GdiPaintModule>();
        paint = module.get();
        ASSERT_EQ(core.LoadModule(std::move(module), true, true), ORBITVANE_RETURN_OK);
        // Draw items for render lists are taken from this pool.
        pool.Init(sizeof(DrawItem), 64);
    }

    // The reference is borrowed; each test keeps it alive across its renders.
    struct Sprite {
        ObjectGeometry g;
        PictureRef* ref;
    };

    // The view centre is set to the middle of the screen. Items are linked in the order of the
    // sprites, so later sprites are drawn over earlier ones.
    std::unique_ptr<RenderList> List(const std::vector<Rect>& rects, const std::vector<Sprite>& sprites)
    {
        auto list = std::make_unique<RenderList>();
        list->viewCentreX = paint->GetWidth() / 2;
        list->viewCentreY = paint->GetHeight() / 2;
        list->itemPool = &pool;
        list->rects = rects;
        DrawItem** tail = &list->first;
        for (const Sprite& s : sprites) {
            // The item is constructed in pool memory with placement new and then linked through
            // the tail pointer.
            auto* item = new (pool.Alloc(sizeof(DrawItem))) DrawItem {};
            item->geometry = s.g;
            item->picture = s.ref;
            *tail = item;
            tail = &item->next;
        }
        return list;
    }
};

// In these tests x and y are the centre of the drawn box, and angle and opacity default to upright
// and fully opaque.
ObjectGeometry At(double x, double y, double w, double h, double angle = 0.0, double opacity = 1.0, uint32_t flags = 0)
{
    ObjectGeometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    g.angle = angle;
    g.opacity = opacity;
    g.flags = flags;
    return g;
}

TEST_F(PaintFixture, InitNeedsTheResourceModuleAndMarksPaintReady)
{
    // The fixture's module marked paint ready during its initialisation.
    EXPECT_EQ(core.GetIntProperty(PROP_PAINT_READY), 1);
    GameCore alone;
    // A core without a resource module refuses the paint module; the test still expects the ready
    // property to read 1.
    EXPECT_EQ(alone.LoadModule(std::make_unique<GdiPaintModule>(), true, true), ORBITVANE_RETURN_MODULE_INITIAL_FAILD);
    EXPECT_EQ(alone.GetIntProperty(PROP_PAINT_READY), 1);
    EXPECT_EQ(paint->GetId(), MODULE_PAINT);
    EXPECT_STREQ(paint->GetName(), "PaintModule");
    EXPECT_EQ(paint->GetQueueLimit(), 999999u);
}

TEST_F(PaintFixture, OnlyDirtyRectanglesChangeAndTheyMatchAFullRecompose)
{
    const int W = 160;
    const int H = 120;
    paint->Resize(W, H);
    // Clear takes red in the low byte and stores 0xFFRRGGBB with alpha forced to 255. So
    // 0x00204060 (red 0x60, green 0x40, blue 0x20) becomes 0xFF604020, as checked at pixel 0.
    paint->Clear(0x00204060);
    auto a = Card(30, 40, 1);
    auto b = Card(24, 24, 2);
    auto c = Card(16, 28, 3);
    PictureRef ra = RefTo(a.get());
    PictureRef rb = RefTo(b.get());
    PictureRef rc = RefTo(c.get());
    std::vector<Sprite> before = {
        { At(40, 40, 30, 40), &ra },
        { At(60, 50, 24, 24, 30.0), &rb },
        { At(100, 80, 16, 28, 0.0, 0.5), &rc },
        { At(130, 30, 32, 20, 0.0, 1.0, DrawFlags::kBilinear), &rb },
        { At(96, 70, 30, 40, 90.0), &ra }, // crossed by two dirty rectangles
    };
    // The unique_ptr is released, so the list passes as a raw word with the message.
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER, ToWord(List({ Rect { 0, 0, W, H } }, before).release()), 0);
    const std::vector<uint32_t> first = LayerWords(paint->FinishedFrame());
    EXPECT_NE(first[static_cast<size_t>(40) * W + 40], 0xFF604020u); // the card is there
    EXPECT_EQ(first[0], 0xFF604020u);

    // Card a moves; card c turns. Their old and new places are dirty, and
    // one rectangle reaches past the buffer.
    std::vector<Sprite> after = before;
    // Card a moves from centre (40, 40) to (70, 70). With its 30x40 size, the old box is (25,
    // 20)-(55, 60) and the new one (55, 50)-(85, 90). Each dirty rectangle is one pixel wider than
    // its box.
    after[0].g = At(70, 70, 30, 40);
    after[2].g = At(100, 80, 16, 28, 45.0, 0.5);
    // The third rectangle covers card c's turn and reaches past the 160x120 buffer.
    const std::vector<Rect> dirty = { Rect { 25, 20, 56, 61 }, Rect { 55, 50, 86, 91 }, Rect { 84, 60, 200, 200 } };
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER, ToWord(List(dirty, after).release()), 0);
    const std::vector<uint32_t> second = LayerWords(paint->FinishedFrame());
    const std::vector<Rect> clamped = { Rect { 25, 20, 56, 61 }, Rect { 55, 50, 86, 91 }, Rect { 84, 60, W, H } };
    // The invalidated rectangles are clamped to the buffer: (84, 60)-(200, 200) becomes (84,
    // 60)-(160, 120).
    EXPECT_EQ(paint->LastInvalidated(), clamped);

    // The full recompose of the new scene.
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER, ToWord(List({ Rect { 0, 0, W, H } }, after).release()), 0);
    const std::vector<uint32_t> full = LayerWords(paint->FinishedFrame());

    size_t inside = 0;
    // Rectangles use exclusive right and bottom edges. Inside any of them the partial frame must
    // match the full recompose, and outside it must keep the first frame's pixels.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool dirtyPixel = false;
            for (const Rect& r : clamped)
                dirtyPixel |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            const size_t i = static_cast<size_t>(y) * W + x;
            if (dirtyPixel) {
                ++inside;
                ASSERT_EQ(second[i], full[i]) << "inside at " << x << "," << y;
            } else {
                ASSERT_EQ(second[i], first[i]) << "outside at " << x << "," << y;
            }
        }
    EXPECT_GT(inside, 0u);
    // What moved is fully covered, so the whole frame equals the recompose.
    EXPECT_EQ(second, full);
}

TEST_F(PaintFixture, ResizeDiscardsLayersOnlyOnAChange)
{
    paint->Resize(8, 4);
    // Red 0xFF in the low byte is stored as 0xFFFF0000.
    paint->Clear(0x000000FF);
    EXPECT_EQ(paint->Background()[0], 0xFFFF0000u);
    // Resizing to the same size keeps the layers.
    paint->Resize(8, 4);
    EXPECT_EQ(paint->Background()[0], 0xFFFF0000u);
    // Resizing to 4x8 keeps the pixel count of 32 but changes the shape, and both layers are
    // zeroed.
    paint->Resize(4, 8);
    EXPECT_EQ(LayerWords(paint->Background()), std::vector<uint32_t>(32, 0));
    EXPECT_EQ(LayerWords(paint->FinishedFrame()), std::vector<uint32_t>(32, 0));
    // A rectangle entirely outside becomes empty.
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER, ToWord(List({ Rect { 10, 10, 20, 20 } }, {}).release()), 0);
    // Both corners clamp to the 4x8 buffer's edge, so (10, 10)-(20, 20) becomes the empty (4,
    // 8)-(4, 8).
    EXPECT_EQ(paint->LastInvalidated(), (std::vector<Rect> { Rect { 4, 8, 4, 8 } }));
}

TEST_F(PaintFixture, ConversionToTheScreenDepth)
{
    paint->SetColourDepth(24);
    paint->Resize(2, 1);
    paint->Clear(0x00C08040); // red 0x40, green 0x80, blue 0xC0
    // Only the first pixel is rendered into the finished frame; the second stays 0 there even
    // though the background was cleared.
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER, ToWord(List({ Rect { 0, 0, 1, 1 } }, {}).release()), 0);
    ASSERT_EQ(paint->ScreenFrameBytes(), 6u);
    const uint8_t* f = paint->ScreenFrame();
    // At 24 bits each pixel takes three bytes in blue, green, red order, so 2 pixels make 6 bytes.
    EXPECT_EQ(std::vector<uint8_t>(f, f + 6), (std::vector<uint8_t> { 0xC0, 0x80, 0x40, 0, 0, 0 }));

    paint->SetColourDepth(16);
    EXPECT_EQ(paint->ConvertAndBlit(), 1);
    ASSERT_EQ(paint->ScreenFrameBytes(), 4u);
    uint16_t word;
    std::memcpy(&word, paint->ScreenFrame(), 2);
    // At 16 bits the pixel is 5-6-5: (0x40 & 0xF8) << 8 is 0x4000, (0x80 & 0xFC) << 3 is 0x0400
    // and 0xC0 >> 3 is 0x18, giving 0x4418.
    EXPECT_EQ(word, ((0x40 & 0xF8) << 8) | ((0x80 & 0xFC) << 3) | (0xC0 >> 3));

    paint->SetColourDepth(8);
    EXPECT_EQ(paint->ConvertAndBlit(), 0); // nobody takes the notice
    // An 8-bit depth is refused, and the screen frame keeps its last 16-bit contents.
    std::memcpy(&word, paint->ScreenFrame(), 2);
    EXPECT_EQ(word, ((0x40 & 0xF8) << 8) | ((0x80 & 0xFC) << 3) | (0xC0 >> 3));
}

TEST_F(PaintFixture, FrameRateOfTheModulesTurns)
{
    enginetest::FixedTick tick(0);
    uint32_t t = 0;
    // The turns are exactly 20 ms apart, which is 50 frames a second.
    for (int turn = 1; turn < 100; ++turn)
        paint->Run(t += 20);
    EXPECT_DOUBLE_EQ(paint->GetAverageFps(), 50.0);
    // From the 100th turn a running average that starts a little below and
    // approaches the rate.
    double last = 0;
    for (int turn = 100; turn < 400; ++turn) {
        paint->Run(t += 20);
        double now = paint->GetAverageFps();
        EXPECT_GT(now, last);
        EXPECT_LT(now, 50.0);
        last = now;
    }
    EXPECT_NEAR(last, 50.0, 0.05);
    // A turn with no time elapsed counts as 999.99.
    PaintModule fresh;
    fresh.Update();
    EXPECT_DOUBLE_EQ(fresh.GetAverageFps(), 999.99);
    // A module that has had no turn reports 0.
    EXPECT_DOUBLE_EQ(PaintModule().GetAverageFps(), 0.0);
}

TEST_F(PaintFixture, StaleHandlesAreRepairedFromTheCache)
{
    paint->Resize(20, 20);
    auto card = Card(10, 10, 4);
    // Filing the picture under a name lets GetImageInfo hand out a descriptor from the cache.
    paint->AddImage(RefTo(card.get()).GetDesc(), "card");
    PictureDesc desc;
    paint->GetImageInfo(desc, "card", 0);
    ASSERT_NE(desc.record, nullptr);
    PictureRef ref;
    ref.SetDesc(desc);
    auto render = [&] {
        core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER,
            ToWord(List({ Rect { 0, 0, 20, 20 } }, { { At(10, 10, 10, 10), &ref } }).release()), 0);
        // The pixel at (10, 10) is the middle of the card, so it is non-zero only when the card is
        // drawn.
        return paint->FinishedFrame()[10 * 20 + 10];
    };
    EXPECT_NE(render(), 0u);
    // Removed: the handle is stale and nothing can repair it.
    paint->RemoveImage("card");
    EXPECT_FALSE(ref.IsValid());
    // The repair at 5000 ms finds no image of that name, and the reference stays stale.
    paint->Run(5000);
    EXPECT_EQ(render(), 0u);
    // Filed again: the next repair (a second later) makes it drawable.
    paint->AddImage(RefTo(card.get()).GetDesc(), "card");
    EXPECT_EQ(render(), 0u); // tried less than a second ago
    // This turn is 1100 ms after the last repair attempt, so the repair runs and finds the refiled
    // image.
    paint->Run(6100);
    EXPECT_NE(render(), 0u);
    EXPECT_TRUE(ref.IsValid());
}

TEST_F(PaintFixture, FreeImageMessageFreesTheRecord)
{
    // Ownership passes to the module with the message; the test never deletes the record.
    auto* record = Card(4, 4, 5).release();
    EXPECT_EQ(core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_FREE_IMAGE, ToWord(record), 0), 0);
    // AddressSanitizer's leak check sees the record go.
}

TEST_F(PaintFixture, DrawImagePaintsTheBackground)
{
    paint->Resize(20, 20);
    paint->Clear(0);
    auto card = Card(10, 10, 6);
    PictureRef ref = RefTo(card.get());
    // The draw uses (2, 3) as the top-left corner of a 10x10 box at angle 0. Source pixel (5, 5)
    // lands at (7, 8).
    paint->DrawImage(ref.GetDesc(), 2, 3, 10, 10, 0.0);
    // Centre (7, 8): box (2, 3)-(12, 13).
    uint32_t source;
    std::memcpy(&source, card->pixels.data() + (5 * 10 + 5) * 4, 4);
    // An opaque pixel blends with weight 255 over the opaque black background.
    uint32_t expected = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        expected |= ((((source >> shift) & 255) * 255) >> 8) << shift;
    EXPECT_EQ(paint->Background()[static_cast<size_t>(8) * 20 + 7], expected);
    EXPECT_EQ(paint->FinishedFrame()[static_cast<size_t>(8) * 20 + 7], 0u); // not yet shown
    DrawSurface s = paint->GetSurface();
    // The surface reports 32 in its bytesPerPixel field.
    EXPECT_EQ(s.bytesPerPixel, 32);
    EXPECT_EQ(s.width, 20);
}

TEST_F(PaintFixture, PicturesFromAPackAreDrawnByName)
{
    // A two-frame animation written to a pack with the engine's own codec,
    // found by name through the cache and drawn at frame 1.
    PictureData drawn = tools::DrawPicture(4, 3, 2, [](int f, int x, int y) {
        // In frame f, pixel (x, y) is opaque with red f * 100, green x * 10 and blue y * 10. For
        // frame 1 that makes red 100, which is 0x64.
        return 0xFF000000u | uint32_t(f * 100) << 16 | uint32_t(x * 10) << 8 | uint32_t(y * 10);
    });
    tools::PackWriter writer;
    ASSERT_TRUE(writer.AddPicture("Flag", drawn));
    std::vector<uint8_t> pack = writer.Build();
    auto* resources = dynamic_cast<ResourceModule*>(core.FindModule(MODULE_RESOURCE));
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(resources->LoadPackMemory(pack.data(), pack.size()), 1);

    paint->Resize(10, 10);
    PictureDesc desc;
    // Frame 1 is asked for, so the second frame's pixels are drawn.
    paint->GetImageInfo(desc, "Flag", 1);
    ASSERT_NE(desc.record, nullptr);
    PictureRef ref;
    ref.SetDesc(desc);
    core.SendModuleMessage(MODULE_PAINT, MODMSG_PAINT_RENDER,
        ToWord(List({ Rect { 0, 0, 10, 10 } }, { { At(5, 5, 4, 3), &ref } }).release()), 0);
    // Box (5 - 2, 5 - 2)-(7, 6); frame 1's pixel (x, y) is red 100, green 10x,
    // blue 10y, copied whole (no alpha plane, no key).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(paint->FinishedFrame()[static_cast<size_t>(3 + y) * 10 + 3 + x],
                0xFF640000u | uint32_t(x * 10) << 8 | uint32_t(y * 10))
                << x << "," << y;
    // The pixel just left of the box and the one just below it stay 0, so nothing is drawn outside
    // the 4x3 box.
    EXPECT_EQ(paint->FinishedFrame()[static_cast<size_t>(3) * 10 + 2], 0u);
    EXPECT_EQ(paint->FinishedFrame()[static_cast<size_t>(6) * 10 + 3], 0u);
}

// The object module's render pass feeding the paint module.
class CardObject final : public EngineObject {
public:
    // The record is declared before the reference, so it is built first and the reference can
    // point into it.
    explicit CardObject(uint32_t seed)
        : m_record(Card(28, 36, seed))
        , m_ref(RefTo(m_record.get()))
    {
    }
    PictureRef* GetPicture() override { return &m_ref; }

private:
    std::unique_ptr<PictureData> m_record;
    PictureRef m_ref;
};

TEST(PaintModuleWithObjects, RenderPassUpdatesOnlyWhatMoved)
{
    enginetest::ScratchDir dir;
    // The engine clock is fixed at 1000 ms and advanced by hand.
    enginetest::FixedTick tick(1000);
    GameCore core;
    core.LoadModule(std::make_unique<ResourceModule>(), true, false);
    auto om = std::make_unique<ObjectModule>();
    ObjectModule* objects = om.get();
    core.LoadModule(std::move(om), true, false);
    auto pm = std::make_unique<GdiPaintModule>();
    GdiPaintModule* paint = pm.get();
    ASSERT_EQ(core.LoadModule(std::move(pm), true, true), ORBITVANE_RETURN_OK);
    const int W = 200;
    const int H = 150;
    paint->Resize(W, H);
    paint->Clear(0x00336699);
    // The object module's view is set to match the paint module's size, so object positions map
    // one to one onto the buffer.
    objects->SetViewCentre(W / 2, H / 2);
    objects->SetViewSize(W, H);
    std::vector<EngineObject*> cards;
    for (int i = 0; i < 8; ++i) {
        auto card = std::make_unique<CardObject>(static_cast<uint32_t>(i));
        EngineObject* raw = card.get();
        objects->AddObject(std::move(card), nullptr);
        raw->SetSize(28, 36);
        // Cards are 22 pixels apart horizontally, with three staggered rows 30 pixels apart, so
        // neighbouring cards overlap.
        raw->MoveTo(20 + i * 22, 40 + (i % 3) * 30);
        if (i == 5)
            raw->RotateTo(20);
        raw->Show();
        // Each card is marked invalid so the first full redraw paints all of them.
        raw->Invalidate();
        cards.push_back(raw);
    }
    // A full redraw gives the baseline frame.
    objects->RedrawAll();
    const std::vector<uint32_t> first = LayerWords(paint->FinishedFrame());

    // Only cards 2 and 5 change, so only their old and new places should be dirty in the next
    // frame.
    cards[2]->MoveBy(15, 25);
    cards[2]->Invalidate();
    cards[5]->RotateTo(40);
    cards[5]->Invalidate();
    tick.Advance(50);
    // The frame runs the object module's render pass, which sends a partial render of the dirty
    // rectangles.
    core.RunFrame();
    const std::vector<uint32_t> second = LayerWords(paint->FinishedFrame());
    const std::vector<Rect> dirty = paint->LastInvalidated();
    ASSERT_FALSE(dirty.empty());
    EXPECT_NE(second, first);

    // A second full redraw gives the reference that each dirty pixel must match; outside the
    // rectangles the pixels must still equal the baseline.
    objects->RedrawAll();
    const std::vector<uint32_t> full = LayerWords(paint->FinishedFrame());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool dirtyPixel = false;
            for (const Rect& r : dirty)
                dirtyPixel |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            const size_t i = static_cast<size_t>(y) * W + x;
            ASSERT_EQ(second[i], dirtyPixel ? full[i] : first[i]) << x << "," << y;
        }
    EXPECT_EQ(second, full);
}

} // namespace
