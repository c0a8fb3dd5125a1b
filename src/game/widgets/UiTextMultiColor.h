#pragma once

#include <memory>
#include <string>

namespace engine::ui {
class Text;
}

// Shows a string with coloured runs, such as "&&00:@SKY:15&& left", on a text widget.
class UiTextMultiColor {
public:
    static std::shared_ptr<UiTextMultiColor> create(engine::ui::Text* text);

    void SetString(const std::string& text);
    engine::ui::Text* GetText() const;
};
