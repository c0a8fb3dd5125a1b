#pragma once

#include <string>

namespace engine {
class Node;
}
class ItemDb;

// How a runestone reads, on the creation screen and in the info popup alike.
namespace RunestoneView {

// Fills two texts below `parent` with the lines of the description.
void showDescription(const engine::Node* parent, const char* firstLine, const char* secondLine,
                     const ItemDb& runestone);
// Fills "text_skill_type", "text_info_0" and "text_info_1".
void showSkill(const engine::Node* panel, const ItemDb& runestone);
// Shows the markup of UiTextMultiColor on a text that is white otherwise.
void showMarkup(const engine::Node* parent, const char* name, const std::string& markup);

} // namespace RunestoneView
