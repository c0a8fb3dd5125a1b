#pragma once

#include "platform/engine/scene/Node.h"

#include <map>
#include <memory>
#include <optional>

namespace engine {

class Actor;
struct Storyboard;

// Plays the animations of a scene file on one loaded copy of it, at 60 frames a second. Every root that SceneFile
// makes, nested or not, owns one from the start: `Timeline::of(root)->play("show")`. It is driven by an action of that
// node, so it goes on while the node is hidden and waits while the node is paused or out of the scene.
class Timeline : public Object {
public:
    struct Range {
        int start = 0;
        int end = 0;
    };
    using Callback = std::function<void()>;
    static constexpr float kFramesPerSecond = 60;

    Timeline(std::shared_ptr<const Storyboard> storyboard, std::string file);
    // The same animations at the same point, on no node and with no callbacks.
    Timeline(const Timeline& other);
    ~Timeline() override;

    // Null for a node that has none.
    static Timeline* of(const Node* node);
    // For a timeline from SceneFile::loadTimeline: makes it animate a tree, or a cloned branch, of the same file.
    void attachTo(Node* node);

    // Each replaces what was playing, whose end callback is then not called, and shows its first frame at once.
    // A name that the file lacks is reported as missing.
    void play(std::string_view name, bool loop = false);
    void playAll(bool loop = false) { playFrom(0, loop); }
    void playFrom(int frame, bool loop = false) { playRange(frame, getLastFrame(), loop); }
    void playRange(int start, int end, bool loop = false);
    // Shows one frame and holds it.
    void showFrame(int frame);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    // Leaves everything as it stands; resume does not bring it back.
    void stop();
    bool isPlaying() const { return active_ && !paused_; }

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    int getCurrentFrame() const;
    // What is or was last played; the whole timeline at first.
    Range getPlayedRange() const { return range_; }
    int getLastFrame() const;
    bool hasAnimation(std::string_view name) const { return findAnimation(name).has_value(); }
    std::optional<Range> findAnimation(std::string_view name) const;

    // Called each time that animation plays to its end. One per name; it lasts until replaced. Inside it one may play
    // any animation, remove the node or change the scene.
    void setOnAnimationEnd(std::string_view name, Callback callback);
    // Called each time whatever is played reaches its last frame.
    void setOnLastFrame(Callback callback) { onLastFrame_ = std::move(callback); }

    // A motion is an endless decoration of one node, apart from any timeline of its file.
    static void startMotion(Node* node, std::shared_ptr<const Storyboard> motion);
    static void copyMotion(const Node& from, Node* to);

private:
    friend class SceneRoot;
    class Runner;

    void run();
    void onRunnerEnded(const Runner* runner);
    void bindActors();
    void advance(float dt);
    void rewind();
    std::vector<size_t> showUpTo(float frame);

    std::shared_ptr<const Storyboard> storyboard_;
    std::string file_;
    std::map<int, std::unique_ptr<Actor>> actors_; // by target
    std::map<std::string, Callback, std::less<>> onEnd_;
    Callback onLastFrame_;

    Node* node_ = nullptr;
    const Runner* runner_ = nullptr;
    int actionTag_;
    bool ownedByNode_ = false;
    bool bound_ = false;

    Range range_;
    float frame_ = 0;
    float speed_ = 1;
    size_t nextAnimation_ = 0; // the first whose end has not been passed
    unsigned playCount_ = 0;
    bool active_ = false;
    bool paused_ = false;
    bool loops_ = false;
};

} // namespace engine
