#pragma once

namespace engine {
class Node;
class Timeline;
} // namespace engine

// The base of widgets that drive one node of a screen, a nested scene file, and that node's timeline.
class UiComponentBase {
public:
    virtual ~UiComponentBase() = default;

    // Each logs an assertion line when it answers null.
    virtual engine::Node* GetNode() const;
    virtual engine::Timeline* GetTimeline() const;
    virtual void loadCsb(engine::Node* node);

protected:
    engine::Node* m_node = nullptr;
    engine::Timeline* m_timeline = nullptr;
};
