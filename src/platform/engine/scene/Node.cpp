/*
 * Keeps a node's place and look, and draws its subtree. Setters only mark the local transform
 * stale, and getTransform rebuilds it on demand; world transforms are multiplied up the parents on
 * each call. For drawing, render folds the node's transform and tint into the parent's state, and
 * drawTree passes each member its share through stateFor.
 */
#include "platform/engine/scene/Node.h"

#include "platform/engine/actions/Action.h"
#include "platform/engine/actions/ActionRunner.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Shader.h"

#include <algorithm>

namespace engine {

Node::Node() = default;

// The transform cache is left at its default, stale, so the copy builds its own on first use. It
// also starts without a parent or user object.
Node::Node(const Node& other)
    : Object(other), name_(other.name_), customProperty_(other.customProperty_), tag_(other.tag_),
      position_(other.position_), scale_(other.scale_), anchor_(other.anchor_), size_(other.size_),
      rotation_(other.rotation_), tint_(other.tint_), shader_(other.shader_), blend_(other.blend_),
      visible_(other.visible_), passesOpacity_(other.passesOpacity_), passesColor_(other.passesColor_),
      clipsToBounds_(other.clipsToBounds_), z_(other.z_)
{
}

Node::~Node()
{
    // The derived parts of this node are gone, so the actions only forget it and get no chance to touch it.
    for (Action* action : actions_)
        action->Action::stop();
    Engine::get().actions().forget(*this);
    unscheduleAll();
    removeAllListeners();
    // A member may be referenced elsewhere and outlive this node, so its plain parent pointer must
    // be cleared.
    for (Node* member : members_)
        member->parent_ = nullptr;
}

Node* Node::clone() const
{
    Node* copy = cloneSelf();
    // Each copy keeps its z, and adding them in list order gives rising arrivals, so equal z
    // values draw in the same order as here.
    for (const Node* child : getChildren())
        copy->addChild(child->clone());
    return copy;
}

void Node::setPosition(Vec2 position)
{
    position_ = position;
    transformStale_ = true;
}

void Node::setScale(float x, float y)
{
    scale_ = {x, y};
    transformStale_ = true;
}

void Node::setRotation(float degrees)
{
    rotation_ = degrees;
    transformStale_ = true;
}

void Node::setAnchor(Vec2 anchor)
{
    anchor_ = anchor;
    transformStale_ = true;
}

void Node::setSize(Size size)
{
    // Setting the same size again does not call onSizeChanged, which also stops an override that
    // sets an unchanged size from recursing.
    if (size == size_)
        return;
    size_ = size;
    transformStale_ = true;
    onSizeChanged();
}

const Transform& Node::getTransform() const
{
    if (transformStale_) {
        // Rotation is kept clockwise while fromAngle turns counter-clockwise, hence the minus: 90
        // degrees sends the x axis to (0, -1).
        const Vec2 xAxis = rotation_ == 0 ? Vec2{1, 0} : Vec2::fromAngle(-toRadians(rotation_));
        transform_ = {xAxis.x * scale_.x, xAxis.y * scale_.x, -xAxis.y * scale_.y, xAxis.x * scale_.y, 0, 0};
        // With tx and ty still zero this maps the anchor offset alone. Size 100 x 40, anchor (0.5,
        // 0.5) and scale 2 give (100, 40), so position (200, 100) puts the box's corner at (100,
        // 60).
        const Vec2 origin = position_ - transform_.apply(Vec2{anchor_.x * size_.width, anchor_.y * size_.height});
        transform_.tx = origin.x;
        transform_.ty = origin.y;
        transformStale_ = false;
    }
    return transform_;
}

Transform Node::getWorldTransform() const
{
    return parent_ ? parent_->getWorldTransform() * getTransform() : getTransform();
}

Rect Node::getBoundingBox() const
{
    return getTransform().apply(Rect{{}, size_});
}

Rect Node::getWorldBox() const
{
    return getWorldTransform().apply(Rect{{}, size_});
}

bool Node::containsWorldPoint(Vec2 world) const
{
    if (!Rect({}, size_).contains(toLocal(world)))
        return false;
    // The nearest clipping ancestor checks its own box and then carries the search on from its own
    // parent.
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        if (ancestor->clipsToBounds_)
            return ancestor->containsWorldPoint(world);
    }
    return true;
}

bool Node::isVisibleInTree() const
{
    return visible_ && (!parent_ || parent_->isVisibleInTree());
}

void Node::setOpacity(int opacity)
{
    tint_.a = std::uint8_t(std::clamp(opacity, 0, 255));
}

Rgba Node::getDisplayedTint() const
{
    return parent_ ? parent_->stateFor(*this, {{}, parent_->getDisplayedTint()}).tint * tint_ : tint_;
}

void Node::setShader(Shader* shader)
{
    shader_ = shader;
    // Only parts attached by now receive the shader; addPart does not hand it on to later ones.
    for (Node* member : members_) {
        if (member->isPart_)
            member->setShader(shader);
    }
}

void Node::setBlend(Blend blend)
{
    blend_ = blend;
    for (Node* member : members_) {
        if (member->isPart_)
            member->setBlend(blend);
    }
}

DrawState Node::stateFor(const Node& child, const DrawState& own) const
{
    if (child.isPart_)
        return own;
    // A blocked share becomes neutral for the multiplication: with opacity 128 not passed on,
    // children multiply by 255 instead.
    return {own.transform, {passesColor_ ? own.tint.rgb() : colors::kWhite, passesOpacity_ ? own.tint.a : 255}};
}

void Node::render(Renderer& renderer, const DrawState& parent)
{
    if (!visible_)
        return;
    const DrawState state{parent.transform * getTransform(), parent.tint * tint_};
    if (!clipsToBounds_) {
        drawTree(renderer, state);
        return;
    }
    // The clip is the upright box around the node, so a rotated node lets through more than its
    // exact shape.
    const Rect bounds = state.transform.apply(Rect{{}, size_});
    // Only clipping nodes can be skipped this way, since others may have descendants that draw
    // outside their box.
    if (!renderer.isInView(bounds))
        return;
    renderer.pushClip(bounds);
    drawTree(renderer, state);
    renderer.popClip();
}

void Node::drawTree(Renderer& renderer, const DrawState& state)
{
    std::size_t next = 0;
    for (; next < members_.size() && members_[next]->z_ < 0; ++next)
        members_[next]->render(renderer, stateFor(*members_[next], state));

    // Set after the members behind have drawn, because rendering those sets their own shader and
    // blend.
    renderer.setShader(shader_);
    renderer.setBlend(blend_);
    draw(renderer, state);

    for (; next < members_.size(); ++next)
        members_[next]->render(renderer, stateFor(*members_[next], state));
}

} // namespace engine
