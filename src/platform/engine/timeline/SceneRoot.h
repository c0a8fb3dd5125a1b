#pragma once

#include "platform/engine/timeline/Timeline.h"

namespace engine {

// The top node of a loaded scene file. It keeps the file's timeline for as long as it lives, even when its actions
// are stopped, and a clone of it gets a timeline of its own.
class SceneRoot : public Node {
public:
    SceneRoot() = default;
    SceneRoot(const SceneRoot& other);
    ~SceneRoot() override;

    Timeline* getTimeline() const { return timeline_; }
    // Binds the timeline to the nodes below, so it comes after them.
    void setTimeline(Timeline* timeline);

protected:
    Node* cloneSelf() const override { return make<SceneRoot>(*this); }

private:
    void own(Timeline* timeline);

    Ref<Timeline> timeline_;
};

} // namespace engine
