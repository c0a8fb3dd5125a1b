/*
 * Swaps a placeholder image of a scene for a text input that looks like a sample text widget.
 * replacePlaceholders runs the whole chain: create copies size, anchor and position from the
 * image, and setEditBoxFontStyle copies the look and ends by storing and showing the default text.
 */
#include "game/widgets/UiEditBox.h"

#include "game/data/UiUtil.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

UiEditBox* UiEditBox::create(engine::ui::ImageView* placeholder)
{
    if (!engine::verify(placeholder))
        return nullptr;

    auto* box = engine::make<UiEditBox>(placeholder->getBoundingBox().size, UiUtil::getInputTextBoxPath());
    // The scene file draws the frame.
    box->background().color = {};
    box->setMaxLength(kDefaultMaxLength);
    box->setAnchor(placeholder->getAnchor());
    box->setPosition(placeholder->getPosition());
    return box;
}

UiEditBox* UiEditBox::replacePlaceholders(engine::ui::ImageView* placeholder, engine::ui::Text* style)
{
    UiEditBox* box = create(placeholder);
    if (!box || !engine::verify(style))
        return nullptr;
    // Reads the style text while it is still in the scene; its removal comes after the last use.
    box->setEditBoxFontStyle(style);
    style->removeFromParent();
    placeholder->getParent()->addChild(box);
    return box;
}

void UiEditBox::setEditBoxFontStyle(engine::ui::Text* style)
{
    engine::TextStyle look = getStyle();
    look.font = style->getFont();
    // Cuts off the fraction, so a size of 24.8 becomes 24.
    look.size = std::trunc(style->getFontSize());
    look.color = style->getTextColor();
    look.hAlign = style->getAlignment();
    setStyle(look);
    setDefaultText(style->getText());
}

void UiEditBox::setDefaultText(const std::string& text)
{
    m_defaultText = text;
    resetToDefaultText();
}

void UiEditBox::resetToDefaultText()
{
    setText(m_defaultText);
}
