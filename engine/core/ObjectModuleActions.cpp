// The object module's timed actions and action groups.
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"

#include <new>

namespace engine {

// Returns null until the pools are ready. Otherwise it builds a zeroed action in the action pool,
// which stays out of the run list until AddAction takes it.
TimedAction* ObjectModule::NewAction()
{
    if (!m_poolsReady)
        return nullptr;
    auto* action = new (m_actionPool.Alloc(sizeof(TimedAction))) TimedAction {};
    // Actions and groups draw ids from one counter, so an action and a group never share an id.
    action->id = ++m_actionIds;
    return action;
}

ActionGroup* ObjectModule::NewActionGroup()
{
    if (!m_poolsReady)
        return nullptr;
    auto* group = new (m_groupPool.Alloc(sizeof(ActionGroup))) ActionGroup {};
    group->id = ++m_actionIds;
    // CancelGroup finds groups by id only through this set, and FreeStage takes them out again.
    m_liveStages.insert(group);
    return group;
}

size_t ObjectModule::GetLiveActionCount() const
{
    size_t count = 0;
    // Held actions count as live. Only cancelled ones, still waiting for RunActions to drop them,
    // are left out.
    for (TimedAction* a = m_firstAction; a; a = a->next)
        count += a->cancelled ? 0 : 1;
    return count;
}

// A stage is active when neither it nor any enclosing stage still waits on an earlier stage in its
// chain. Actions added to an inactive stage start held.
bool ObjectModule::IsActive(const ActionGroup* stage) const
{
    for (; stage; stage = stage->parent) {
        if (stage->previous)
            return false;
    }
    return true;
}

// True while the stage is open or encloses the open one. Such a stage can still gain members, so
// reaching zero members must not release it.
bool ObjectModule::IsOpenOrEnclosing(const ActionGroup* stage) const
{
    for (const ActionGroup* open = m_openStage; open; open = open->parent) {
        if (open == stage)
            return true;
    }
    return false;
}

void ObjectModule::PostGroupError(const char* text)
{
    // A constant text: nothing to free whoever ends up with it.
    PostMessage(MODULE_NOTIFY_SINK, NOTE_MODULE_ERROR, ToWord(text), 0);
}

// Clears the open pointer if it names this stage, so no freed stage stays open. Callers set the
// new open stage afterwards.
void ObjectModule::FreeStage(ActionGroup* stage)
{
    m_liveStages.erase(stage);
    if (m_openStage == stage)
        m_openStage = nullptr;
    stage->~ActionGroup();
    m_groupPool.Free(stage);
}

// Walks the parent's child list through the link pointers, so the head needs no special case. The
// replacement takes the stage's slot and its sibling link. A stage not found leaves the list
// unchanged.
void ObjectModule::RemoveFromParentList(ActionGroup* stage, ActionGroup* replacement)
{
    if (!stage->parent)
        return;
    ActionGroup** link = &stage->parent->firstChild;
    for (; *link; link = &(*link)->nextSibling) {
        if (*link == stage) {
            if (replacement) {
                replacement->nextSibling = stage->nextSibling;
                *link = replacement;
            } else {
                *link = stage->nextSibling;
            }
            stage->nextSibling = nullptr;
            return;
        }
    }
}

// Appends at the tail, so actions run in the order added. The open stage, if any, gains a member.
// If that stage waits on an earlier one, the action is held until ReleaseNextStage unholds it.
void ObjectModule::AddAction(TimedAction* action)
{
    if (!action)
        return;
    action->next = nullptr;
    action->group = m_openStage;
    if (m_openStage) {
        ++m_openStage->memberCount;
        if (!IsActive(m_openStage))
            action->held = 1;
    }
    if (m_lastAction)
        m_lastAction->next = action;
    else
        m_firstAction = action;
    m_lastAction = action;
}

// The group nests in the open stage, counting as one member of it and joining the end of its child
// list, then becomes the open stage.
void ObjectModule::BeginGroup(ActionGroup* group)
{
    if (!group)
        return;
    group->parent = m_openStage;
    group->previous = nullptr;
    group->nextSibling = nullptr;
    group->memberCount = 0;
    if (m_openStage) {
        ++m_openStage->memberCount;
        ActionGroup** link = &m_openStage->firstChild;
        while (*link)
            link = &(*link)->nextSibling;
        *link = group;
    }
    m_openStage = group;
}

void ObjectModule::NextGroup(ActionGroup* group)
{
    if (!group)
        return;
    if (!m_openStage) {
        PostGroupError(kNextWithoutBegin);
        FreeStage(group);
        return;
    }
    ActionGroup* open = m_openStage;
    // Example: begin A, add an action, then NextGroup(B). B follows A under A's parent, and since
    // B has a previous stage its actions are held until A's members all finish. B is neither
    // counted in the parent nor put in its child list, because only the chain's head holds that
    // slot.
    if (open->memberCount > 0) {
        open->next = group;
        group->previous = open;
        group->parent = open->parent;
    } else {
        // The empty stage is replaced by the new node, which takes over its
        // place in the chain and in the parent's child list.
        if (open->previous)
            open->previous->next = group;
        // The new node keeps the empty stage's id, so CancelGroup with that id still finds the
        // stage.
        group->id = open->id;
        group->parent = open->parent;
        group->previous = open->previous;
        group->next = open->next;
        group->firstChild = open->firstChild;
        group->memberCount = open->memberCount;
        RemoveFromParentList(open, group);
        FreeStage(open);
    }
    // Members of the new stage are counted from zero.
    group->memberCount = 0;
    m_openStage = group;
}

void ObjectModule::EndGroup()
{
    ActionGroup* open = m_openStage;
    if (!open) {
        PostGroupError(kEndWithoutBegin);
        return;
    }
    ActionGroup* parent = open->parent;
    // A stage with members stays alive after closing, and FinishAction releases it when its last
    // member ends.
    if (open->memberCount > 0) {
        m_openStage = parent;
        return;
    }
    // An empty stage is dropped.
    if (open->previous) {
        // A later stage in a chain was never counted in the parent, so only the chain's link to it
        // is cut.
        open->previous->next = nullptr;
    } else if (parent) {
        --parent->memberCount;
        RemoveFromParentList(open, nullptr);
    }
    // (Also the end of a stage whose members all finished while it was open:
    // it had nothing left to release.)
    FreeStage(open);
    m_openStage = parent;
}

void ObjectModule::Unhold(ActionGroup* stage)
{
    for (TimedAction* a = m_firstAction; a; a = a->next) {
        if (a->group == stage)
            a->held = 0;
    }
    for (ActionGroup* child = stage->firstChild; child; child = child->nextSibling)
        Unhold(child);
}

void ObjectModule::ReleaseNextStage(ActionGroup* stage)
{
    // The next stage in the chain inherits the finished one's place, and its actions and those of
    // its nested stages are unheld.
    ActionGroup* next = stage->next;
    if (next) {
        next->previous = nullptr; // the next stage is the group's first now
        Unhold(next);
    }
    ActionGroup* parent = stage->parent;
    // The next stage takes the finished one's place in the parent's list, so
    // cancelling the parent still reaches it.
    RemoveFromParentList(stage, next);
    FreeStage(stage);
    // Only the end of a chain gives up the parent's member slot. Example: a parent holding chain
    // A→B has one member. A finishing passes the slot to B, so the count stays 1. B finishing
    // drops it to 0, and the parent, if closed, is released in turn.
    if (parent && !next) {
        --parent->memberCount;
        if (parent->memberCount == 0 && !IsOpenOrEnclosing(parent))
            ReleaseNextStage(parent);
    }
}

void ObjectModule::FinishAction(TimedAction* action, bool completed)
{
    // A cancelled action, or one with a zero event code, ends without sending an event.
    if (completed && action->finishEvent.code != 0)
        SendEvent(action->finishEvent);
    if (ActionGroup* stage = action->group) {
        --stage->memberCount;
        // A stage still open may get more members: it is released when closed.
        if (stage->memberCount == 0 && !IsOpenOrEnclosing(stage))
            ReleaseNextStage(stage);
    }
    action->~TimedAction();
    m_actionPool.Free(action);
}

void ObjectModule::RunActions()
{
    uint32_t now = GetFrameTime();
    TimedAction* previous = nullptr;
    TimedAction* action = m_firstAction;
    while (action) {
        // Held actions are passed over, even cancelled ones, until their stage is released.
        if (action->held) {
            previous = action;
            action = action->next;
            continue;
        }
        // An action whose target is no longer the registered object under
        // its id ends without touching it.
        if (!action->cancelled && action->target && FindById(action->targetId) != action->target)
            action->cancelled = 1;

        bool finished = false;
        bool completed = false;
        if (action->cancelled) {
            finished = true;
        } else {
            bool step = false;
            // The first run steps at once and sets the start time, from which elapsed times are
            // measured.
            if (!action->started) {
                action->started = true;
                action->startTime = now;
                action->lastStepTime = now;
                step = true;
            } else if (static_cast<uint32_t>(now - action->lastStepTime) >= action->interval) {
                action->lastStepTime = now;
                step = true;
            }
            // A step returning true completes the action. Otherwise the wait callback, if any,
            // sets the interval before the next step. Without a step function the action completes
            // on its first run.
            if (step && action->step) {
                uint32_t elapsed = action->lastStepTime - action->startTime;
                if (action->step(action->target, action->params, GetCore(), elapsed)) {
                    finished = true;
                    completed = true;
                } else if (action->wait) {
                    action->interval = action->wait(action->target, action->params, elapsed);
                }
            } else if (step && !action->step) {
                finished = true;
                completed = true;
            }
        }
        if (!finished) {
            previous = action;
            action = action->next;
            continue;
        }
        // Unlink, then finish: the finish event and the stage release may
        // add to the list behind us.
        TimedAction* next = action->next;
        if (previous)
            previous->next = next;
        else
            m_firstAction = next;
        if (m_lastAction == action)
            m_lastAction = previous;
        FinishAction(action, completed);
        // The next node is read again after FinishAction. If the finished action was the tail,
        // anything appended during finishing now hangs off previous, or off the list head, and a
        // saved next would miss it.
        action = previous ? previous->next : m_firstAction;
    }
}

// Marks only the first action with that id. RunActions later unlinks it and finishes it without
// its finish event.
void ObjectModule::CancelAction(uint64_t id)
{
    for (TimedAction* a = m_firstAction; a; a = a->next) {
        if (a->id == id) {
            a->cancelled = 1;
            return;
        }
    }
}

void ObjectModule::CancelGroup(uint64_t groupId)
{
    ActionGroup* stage = nullptr;
    for (ActionGroup* live : m_liveStages) {
        if (live->id == groupId) {
            stage = live;
            break;
        }
    }
    if (!stage)
        return;
    // Gathers the stage, every stage after it in its chain, and every nested stage with its chain,
    // and the set keeps each stage once. Stages before it in its chain are not touched.
    std::set<const ActionGroup*> stages;
    std::vector<const ActionGroup*> work { stage };
    while (!work.empty()) {
        const ActionGroup* s = work.back();
        work.pop_back();
        if (!s || !stages.insert(s).second)
            continue;
        work.push_back(s->next);
        for (const ActionGroup* child = s->firstChild; child; child = child->nextSibling)
            work.push_back(child);
    }
    // Actions are only marked here. RunActions ends them and releases their stages.
    for (TimedAction* a = m_firstAction; a; a = a->next) {
        if (a->group && stages.count(a->group))
            a->cancelled = 1;
    }
}

// Matches by the stored target id, so it also marks actions whose target pointer no longer matches
// the registry.
void ObjectModule::CancelActionsOf(int objectId)
{
    for (TimedAction* a = m_firstAction; a; a = a->next) {
        if (!a->cancelled && a->target && a->targetId == objectId)
            a->cancelled = 1;
    }
}

} // namespace engine
