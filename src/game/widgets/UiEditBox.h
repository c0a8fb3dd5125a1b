#pragma once

#include "platform/engine/ui/EditBox.h"

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui

// An edit box fitted to two placeholders of a scene file, with a default text that it can return to.
class UiEditBox : public engine::ui::EditBox {
public:
    static UiEditBox* create(engine::ui::ImageView* placeholder);

    void setEditBoxFontStyle(engine::ui::Text* style);
    void setDefaultText(const std::string& text);
    void resetToDefaultText();
};
