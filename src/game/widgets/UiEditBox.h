#pragma once

#include "platform/engine/ui/EditBox.h"

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui

// An edit box fitted to two placeholders of a scene file (see the `field` component): an image that marks its place
// and a text that shows its style. It has a default text that it can return to.
class UiEditBox : public engine::ui::EditBox {
public:
    static constexpr int kDefaultMaxLength = 20;

    using EditBox::EditBox;

    // Null without a placeholder. The caller adds the box to the placeholder's parent.
    static UiEditBox* create(engine::ui::ImageView* placeholder);
    // All the steps at once: makes the box, styles it, removes the style text and adds the box beside the placeholder.
    static UiEditBox* replacePlaceholders(engine::ui::ImageView* placeholder, engine::ui::Text* style);

    // Takes the font, colour and alignment of a text widget, and its string as the default text.
    void setEditBoxFontStyle(engine::ui::Text* style);
    // Also shows it.
    void setDefaultText(const std::string& text);
    const std::string& getDefaultText() const { return m_defaultText; }
    void resetToDefaultText();

protected:
    Node* cloneSelf() const override { return engine::make<UiEditBox>(*this); }

private:
    std::string m_defaultText;
};
