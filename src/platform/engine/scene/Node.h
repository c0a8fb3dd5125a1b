#pragma once

#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class Listener;
class Renderer;
class Scene;
class Shader;

// What a node inherits from its ancestors while it is drawn, with its own share already applied.
struct DrawState {
    Transform transform;
    Rgba tint = colors::kWhite;
};

// An element of the scene tree: a box with a place, a colour and children, which can run actions and timers and
// listen to input. Children are placed from the bottom-left corner of their parent's box. Actions, timers and
// listeners work only while the node is in the running scene, hidden or not.
//
// A node may be removed at any time, even from its own callback: it stays alive until the end of the frame.
class Node : public Object {
public:
    using Children = std::vector<Ref<Node>>;
    static constexpr int kNoTag = -1;

    Node();
    // Copies the look (name, place, size, colour); never children, parts, actions, timers or listeners.
    Node(const Node& other);
    ~Node() override;

    // A deep copy of this node and its children.
    Node* clone() const;

    const std::string& getName() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Free text that a scene file attaches to the node.
    const std::string& getCustomProperty() const { return customProperty_; }
    void setCustomProperty(std::string_view text) { customProperty_ = text; }
    Object* getUserObject() const { return userObject_; }
    void setUserObject(Object* object) { userObject_ = object; }

    // --- Place
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setPosition(Vec2 position);
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    float getScale() const { return scale_.x; }
    float getScaleX() const { return scale_.x; }
    float getScaleY() const { return scale_.y; }
    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float x, float y);
    void setScaleX(float x) { setScale(x, scale_.y); }
    void setScaleY(float y) { setScale(scale_.x, y); }
    // Clockwise degrees, kept as given.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees);
    // The point of the box, from (0, 0) to (1, 1), that sits at the position and about which the node turns.
    Vec2 getAnchor() const { return anchor_; }
    void setAnchor(Vec2 anchor);
    Size getSize() const { return size_; }
    virtual void setSize(Size size);

    // The upright box around the node in its parent's space, and in the scene's.
    Rect getBoundingBox() const;
    Rect getWorldBox() const;
    const Transform& getTransform() const;
    Transform getWorldTransform() const;
    Vec2 toWorld(Vec2 local) const { return getWorldTransform().apply(local); }
    Vec2 toLocal(Vec2 world) const { return getWorldTransform().inverse().apply(world); }
    Vec2 getWorldPosition() const { return parent_ ? parent_->toWorld(position_) : position_; }
    // Whether the point lies in the node's box and is not cut off by an ancestor that clips to its bounds.
    bool containsWorldPoint(Vec2 world) const;

    // --- Look. Opacity (0 to 255) and colour multiply down the tree.
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // Visible, and so is every ancestor.
    bool isVisibleInTree() const;
    int getOpacity() const { return tint_.a; }
    void setOpacity(int opacity);
    Rgb getColor() const { return tint_.rgb(); }
    void setColor(Rgb color) { tint_ = {color, tint_.a}; }
    // Colour and opacity with those of the ancestors applied.
    Rgba getDisplayedTint() const;
    // Whether this node's opacity and colour reach its children; both do by default. They always reach its parts.
    void setPassesOpacity(bool passes) { passesOpacity_ = passes; }
    void setPassesColor(bool passes) { passesColor_ = passes; }
    // Cuts off what the node and its descendants draw outside its box.
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    // Draws this node and its parts, not its children. Null is the standard program.
    Shader* getShader() const { return shader_; }
    void setShader(Shader* shader);
    Blend getBlend() const { return blend_; }
    void setBlend(Blend blend);

    // --- Tree. Children are kept in drawing order: by z, then by arrival. Those below z 0 draw behind the node.
    Node* getParent() const { return parent_; }
    Scene* getScene() const;
    virtual const Children& getChildren() const { return children_; }
    int getChildCount() const { return int(getChildren().size()); }
    // A child that has a parent already moves here and keeps its actions and timers.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, std::string_view name);
    void addChild(Node* child, int z, int tag);
    // Makes a child and adds it: `auto* icon = add<Sprite>("coin.png");`
    template <class T, class... Args>
    T* add(Args&&... args)
    {
        T* child = make<T>(std::forward<Args>(args)...);
        addChild(child);
        return child;
    }
    // With `cleanUp` the actions and timers of the whole subtree end; without, they wait for the next parent.
    virtual void removeChild(Node* child, bool cleanUp = true);
    virtual void removeAllChildren(bool cleanUp = true);
    void removeFromParent(bool cleanUp = true);
    int getZOrder() const { return z_; }
    void setZOrder(int z);

    // Tries all direct children, then each child's subtree in order. Null when absent, or not a T.
    Node* findChild(std::string_view name) const;
    template <class T>
    T* findChild(std::string_view name) const
    {
        return dynamic_cast<T*>(findChild(name));
    }
    // Direct children only.
    Node* findChildByTag(int tag) const;
    // Calls `visitor` for every node below this one, parents first.
    void forEachDescendant(const std::function<void(Node&)>& visitor) const;

    // --- Life. Overrides call the base, which passes the event on to the children.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    // After the whole entering subtree has had onEnter.
    virtual void onEnterFinished();
    virtual void onExit();
    // Ends the actions and timers of the subtree.
    virtual void cleanUp();
    // Holds this node's own actions and timers. Entering a scene resumes.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    bool isTicking() const { return running_ && !paused_; }

    // --- Actions (see actions/Actions.h). An action runs on one node at a time.
    Action* runAction(Action* action);
    Action* runAction(Action* action, int tag);
    void stopAction(Action* action);
    // Stops every action with the tag.
    void stopActionsByTag(int tag);
    void stopAllActions();
    Action* findActionByTag(int tag) const;
    int getActionCount() const { return int(actions_.size()); }

    // --- Timers (see Scheduler). A callback gets the seconds since its last call; a key used again replaces it.
    void schedule(std::string_view key, float interval, std::function<void(float)> callback);
    // Calls `repeats` + 1 times: first after `delay`, then every `interval`.
    void schedule(std::string_view key, float interval, unsigned repeats, float delay,
                  std::function<void(float)> callback);
    void scheduleOnce(std::string_view key, float delay, std::function<void()> callback);
    void unschedule(std::string_view key);
    void unscheduleAll();
    bool isScheduled(std::string_view key) const;
    // Has update called every frame; lower priorities come first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // --- Input (see input/Listeners.h). The node owns its listeners; those drawn last hear first.
    template <class T>
    T* listen()
    {
        T* listener = make<T>();
        addListener(listener);
        return listener;
    }
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    void removeAllListeners();

    // Draws the subtree under `parent`'s state.
    void render(Renderer& renderer, const DrawState& parent);

protected:
    // A copy of this node alone, of its own class: `return make<MyNode>(*this);`
    virtual Node* cloneSelf() const { return make<Node>(*this); }
    // Every addChild ends here; a container overrides it to put children elsewhere.
    virtual void attachChild(Node* child);
    // Parts are what a node is made of (a button's face, a list's inner container). They live and draw like children,
    // in the same z order, but are not listed, found, cloned or removed with them. removeChild removes one.
    void addPart(Node* part, int z = -1);
    virtual void onSizeChanged() {}
    // Draws the node itself, in its own space.
    virtual void draw(Renderer& /*renderer*/, const DrawState& /*state*/) {}
    // Draws the node and what is below it; override to wrap all that.
    virtual void drawTree(Renderer& renderer, const DrawState& state);

private:
    friend class ActionRunner;
    friend class Input;

    void adopt(Node* child, bool asPart);
    void link(Node* child);
    void unlink(Node* child);
    DrawState stateFor(const Node& child, const DrawState& own) const;
    void forEachMember(void (*step)(Node& self, Node& member));

    std::string name_;
    std::string customProperty_;
    Ref<Object> userObject_;
    int tag_ = kNoTag;

    Vec2 position_;
    Vec2 scale_{1, 1};
    Vec2 anchor_;
    Size size_;
    float rotation_ = 0;
    mutable Transform transform_;
    mutable bool transformStale_ = true;

    Rgba tint_ = colors::kWhite;
    Ref<Shader> shader_;
    Blend blend_ = Blend::Normal;
    bool visible_ = true;
    bool passesOpacity_ = true;
    bool passesColor_ = true;
    bool clipsToBounds_ = false;

    Node* parent_ = nullptr;
    Children children_;
    Children members_; // children and parts together, in drawing order
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    bool isPart_ = false;
    bool running_ = false;
    bool enterFinished_ = false;
    bool paused_ = false;

    std::vector<Ref<Action>> actions_;
    int runnerSlot_ = -1;
    std::vector<Ref<Listener>> listeners_;
};

} // namespace engine
