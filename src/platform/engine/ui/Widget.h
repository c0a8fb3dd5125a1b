#pragma once

#include "platform/engine/input/Listeners.h"
#include "platform/engine/scene/Node.h"

#include <optional>

namespace engine::ui {

class ScrollView;

// Ended is a release inside the widget. A release outside it, or after the touch began to scroll a list, is Cancelled;
// so is a touch still held when the widget leaves the scene.
enum class TouchPhase : int { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// A node that can be touched, anchored at its centre. It takes touches while it is touchable, and enabled and visible
// along with all its ancestors; opacity plays no part. Make one with make<Button>(), or in a scene file.
class Widget : public Node {
public:
    using ClickCallback = std::function<void(Widget* sender)>;
    using TouchCallback = std::function<void(Widget* sender, TouchPhase phase)>;

    Widget();
    Widget(const Widget& other);

    // A deep copy, callbacks included.
    Widget* clone() const { return static_cast<Widget*>(Node::clone()); }
    // Takes over another widget's name, place, size, look and touch settings, but not its children or callbacks.
    virtual void copyPropertiesFrom(const Widget& other);

    // Each replaces the previous callback, and makes the widget touchable unless setTouchEnabled has said otherwise.
    // The click follows the touch callback's Ended.
    void setOnClick(ClickCallback callback);
    void setOnTouch(TouchCallback callback);

    bool isTouchEnabled() const { return settings_.touchable; }
    void setTouchEnabled(bool touchable);
    bool isEnabled() const { return settings_.enabled; }
    void setEnabled(bool enabled) { settings_.enabled = enabled; }
    // Whether a touch that it takes is kept from what lies below; true at first.
    bool swallowsTouches() const { return settings_.swallows; }
    void setSwallowTouches(bool swallows);
    // Whether a drag that starts here scrolls the lists around it; true at first.
    void setPropagatesTouches(bool propagates) { settings_.propagates = propagates; }
    // Whether a touch there would be taken, were nothing above it.
    bool acceptsTouchAt(Vec2 world) const;
    // The current or last touch: where it began (start) and where it is or ended (location).
    const Touch& getTouch() const { return touch_; }

    // Looks only. A button that is not bright shows its disabled face, a highlighted one its pressed face.
    bool isBright() const { return settings_.bright; }
    void setBright(bool bright) { settings_.bright = bright; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Whether it is drawn a little smaller while highlighted. Its scale property is left alone.
    void setPressMotion(bool moves) { settings_.pressMotion = moves; }

    void onExit() override;

protected:
    Node* cloneSelf() const override { return make<Widget>(*this); }
    void drawTree(Renderer& renderer, const DrawState& state) override;
    virtual bool hitTest(Vec2 world) const { return containsWorldPoint(world); }
    // The widget's own reaction, before the callbacks.
    virtual void onTouch(TouchPhase /*phase*/, const Touch& /*touch*/) {}
    Rect getLocalBox() const { return {{}, getSize()}; }

private:
    struct Settings {
        bool touchable = false;
        bool touchableWasSet = false;
        bool enabled = true;
        bool swallows = true;
        bool propagates = true;
        bool bright = true;
        bool pressMotion = false;
    };

    void syncListener();
    bool isInteractive() const;
    bool beginTouch(const Touch& touch);
    void moveTouch(const Touch& touch);
    void finishTouch(const Touch& touch, bool released);
    void offerToScrollViews(TouchPhase phase);
    void report(TouchPhase phase);
    void stepPressMotion(float dt);

    Settings settings_;
    ClickCallback onClick_;
    TouchCallback onTouch_;
    Ref<TouchListener> listener_;
    Touch touch_;
    bool held_ = false;
    bool lostToScrolling_ = false;
    bool highlighted_ = false;
    float pressDepth_ = 0;
};

} // namespace engine::ui
