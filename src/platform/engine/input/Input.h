#pragma once

#include "platform/engine/input/Listeners.h"

#include <map>
#include <string_view>

namespace engine {

// What is being typed into. While it has the focus, keys go to it and to no KeyListener. It must give the focus up
// before it dies.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;

    virtual void onTextTyped(std::string_view text) = 0;
    // The input method's unfinished text, which replaces the previous one; empty when there is none.
    virtual void onTextComposing(std::string_view text) = 0;
    virtual void onEditKey(Key key) = 0;
    virtual void onFocusLost() = 0;
    // In the scene's space. A touch outside it takes the focus away before anybody hears that touch.
    virtual Rect getInputArea() const = 0;
};

// Hands touches, keys and typed text to the listeners of the running scene, in reverse drawing order. The window
// feeds it, and so may a test. Locations are in the scene's space.
class Input {
public:
    void touchBegan(Vec2 location, int id = 0);
    void touchMoved(Vec2 location, int id = 0);
    void touchEnded(Vec2 location, int id = 0);
    void cancelTouches();
    void keyPressed(Key key);
    void keyReleased(Key key);
    void textTyped(std::string_view text);
    void textComposing(std::string_view text);
    void wheelTurned(Vec2 location, Vec2 notches);

    // Keeps the key event that is being delivered from the remaining listeners.
    void stopPropagation() { stopped_ = true; }

    TextInputClient* getFocus() const { return focus_; }
    // The client that had the focus is told that it lost it. Null ends text input.
    void setFocus(TextInputClient* client);
    // Takes the focus from `client`, if it has it, without calling it: for destructors.
    void forget(const TextInputClient* client);

    // The nodes whose hit tests accept a touch there, topmost first, down to the first that swallows.
    std::vector<Node*> receiversAt(Vec2 location) const;

private:
    struct Finger {
        Touch touch;
        std::vector<Ref<TouchListener>> claimants;
        bool swallowed = false;
    };
    using TouchEvent = std::function<void(const Touch&)> TouchListener::*;
    using MultiTouchEvent = MultiTouchListener::Callback MultiTouchListener::*;

    template <class T>
    static void collect(const Node& node, std::vector<Ref<T>>& found);
    template <class T>
    static std::vector<Ref<T>> listeners();
    static void deliver(const Finger& finger, TouchEvent event, MultiTouchEvent multiEvent);
    void deliver(Key key, std::function<void(Key)> KeyListener::*event);

    std::map<int, Finger> fingers_;
    TextInputClient* focus_ = nullptr;
    Key keyTakenByFocus_ = Key::None;
    bool stopped_ = false;
};

} // namespace engine
