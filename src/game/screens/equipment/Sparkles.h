#pragma once

#include <memory>
#include <vector>

namespace engine {
class Node;
}

class CSpriteAnimation;

// The twinkles around a reward: one on each "node_pos_N" of a screen's "node_sub_effects".
class Sparkles {
public:
    void bind(const engine::Node* screen);
    // Each starts at a moment of its own within a second.
    void start();
    void stop();

private:
    engine::Node* m_anchors = nullptr;
    std::vector<std::shared_ptr<CSpriteAnimation>> m_effects;
};
