#include "platform/engine/timeline/SceneRoot.h"

namespace engine {

// The children are cloned after this, so the copy finds its nodes when it first needs them.
SceneRoot::SceneRoot(const SceneRoot& other) : Node(other)
{
    if (other.timeline_)
        own(make<Timeline>(*other.timeline_));
}

SceneRoot::~SceneRoot()
{
    if (timeline_)
        timeline_->node_ = nullptr;
}

void SceneRoot::setTimeline(Timeline* timeline)
{
    own(timeline);
    timeline->bindActors();
}

void SceneRoot::own(Timeline* timeline)
{
    timeline_ = timeline;
    timeline->node_ = this;
    timeline->ownedByNode_ = true;
    if (timeline->active_)
        timeline->run();
}

} // namespace engine
