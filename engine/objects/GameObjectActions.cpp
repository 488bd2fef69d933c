// The fourteen timed-action creators of GameObject and the step of each.
// Every parameter block is a plain record copied into the action; each is
// checked at compile time to fit the action's block.

#include "engine/objects/GameObject.h"

#include "engine/core/EngineRunLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/TimedAction.h"
#include "engine/objects/DrawingObjectModule.h"
#include "engine/objects/SpriteObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

// Parameters of PulseOpacity. The step's sign flips at each bound. cyclesLeft drops by one each
// time a rising step is pinned at upper, and the action ends when it reaches zero. A count of zero
// ends it after its first run. A negative count never reaches zero, so that pulse runs until
// cancelled.
struct PulseBlock {
    double step;
    double upper;
    double lower;
    int32_t cyclesLeft;
};

struct RotateBlock {
    double step;
    double target;
};

struct FadeBlock {
    double step;
    double target;
};

struct ShowBlock {
    uint8_t show;
};

// Parameters of MoveTowards. speed is the distance moved per run; it grows by acceleration each
// run, and limit caps that growth. The target is kept as doubles so comparisons with the object's
// position need no conversion.
struct MoveBlock {
    double speed;
    double acceleration;
    double limit;
    double targetX;
    double targetY;
};

struct DelayBlock {
    uint32_t duration;
};

// created is the core time at scheduling. WaitStep measures against the core clock rather than the
// elapsed argument, and the unsigned subtraction stays correct across a wrap of the counter.
struct WaitBlock {
    uint32_t created;
    uint32_t duration;
};

// Shared by RepeatStep and BatchedRepeatStep. calls counts the intervals already delivered, and a
// count of zero or less means no limit. The event is copied in, so the caller's copy need not
// outlive the call.
struct RepeatBlock {
    uint32_t interval;
    int32_t count;
    int32_t calls;
    EngineEvent event;
};

// start is the first frame and mode is 0 to 4. In modes 0 to 2, limit is the elapsed time at which
// the animation ends (0 for never); in mode 4 it is the number of frames left to show.
struct FramesBlock {
    uint32_t start;
    uint32_t mode;
    uint32_t value;
    uint32_t limit;
};

// Room for the name and its terminating zero: PlaySoundLater refuses names of this length or more,
// so the zero-filled block always ends the name.
inline constexpr size_t kSoundNameBytes = 32;

struct SoundBlock {
    char name[kSoundNameBytes];
    int32_t loops;
    EngineEvent event;
};

struct ResizeBlock {
    int32_t width;
    int32_t height;
    int32_t targetWidth;
    int32_t targetHeight;
    int32_t widthStep;
    int32_t heightStep;
};

// side is 0 until the first picture swap. other holds the picture not currently shown and is
// exchanged at each swap. startWidth is the full width, and an angle of 0 marks the run that has
// not yet happened.
struct FlipBlock {
    int32_t step;
    int32_t endAngle;
    int32_t side;
    PictureDesc other;
    int32_t startWidth;
    int32_t angle;
};

struct CallBlock {
    LaterCall function;
    uint8_t data[kCallLaterDataBytes];
};

// Schedule copies a block byte for byte into the action's params, and the steps read it back
// through BlockOf. A block must therefore fit kParamBytes, need no stricter alignment than 8, and
// be trivially copyable so that the byte copy is a real copy.
template <typename Block>
constexpr bool FitsAction = sizeof(Block) <= TimedAction::kParamBytes && alignof(Block) <= 8
    && std::is_trivially_copyable_v<Block>;
// A new block type belongs in this list, so that one too large fails to compile instead of being
// copied past params.
static_assert(FitsAction<PulseBlock> && FitsAction<RotateBlock> && FitsAction<FadeBlock> && FitsAction<ShowBlock>
    && FitsAction<MoveBlock> && FitsAction<DelayBlock> && FitsAction<WaitBlock> && FitsAction<RepeatBlock>
    && FitsAction<FramesBlock> && FitsAction<SoundBlock> && FitsAction<ResizeBlock> && FitsAction<FlipBlock>
    && FitsAction<CallBlock>);

// The steps keep their running state here (counters, the current sign of a step, the remaining
// frames) and change it in place from one run to the next.
template <typename Block>
Block& BlockOf(void* params)
{
    return *static_cast<Block*>(params);
}

// Intervals below kMinActionInterval are raised to it: 10 becomes 30, 50 stays 50. Delay,
// RepeatEvent and a counted PlayFrames pass their intervals unraised.
uint32_t Raised(uint32_t interval)
{
    return std::max(interval, kMinActionInterval);
}

// The steps. Each returns nonzero when the action is finished.

int PulseStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<PulseBlock>(params);
    // Example: opacity 0.8, step 0.3, bounds 1.0 and 0.2, two cycles. 1.1 is pinned to 1.0, the
    // step becomes -0.3 and one cycle is left; then 0.7, 0.4, and 0.1 pinned to 0.2 with the step
    // rising again; then 0.5, 0.8, and 1.1 pinned to 1.0 with no cycles left.
    double v = target->GetOpacity() + b.step;
    if (v > b.lower) {
        if (v > b.upper) {
            v = b.upper;
            // A falling step that lands above upper, because the opacity started there, is pinned
            // without turning or counting a cycle.
            if (b.step > 0) {
                b.step = -b.step;
                --b.cyclesLeft;
            }
        }
    } else {
        v = b.lower;
        if (b.step < 0)
            b.step = -b.step;
    }
    target->SetOpacity(v);
    target->Invalidate();
    return b.cyclesLeft == 0;
}

int RotateStepRun(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<RotateBlock>(params);
    target->RotateBy(b.step);
    // The remaining difference and the step are truncated to whole numbers before comparing.
    // Example: angle 85 after the turn, target 90, step 10 gives d = -5; since 5 < 10 the angle
    // snaps to 90 and the action ends.
    const int d = static_cast<int>(target->GetAngle() - b.target);
    const int s = static_cast<int>(b.step);
    if (std::abs(d) < std::abs(s)) {
        target->RotateTo(b.target);
        target->Invalidate();
        return 1;
    }
    target->Invalidate();
    return 0;
}

int FadeStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<FadeBlock>(params);
    const double opacity = target->GetOpacity();
    // The check comes before the change, so the run after the one that reached or crossed the
    // target ends the action. Example: 0.2 with step 0.5 toward 1.0 goes to 0.7, then 1.0 (clamped
    // from 1.2), then that run sets 1.0 and finishes.
    if ((b.step < 0 && opacity <= b.target) || (b.step > 0 && opacity >= b.target)) {
        target->SetOpacity(b.target);
        target->Invalidate();
        return 1;
    }
    target->SetOpacity(std::clamp(opacity + b.step, 0.0, 1.0));
    target->Invalidate();
    return 0;
}

int ShowStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    // Runs once: the action ends on its first run.
    if (BlockOf<ShowBlock>(params).show)
        target->Show();
    else
        target->Hide();
    target->Invalidate();
    return 1;
}

int MoveStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<MoveBlock>(params);
    // Acceleration is added before moving, so the first run already moves speed plus acceleration.
    // MoveTowards makes acceleration non-negative, so the limit caps growth and zero acceleration
    // keeps the speed constant.
    b.speed += b.acceleration;
    if (b.acceleration > 0 && b.speed > b.limit)
        b.speed = b.limit;
    const double cx = target->GetX();
    const double cy = target->GetY();
    const double tx = b.targetX;
    const double ty = b.targetY;
    double nx = cx;
    double ny = cy;
    if (cx == tx && cy == ty) {
        // Already there.
    } else if (cx == tx) {
        // On a shared axis only the other coordinate moves, and it snaps to the target once the
        // truncated distance is within speed. Example: 100 toward 104 at speed 5 becomes 104.
        if (std::abs(static_cast<int>(cy - ty)) <= b.speed)
            ny = ty;
        else
            ny = cy + (ty > cy ? b.speed : -b.speed);
    } else if (cy == ty) {
        if (std::abs(static_cast<int>(cx - tx)) <= b.speed)
            nx = tx;
        else
            nx = cx + (tx > cx ? b.speed : -b.speed);
    } else {
        // The distance is truncated to a whole number, and the object moves speed along the
        // direction to the target. Example: from (0,0) toward (30,40) at speed 10, dist is 50 and
        // the new position is (6,8).
        const int dist = static_cast<int>(std::sqrt((cx - tx) * (cx - tx) + (cy - ty) * (cy - ty)));
        if (dist > b.speed) {
            nx = cx + b.speed * (tx - cx) / dist;
            ny = cy + b.speed * (ty - cy) / dist;
        } else {
            nx = tx;
            ny = ty;
        }
    }
    target->MoveTo(nx, ny);
    target->Invalidate();
    return nx == tx && ny == ty;
}

int DelayStep(EngineObject*, void* params, GameCore*, uint32_t elapsed)
{
    // Delay also uses the duration as the action's interval.
    return elapsed >= BlockOf<DelayBlock>(params).duration;
}

int WaitStep(EngineObject*, void* params, GameCore* core, uint32_t)
{
    const auto& b = BlockOf<WaitBlock>(params);
    // The comparison is strict, and without a core the action does not finish.
    return core && core->GetTime() - b.created > b.duration;
}

int RepeatStep(EngineObject* target, void* params, GameCore*, uint32_t elapsed)
{
    auto& b = BlockOf<RepeatBlock>(params);
    // Catches up on every interval that has passed, one event for each. Example: interval 100,
    // elapsed 350 and one call already made send two events, leaving calls at 3. A positive count
    // stops both the sending and the action at that count.
    while (static_cast<uint32_t>(b.calls) < elapsed / b.interval && (b.calls < b.count || b.count <= 0)) {
        ++b.calls;
        target->OnEvent(b.event);
    }
    return b.count > 0 && b.calls >= b.count;
}

// The intervals due since the last event as one event, their number in its
// param.
int BatchedRepeatStep(EngineObject* target, void* params, GameCore*, uint32_t elapsed)
{
    auto& b = BlockOf<RepeatBlock>(params);
    // Example: interval 100, elapsed 350, calls 1 gives one event with param 2 and sets calls to
    // 3. The step returns 0, so the action runs until cancelled.
    const int64_t due = elapsed / b.interval;
    if (due > b.calls) {
        EngineEvent event = b.event;
        event.param = static_cast<MessageWord>(due - b.calls);
        b.calls = static_cast<int32_t>(due);
        target->OnEvent(event);
    }
    return 0;
}

int FramesStep(EngineObject* target, void* params, GameCore*, uint32_t elapsed)
{
    auto* sprite = dynamic_cast<SpriteObject*>(target);
    // A target that is not a sprite, or a sprite whose picture is not valid, ends the action.
    if (!sprite || !sprite->GetPicture()->IsValid())
        return 1;
    auto& b = BlockOf<FramesBlock>(params);
    // At least 1, so the modulo operations below never divide by zero.
    const int count = std::max(sprite->GetFrameCount(), 1);
    switch (b.mode) {
    case 0:
    case 1:
    case 2: {
        const int before = sprite->GetFrame();
        sprite->SetFrameByTime(elapsed, static_cast<int>(b.start));
        if (sprite->GetFrame() != before)
            sprite->Invalidate();
        if (b.limit == 0 || elapsed < b.limit)
            return 0;
        // At the limit, mode 0 rests on the frame before start (start 0 with 4 frames gives frame
        // 3), and mode 2 rests on value modulo the count. Mode 1 keeps the frame SetFrameByTime
        // chose.
        if (b.mode == 0) {
            sprite->SetFrame(static_cast<uint16_t>((b.start + count - 1) % count));
            sprite->Invalidate();
        } else if (b.mode == 2) {
            sprite->SetFrame(static_cast<uint16_t>(static_cast<uint16_t>(b.value) % count));
            sprite->Invalidate();
        }
        return 1;
    }
    case 3:
        // Mode 3 shows the frame given by value once and ends.
        sprite->SetFrame(static_cast<uint16_t>(b.value));
        sprite->Invalidate();
        return 1;
    case 4:
        // Mode 4 advances one frame per run and counts the frames left down in limit.
        sprite->NextFrame();
        sprite->GetPicture()->MarkChanged();
        sprite->Invalidate();
        --b.limit;
        return b.limit == 0;
    default:
        // Any other mode leaves the sprite as it is and keeps the action running.
        return 0;
    }
}

// A looping or counted animation shows its next frame when the frame shown
// has had its delay, or ends at its limit: it is stepped then, not every
// kMinActionInterval, so a slow animation does not wake the host for
// nothing. Frames quicker than kMinActionInterval are stepped at that pace
// as before; an animation with nothing to change (one frame, or frames
// without delays) still looks at its picture every few seconds, in case it
// was given another.
inline constexpr uint32_t kLongestFramesWait = 5000;

// The time until the next run. In modes 0 to 2 this is what is left of the frame shown, found by
// summing frame delays from start past the position within the cycle. Example: delays 100, 200,
// 100 (total 400), start 0, elapsed 950: into is 150, sums 100 then 300, so the wait is 150.
uint32_t FramesWait(const EngineObject* target, const void* params, uint32_t elapsed)
{
    const auto& b = *static_cast<const FramesBlock*>(params);
    if (b.mode > 2)
        return kMinActionInterval;
    const auto* sprite = dynamic_cast<const SpriteObject*>(target);
    uint32_t wait = kLongestFramesWait;
    const int count = sprite ? sprite->GetFrameCount() : 0;
    const uint32_t total = sprite ? sprite->GetTotalDuration() : 0;
    if (count > 1 && total > 0) {
        const uint32_t into = elapsed % total;
        uint64_t sum = 0;
        for (int j = 0; j < count && into >= sum; ++j)
            sum += sprite->GetFrameDelay(static_cast<uint16_t>(((static_cast<int>(b.start) + j) % count + count) % count));
        if (sum > into)
            wait = static_cast<uint32_t>(std::min<uint64_t>(sum - into, wait));
    }
    // The wait never runs past the limit, so the end frame in FramesStep is set on time. It is
    // then raised to at least kMinActionInterval.
    if (b.limit != 0 && b.limit > elapsed)
        wait = std::min(wait, b.limit - elapsed);
    return std::max(wait, kMinActionInterval);
}

int SoundStep(EngineObject*, void* params, GameCore* core, uint32_t)
{
    auto& b = BlockOf<SoundBlock>(params);
    // Both modules are looked up when the step runs, not when it was scheduled. The sound is
    // played through the drawing module's call table, with the event passed on only when its code
    // is nonzero. The action finishes after this one run, whether the sound played or not.
    ModuleBase* music = core ? core->FindModule(MODULE_MUSIC) : nullptr;
    auto* objects = core ? dynamic_cast<DrawingObjectModule*>(core->FindModule(MODULE_OBJECT)) : nullptr;
    if (!music || !objects || !objects->GetSoundCalls().playSound) {
        LogPrintf("PlaySoundLater: MusicModule is not loaded");
        return 1;
    }
    objects->GetSoundCalls().playSound(*music, b.name, b.loops, b.event.code ? &b.event : nullptr);
    return 1;
}

int RemoveStep(EngineObject* target, void*, GameCore* core, uint32_t)
{
    // Removal is posted by id rather than done here, so the object is removed on the object
    // module's next turn, after the step has returned. Without a core, the action still finishes.
    if (core)
        core->PostModuleMessage(MODULE_OBJECT, MODMSG_OBJ_REMOVE, static_cast<MessageWord>(target->GetId()), 0);
    return 1;
}

int ResizeStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<ResizeBlock>(params);
    // While the object's size differs from the block's current size, it is first set to that size;
    // only a run that finds them equal steps toward the targets. Step signs are ignored. Example:
    // 100 toward 130 in steps of 20 gives 120, then 130, and the action finishes.
    if (static_cast<int>(target->GetWidth()) != b.width || static_cast<int>(target->GetHeight()) != b.height) {
        target->ScaleTo(b.width, b.height);
    } else {
        auto toward = [](int value, int goal, int step) {
            step = std::abs(step);
            return value < goal ? std::min(value + step, goal) : std::max(value - step, goal);
        };
        b.width = toward(b.width, b.targetWidth, b.widthStep);
        b.height = toward(b.height, b.targetHeight, b.heightStep);
        target->ScaleTo(b.width, b.height);
    }
    target->Invalidate();
    return b.width == b.targetWidth && b.height == b.targetHeight;
}

int FlipStep(EngineObject* target, void* params, GameCore*, uint32_t)
{
    auto* sprite = dynamic_cast<SpriteObject*>(target);
    if (!sprite)
        return 1;
    auto& b = BlockOf<FlipBlock>(params);
    // The first run restores the full width and advances the angle without checking the cosine.
    if (b.angle == 0) {
        sprite->ScaleTo(b.startWidth, sprite->GetHeight());
        b.angle += b.step;
    } else {
        b.angle = std::min(b.angle, b.endAngle);
        // The single-precision constants make the cosine at 90 degrees
        // slightly negative, so the picture changes exactly there.
        const double c = std::cos(b.angle * static_cast<double>(3.1415927f) / static_cast<double>(180.0f));
        // The picture swaps when the cosine turns negative on side 0, or back to non-negative on
        // side 1. The shown picture becomes other, so a second crossing restores it. Example: step
        // 30, end 180 runs through 30, 60, 90 (the swap, at near zero width), 120, 150 and 180
        // (full width, finished).
        if ((c >= 0 && b.side) || (c < 0 && !b.side)) {
            const PictureDesc shown = sprite->GetPicture()->GetDesc();
            sprite->SetPicture(b.other, true);
            b.other = shown;
            b.side = !b.side;
        }
        sprite->ScaleTo(b.startWidth * std::abs(c), sprite->GetHeight());
        // The run that reaches the end angle is the last: the sprite is
        // then back to its full width.
        const bool finished = b.angle >= b.endAngle;
        b.angle += b.step;
        sprite->Invalidate();
        return finished;
    }
    sprite->Invalidate();
    // Reached on the first run only, which ends the flip when the step alone reaches the end
    // angle.
    return b.angle >= b.endAngle;
}

int CallStep(EngineObject*, void* params, GameCore*, uint32_t)
{
    auto& b = BlockOf<CallBlock>(params);
    // A null function only ends the action. The function gets the block's copy of the data, not
    // the caller's.
    if (b.function)
        b.function(b.data);
    return 1;
}

// Takes a fresh action from the object module, fills it and posts it; the
// id, or 0 when nothing could be scheduled.
template <typename Block>
uint64_t Schedule(GameCore* core, const char* service, EngineObject* target, ActionStep step, uint32_t interval,
    const Block& block, const EngineEvent* event, ActionWait wait = nullptr)
{
    // Without a core or an object module the call is logged and refused. A null from NewAction
    // also gives 0.
    ObjectModule* objects = core ? dynamic_cast<ObjectModule*>(core->FindModule(MODULE_OBJECT)) : nullptr;
    if (!objects) {
        LogPrintf("%s: ObjectModule is not loaded", service);
        return 0;
    }
    TimedAction* action = objects->NewAction();
    if (!action)
        return 0;
    action->target = target;
    // The id is stored beside the pointer; a null target, as used by the timers, has id 0.
    action->targetId = target ? target->GetId() : 0;
    action->step = step;
    action->interval = interval;
    action->wait = wait;
    std::memcpy(action->params, &block, sizeof(Block));
    // Only a given event becomes the finish event; otherwise the action's own finishEvent is left
    // as NewAction gave it.
    if (event)
        action->finishEvent = *event;
    // The action is posted rather than sent, so the module takes it on its next turn and its id
    // can still be read here.
    core->PostModuleMessage(MODULE_OBJECT, MODMSG_OBJ_ADD_ACTION, ToWord(action), 0);
    return action->id;
}

// RemoveStep needs no parameters, but Schedule copies a block, so this gives it one byte to copy.
struct NoBlock {
    uint8_t unused;
};

} // namespace

uint64_t GameObject::PulseOpacity(EngineObject* object, double step, int cycles, uint32_t interval, double upper,
    double lower, const EngineEvent* event)
{
    if (!object)
        return 0;
    const PulseBlock block { step, upper, lower, cycles };
    return Schedule(GetCore(), "PulseOpacity", object, PulseStep, Raised(interval), block, event);
}

uint64_t GameObject::RotateStep(EngineObject* object, double step, double target, uint32_t interval,
    const EngineEvent* event)
{
    if (!object)
        return 0;
    const RotateBlock block { step, target };
    return Schedule(GetCore(), "RotateStep", object, RotateStepRun, Raised(interval), block, event);
}

uint64_t GameObject::FadeOpacity(EngineObject* object, double step, double target, uint32_t interval,
    const EngineEvent* event)
{
    if (!object || step == 0)
        return 0;
    const double opacity = object->GetOpacity();
    // A target already passed in the step's direction is refused. Example: opacity 0.3, step -0.1,
    // target 0.5. An opacity equal to the target is accepted and finishes on its first run.
    if ((step < 0 && opacity < target) || (step > 0 && opacity > target))
        return 0;
    const FadeBlock block { step, target };
    return Schedule(GetCore(), "FadeOpacity", object, FadeStep, Raised(interval), block, event);
}

uint64_t GameObject::ShowLater(EngineObject* object, bool show, const EngineEvent* event)
{
    if (!object)
        return 0;
    const ShowBlock block { static_cast<uint8_t>(show ? 1 : 0) };
    // A one-shot action at the shortest interval.
    return Schedule(GetCore(), "ShowLater", object, ShowStep, kMinActionInterval, block, event);
}

uint64_t GameObject::MoveTowards(EngineObject* object, int x, int y, double speed, double acceleration,
    double limit, const EngineEvent* event)
{
    if (!object)
        return 0;
    MoveBlock block {};
    // Speed, acceleration and limit are truncated and made non-negative (-3.7 becomes 3). A zero
    // limit is replaced by a very large one, so the speed grows without a practical cap.
    block.speed = std::abs(std::trunc(speed));
    block.acceleration = std::abs(std::trunc(acceleration));
    block.limit = std::abs(std::trunc(limit));
    if (block.limit == 0)
        block.limit = 99999999.0;
    block.targetX = x;
    block.targetY = y;
    return Schedule(GetCore(), "MoveTowards", object, MoveStep, kMinActionInterval, block, event);
}

uint64_t GameObject::Delay(uint32_t ms, const EngineEvent* event)
{
    const DelayBlock block { ms };
    // No target; the delay itself is the interval, not raised to the minimum.
    return Schedule(GetCore(), "Delay", nullptr, DelayStep, ms, block, event);
}

uint64_t GameObject::WaitTime(uint32_t ms, const EngineEvent* event)
{
    GameCore* core = GetCore();
    // Interval 0, and the start time is read from the core now; without a core it is 0.
    const WaitBlock block { core ? core->GetTime() : 0, ms };
    return Schedule(core, "WaitTime", nullptr, WaitStep, 0, block, event);
}

uint64_t GameObject::RepeatEvent(uint32_t interval, int count, const EngineEvent* event)
{
    if (!event || interval == 0)
        return 0;
    // The events go to the object named by the event's target. With no such object, the call is
    // refused. No finish event is set.
    EngineObject* target = FindObjectById(event->target);
    if (!target)
        return 0;
    const RepeatBlock block { interval, count, 0, *event };
    return Schedule(GetCore(), "RepeatEvent", target, RepeatStep, interval, block, nullptr);
}

uint64_t GameObject::RepeatEventBatched(uint32_t interval, const EngineEvent* event)
{
    if (!event || interval == 0)
        return 0;
    EngineObject* target = FindObjectById(event->target);
    if (!target)
        return 0;
    const RepeatBlock block { interval, 0, 0, *event };
    return Schedule(GetCore(), "RepeatEventBatched", target, BatchedRepeatStep, interval, block, nullptr);
}

uint64_t GameObject::PlayFrames(SpriteObject* sprite, int mode, int value, int startFrame, uint32_t interval,
    const EngineEvent* event)
{
    if (!sprite)
        return 0;
    // In mode 0 the limit is value whole cycles, or none for -1. In mode 1 it is the delays of the
    // next value frames from the current one. In modes 2 and 4 it is value itself.
    FramesBlock block { static_cast<uint32_t>(startFrame), static_cast<uint32_t>(mode), static_cast<uint32_t>(value),
        0 };
    switch (mode) {
    case 0:
        // Example: a total duration of 400 with value 3 gives a limit of 1200.
        block.limit = value == -1 ? 0 : sprite->GetTotalDuration() * static_cast<uint32_t>(value);
        break;
    case 1: {
        const int current = sprite->GetFrame();
        block.limit = sprite->SumFrameDelays(current, current + value);
        break;
    }
    case 2:
    case 4:
        block.limit = static_cast<uint32_t>(value);
        break;
    default:
        break;
    }
    // Modes 0 to 2 are woken by FramesWait when a frame is due. Other modes run at the given
    // interval, unraised.
    if (mode >= 0 && mode <= 2)
        return Schedule(GetCore(), "PlayFrames", sprite, FramesStep, kMinActionInterval, block, event, FramesWait);
    return Schedule(GetCore(), "PlayFrames", sprite, FramesStep, interval, block, event);
}

uint64_t GameObject::PlaySoundLater(std::string_view name, int loops, const EngineEvent* event)
{
    // A name of 31 bytes fits; 32 or more is refused, keeping room for the terminator.
    if (name.size() >= kSoundNameBytes)
        return 0;
    SoundBlock block {};
    std::memcpy(block.name, name.data(), name.size());
    block.loops = loops;
    if (event)
        block.event = *event;
    // The event travels in the block to the play call, not as the action's finish event.
    return Schedule(GetCore(), "PlaySoundLater", nullptr, SoundStep, 0, block, nullptr);
}

uint64_t GameObject::RemoveLater(EngineObject* object, const EngineEvent* event)
{
    if (!object)
        return 0;
    return Schedule(GetCore(), "RemoveLater", object, RemoveStep, kMinActionInterval, NoBlock {}, event);
}

uint64_t GameObject::ResizeTowards(EngineObject* object, int startWidth, int startHeight, int targetWidth,
    int targetHeight, int widthStep, int heightStep, const EngineEvent* event)
{
    if (!object)
        return 0;
    const ResizeBlock block { startWidth, startHeight, targetWidth, targetHeight, widthStep, heightStep };
    return Schedule(GetCore(), "ResizeTowards", object, ResizeStep, kMinActionInterval, block, event);
}

uint64_t GameObject::FlipOver(SpriteObject* sprite, int step, int endAngle, const PictureDesc& other,
    uint32_t interval, const EngineEvent* event)
{
    if (!sprite)
        return 0;
    FlipBlock block {};
    block.step = step;
    block.endAngle = endAngle;
    block.side = 0;
    block.other = other;
    // The full width is read now, so the flip scales relative to the sprite's width at scheduling.
    block.startWidth = static_cast<int32_t>(sprite->GetWidth());
    block.angle = 0;
    return Schedule(GetCore(), "FlipOver", sprite, FlipStep, Raised(interval), block, event);
}

uint64_t GameObject::CallLater(LaterCall function, const void* data, size_t length)
{
    // The data lives in the action's block beside the function: what does
    // not fit is refused rather than written past the block.
    if (length > kCallLaterDataBytes || (length > 0 && !data)) {
        LogPrintf("CallLater: %zu bytes of data do not fit (at most %zu)", length, kCallLaterDataBytes);
        return 0;
    }
    // The block is zero-filled, so the data bytes beyond length are zero.
    CallBlock block {};
    block.function = function;
    if (length > 0)
        std::memcpy(block.data, data, length);
    return Schedule(GetCore(), "CallLater", nullptr, CallStep, kMinActionInterval, block, nullptr);
}

} // namespace engine
