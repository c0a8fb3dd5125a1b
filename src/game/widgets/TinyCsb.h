#pragma once

#include <memory>
#include <string>

namespace engine {
class Node;
class Timeline;
} // namespace engine

// Loads a scene file into a parent, which owns the node from then on, and remembers the node and its timeline.
class TinyCsb {
public:
    // With `autoPlay` the whole timeline loops.
    TinyCsb(const std::string& path, engine::Node* parent, bool autoPlay);
    static std::shared_ptr<TinyCsb> create(const std::string& path, engine::Node* parent, bool autoPlay);

    // Each logs an assertion line when it answers null.
    engine::Node* GetNode() const;
    engine::Timeline* GetTimeline() const;

private:
    engine::Node* m_node = nullptr;
    engine::Timeline* m_timeline = nullptr;
};
