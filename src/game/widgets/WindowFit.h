#pragma once

namespace engine {
class Node;
}

// Makes a list of an out-game screen higher by as much as the window is higher than the design.
void stretchToWindowHeight(engine::Node* list);
