#include "platform/engine/timeline/SceneRoot.h"

namespace engine {

// The children are cloned after this, so the copy finds its nodes when it first needs them.
SceneRoot::SceneRoot(const SceneRoot& other) : Node(other)
{
    if (other._timeline)
        own(make<Timeline>(*other._timeline));
}

SceneRoot::~SceneRoot()
{
    if (_timeline)
        _timeline->_node = nullptr;
}

void SceneRoot::setTimeline(Timeline* timeline)
{
    own(timeline);
    timeline->bindActors();
}

void SceneRoot::own(Timeline* timeline)
{
    _timeline = timeline;
    timeline->_node = this;
    timeline->_ownedByNode = true;
    if (timeline->_active)
        timeline->run();
}

} // namespace engine
