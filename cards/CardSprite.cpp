/*
 * Turns one card's fields into what the screen shows: the table view sets state, seat, order,
 * count and card id, then calls Update, which picks the picture and frame, resets tint, opacity
 * and rotation, computes a position for the state and a depth, and moves the card there. Positions
 * come from the table view's rectangle, found once and kept by id, and from the picture sizes that
 * OnCreate and LoadImages read from the back pictures. Each raw mouse input on the sprite is
 * relayed to "MainGame" as a card command carrying the card's id. FlyToPlace animates a card to
 * the place the last Update stored, and EVT_CARD_FLIGHT_END ends the flight.
 */
#include "cards/CardSprite.h"

#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/objects/RectObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/CGameFrameApp.h"

#include <algorithm>
#include <cmath>

namespace cards {

namespace {

constexpr uint32_t kNoTint = 0xff00ff;
constexpr uint32_t kMarkTint = 0x50ff0000;
// Orders below this lie in the stack right of the centre, the rest in the stack left of it.
constexpr int kPileStack = 54;

struct InputCommand {
    int input;
    int command;
};

// One entry per relayed input; SubscribeInput registers every pair, so a new command needs only a
// new row here.
constexpr InputCommand kInputCommands[] = {
    {engine::EVT_LBUTTON_DOWN, EVT_CARD_LBUTTON_DOWN},
    {engine::EVT_LBUTTON_UP, EVT_CARD_LBUTTON_UP},
    {engine::EVT_RBUTTON_DOWN, EVT_CARD_RBUTTON_DOWN},
    {engine::EVT_DRAG, EVT_CARD_DRAG},
    {engine::EVT_MOUSE_ENTER, EVT_CARD_MOUSE_ENTER},
    {engine::EVT_MOUSE_LEAVE, EVT_CARD_MOUSE_LEAVE},
};

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

// Worked: 1000 gives 1, 1001 and 1400 give 2, 1401 gives 3.
int CardSizeClassForWidth(int width)
{
    if (width <= 1000)
        return 1;
    return width <= 1400 ? 2 : 3;
}

std::string_view CardBigSizePart(int sizeClass)
{
    switch (sizeClass) {
    case 2:
        return "82x110";
    case 3:
        return "98x132";
    default:
        return "71x96";
    }
}

std::string_view CardSmallSizePart(int sizeClass)
{
    // Class 3 uses the big pictures of class 1 as its small ones.
    return sizeClass == 3 ? "71x96" : "50x68";
}

std::string CardPictureName(bool face, std::string_view sizePart)
{
    std::string name = face ? "牌正面" : "牌背面";
    name += sizePart;
    return name;
}

void CardSprite::SetCardSizes(int handWidth, int handHeight, int smallWidth, int smallHeight)
{
    m_handWidth = handWidth;
    m_handHeight = handHeight;
    m_smallWidth = smallWidth;
    m_smallHeight = smallHeight;
}

// No table width is known yet, so the sizes come from InitialSizeClass; LoadImages replaces them
// once the table is laid out. Input is subscribed only if "MainGame" exists by now.
int CardSprite::OnCreate()
{
    engine::PictureDesc big;
    engine::PictureDesc small;
    LookupPicture(&big, CardPictureName(false, BigSizePart(InitialSizeClass())), 0);
    LookupPicture(&small, CardPictureName(false, SmallSizePart(InitialSizeClass())), 0);
    SetCardSizes(big.width, big.height, small.width, small.height);
    m_sprite = CreateSprite(big);
    if (m_sprite)
        Bind(m_sprite, engine::LINK_STANDARD);
    if (engine::EngineObject* mainGame = FindObjectByName("MainGame"))
        SubscribeInput(mainGame->GetId());
    return 0;
}

void CardSprite::SubscribeInput(int mainGame)
{
    if (!m_sprite)
        return;
    // The view knows the card by its object id: an id that outlives its card
    // finds nothing, where an address could name another object.
    const auto self = static_cast<engine::MessageWord>(GetId());
    for (const InputCommand& entry : kInputCommands)
        m_sprite->SubscribeEvent(entry.input, mainGame, entry.command, self, 0);
}

int CardSprite::OnEvent(const engine::EngineEvent& event)
{
    if (event.code == EVT_CARD_FLIGHT_END) {
        // Cleared before Update so a played card is moved to its place again rather than left to
        // the finished animation.
        flying = 0;
        Update();
        return 1;
    }
    return BoundObject::OnEvent(event);
}

int CardSprite::GetFace(int id) const
{
    // Card ids repeat the 54 faces, so id 60 shows face 6.
    return id % 54;
}

void CardSprite::LoadImages()
{
    // The size class changes only here; Update and the spacing methods read it afterwards.
    sizeClass = SizeClassForWidth(GetTableArea().width);
    engine::PictureDesc big;
    engine::PictureDesc small;
    LookupPicture(&big, CardPictureName(false, BigSizePart(sizeClass)), 0);
    LookupPicture(&small, CardPictureName(false, SmallSizePart(sizeClass)), 0);
    SetCardSizes(big.width, big.height, small.width, small.height);
    if (m_sprite)
        m_sprite->SetPicture(big, true);
    // Faces show only once cards are dealt; their sheets are decoded
    // meanwhile, so the frame that first shows one need not decode them.
    DecodePicturesAhead({ CardPictureName(true, BigSizePart(sizeClass)), CardPictureName(true, SmallSizePart(sizeClass)) });
}

bool CardSprite::ShowsFace() const
{
    if (state == kCardPlayed)
        return true;
    if (state == kCardInHand)
        return faceUp != 0 && HasFaceId();
    return false;
}

void CardSprite::ShowPicture(const std::string& name, int frame, bool fitSize)
{
    if (!m_sprite)
        return;
    engine::PictureDesc desc;
    LookupPicture(&desc, name, frame);
    m_sprite->SetPicture(desc, fitSize);
}

void CardSprite::ShowPilePicture()
{
    // The pile never gives a card away: its backs all look alike.
    ShowPicture(CardPictureName(false, CardSmallSizePart(1)), 0, true);
}

int CardSprite::SizeClassForWidth(int width) const
{
    return CardSizeClassForWidth(width);
}

std::string_view CardSprite::BigSizePart(int cls) const
{
    return CardBigSizePart(cls);
}

std::string_view CardSprite::SmallSizePart(int cls) const
{
    return CardSmallSizePart(cls);
}

uint64_t CardSprite::FlyToPlace(int delaySteps)
{
    flying = 1;
    // At least 1, so the division below never divides by zero.
    const uint32_t interval = std::max<uint32_t>(GetMinActionInterval(), 1);
    // A quarter of the way a step at the engine's 30 ms: the card lands in
    // about 130 ms wherever it comes from.
    const int steps = std::max(1, 130 / static_cast<int>(interval));
    // Distance from where the card stands to m_x, m_y, which the last Update stored: with a 30 ms
    // interval steps is 4, so a 200-pixel flight moves 50 pixels a step; speed never drops below
    // 1.
    const double distance = std::hypot(m_x - GetX(), m_y - GetY());
    const double speed = std::max(1.0, distance / steps);
    const engine::EngineEvent landed(GetId(), EVT_CARD_FLIGHT_END);
    BeginActionGroup();
    // The delay fills the first action group and the move the next, so the move starts only after
    // the delay.
    if (delaySteps > 0) {
        Delay(interval * static_cast<uint32_t>(delaySteps), nullptr);
        NextActionGroup();
    }
    const uint64_t id = MoveTowards(this, m_x, m_y, speed, 0.0, speed, &landed);
    EndActionGroup();
    return id;
}

void CardSprite::Update()
{
    // Opacity, rotation and tint are reset on each call so a mark or rotation from an earlier
    // state never lingers.
    SetOpacity(1.0);
    if (m_sprite) {
        m_sprite->RotateTo(0);
        m_sprite->SetMatteColour(kNoTint);
    }
    CardPoint at;
    switch (state) {
    case kCardInPile:
        ShowPilePicture();
        at = GetPilePosition();
        break;
    case kCardInHand: {
        const bool own = seat == 0;
        const std::string_view part = own ? BigSizePart(sizeClass) : SmallSizePart(sizeClass);
        const bool face = ShowsFace();
        ShowPicture(CardPictureName(face, part), face ? GetFace(cardId) : 0, false);
        if (m_sprite) {
            m_sprite->RotateTo(ComputeRotation());
            if (own)
                m_sprite->SetSize(m_handWidth, m_handHeight);
            else
                m_sprite->SetSize(m_smallWidth, m_smallHeight);
        }
        // A range mark wins over hovering: 0.7 opacity rather than 0.9.
        if (own && (rangeMark || hovered)) {
            SetOpacity(rangeMark ? 0.7 : 0.9);
            if (m_sprite)
                m_sprite->SetMatteColour(kMarkTint);
        }
        at = GetHandPosition();
        break;
    }
    case kCardPlayed:
        ShowPicture(CardPictureName(true, BigSizePart(sizeClass)), GetFace(cardId), true);
        if (m_sprite)
            m_sprite->SetOpacity(1.0);
        at = GetPlayedPosition();
        break;
    default:
        // States other than the three shown hide the card and return before depth and position are
        // touched.
        Hide();
        Invalidate();
        return;
    }
    SetZ(ComputeDepth());
    m_x = at.x;
    m_y = at.y;
    // While a played card flies, only the target is stored; moving it here would cut the animation
    // short.
    if (state != kCardPlayed || !flying)
        MoveTo(at.x, at.y);
    Show();
    Invalidate();
}

void CardSprite::Reset()
{
    // Every field back to its empty value; the Update that follows hides the card.
    ownerChair = -1;
    seat = -1;
    order = -1;
    cardId = -1;
    state = kCardHidden;
    count = 0;
    flying = 0;
    selected = 0;
    rangeMark = 0;
    faceUp = 0;
    hovered = 0;
    selectionTime = 0;
    Update();
}

double CardSprite::ComputeDepth() const
{
    switch (state) {
    case kCardInPile:
        return -order;
    case kCardInHand:
        // Own hand cards get larger depths with higher order, other hands smaller ones, ten apart.
        return seat == 0 ? 1000 + 10 * order : 1000 - 10 * order;
    case kCardPlayed:
        // Seat 0, order 3 gives 5243; seat 1, order 3 gives 4919; each seat's played row sits 324
        // lower than the one before.
        return 5240 + order - 324 * seat;
    default:
        return 0;
    }
}

double CardSprite::ComputeRotation() const
{
    if (state != kCardInHand)
        return 0;
    // With three chairs seat 2 is the right-hand player, so it turns like seat 3 at four chairs.
    if (GetChairCount() == 3) {
        if (seat == 1)
            return 270;
        return seat == 2 ? 90 : 0;
    }
    switch (seat) {
    case 1:
        return 270;
    case 3:
        return 90;
    default:
        return 0;
    }
}

CardPoint CardSprite::GetPilePosition() const
{
    const CardArea a = GetTableArea();
    const int i = order;
    // Order 60 lies in the left stack, at y offset -216 + 2 * (6 / 2) = -210; every two cards
    // climb 2 pixels.
    const int x = i < kPileStack ? a.left + a.width / 2 + m_smallWidth / 2 + 2
                                 : a.left + a.width / 2 - m_smallWidth / 2 - 2;
    const int y = a.top + a.height / 2 - 216 + 2 * ((i % kPileStack) / 2);
    return {x, y};
}

CardPoint CardSprite::GetHandPosition() const
{
    const CardArea a = GetTableArea();
    const int i = order;
    const int n = count;
    const int s = GetHandSpacing();
    const int d = faceUp ? GetOpenHandSpacing() : GetClosedHandSpacing();
    const double h = GetShownHeight();
    int row = seat;
    // At three chairs the right-hand player uses the right-hand row.
    if (GetChairCount() == 3 && seat == 2)
        row = 3;
    switch (row) {
    case 0:
        // The row spans m_handWidth + s * (n - 1) centred on the table; with width 71, s 16 and n
        // 3 the first card's centre is 16 left of the middle. A selected card rises 10 pixels.
        return {a.left + a.width / 2 + s * i + m_handWidth / 2 - (m_handWidth + s * (n - 1)) / 2,
            a.top + Trunc(a.height - h / 2 - 48) - (selected ? 10 : 0)};
    case 1:
        // Side and top rows use the open or closed step by faceUp and run the other way from
        // order.
        return {a.left + Trunc(h / 2 + 48), a.top + a.height / 2 + (d * n) / 2 - d * i};
    case 2:
        return {a.left + a.width / 2 + (d * n) / 2 - d * i, a.top + Trunc(h / 2 + 48)};
    case 3:
        return {a.left + Trunc(a.width - (h / 2 + 48)), a.top + a.height / 2 + d * i - (d * n) / 2};
    default:
        return {a.left, a.top};
    }
}

CardPoint CardSprite::GetPlayedPosition() const
{
    const CardArea a = GetTableArea();
    const int i = order;
    const int n = count;
    const int s = GetHandSpacing();
    const int cw = m_handWidth;
    const int ch = m_handHeight;
    const int chairs = GetChairCount();
    // Chair counts other than 3 and 4 put played cards at the area's corner.
    if (chairs != 3 && chairs != 4)
        return {a.left, a.top};
    int row = seat;
    if (chairs == 3) {
        if (seat == 2)
            row = 3;
        else if (seat != 0 && seat != 1)
            return {a.left, a.top};
    }
    switch (row) {
    case 1:
        return {a.left + s * i + cw / 2 + ch + 85, a.top + a.height / 2};
    case 2:
        return {a.left + a.width / 2 + s * i - s * (n / 2), a.top + ch / 2 + ch + TopPlayedGap()};
    case 3:
        return {a.left + a.width - 85 - ch - cw / 2 - s * n + s * i, a.top + a.height / 2};
    default:
        // Seat 0 and any seat not matched above use the bottom row, above the local hand.
        return {a.left + a.width / 2 + s * i - s * (n / 2), a.top + a.height - ch / 2 - ch - 100};
    }
}

int CardSprite::GetHandSpacing() const
{
    if (sizeClass == 1)
        return 16;
    return sizeClass == 2 ? 20 : 22;
}

int CardSprite::GetOpenHandSpacing() const
{
    return sizeClass == 3 ? 16 : 13;
}

CardPoint CardSprite::GetPlayedOrigin() const
{
    const CardArea a = GetTableArea();
    const int i = order;
    const int n = count;
    const int e = m_handWidth + 20;
    // e is one card plus a 20-pixel gap; with n 2 and width 71, e is 91 and the cards sit at
    // centre - 46 and centre + 45, the even-count half step centring the pair.
    return {a.left + a.width / 2 + (e / 2) * (1 - (n % 2)) - (n / 2 - i) * e, a.top + a.height / 4};
}

void CardSprite::Select()
{
    selected = 1;
    // Clearing the range mark lets the selection show without the mark tint.
    rangeMark = 0;
    Update();
}

void CardSprite::SelectTimed()
{
    Select();
    // Taken after Select's Update, so the time marks when the card was shown selected.
    selectionTime = GetTime();
}

void CardSprite::Deselect()
{
    selected = 0;
    rangeMark = 0;
    Update();
}

namespace {

constexpr const char* kTableViewName = "MainGame";

CardArea AreaOfView(const engine::EngineObject* view)
{
    // A view that is no rectangle object gives an empty area.
    const auto* rectView = dynamic_cast<const engine::RectObject*>(view);
    if (!rectView)
        return {};
    engine::Rect r;
    rectView->GetRect(&r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

CardArea FindTableArea(const engine::GameObject& object)
{
    // The table view's rectangle, or the root view's while there is no
    // table view.
    auto& self = const_cast<engine::GameObject&>(object);
    const engine::EngineObject* view = self.FindObjectByName(kTableViewName);
    return AreaOfView(view ? view : object.GetRoot());
}

CardArea CardSprite::GetTableArea() const
{
    // FindTableArea without its walk over every object for each card laid
    // out: the view found is kept by id. Ids are never given twice, so while
    // an object of that id is still the table view by name it is the one a
    // new search would find first; otherwise the search is made again.
    auto& self = const_cast<CardSprite&>(*this);
    if (m_tableViewId != 0) {
        const engine::EngineObject* kept = self.FindObjectById(m_tableViewId);
        const std::string* name = kept ? kept->GetName() : nullptr;
        if (name && *name == kTableViewName)
            return AreaOfView(kept);
        m_tableViewId = 0;
    }
    const engine::EngineObject* view = self.FindObjectByName(kTableViewName);
    if (view)
        m_tableViewId = view->GetId();
    return AreaOfView(view ? view : GetRoot());
}

int CardSprite::GetChairCount() const
{
    const ::CGameFrameApp* app = ::CGameFrameApp::Current();
    // Without a running application the layout assumes four chairs.
    return app ? app->GetChairCount() : 4;
}

double CardSprite::GetShownHeight() const
{
    // Without a sprite, the height of the picture size the seat would use.
    if (m_sprite)
        return m_sprite->GetHeight();
    return seat == 0 ? m_handHeight : m_smallHeight;
}

} // namespace cards
