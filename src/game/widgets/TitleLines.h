#pragma once

#include <string_view>

namespace engine {
class Node;
}

// Moves "title_line_l" and "title_line_r" to either side of their sibling, a label whose width depends on the language.
void placeTitleLines(const engine::Node* screen, std::string_view labelName);
