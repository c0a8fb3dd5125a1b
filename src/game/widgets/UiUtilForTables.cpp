#include "game/widgets/UiUtil.h"

#include "game/data/UtilManager.h"

std::string UiUtil::getMapBgPath(int number)
{
    return "sprite/bg/" + std::to_string(number) + ".png";
}

engine::Rgba UiUtil::convertHexStringToColor4B(const std::string& text)
{
    return UtilManager::ConvertStringToColor4B(text);
}
