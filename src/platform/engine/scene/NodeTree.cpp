/*
 * Changes the tree and passes life events down it. Both addChild, by way of attachChild, and
 * addPart end in adopt, which detaches the node from its old parent, links it in drawing order and
 * lets it enter if this node is running. members_ holds children and parts, children_ the children
 * alone, and link and unlink keep the two in step. Removal sends the exit, then the clean-up, and
 * only then unlinks.
 */
#include "platform/engine/scene/Node.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Scene.h"

#include <algorithm>
#include <tuple>

namespace engine {

Scene* Node::getScene() const
{
    // The search ends at the topmost node, so a tree whose root is not a Scene answers null.
    return parent_ ? parent_->getScene() : dynamic_cast<Scene*>(const_cast<Node*>(this));
}

void Node::addChild(Node* child)
{
    if (!verify(child))
        return;
    // Refuses the node itself and its ancestors, since a cycle would make every walk up the
    // parents endless.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (!verify(ancestor != child))
            return;
    }
    attachChild(child);
}

void Node::addChild(Node* child, int z)
{
    if (child)
        child->setZOrder(z);
    addChild(child);
}

void Node::addChild(Node* child, int z, std::string_view name)
{
    if (child)
        child->setName(name);
    addChild(child, z);
}

void Node::addChild(Node* child, int z, int tag)
{
    if (child)
        child->setTag(tag);
    addChild(child, z);
}

void Node::attachChild(Node* child)
{
    adopt(child, false);
}

void Node::addPart(Node* part, int z)
{
    part->setZOrder(z);
    adopt(part, true);
}

void Node::adopt(Node* child, bool asPart)
{
    static std::uint64_t arrivals = 0;

    // Actions and timers survive the move, but a running child still gets onExit here and onEnter
    // again below.
    child->removeFromParent(false);
    child->parent_ = this;
    child->isPart_ = asPart;
    // A fresh number puts the child last among those of equal z, even when it is added again to
    // the same parent.
    child->arrival_ = ++arrivals;
    link(child);

    if (running_ && !child->running_)
        child->onEnter();
    // If this node is still entering, its own onEnterFinished reaches the child later.
    if (enterFinished_ && child->running_ && !child->enterFinished_)
        child->onEnterFinished();
}

void Node::link(Node* child)
{
    const auto drawsBefore = [](const Node* a, const Node* b) {
        return std::tie(a->z_, a->arrival_) < std::tie(b->z_, b->arrival_);
    };
    const auto insertInto = [&](Children& list) {
        // Goes after entries that sort equal or lower: a new child of z 0 joining -1, 0, 0, 5
        // lands just before the 5.
        list.insert(std::upper_bound(list.begin(), list.end(), child, drawsBefore), child);
    };
    insertInto(members_);
    if (!child->isPart_)
        insertInto(children_);
}

void Node::unlink(Node* child)
{
    std::erase(members_, child);
    std::erase(children_, child);
}

void Node::removeChild(Node* child, bool cleanUp)
{
    if (!child || child->parent_ != this)
        return;
    // Whoever is calling may be the child itself, or be walking over it.
    child->retain();
    child->releaseLater();

    if (child->running_) {
        // Cleared before the call, so a removal repeated from within onExit does not send the exit
        // twice.
        child->running_ = false;
        child->onExit();
    }
    if (cleanUp)
        child->cleanUp();
    // onExit or cleanUp may already have removed the child or moved it to another parent, whose
    // link must then stay.
    if (child->parent_ == this) {
        unlink(child);
        child->parent_ = nullptr;
    }
}

void Node::removeAllChildren(bool cleanUp)
{
    // Each child asks its actual parent, which can differ from this node where a container
    // overrides getChildren.
    for (Node* child : Children(getChildren()))
        child->removeFromParent(cleanUp);
}

void Node::removeFromParent(bool cleanUp)
{
    if (parent_)
        parent_->removeChild(this, cleanUp);
}

void Node::setZOrder(int z)
{
    if (z == z_)
        return;
    z_ = z;
    if (parent_) {
        // unlink drops the lists' references, which may be the last ones. The arrival number is
        // kept, so the node returns to its old rank among equal z values.
        const Ref<Node> keep = this;
        parent_->unlink(this);
        parent_->link(this);
    }
}

Node* Node::findChild(std::string_view name) const
{
    const Children& children = getChildren();
    for (Node* child : children) {
        if (child->name_ == name)
            return child;
    }
    for (const Node* child : children) {
        if (Node* found = child->findChild(name))
            return found;
    }
    return nullptr;
}

Node* Node::findChildByTag(int tag) const
{
    for (Node* child : getChildren()) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

void Node::forEachDescendant(const std::function<void(Node&)>& visitor) const
{
    // The copy holds references, so the visitor may remove the node it is given.
    for (Node* child : Children(getChildren())) {
        visitor(*child);
        child->forEachDescendant(visitor);
    }
}

// Walks over a copy, because a step may add and remove members.
void Node::forEachMember(void (*step)(Node& self, Node& member))
{
    for (Node* member : Children(members_)) {
        if (member->parent_ == this)
            step(*this, *member);
    }
}

void Node::onEnter()
{
    running_ = true;
    paused_ = false;
    forEachMember([](Node& self, Node& member) {
        // An earlier member's onEnter may have taken this node out of the scene, or already
        // brought this member in.
        if (self.running_ && !member.running_)
            member.onEnter();
    });
}

void Node::onEnterFinished()
{
    enterFinished_ = true;
    forEachMember([](Node&, Node& member) {
        if (member.running_ && !member.enterFinished_)
            member.onEnterFinished();
    });
}

void Node::onExit()
{
    running_ = false;
    enterFinished_ = false;
    forEachMember([](Node&, Node& member) {
        if (std::exchange(member.running_, false))
            member.onExit();
    });
}

void Node::cleanUp()
{
    stopAllActions();
    unscheduleAll();
    forEachMember([](Node&, Node& member) { member.cleanUp(); });
}

} // namespace engine
