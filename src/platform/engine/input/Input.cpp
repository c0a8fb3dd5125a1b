/*
 * Routes input events to listeners gathered from the running scene, topmost first. A touch is
 * offered around once, in touchBegan(); the listeners that claim it are stored with the finger
 * under its id, and later events go straight to them until the finger leaves fingers_.
 * MultiTouchListeners are looked up again for each event and hear only touches that were not
 * swallowed. Keys go to the focused text client if there is one, otherwise to the KeyListeners
 * until one stops the event.
 */
#include "platform/engine/input/Input.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {

// Asked before each delivery, because an earlier listener may have removed this one or its node.
bool hears(const Listener& listener)
{
    return listener.enabled && listener.getNode() && listener.getNode()->isRunning();
}

} // namespace

// Reverses the drawing order: members with a z of 0 or more from last to first, then the node's
// own listeners, then the members below it. The first loop stops at the first negative z, so
// members_ must be sorted by z.
template <class T>
void Input::collect(const Node& node, std::vector<Ref<T>>& found)
{
    auto member = node.members_.rbegin();
    for (; member != node.members_.rend() && (*member)->getZOrder() >= 0; ++member)
        collect(**member, found);
    for (Listener* listener : node.listeners_) {
        if (auto* wanted = dynamic_cast<T*>(listener))
            found.push_back(wanted);
    }
    for (; member != node.members_.rend(); ++member)
        collect(**member, found);
}

template <class T>
std::vector<Ref<T>> Input::listeners()
{
    std::vector<Ref<T>> found;
    if (const Scene* scene = Engine::get().getRunningScene())
        collect(*scene, found);
    return found;
}

void Input::touchBegan(Vec2 location, int id)
{
    // An id still in the map belongs to a touch whose end never arrived, so its claimants are told
    // of a cancel before the id is reused.
    if (auto stale = fingers_.extract(id))
        deliver(stale.mapped(), &TouchListener::onCancelled, &MultiTouchListener::onCancelled);
    if (focus_ && !focus_->getInputArea().contains(location))
        setFocus(nullptr);

    Finger finger{.touch = {id, location, location, location}};
    for (TouchListener* listener : listeners<TouchListener>()) {
        if (!hears(*listener) || (listener->accepts && !listener->accepts(location)))
            continue;
        // An empty onBegan counts as consent; only an answer of false declines.
        if (const auto began = listener->onBegan; began && !began(finger.touch))
            continue;
        finger.claimants.push_back(listener);
        if (listener->swallows) {
            finger.swallowed = true;
            break;
        }
    }
    fingers_[id] = finger;
    // The null event skips the claimants, whose onBegan ran in the loop above.
    deliver(finger, nullptr, &MultiTouchListener::onBegan);
}

void Input::touchMoved(Vec2 location, int id)
{
    const auto found = fingers_.find(id);
    if (found == fingers_.end() || found->second.touch.location == location)
        return;
    Touch& touch = found->second.touch;
    // Moving from x 10 to x 14 leaves previous at 10, so delta() is 4.
    touch.previous = std::exchange(touch.location, location);
    // Passes a copy, because a callback may call cancelTouches() and erase the map's entry.
    deliver(Finger(found->second), &TouchListener::onMoved, &MultiTouchListener::onMoved);
}

void Input::touchEnded(Vec2 location, int id)
{
    // Reports the last stretch as a move first. Its callbacks may end the touch, so the map is
    // searched again below.
    touchMoved(location, id);
    if (auto finger = fingers_.extract(id))
        deliver(finger.mapped(), &TouchListener::onEnded, &MultiTouchListener::onEnded);
}

void Input::cancelTouches()
{
    // Emptied before delivery, so a callback that calls back into Input finds no old touches.
    for (const auto& [id, finger] : std::exchange(fingers_, {}))
        deliver(finger, &TouchListener::onCancelled, &MultiTouchListener::onCancelled);
}

// Callbacks are copied before they are called, so that one may replace itself.
void Input::deliver(const Finger& finger, TouchEvent event, MultiTouchEvent multiEvent)
{
    for (TouchListener* listener : finger.claimants) {
        if (!event || !listener->getNode())
            continue;
        // A claimant that has stopped hearing must still learn that its touch is over.
        const bool isOver = event != &TouchListener::onMoved;
        if (!hears(*listener) && !isOver)
            continue;
        const Ref<Node> keep = listener->getNode();
        // A claimant that was disabled meanwhile gets onCancelled in place of onEnded.
        if (const auto callback = hears(*listener) ? listener->*event : listener->onCancelled)
            callback(finger.touch);
    }
    if (finger.swallowed)
        return;
    for (MultiTouchListener* listener : listeners<MultiTouchListener>()) {
        if (const auto callback = listener->*multiEvent; callback && hears(*listener))
            callback({finger.touch});
    }
}

// Walks like touchBegan() but calls no onBegan, and leaves out listeners without a hit test.
std::vector<Node*> Input::receiversAt(Vec2 location) const
{
    std::vector<Node*> receivers;
    for (const TouchListener* listener : listeners<TouchListener>()) {
        if (!hears(*listener) || !listener->accepts || !listener->accepts(location))
            continue;
        receivers.push_back(listener->getNode());
        if (listener->swallows)
            break;
    }
    return receivers;
}

void Input::wheelTurned(Vec2 location, Vec2 notches)
{
    // A row's button does not shield its own list from the wheel, but a popup shields what lies under it.
    const Node* shield = nullptr;
    const auto holdsShield = [&shield](const Node* node) {
        const Node* ancestor = shield;
        while (ancestor && ancestor != node)
            ancestor = ancestor->getParent();
        return ancestor != nullptr;
    };
    // Asks for the base type, because touch and wheel listeners must be met in one common order: a
    // swallowing touch listener shields only what comes after it.
    for (Listener* listener : listeners<Listener>()) {
        if (!hears(*listener))
            continue;
        if (const auto* touch = dynamic_cast<TouchListener*>(listener)) {
            if (!shield && touch->swallows && touch->accepts && touch->accepts(location))
                shield = touch->getNode();
        } else if (const auto* wheel = dynamic_cast<WheelListener*>(listener)) {
            if ((!shield || holdsShield(wheel->getNode())) && wheel->onWheel && wheel->onWheel(location, notches))
                return;
        }
    }
}

void Input::keyPressed(Key key)
{
    // Noted before onEditKey(), which may give up the focus.
    keyTakenByFocus_ = focus_ ? key : Key::None;
    if (focus_)
        focus_->onEditKey(key);
    else
        deliver(key, &KeyListener::onPressed);
}

void Input::keyReleased(Key key)
{
    // The key that ended the typing must not go on to close the screen as it comes up.
    if (!focus_ && key != keyTakenByFocus_)
        deliver(key, &KeyListener::onReleased);
}

void Input::deliver(Key key, std::function<void(Key)> KeyListener::*event)
{
    stopped_ = false;
    for (KeyListener* listener : listeners<KeyListener>()) {
        if (const auto callback = listener->*event; callback && hears(*listener))
            callback(key);
        if (stopped_)
            break;
    }
}

void Input::textTyped(std::string_view text)
{
    if (focus_)
        focus_->onTextTyped(text);
}

void Input::textComposing(std::string_view text)
{
    if (focus_)
        focus_->onTextComposing(text);
}

void Input::setFocus(TextInputClient* client)
{
    if (client == focus_)
        return;
    // The new client is in place before the old one is told, so getFocus() inside onFocusLost()
    // answers the new one.
    if (TextInputClient* previous = std::exchange(focus_, client))
        previous->onFocusLost();
}

void Input::forget(const TextInputClient* client)
{
    if (focus_ == client)
        focus_ = nullptr;
}

} // namespace engine
