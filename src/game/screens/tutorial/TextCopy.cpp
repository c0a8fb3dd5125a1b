/*
 * Clones a template text into the template's own parent at the same z order and wraps the clone,
 * after detaching the copy it replaces.
 */
#include "game/screens/tutorial/TextCopy.h"

#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

void renewTextCopy(std::shared_ptr<UiTextMultiColor>& copy, const engine::ui::Text& original, std::string_view name)
{
    if (copy)
        copy->GetText()->removeFromParent();

    auto* text = static_cast<engine::ui::Text*>(original.clone());
    original.getParent()->addChild(text, original.getZOrder(), name);
    text->setVisible(true);
    copy = UiTextMultiColor::create(text);
}
