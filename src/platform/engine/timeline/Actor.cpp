/*
 * Applies one animation track to one node at a given frame. The two keys around the frame are
 * blended along the later key's curve, and the result goes to the node's property. Position, scale
 * and rotation pass through a channel that remembers the resting value and the last one written,
 * while the other properties are set outright.
 */
#include "platform/engine/timeline/Actor.h"

#include "platform/engine/actions/Easing.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/ui/LoadingBar.h"

#include <algorithm>

namespace engine {
namespace {

using Curve = Storyboard::Curve;
using Property = Storyboard::Property;

float bend(Curve curve, float t)
{
    switch (curve) {
    case Curve::Linear: return t;
    case Curve::In: return applyEase(Ease::QuadIn, t);
    case Curve::Out: return applyEase(Ease::CubicOut, t);
    case Curve::InOut: return applyEase(Ease::SineInOut, t);
    case Curve::Back: return applyEase(Ease::BackOut, t);
    case Curve::BackIn: return applyEase(Ease::BackIn, t);
    case Curve::Bounce: return applyEase(Ease::BounceOut, t);
    case Curve::Elastic: return applyEase(Ease::ElasticOut, t);
    // Holds the earlier key's value until the next key's frame, where that key itself becomes the
    // earlier one.
    case Curve::Step: return 0;
    }
    return t;
}

// Shifts the alpha byte out, as opacity is a property with keys of its own.
Rgba colorOf(const Storyboard::Key& key)
{
    return Rgb::hex(key.rgba >> 8);
}

} // namespace

void Actor::bind(Node* node, bool isRoot)
{
    // The channels are left as they are. An actor copied with its timeline thus still knows the
    // resting values when it is bound to the cloned node.
    node_ = node;
    kept_ = isRoot ? nullptr : node;
}

void Actor::show(const Storyboard::Track& track, float frame)
{
    if (!node_)
        return;
    // Finds the first key after the frame. Before the first key and from the last one on, both
    // ends are the same key, so t is 0 and nothing is divided by a zero distance. With keys at 10
    // and 20, frame 15 gives 0.5 before the curve bends it.
    const auto next = std::ranges::find_if(track.keys, [frame](const auto& key) { return float(key.frame) > frame; });
    const Storyboard::Key& from = next == track.keys.begin() ? *next : *(next - 1);
    const Storyboard::Key& to = next == track.keys.end() ? from : *next;
    const float t = &from == &to ? 0 : bend(to.curve, (frame - float(from.frame)) / float(to.frame - from.frame));
    const float value = std::lerp(from.number, to.number, t);

    const Property property = track.property;
    switch (property) {
    case Property::X: node_->setPositionX(relative(property, node_->getPositionX(), Mix::Add, value)); break;
    case Property::Y: node_->setPositionY(relative(property, node_->getPositionY(), Mix::Add, value)); break;
    case Property::ScaleX: node_->setScaleX(relative(property, node_->getScaleX(), Mix::Multiply, value)); break;
    case Property::ScaleY: node_->setScaleY(relative(property, node_->getScaleY(), Mix::Multiply, value)); break;
    case Property::Rotation: node_->setRotation(relative(property, node_->getRotation(), Mix::Add, value)); break;
    // Curves such as Back and Elastic leave the range 0 to 1, so the blended value can pass either
    // limit.
    case Property::Opacity: node_->setOpacity(std::clamp(int(std::lround(value)), 0, 255)); break;
    case Property::Tint: node_->setColor(colorOf(from).lerp(colorOf(to), std::clamp(t, 0.f, 1.f)).rgb()); break;
    case Property::Visible: node_->setVisible(value != 0); break;
    // Pictures cannot be blended, so the earlier key's one stays until the next key is reached.
    case Property::Picture: showPicture(from.picture); break;
    case Property::Percent:
        if (auto* bar = dynamic_cast<ui::LoadingBar*>(node_))
            bar->setPercent(value);
        break;
    }
}

float Actor::relative(Property property, float current, Mix mix, float keyed)
{
    // At rest 100, a keyed 5 writes 105. If the node still has 105 next time, a keyed 8 gives 108;
    // if code has moved it to 200, that is the new rest and the result is 208. Before the first
    // write the optional is empty, so the current value is the rest. There are channels only up to
    // Rotation, so no later property may come here.
    Channel& channel = channels_[size_t(property)];
    if (channel.written != current)
        channel.rest = current;
    channel.written = mix == Mix::Add ? channel.rest + keyed : channel.rest * keyed;
    return *channel.written;
}

void Actor::showPicture(const std::string& path)
{
    if (auto* view = dynamic_cast<ui::ImageView*>(node_)) {
        view->setPicture(path, view->getPictureSource());
    } else if (auto* sprite = dynamic_cast<Sprite*>(node_); sprite && !path.empty() && sprite->getPicture() != path) {
        // A sprite that was stretched to a size of its own keeps it.
        const Size size = sprite->getSize();
        // Has to be found out before setPicture, which changes the frame that the size is compared
        // with.
        const bool stretched = size != sprite->getFrame().getSize();
        sprite->setPicture(path);
        if (stretched)
            sprite->setSize(size);
    }
}

} // namespace engine
