/*
 * Plays a storyboard on a node and the tagged nodes below it. An action on the node, the Runner,
 * keeps the timeline alive and passes it each time step; the timeline moves its frame, has the
 * actors show the tracks of the animations it reaches, and then calls back for those that ended.
 * Actors must be bound to nodes before they show anything, which happens on attaching or, for a
 * copy under a SceneRoot, at the first frame shown.
 */
#include "platform/engine/timeline/Timeline.h"

#include "platform/engine/actions/Action.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Actor.h"
#include "platform/engine/timeline/SceneRoot.h"

#include <algorithm>

namespace engine {
namespace {

// Action tags that no game code uses.
constexpr int kTimelineTag = 0x7fff0001;
// A tag of its own lets a motion run on a node beside a timeline, without either stopping the
// other.
constexpr int kMotionTag = 0x7fff0002;
// Sixty steps of 1/60 s must reach frame 60, although their sum as floats falls short.
constexpr float kFrameTolerance = 0.01f;

} // namespace

// The action that drives a timeline on its node.
class Timeline::Runner : public Action {
public:
    explicit Runner(Timeline* timeline) : timeline_(timeline) {}
    // The body runs before timeline_ is released, so the timeline is still there to be told.
    ~Runner() override { timeline_->onRunnerEnded(this); }

    Timeline* getTimeline() const { return timeline_; }
    // A cloned action drives its own copy of the timeline, as one timeline serves one node.
    Action* clone() const override { return make<Runner>(make<Timeline>(*timeline_)); }
    // The runner goes on after the last frame, so a later play finds it in place. It ends only
    // when it is stopped or destroyed.
    bool isDone() const override { return false; }

    float step(float dt) override
    {
        timeline_->advance(dt);
        return 0;
    }

    void stop() override
    {
        timeline_->onRunnerEnded(this);
        Action::stop();
    }

private:
    Ref<Timeline> timeline_;
};

// range_ is filled by getLastFrame, which reads storyboard_, so storyboard_ must stay declared
// before range_.
Timeline::Timeline(std::shared_ptr<const Storyboard> storyboard, std::string file)
    : storyboard_(std::move(storyboard)), file_(std::move(file)), actionTag_(kTimelineTag), range_{0, getLastFrame()}
{
    // Tracks with the same target share one actor. showUpTo relies on every target having one, as
    // it looks them up with at().
    for (const Storyboard::Animation& animation : storyboard_->animations)
        for (const Storyboard::Track& track : animation.tracks)
            if (!actors_.contains(track.target))
                actors_[track.target] = std::make_unique<Actor>();
}

// The copy takes over the place in the animation and whether it plays, but neither the node, the
// runner nor the callbacks.
Timeline::Timeline(const Timeline& other)
    : Object(other), storyboard_(other.storyboard_), file_(other.file_), actionTag_(other.actionTag_),
      range_(other.range_), frame_(other.frame_), speed_(other.speed_), nextAnimation_(other.nextAnimation_),
      active_(other.active_), paused_(other.paused_), loops_(other.loops_)
{
    for (const auto& [target, actor] : other.actors_) {
        actors_[target] = std::make_unique<Actor>(*actor);
        actors_[target]->bind(nullptr, false);
    }
}

Timeline::~Timeline() = default;

// --- The node

Timeline* Timeline::of(const Node* node)
{
    if (!node)
        return nullptr;
    if (const auto* runner = dynamic_cast<const Runner*>(node->findActionByTag(kTimelineTag)))
        return runner->getTimeline();
    // A root still has its timeline after its actions were stopped, when no runner is left to
    // find.
    const auto* root = dynamic_cast<const SceneRoot*>(node);
    return root ? root->getTimeline() : nullptr;
}

void Timeline::attachTo(Node* node)
{
    if (node == node_ || !verify(node && !node_))
        return;
    // Ends an earlier timeline with the same tag. It has to come before run, or it would stop the
    // runner just started.
    node->stopActionsByTag(actionTag_);
    node_ = node;
    bindActors();
    run();
}

void Timeline::run()
{
    // Keeps to one runner at a time, as two would advance the frame twice per step.
    if (runner_ || !node_)
        return;
    auto* runner = make<Runner>(this);
    runner_ = runner;
    node_->runAction(runner, actionTag_);
}

void Timeline::onRunnerEnded(const Runner* runner)
{
    // A runner reports both when stopped and when destroyed. By the second time a new one may have
    // started, which the old one must not clear.
    if (runner != runner_)
        return;
    runner_ = nullptr;
    active_ = false;
    // Only a root tells us when it dies; any other node is known to be alive just as long as it runs our action.
    if (!ownedByNode_)
        node_ = nullptr;
}

void Timeline::bindActors()
{
    bound_ = true;
    if (const auto root = actors_.find(Storyboard::kRoot); root != actors_.end())
        root->second->bind(node_, true);
    if (actors_.empty())
        return;
    // When several nodes share a tag, the one visited last gets the actor. A node below that
    // carries the root's number as its tag must not take the root's actor.
    node_->forEachDescendant([this](Node& node) {
        if (const auto actor = actors_.find(node.getTag()); actor != actors_.end() && actor->first != Storyboard::kRoot)
            actor->second->bind(&node, false);
    });
}

void Timeline::startMotion(Node* node, std::shared_ptr<const Storyboard> motion)
{
    auto* timeline = make<Timeline>(std::move(motion), "theme.xml");
    timeline->actionTag_ = kMotionTag;
    timeline->attachTo(node);
    timeline->playAll(true);
}

void Timeline::copyMotion(const Node& from, Node* to)
{
    // The copy keeps the motion's tag and its current frame, so it goes on from where the original
    // stands.
    if (const auto* runner = dynamic_cast<const Runner*>(from.findActionByTag(kMotionTag)))
        make<Timeline>(*runner->getTimeline())->attachTo(to);
}

// --- Playing

int Timeline::getCurrentFrame() const
{
    // A frame of 59.995 counts as 60 instead of being cut to 59.
    return int(frame_ + kFrameTolerance);
}

int Timeline::getLastFrame() const
{
    // The last animation's end is the end of all, since the animations lie in order.
    return storyboard_->animations.empty() ? 0 : storyboard_->animations.back().end;
}

std::optional<Timeline::Range> Timeline::findAnimation(std::string_view name) const
{
    for (const Storyboard::Animation& animation : storyboard_->animations)
        if (animation.name == name)
            return Range{animation.start, animation.end};
    return std::nullopt;
}

void Timeline::setOnAnimationEnd(std::string_view name, Callback callback)
{
    onEnd_[std::string(name)] = std::move(callback);
}

void Timeline::play(std::string_view name, bool loop)
{
    if (const std::optional<Range> range = findAnimation(name))
        playRange(range->start, range->end, loop);
    else
        reportMissing("animation", std::string(name) + " of " + file_);
}

void Timeline::playRange(int start, int end, bool loop)
{
    // The start is clamped first, as it is the lower bound of the end. With a last frame of 60,
    // the range 70 to 10 becomes 60 to 60.
    range_.start = std::clamp(start, 0, getLastFrame());
    range_.end = std::clamp(end, range_.start, getLastFrame());
    loops_ = loop;
    active_ = true;
    paused_ = false;
    // Tells a step that is still calling back that something else plays now.
    ++playCount_;
    run();
    rewind();
    // An animation of a single frame ends on the next step, like any other: never inside this call.
    const size_t next = nextAnimation_;
    showUpTo(frame_);
    // showUpTo has moved past whatever ends on this frame. Without going back, the next step would
    // not report that end.
    nextAnimation_ = next;
}

void Timeline::showFrame(int frame)
{
    playFrom(frame);
    pause();
}

void Timeline::stop()
{
    active_ = false;
    // Also drops the callbacks still due in the current step.
    ++playCount_;
}

void Timeline::rewind()
{
    frame_ = float(range_.start);
    const auto& animations = storyboard_->animations;
    // Because the animations are in order, the count of those that end before the range is the
    // index of the first to show. With 0 to 20 and 21 to 40, a start of 21 gives 1.
    nextAnimation_ = size_t(std::ranges::count_if(animations, [this](const auto& a) { return a.end < range_.start; }));
}

// Answers the animations that ended on the way, each of which has been shown at its last frame.
std::vector<size_t> Timeline::showUpTo(float frame)
{
    if (node_ && !bound_)
        bindActors();
    // Snaps to a whole frame when very near, so that the comparisons with starts and ends below do
    // not miss one by a rounding error.
    frame = std::abs(frame - std::round(frame)) < kFrameTolerance ? std::round(frame) : frame;

    std::vector<size_t> ended;
    for (; nextAnimation_ < storyboard_->animations.size(); ++nextAnimation_) {
        const Storyboard::Animation& animation = storyboard_->animations[nextAnimation_];
        if (frame < float(animation.start))
            break;
        // A step from 8 to 15 over animations 0 to 10 and 11 to 30 shows the first at 15, past its
        // keys and so at its last values, and then the second at 4. Without a node the ends are
        // still counted.
        if (node_)
            for (const Storyboard::Track& track : animation.tracks)
                actors_.at(track.target)->show(track, frame - float(animation.start));
        // The animation is still under way, so nextAnimation_ stays on it and the next step shows
        // it again.
        if (frame < float(animation.end))
            break;
        ended.push_back(nextAnimation_);
    }
    return ended;
}

void Timeline::advance(float dt)
{
    if (!isPlaying())
        return;
    // A callback may stop the runner and with it drop the last other reference to this timeline.
    const Ref<Timeline> self = this;
    const float wanted = frame_ + dt * kFramesPerSecond * std::max(speed_, 0.f);
    // In a range of 0 to 60, a step of one frame from 59.5 overshoots by 0.5. Frame 60 is shown
    // first, and a loop then goes on from 0.5.
    const float overshoot = wanted - float(range_.end);
    const bool finished = overshoot > -kFrameTolerance;
    frame_ = finished ? float(range_.end) : wanted;
    const std::vector<size_t> ended = showUpTo(frame_);

    if (finished && loops_) {
        rewind();
        // A range of one frame has length 0, for which fmod gives NaN. Otherwise whole rounds are
        // dropped: 70 frames over in a range of 60 leave 10.
        if (range_.end > range_.start)
            frame_ += std::fmod(std::max(overshoot, 0.f), float(range_.end - range_.start));
    } else if (finished) {
        active_ = false;
    }

    // Callbacks are copied, as they may replace themselves. Once one plays something else, the rest are out of date.
    const unsigned playCount = playCount_;
    for (const size_t index : ended) {
        const auto found = onEnd_.find(storyboard_->animations[index].name);
        if (found != onEnd_.end() && found->second && playCount == playCount_)
            Callback(found->second)();
    }
    // Comes after the callbacks of the single animations, and in a loop once per step that reaches
    // the end.
    if (const Callback callback = finished && playCount == playCount_ ? onLastFrame_ : nullptr)
        callback();
}

} // namespace engine
