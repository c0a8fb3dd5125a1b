/*
 * Creates captioned buttons as shared pointers and writes a caption into the child named "text".
 */
#include "game/shell/UiCommonLongButton.h"

#include "game/widgets/ScreenHelpers.h"

std::shared_ptr<UiCommonLongButton> UiCommonLongButton::create(engine::Node* node)
{
    return std::make_shared<UiCommonLongButton>(node);
}

void UiCommonLongButton::setButtonText(const std::string& text)
{
    setChildText(m_node, "text", text);
}
