#pragma once

#include <memory>
#include <string_view>

namespace engine::ui {
class Text;
}

class UiTextMultiColor;

// Puts a fresh, visible copy of a hidden template text beside it, in place of the copy that `copy` holds.
void renewTextCopy(std::shared_ptr<UiTextMultiColor>& copy, const engine::ui::Text& original, std::string_view name);
