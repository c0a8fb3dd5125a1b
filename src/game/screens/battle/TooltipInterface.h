#pragma once

namespace engine {
class Node;
}

// A panel of the battle screen that the player sees while holding its button.
class TooltipInterface {
public:
    virtual ~TooltipInterface() = default;

    virtual void showTooltip() = 0;
    virtual void hideTooltip() = 0;
    virtual bool isShowing() const = 0;
    virtual engine::Node* getNode() const = 0;
};
