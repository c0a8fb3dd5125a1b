#pragma once

#include "platform/engine/scene/Object.h"

#include <vector>

namespace engine {

class Action;
class Node;

// Steps the actions of every node that has some. The nodes own their actions; this only knows whom to visit.
class ActionRunner {
public:
    void watch(Node& node);
    void forget(Node& node);
    void tick(float dt);

private:
    void step(Node& node, float dt);
    void dropIdleNodes();

    std::vector<Node*> nodes_; // null where a node has died
    std::vector<Ref<Action>> stepping_;
};

} // namespace engine
