/*
 * Keeps one engine object's geometry, flags, child links and subscriptions, and passes most
 * changes on to linked children. Each setter updates the stored geometry, then reports to the
 * object module through NoteChanged (redraw) or NoteOrderChange (z or layer). Both reports do
 * nothing until Attach has given the object a module and a nonzero id. The relative operations
 * (MoveBy, MoveZ, RotateBy, Scale) do the work; the absolute forms compute a delta and call them,
 * so children shift by the same amount rather than landing on the same value.
 */
#include "engine/core/EngineObject.h"

#include "engine/core/GameCore.h"
#include "engine/core/Geometry.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureRef.h"

#include <cmath>

namespace engine {

EngineObject::~EngineObject()
{
    // Subscriptions go first; SetParent(nullptr) then drops this object from its parent's link
    // list, so the parent keeps no pointer to it.
    m_subscriptions.clear();
    SetParent(nullptr);
    // Take the links first: removing an owned child runs its destructor,
    // which must find nothing of ours to change.
    std::vector<ChildLink> links;
    links.swap(m_children);
    for (const ChildLink& link : links) {
        int childId = link.child->GetId();
        // An owned child is removed through the module only while this object is attached; any
        // other child is only unlinked and stays registered.
        link.child->ClearParent();
        if ((link.flags & kLinkOwned) && IsAttached())
            m_module->RemoveObject(childId);
    }
}

template <typename Fn>
void EngineObject::ForChildren(uint32_t linkFlag, Fn fn)
{
    // By index, re-reading the size: a child's handler may change the list.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & linkFlag)
            fn(*m_children[i].child);
    }
}

void EngineObject::Attach(GameCore* core, int id)
{
    m_core = core;
    // If the core has no object module of this type, the cast gives null and IsAttached stays
    // false, so every module call below is skipped.
    m_module = core ? dynamic_cast<ObjectModule*>(core->FindModule(MODULE_OBJECT)) : nullptr;
    m_id = id;
}

EngineObject* EngineObject::RegisterObject(std::unique_ptr<EngineObject> object)
{
    if (!object || !IsAttached())
        return nullptr;
    EngineObject* raw = object.get();
    // The module takes ownership, with this object passed as the registering one; raw is only
    // borrowed. On the early return the unique_ptr goes out of scope and deletes the object.
    m_module->AddObject(std::move(object), this);
    return raw;
}

// Geometry ----------------------------------------------------------------

void EngineObject::MoveTo(double x, double y)
{
    // Turned into a delta so that move-linked children keep their offsets: at (10, 20), MoveTo(15,
    // 18) calls MoveBy(5, -2), and each such child also moves by (5, -2).
    MoveBy(x - m_geometry.x, y - m_geometry.y);
}

void EngineObject::MoveBy(double dx, double dy)
{
    // No move at all: nothing to note, for this object or the ones that
    // follow it (a card laid out again where it lies).
    if (dx == 0 && dy == 0)
        return;
    m_geometry.x += dx;
    m_geometry.y += dy;
    NoteChanged();
    // The hit rectangle moves only when it is both active and set to follow. Its edges are
    // integers, so each step truncates: left 10 with dx 2.7 becomes 12, and the lost fraction is
    // not carried into later moves.
    constexpr uint32_t follows = ObjectFlags::kHitRectFollows | ObjectFlags::kHitRectActive;
    if ((m_geometry.flags & follows) == follows) {
        Rect& r = m_geometry.hitRect;
        r.left = TruncToInt(r.left + dx);
        r.right = TruncToInt(r.right + dx);
        r.top = TruncToInt(r.top + dy);
        r.bottom = TruncToInt(r.bottom + dy);
    }
    ForChildren(kLinkMove, [&](EngineObject& c) { c.MoveBy(dx, dy); });
}

void EngineObject::SetSize(double width, double height)
{
    const bool same = m_geometry.width == width && m_geometry.height == height;
    m_geometry.width = width;
    m_geometry.height = height;
    if (!same)
        NoteChanged();
    // Children get the same absolute size, not a proportional one, and they are called even when
    // this object's size did not change.
    ForChildren(kLinkSize, [&](EngineObject& c) { c.SetSize(width, height); });
}

void EngineObject::SetZ(double z)
{
    MoveZ(z - m_geometry.z);
}

void EngineObject::MoveZ(double dz)
{
    const double before = m_geometry.z;
    m_geometry.z += dz;
    // Only the upper end is clamped: z 999980 moved by 20 stops at 999989. Children still get the
    // full dz.
    if (m_geometry.z > kMaxZ)
        m_geometry.z = kMaxZ;
    // The equality is negated so that a NaN z also counts as a change.
    if (!(m_geometry.z == before))
        NoteOrderChange();
    ForChildren(kLinkZ, [&](EngineObject& c) { c.MoveZ(dz); });
}

void EngineObject::BringToFront()
{
    // Goes one above the highest z in its own layer; through SetZ and MoveZ, z-linked children are
    // lifted by the same amount.
    if (IsAttached())
        SetZ(m_module->GetTopZ(m_geometry.layer) + 1);
}

void EngineObject::Show()
{
    if (!m_geometry.shown) {
        m_geometry.shown = 1;
        NoteChanged();
    }
    // kLinkShow children are always shown. kLinkHideWithParent children are shown again only if
    // Hide marked them, so a child that was already hidden before the parent hid stays hidden.
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.flags & kLinkShow) {
            link.child->Show();
        } else if ((link.flags & kLinkHideWithParent) && (link.flags & kLinkHiddenMark)) {
            link.flags &= ~kLinkHiddenMark;
            link.child->Show();
        }
    }
}

void EngineObject::Hide()
{
    if (m_geometry.shown) {
        m_geometry.shown = 0;
        NoteChanged();
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.flags & kLinkHide) {
            link.child->Hide();
        } else if ((link.flags & kLinkHideWithParent) && link.child->IsShown()) {
            link.flags |= kLinkHiddenMark;
            link.child->Hide();
        }
    }
}

void EngineObject::SetOpacity(double value)
{
    // The comparison is negated, so a NaN opacity always counts as a change.
    if (!(m_geometry.opacity == value)) {
        m_geometry.opacity = value;
        NoteChanged();
    }
    ForChildren(kLinkOpacity, [&](EngineObject& c) { c.SetOpacity(value); });
}

void EngineObject::RotateTo(double angle)
{
    // Angles are in degrees and add up without wrapping: RotateTo(30) from 350 calls
    // RotateBy(-320).
    RotateBy(angle - m_geometry.angle);
}

void EngineObject::RotateBy(double delta)
{
    // Turned by nothing: the followers' turn about this centre is no move
    // either.
    if (delta == 0)
        return;
    m_geometry.angle += delta;
    NoteChanged();
    // The object's x and y are its centre (GetLeft is x minus half the width), so rotate-linked
    // children turn about that centre by the same delta.
    double cx = m_geometry.x;
    double cy = m_geometry.y;
    ForChildren(kLinkRotate, [&](EngineObject& c) { c.RotateAbout(cx, cy, delta); });
}

void EngineObject::RotateAbout(double cx, double cy, double delta)
{
    if (delta != 0) {
        // Screen y grows downward, so dy is flipped and a positive delta turns counter-clockwise
        // on screen. A child one unit right of the centre, turned by 90, lands one unit above it.
        double theta = delta * kPi / 180;
        double dx = m_geometry.x - cx;
        double dy = cy - m_geometry.y;
        double x = cx + (dx * std::cos(theta) - dy * std::sin(theta));
        double y = cy - (dy * std::cos(theta) + dx * std::sin(theta));
        // MoveTo carries this object's move-linked children with it; RotateBy then turns it and
        // swings its own rotate-linked children about its new position.
        MoveTo(x, y);
    } else {
        MoveTo(m_geometry.x, m_geometry.y);
    }
    RotateBy(delta);
}

void EngineObject::Scale(double sx, double sy)
{
    // The factors multiply the current size, and a change is always noted, even for factors of 1.
    m_geometry.width *= sx;
    m_geometry.height *= sy;
    NoteChanged();
    ForChildren(kLinkScale, [&](EngineObject& c) { c.Scale(sx, sy); });
}

void EngineObject::ScaleTo(double width, double height)
{
    // Negative or NaN sizes become 0, because the negated test is also true for NaN.
    if (!(width >= 0))
        width = 0;
    if (!(height >= 0))
        height = 0;
    double w = m_geometry.width;
    double h = m_geometry.height;
    // Children are scaled by the ratio of new to old size, taken before the new size is stored: a
    // width of 100 going to 50 gives each child a factor of 0.5. If an old side is zero there is
    // no ratio, so children get the absolute size instead.
    if (w != 0 && h != 0)
        ForChildren(kLinkScale, [&](EngineObject& c) { c.Scale(width / w, height / h); });
    else
        ForChildren(kLinkScale, [&](EngineObject& c) { c.ScaleTo(width, height); });
    m_geometry.width = width;
    m_geometry.height = height;
    NoteChanged();
}

void EngineObject::SetHitRect(int left, int top, int right, int bottom)
{
    const Rect rect { left, top, right, bottom };
    // The rectangle also clips what the object draws.
    if (!(m_geometry.hitRect == rect)) {
        m_geometry.hitRect = rect;
        NoteChanged();
    }
    // The flag is set even when the rectangle did not change; AddFlags notes a change only if
    // kHitRectActive was clear before.
    AddFlags(ObjectFlags::kHitRectActive);
    // Children get the same rectangle in the same coordinates, not one offset by their own
    // position.
    ForChildren(kLinkHitRect, [&](EngineObject& c) { c.SetHitRect(left, top, right, bottom); });
}

void EngineObject::SetVisible(bool visible)
{
    // Kept as a flag separate from shown, and redrawn through Invalidate rather than NoteChanged.
    if (visible)
        m_geometry.flags &= ~ObjectFlags::kHiddenByVisible;
    else
        m_geometry.flags |= ObjectFlags::kHiddenByVisible;
    Invalidate();
}

void EngineObject::SetGeometry(const ObjectGeometry& geometry)
{
    m_geometry = geometry;
    NoteChanged();
    NoteOrderChange();
}

void EngineObject::NoteChanged()
{
    if (IsAttached())
        m_module->NoteChanged(this);
}

void EngineObject::NoteOrderChange()
{
    if (IsAttached())
        m_module->NoteOrderChange(this);
}

void EngineObject::SetRoot(EngineObject* root)
{
    m_root = root;
    // The root is told about each object that sets it, except itself.
    if (root && root != this)
        root->OnJoinRoot(this);
}

// The tree ------------------------------------------------------------------

int EngineObject::AddChild(EngineObject* child, uint32_t linkFlags)
{
    // Returns 0 for a null child, for this object, and for a child that is already linked; in that
    // last case only its link flags are replaced.
    if (!child || child == this)
        return 0;
    if (HasChild(child->GetId())) {
        SetChildLink(child->GetId(), linkFlags);
        return 0;
    }
    // SetParent removes the child from any previous parent's list before this one adds it, so a
    // child is linked under one parent at a time.
    child->SetParent(this);
    // A child added under a topmost parent becomes topmost too.
    if ((m_geometry.flags & ObjectFlags::kTopmost) && m_geometry.layer == kTopmostLayer)
        child->SetTopmost();
    m_children.push_back(ChildLink { child, linkFlags });
    // The new count, which is also the child's one-based position in the list.
    return static_cast<int>(m_children.size());
}

uint32_t EngineObject::GetChildLink(int id) const
{
    for (const ChildLink& link : m_children) {
        if (link.child->GetId() == id)
            return link.flags;
    }
    // An unknown id gives 0, which looks the same as a link with no flags.
    return 0;
}

void EngineObject::SetChildLink(int id, uint32_t flags)
{
    for (ChildLink& link : m_children) {
        if (link.child->GetId() == id) {
            link.flags = flags;
            return;
        }
    }
}

void EngineObject::RemoveChild(int id)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].child->GetId() == id) {
            EngineObject* child = m_children[i].child;
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            // Uses ClearParent rather than SetParent, because SetParent would call RemoveChild on
            // this object again.
            child->ClearParent();
            return;
        }
    }
}

bool EngineObject::HasChild(int id) const
{
    for (const ChildLink& link : m_children) {
        if (link.child->GetId() == id)
            return true;
    }
    return false;
}

bool EngineObject::Contains(int id) const
{
    // Searches depth-first through every link, whatever its flags, and counts this object itself.
    if (m_id == id)
        return true;
    for (const ChildLink& link : m_children) {
        if (link.child->Contains(id))
            return true;
    }
    return false;
}

void EngineObject::RemoveAllChildren()
{
    std::vector<ChildLink> links;
    // The list is swapped out first so that each child sees an empty list if it reaches back.
    // Unlike the destructor, this does not remove owned children from the module.
    links.swap(m_children);
    for (const ChildLink& link : links)
        link.child->ClearParent();
}

void EngineObject::ClearParent()
{
    m_parent = nullptr;
}

void EngineObject::SetParent(EngineObject* parent)
{
    // Only unlinks from the old parent; it adds no link to the new one, which is AddChild's job.
    if (m_parent)
        m_parent->RemoveChild(m_id);
    m_parent = parent;
}

void EngineObject::BroadcastEvent(const EngineEvent& event)
{
    // Reaches only direct children linked with kLinkBroadcast; deeper levels are reached only if a
    // child's OnEvent broadcasts again.
    ForChildren(kLinkBroadcast, [&](EngineObject& c) { c.OnEvent(event); });
}

// Name, input and flags ---------------------------------------------------

void EngineObject::SetName(const std::string& name)
{
    // An empty name is ignored, so this cannot clear a name once it is set.
    if (!name.empty())
        m_name = name;
}

void EngineObject::SetInputEnabled(bool enabled)
{
    if (enabled)
        m_geometry.flags |= ObjectFlags::kInputEnabled;
    else
        m_geometry.flags &= ~ObjectFlags::kInputEnabled;
    ForChildren(kLinkInputEnabled, [&](EngineObject& c) { c.SetInputEnabled(enabled); });
}

void EngineObject::SetDraggable(bool draggable)
{
    if (draggable) {
        // Button presses come back to this object under their own codes, which OnEvent turns into
        // cursor clipping. Drag input comes back as EVT_DRAG_MOVE, which OnEvent turns into a
        // move. Subscribe skips exact duplicates, so repeated calls add nothing.
        Subscribe(EVT_LBUTTON_DOWN, EngineEvent(m_id, EVT_LBUTTON_DOWN));
        Subscribe(EVT_LBUTTON_UP, EngineEvent(m_id, EVT_LBUTTON_UP));
        Subscribe(EVT_DRAG, EngineEvent(m_id, EVT_DRAG_MOVE));
    } else {
        Unsubscribe(EVT_DRAG);
    }
}

void EngineObject::SetFocusable(bool focusable)
{
    if (focusable)
        m_geometry.flags |= ObjectFlags::kFocusable;
    else
        m_geometry.flags &= ~ObjectFlags::kFocusable;
}

void EngineObject::SetFlags(uint32_t flags)
{
    // Input and focus bits change nothing on the screen; the others (how
    // the picture is drawn, the clip) do.
    constexpr uint32_t inputOnly = ObjectFlags::kInputEnabled | ObjectFlags::kFocusable | ObjectFlags::kHasFocus
        | ObjectFlags::kClickThrough | ObjectFlags::kPixelHitTest | ObjectFlags::kClipCursorOnDrag
        | ObjectFlags::kHitRectFollows;
    // Toggling only kFocusable leaves drawnDifferently false; toggling kHitRectActive or kTopmost
    // sets it, because those bits are outside the input mask.
    const bool drawnDifferently = ((m_geometry.flags ^ flags) & ~inputOnly) != 0;
    m_geometry.flags = flags;
    if (drawnDifferently)
        NoteChanged();
}

void EngineObject::AddFlags(uint32_t mask)
{
    // The call is qualified, so the base SetFlags runs even when a subclass overrides it.
    EngineObject::SetFlags(m_geometry.flags | mask);
}

void EngineObject::RemoveFlags(uint32_t mask)
{
    EngineObject::SetFlags(m_geometry.flags & ~mask);
}

void EngineObject::SetLayer(uint32_t layer)
{
    // Clamped to kMaxLayer, so kTopmostLayer, which lies above it, can be reached only through
    // SetTopmost.
    m_geometry.layer = layer > kMaxLayer ? kMaxLayer : layer;
    NoteOrderChange();
}

void EngineObject::SetTopmost()
{
    m_geometry.layer = kTopmostLayer;
    m_geometry.flags |= ObjectFlags::kTopmost;
    NoteOrderChange();
    // The all-ones mask reaches every child whatever its link flags, and each child passes it on
    // to its own children.
    ForChildren(~0u, [](EngineObject& c) { c.SetTopmost(); });
}

void EngineObject::Invalidate()
{
    if (IsAttached())
        m_module->UpdateObject(this);
    // Passed on through kLinkInvalidate children, whereas NoteChanged reaches only this object.
    ForChildren(kLinkInvalidate, [](EngineObject& c) { c.Invalidate(); });
}

void EngineObject::OnDragClip(bool press)
{
    constexpr uint32_t clips = ObjectFlags::kHitRectActive | ObjectFlags::kClipCursorOnDrag;
    // Acts only when the hit rectangle is active, clip-on-drag is set, and the core has a host
    // window.
    if ((m_geometry.flags & clips) != clips || !m_core || !m_core->GetHostWindow())
        return;
    HostWindow* window = m_core->GetHostWindow();
    if (press) {
        m_savedCursorClip = window->GetCursorClip();
        Point origin = window->ClientToScreen(Point { 0, 0 });
        Rect r = m_geometry.hitRect;
        // The hit rectangle is in client coordinates, and adding the client origin gives screen
        // coordinates: {10, 10, 50, 50} with the client at screen (100, 200) clips to {110, 210,
        // 150, 250}.
        window->ClipCursor(Rect { r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y });
    } else {
        // Release restores whatever clip was saved at the last press.
        window->ClipCursor(m_savedCursorClip);
    }
}

int EngineObject::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_LBUTTON_DOWN:
        OnDragClip(true);
        break;
    case EVT_LBUTTON_UP:
        OnDragClip(false);
        break;
    case EVT_DRAG:
    case EVT_DRAG_MOVE:
        // Moves only when the data word yields an input state; the object and its move-linked
        // children shift by its dx and dy and are then redrawn.
        if (const InputState* input = FromWord<const InputState>(event.data)) {
            MoveBy(input->dx, input->dy);
            Invalidate();
        }
        break;
    case EVT_SHOW:
        Show();
        Invalidate();
        break;
    case EVT_HIDE:
        Hide();
        Invalidate();
        break;
    case EVT_FREE_DATA:
    case EVT_FREE_DATA2:
        FreeEventBlock(event.param);
        break;
    default:
        break;
    }
    // Every event is reported as handled, whether its code is known or not.
    return 1;
}

// Queries -----------------------------------------------------------------

bool EngineObject::HasFocusWithin() const
{
    // Recursive: true if this object or any linked descendant holds focus, whatever the link
    // flags.
    if (m_geometry.flags & ObjectFlags::kHasFocus)
        return true;
    for (const ChildLink& link : m_children) {
        if (link.child->HasFocusWithin())
            return true;
    }
    return false;
}

namespace {

// The point turned back about the object's truncated centre and made local
// to its top-left corner.
void LocalPoint(const ObjectGeometry& g, int qx, int qy, double& lx, double& ly)
{
    // The turn uses the same screen-y flip as RotateAbout, in the reverse direction, and rounds
    // away from zero.
    double px = qx;
    double py = qy;
    if (g.angle != 0) {
        int cx = TruncToInt(g.x);
        int cy = TruncToInt(g.y);
        double theta = g.angle * kPi / 180;
        double dx = static_cast<double>(qx) - cx;
        double dy = static_cast<double>(cy) - qy;
        px = cx + RoundAway(dx * std::cos(theta) + dy * std::sin(theta));
        py = cy - RoundAway(dy * std::cos(theta) - dx * std::sin(theta));
    }
    // Width 20 centred at x 50 gives (20 + 1) / 2 = 10.5, so point 41 has lx 1.5.
    lx = px - g.x + (g.width + 1) / 2;
    ly = py - g.y + (g.height + 1) / 2;
}

} // namespace

bool EngineObject::HitTest(int x, int y) const
{
    const ObjectGeometry& g = m_geometry;
    // An active hit rectangle is checked first; it can only narrow the tests that follow.
    if ((g.flags & ObjectFlags::kHitRectActive) && !PtInRect(g.hitRect, Point { x, y }))
        return false;
    if (g.flags & ObjectFlags::kPixelHitTest) {
        // GetPicture is non-const, hence the cast; with no picture, a pixel-tested object is never
        // hit.
        const PictureRef* picture = const_cast<EngineObject*>(this)->GetPicture();
        if (!picture)
            return false;
        // Unrotated objects are rejected early by their integer bounds.
        if (g.angle == 0 && !PtInRect(GeometryBounds(g), Point { x, y }))
            return false;
        double lx;
        double ly;
        LocalPoint(g, x, y, lx, ly);
        int pw = picture->GetWidth();
        int ph = picture->GetHeight();
        if (pw == 0 || ph == 0)
            return false;
        double sx = g.width / pw;
        double sy = g.height / ph;
        if (sx == 0 || sy == 0)
            return false;
        // Local coordinates are scaled to picture pixels: an object 200 wide showing a picture 100
        // wide has sx 2, so lx 37 samples pixel column 18.
        return picture->HitTestPixel(TruncToInt(lx / sx), TruncToInt(ly / sy));
    }
    // Without pixel testing, an unrotated object is hit anywhere inside its integer bounds; a
    // rotated one is tested in its own unturned frame.
    if (g.angle == 0)
        return PtInRect(GeometryBounds(g), Point { x, y });
    double lx;
    double ly;
    LocalPoint(g, x, y, lx, ly);
    return lx >= 0 && lx < g.width && ly >= 0 && ly <= g.height;
}

// Events and subscriptions ---------------------------------------------------

int EngineObject::SendEvent(const EngineEvent& event)
{
    // 0 means nothing was sent: the object is not attached, or the event has no target or no code.
    if (!IsAttached() || event.target == 0 || event.code == 0)
        return 0;
    return m_module->SendEvent(event);
}

int EngineObject::PostEvent(const EngineEvent& event, EventRelease release)
{
    if (!IsAttached() || event.target == 0 || event.code == 0)
        return 0;
    return m_module->PostEvent(event, release);
}

void EngineObject::Subscribe(int code, const EngineEvent& event)
{
    for (const Subscription& s : m_subscriptions) {
        // Duplicates are matched on input code, target and delivered code only. Param and data are
        // not compared, so a subscription that differs only in those is dropped.
        if (s.code == code && s.event.target == event.target && s.event.code == event.code)
            return;
    }
    m_subscriptions.push_back(Subscription { code, event });
    // Only input codes turn on input, redraw the object and reach subscribe-linked children. Those
    // children get the same event and target, so their input goes to the same place.
    if (IsInputCode(code)) {
        SetInputEnabled(true);
        Invalidate();
        ForChildren(kLinkSubscribe, [&](EngineObject& c) { c.Subscribe(code, event); });
    }
}

void EngineObject::SubscribeSelf(int code)
{
    Subscribe(code, EngineEvent(m_id, code));
}

void EngineObject::SubscribeEvent(int code, int target, int deliverCode, MessageWord param, MessageWord data)
{
    Subscribe(code, EngineEvent(target, deliverCode, param, data));
}

void EngineObject::Unsubscribe(int code)
{
    // Removes every subscription for the code, whatever event each one delivers.
    std::erase_if(m_subscriptions, [code](const Subscription& s) { return s.code == code; });
}

const EngineEvent* EngineObject::FindSubscription(int code) const
{
    for (const Subscription& s : m_subscriptions) {
        if (s.code == code)
            return &s.event;
    }
    return nullptr;
}

const EngineEvent* EngineObject::FindNextSubscription(int code, size_t& position) const
{
    // Start with position 0 and pass the same variable again to walk every match. With matches at
    // indexes 1 and 3, the first two calls return them and leave position at 2, then 4; the third
    // call returns null.
    for (size_t i = position; i < m_subscriptions.size(); ++i) {
        if (m_subscriptions[i].code == code) {
            position = i + 1;
            return &m_subscriptions[i].event;
        }
    }
    return nullptr;
}

} // namespace engine
