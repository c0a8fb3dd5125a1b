#pragma once

#include "platform/engine/ui/Layout.h"

namespace engine::ui {

// A clipped window on a larger inner container, moved along one axis by dragging or the wheel, with inertia and a
// bounce at the ends. Children added to the view go into the container. With its own touch off it does not scroll,
// while what it holds can still be touched.
class ScrollView : public Layout {
public:
    enum class Direction : int { None = 0, Vertical = 1, Horizontal = 2 };
    enum class Event : int {
        ReachedTop = 0,
        ReachedBottom,
        ReachedLeft,
        ReachedRight,
        Scrolling, // whenever the container has moved, by a finger or by code
        BouncedTop,
        BouncedBottom,
        BouncedLeft,
        BouncedRight,
        Settled // a glide, a bounce or a timed scroll has come to rest
    };
    using ScrollCallback = std::function<void(ScrollView* sender, Event event)>;

    ScrollView();
    ScrollView(const ScrollView& other);

    Direction getDirection() const { return options_.direction; }
    virtual void setDirection(Direction direction);
    void setBounces(bool bounces) { options_.bounces = bounces; }
    // The bar shows while the view moves. A width of 0 hides it too.
    void setScrollBarEnabled(bool enabled) { options_.showsBar = enabled; }
    void setScrollBarWidth(float width) { options_.barWidth = width; }
    void setOnScroll(ScrollCallback callback) { onScroll_ = std::move(callback); }

    Layout* getInnerContainer() const { return inner_; }
    Size getInnerSize() const { return inner_->getSize(); }
    // Never smaller than the view.
    void setInnerSize(Size size);

    // How far the view has moved from the top, or from the left.
    float getScrollOffset() const { return offset_; }
    float getMaxScrollOffset() const;
    void jumpToOffset(float offset);
    void scrollToOffset(float offset, float seconds);
    // To the top or left; to the bottom or right.
    void jumpToStart() { jumpToOffset(0); }
    void jumpToEnd() { jumpToPercent(100); }
    void jumpToPercent(float percent);
    void scrollToPercent(float percent, float seconds);
    // Ends a glide or a timed scroll where it is.
    void stopScrolling();
    bool isScrolling() const { return dragging_ || velocity_ != 0 || trip_; }

    const Children& getChildren() const override { return inner_->getChildren(); }
    void removeChild(Node* child, bool cleanUp = true) override;
    void removeAllChildren(bool cleanUp = true) override;
    void copyPropertiesFrom(const Widget& other) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Follows a touch on the view or on a widget in it. True once that touch has become a drag.
    bool followTouch(TouchPhase phase, const Touch& touch);

protected:
    Node* cloneSelf() const override { return make<ScrollView>(*this); }
    void attachChild(Node* child) override { inner_->addChild(child); }
    void onSizeChanged() override;
    void drawTree(Renderer& renderer, const DrawState& state) override;
    void onTouch(TouchPhase phase, const Touch& touch) override;

    bool isHorizontal() const { return getDirection() == Direction::Horizontal; }
    float along(Size size) const { return isHorizontal() ? size.width : size.height; }
    // Brings the container's size up to date with what it holds.
    virtual void refreshContent() {}
    // Where a movement that would end at `offset` should rest instead, if anywhere.
    virtual std::optional<float> snapOffset(float /*offset*/) const { return std::nullopt; }
    // A touch has begun, or has ended without becoming a drag.
    virtual void onTap(TouchPhase /*phase*/, Vec2 /*world*/) {}

private:
    struct Options {
        Direction direction = Direction::Vertical;
        bool bounces = true;
        bool showsBar = true;
        float barWidth = 6;
    };
    // A scroll of a fixed length.
    struct Trip {
        float from = 0;
        float to = 0;
        float seconds = 0;
        float elapsed = 0;
    };

    void setUp();
    float clamped(float offset) const;
    float fingerOffset(Vec2 world) const;
    void drag(const Touch& touch);
    void letGo();
    bool turnWheel(Vec2 world, Vec2 notches);
    void glide(float dt);
    void travel(float dt);
    void moveTo(float offset);
    void placeInner();
    void fire(Event event);

    Options options_;
    ScrollCallback onScroll_;
    Layout* inner_ = nullptr;
    Size wantedInnerSize_;
    float offset_ = 0;
    float velocity_ = 0;
    std::optional<Trip> trip_;
    std::optional<int> finger_;
    float lastFingerOffset_ = 0;
    float draggedThisFrame_ = 0;
    bool dragging_ = false;
    float barSecondsLeft_ = 0;
};

} // namespace engine::ui
