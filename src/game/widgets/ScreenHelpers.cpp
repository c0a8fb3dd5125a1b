#include "game/widgets/ScreenHelpers.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CSoundManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string screen_detail::format(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);

    std::string text(std::max(length, 0), '\0');
    va_start(arguments, pattern);
    std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
    va_end(arguments);
    return text;
}

void screen_detail::reportMissingNode(const engine::Node* parent, std::string_view name)
{
    std::string path(name);
    for (const engine::Node* node = parent; node; node = node->getParent()) {
        if (!node->getName().empty())
            path = node->getName() + "/" + path;
    }
    const bool isOfAnotherKind = parent && parent->findChild(name);
    engine::reportMissing("node", isOfAnotherKind ? path + " (it is of another kind)" : path);
}

std::string uiText(const std::string& key)
{
    return ResourceManager::GetUiString(key);
}

std::string withCommas(int number)
{
    return __UsefulFunction::getStringWithCommaFromNumber(number);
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
