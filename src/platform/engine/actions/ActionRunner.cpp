/*
 * Steps the actions of the watched nodes once a frame. A node's runnerSlot_ is its index in
 * nodes_, so forget can blank the entry without a search. Entries are blanked and not erased
 * because callbacks may call forget while tick is walking the list; the gaps are closed at the
 * start of the next tick.
 */
#include "platform/engine/actions/ActionRunner.h"

#include "platform/engine/actions/Action.h"
#include "platform/engine/scene/Node.h"

namespace engine {

namespace {
constexpr int kNoSlot = -1;
}

void ActionRunner::watch(Node& node)
{
    if (node.runnerSlot_ != kNoSlot)
        return;
    node.runnerSlot_ = int(nodes_.size());
    nodes_.push_back(&node);
}

void ActionRunner::forget(Node& node)
{
    if (node.runnerSlot_ != kNoSlot)
        nodes_[std::size_t(std::exchange(node.runnerSlot_, kNoSlot))] = nullptr;
}

void ActionRunner::tick(float dt)
{
    dropIdleNodes();
    // Nodes that get their first action from a callback join the next frame.
    for (std::size_t i = 0, count = nodes_.size(); i < count; ++i) {
        // The Ref keeps the node alive while its actions run, even if one of them removes it.
        if (const Ref<Node> node = nodes_[i]; node && node->isTicking())
            step(*node, dt);
    }
}

void ActionRunner::step(Node& node, float dt)
{
    // A copy, since actions may change the node's own list; it also keeps a stopped action alive
    // through this pass.
    stepping_ = node.actions_;
    for (Action* action : stepping_) {
        // An earlier action in this pass may have stopped this one, which clears its target.
        if (action->getTarget() != &node || !node.isTicking())
            continue;
        action->step(dt);
        if (action->getTarget() == &node && action->isDone())
            node.stopAction(action);
    }
    stepping_.clear();
}

void ActionRunner::dropIdleNodes()
{
    std::size_t kept = 0;
    for (Node* node : nodes_) {
        if (!node)
            continue;
        // Closing gaps moves nodes, so slots are renewed: of A, null, C, the last goes from slot 2
        // to 1.
        node->runnerSlot_ = node->actions_.empty() ? kNoSlot : int(kept);
        if (node->runnerSlot_ != kNoSlot)
            nodes_[kept++] = node;
    }
    nodes_.resize(kept);
}

} // namespace engine
