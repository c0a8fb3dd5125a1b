#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace drive {

// A path names nodes of the running scene: "LayerLobby/btn_play". Each step is a node's name, found anywhere below the
// step before; "#2" is the third child instead, and "row#2" the third shown node of that name.

// Every node that fits, nearest first.
std::vector<engine::Node*> findNodes(const std::string& path);
// The first that fits and is shown, or null.
engine::Node* findShown(const std::string& path);

// What a label or an edit box says; for any other node, the shown texts below it, joined by blanks.
std::string textOf(const engine::Node& node);

// Prints the shown nodes of a subtree with their boxes and texts.
void printTree(const engine::Node& node, std::ostream& out, int depth = 0);

} // namespace drive
