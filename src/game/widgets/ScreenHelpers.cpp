/*
 * Gives screens one-line access to sounds and to named children. The setters go through
 * requireChild, which reports a missing or wrongly typed node through this code, so callers can go
 * on without a check of their own.
 */
#include "game/widgets/ScreenHelpers.h"

#include "game/managers/CSoundManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

void screen_detail::reportMissingNode(const engine::Node* parent, std::string_view name)
{
    std::string path(name);
    // Climbs to the root and puts names in front: "text" in "panel" in "root" becomes
    // "root/panel/text". Nodes without a name are skipped.
    for (const engine::Node* node = parent; node; node = node->getParent()) {
        if (!node->getName().empty())
            path = node->getName() + "/" + path;
    }
    // Searches again without the cast, to tell a wrong type from an absent node.
    const bool isOfAnotherKind = parent && parent->findChild(name);
    engine::reportMissing("node", isOfAnotherKind ? path + " (it is of another kind)" : path);
}

void playSound(const std::string& fileName)
{
    CSoundManager::getInstance()->playEffect(fileName, false, 1.0f);
}

void playButtonSound()
{
    playSound("global_btn_effect.mp3");
}

void setChildText(const engine::Node* parent, std::string_view name, const std::string& text)
{
    if (auto* label = requireChild<engine::ui::Text>(parent, name))
        label->setText(text);
}

void setChildImage(const engine::Node* parent, std::string_view name, const std::string& path)
{
    if (auto* image = requireChild<engine::ui::ImageView>(parent, name))
        image->setPicture(path);
}

void setChildVisible(const engine::Node* parent, std::string_view name, bool visible)
{
    if (auto* node = requireChild(parent, name))
        node->setVisible(visible);
}
