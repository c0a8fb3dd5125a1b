/*
 * Makes map background paths and colours from plain values, so 7 gives "sprite/bg/7.png" and
 * "FF0000" gives red.
 */
#include "game/widgets/UiUtil.h"

#include <sstream>

std::string UiUtil::getMapBgPath(int number)
{
    return "sprite/bg/" + std::to_string(number) + ".png";
}

engine::Rgba UiUtil::convertHexStringToColor4B(const std::string& text)
{
    int value = 0;
    std::istringstream(text) >> std::hex >> value;
    return engine::Rgb::hex(static_cast<std::uint32_t>(value));
}
