/*
 * Ties actions, timers and listeners to a node. Actions sit in the node's own list and are
 * announced to the shared runner, timers are forwarded to the engine's scheduler with the node as
 * owner, and listeners are held here and point back through node_.
 */
#include "platform/engine/scene/Node.h"

#include "platform/engine/actions/Action.h"
#include "platform/engine/actions/ActionRunner.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/input/Listeners.h"

#include <algorithm>

namespace engine {

namespace {

Scheduler& scheduler()
{
    return Engine::get().scheduler();
}

} // namespace

Action* Node::runAction(Action* action)
{
    if (!verify(action))
        return nullptr;
    // Holds the action while it passes from its previous node's list to this one. Running it again
    // on the same node also stops it first, so it is not listed twice.
    const Ref<Action> keep = action;
    if (Node* previous = action->getTarget())
        previous->stopAction(action);
    // Listed before it starts, so a stopAction call made during start can already find it.
    actions_.push_back(keep);
    Engine::get().actions().watch(*this);
    action->start(this);
    return action;
}

Action* Node::runAction(Action* action, int tag)
{
    if (action)
        action->setTag(tag);
    return runAction(action);
}

void Node::stopAction(Action* action)
{
    const auto found = std::find(actions_.begin(), actions_.end(), action);
    if (found == actions_.end())
        return;
    // The caller may be one of the action's own callbacks, or may mean to run it again.
    action->retain();
    action->releaseLater();
    // Erased before stop runs: a nested stopAction for the same action then finds nothing and
    // returns, and the iterator is not used after callbacks could change the list.
    actions_.erase(found);
    action->stop();
}

void Node::stopActionsByTag(int tag)
{
    // stopAction erases from actions_, so the loop walks a copy, whose references also keep the
    // remaining actions alive.
    for (Action* action : std::vector(actions_)) {
        if (action->getTag() == tag)
            stopAction(action);
    }
}

void Node::stopAllActions()
{
    for (Action* action : std::vector(actions_))
        stopAction(action);
}

Action* Node::findActionByTag(int tag) const
{
    for (Action* action : actions_) {
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

void Node::schedule(std::string_view key, float interval, std::function<void(float)> callback)
{
    scheduler().schedule(this, key, interval, std::move(callback));
}

void Node::schedule(std::string_view key, float interval, unsigned repeats, float delay,
                    std::function<void(float)> callback)
{
    scheduler().schedule(this, key, interval, repeats, delay, std::move(callback));
}

void Node::scheduleOnce(std::string_view key, float delay, std::function<void()> callback)
{
    scheduler().scheduleOnce(this, key, delay, std::move(callback));
}

void Node::unschedule(std::string_view key)
{
    scheduler().unschedule(this, key);
}

void Node::unscheduleAll()
{
    scheduler().unscheduleAll(this);
}

bool Node::isScheduled(std::string_view key) const
{
    return scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate(int priority)
{
    // The callback holds a bare this, so it must not outlive the node; the destructor calls
    // unscheduleAll for that reason. The call to update is virtual and reaches the override.
    scheduler().scheduleUpdate(this, priority, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    scheduler().unscheduleUpdate(this);
}

void Node::addListener(Listener* listener)
{
    // A listener serves one node at a time, so one that still has a node is refused until it is
    // removed there.
    if (!verify(listener && !listener->node_))
        return;
    listener->node_ = this;
    listeners_.push_back(listener);
}

void Node::removeListener(Listener* listener)
{
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return;
    // Cleared before the erase, which may drop the last reference to the listener.
    listener->node_ = nullptr;
    listeners_.erase(found);
}

void Node::removeAllListeners()
{
    // The list is emptied first and the loop owns the old one. Listeners referenced elsewhere lose
    // their node and can be added again.
    for (Listener* listener : std::exchange(listeners_, {}))
        listener->node_ = nullptr;
}

} // namespace engine
