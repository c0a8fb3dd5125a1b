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
constexpr int kMotionTag = 0x7fff0002;
// Sixty steps of 1/60 s must reach frame 60, although their sum as floats falls short.
constexpr float kFrameTolerance = 0.01f;

} // namespace

// The action that drives a timeline on its node.
class Timeline::Runner : public Action {
public:
    explicit Runner(Timeline* timeline) : _timeline(timeline) {}
    ~Runner() override { _timeline->onRunnerEnded(this); }

    Timeline* getTimeline() const { return _timeline; }
    Action* clone() const override { return make<Runner>(make<Timeline>(*_timeline)); }
    bool isDone() const override { return false; }

    float step(float dt) override
    {
        _timeline->advance(dt);
        return 0;
    }

    void stop() override
    {
        _timeline->onRunnerEnded(this);
        Action::stop();
    }

private:
    Ref<Timeline> _timeline;
};

Timeline::Timeline(std::shared_ptr<const Storyboard> storyboard, std::string file)
    : _storyboard(std::move(storyboard)), _file(std::move(file)), _actionTag(kTimelineTag), _range{0, getLastFrame()}
{
    for (const Storyboard::Animation& animation : _storyboard->animations)
        for (const Storyboard::Track& track : animation.tracks)
            if (!_actors.contains(track.target))
                _actors[track.target] = std::make_unique<Actor>();
}

Timeline::Timeline(const Timeline& other)
    : Object(other), _storyboard(other._storyboard), _file(other._file), _actionTag(other._actionTag),
      _range(other._range), _frame(other._frame), _speed(other._speed), _nextAnimation(other._nextAnimation),
      _active(other._active), _paused(other._paused), _loops(other._loops)
{
    for (const auto& [target, actor] : other._actors) {
        _actors[target] = std::make_unique<Actor>(*actor);
        _actors[target]->bind(nullptr, false);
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
    const auto* root = dynamic_cast<const SceneRoot*>(node);
    return root ? root->getTimeline() : nullptr;
}

void Timeline::attachTo(Node* node)
{
    if (node == _node || !verify(node && !_node))
        return;
    node->stopActionsByTag(_actionTag);
    _node = node;
    bindActors();
    run();
}

void Timeline::run()
{
    if (_runner || !_node)
        return;
    auto* runner = make<Runner>(this);
    _runner = runner;
    _node->runAction(runner, _actionTag);
}

void Timeline::onRunnerEnded(const Runner* runner)
{
    if (runner != _runner)
        return;
    _runner = nullptr;
    _active = false;
    // Only a root tells us when it dies; any other node is known to be alive just as long as it runs our action.
    if (!_ownedByNode)
        _node = nullptr;
}

void Timeline::bindActors()
{
    _bound = true;
    if (const auto root = _actors.find(Storyboard::kRoot); root != _actors.end())
        root->second->bind(_node, true);
    if (_actors.empty())
        return;
    _node->forEachDescendant([this](Node& node) {
        if (const auto actor = _actors.find(node.getTag()); actor != _actors.end() && actor->first != Storyboard::kRoot)
            actor->second->bind(&node, false);
    });
}

void Timeline::startMotion(Node* node, std::shared_ptr<const Storyboard> motion)
{
    auto* timeline = make<Timeline>(std::move(motion), "theme.xml");
    timeline->_actionTag = kMotionTag;
    timeline->attachTo(node);
    timeline->playAll(true);
}

void Timeline::copyMotion(const Node& from, Node* to)
{
    if (const auto* runner = dynamic_cast<const Runner*>(from.findActionByTag(kMotionTag)))
        make<Timeline>(*runner->getTimeline())->attachTo(to);
}

// --- Playing

int Timeline::getCurrentFrame() const
{
    return int(_frame + kFrameTolerance);
}

int Timeline::getLastFrame() const
{
    return _storyboard->animations.empty() ? 0 : _storyboard->animations.back().end;
}

std::optional<Timeline::Range> Timeline::findAnimation(std::string_view name) const
{
    for (const Storyboard::Animation& animation : _storyboard->animations)
        if (animation.name == name)
            return Range{animation.start, animation.end};
    return std::nullopt;
}

void Timeline::setOnAnimationEnd(std::string_view name, Callback callback)
{
    _onEnd[std::string(name)] = std::move(callback);
}

void Timeline::play(std::string_view name, bool loop)
{
    if (const std::optional<Range> range = findAnimation(name))
        playRange(range->start, range->end, loop);
    else
        reportMissing("animation", std::string(name) + " of " + _file);
}

void Timeline::playRange(int start, int end, bool loop)
{
    _range.start = std::clamp(start, 0, getLastFrame());
    _range.end = std::clamp(end, _range.start, getLastFrame());
    _loops = loop;
    _active = true;
    _paused = false;
    ++_playCount;
    run();
    rewind();
    // An animation of a single frame ends on the next step, like any other: never inside this call.
    const size_t next = _nextAnimation;
    showUpTo(_frame);
    _nextAnimation = next;
}

void Timeline::showFrame(int frame)
{
    playFrom(frame);
    pause();
}

void Timeline::stop()
{
    _active = false;
    ++_playCount;
}

void Timeline::rewind()
{
    _frame = float(_range.start);
    const auto& animations = _storyboard->animations;
    _nextAnimation = size_t(std::ranges::count_if(animations, [this](const auto& a) { return a.end < _range.start; }));
}

// Answers the animations that ended on the way, each of which has been shown at its last frame.
std::vector<size_t> Timeline::showUpTo(float frame)
{
    if (_node && !_bound)
        bindActors();
    frame = std::abs(frame - std::round(frame)) < kFrameTolerance ? std::round(frame) : frame;

    std::vector<size_t> ended;
    for (; _nextAnimation < _storyboard->animations.size(); ++_nextAnimation) {
        const Storyboard::Animation& animation = _storyboard->animations[_nextAnimation];
        if (frame < float(animation.start))
            break;
        if (_node)
            for (const Storyboard::Track& track : animation.tracks)
                _actors.at(track.target)->show(track, frame - float(animation.start));
        if (frame < float(animation.end))
            break;
        ended.push_back(_nextAnimation);
    }
    return ended;
}

void Timeline::advance(float dt)
{
    if (!isPlaying())
        return;
    const Ref<Timeline> self = this;
    const float wanted = _frame + dt * kFramesPerSecond * std::max(_speed, 0.f);
    const float overshoot = wanted - float(_range.end);
    const bool finished = overshoot > -kFrameTolerance;
    _frame = finished ? float(_range.end) : wanted;
    const std::vector<size_t> ended = showUpTo(_frame);

    if (finished && _loops) {
        rewind();
        if (_range.end > _range.start)
            _frame += std::fmod(std::max(overshoot, 0.f), float(_range.end - _range.start));
    } else if (finished) {
        _active = false;
    }

    // Callbacks are copied, as they may replace themselves. Once one plays something else, the rest are out of date.
    const unsigned playCount = _playCount;
    for (const size_t index : ended) {
        const auto found = _onEnd.find(_storyboard->animations[index].name);
        if (found != _onEnd.end() && found->second && playCount == _playCount)
            Callback(found->second)();
    }
    if (const Callback callback = finished && playCount == _playCount ? _onLastFrame : nullptr)
        callback();
}

} // namespace engine
