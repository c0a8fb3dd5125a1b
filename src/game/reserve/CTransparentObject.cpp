/*
 * Turns the first number group of a description's detail text into a rectangle, point or colour.
 * init copies the description and parses it once, storing the value in the member that matches the
 * sub-type; the getters then check the sub-type through isKind before they return that member.
 */
#include "game/reserve/CTransparentObject.h"

#include "game/reserve/DetailText.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// The numbers of a group; missing ones are 0.
std::vector<int> numbers(std::string_view group, std::size_t count)
{
    std::vector<int> values;
    std::size_t start = 0;
    // For "10,20" and a count of 4, the first pass reads 10 and moves start to 3, and the second
    // reads 20, finds no comma and sets start to 6, past the end. The remaining passes add 0, and
    // the size check keeps substr from throwing.
    while (values.size() < count) {
        const std::size_t comma = group.find(',', start);
        values.push_back(start <= group.size() ? DetailText::readInteger(group.substr(start, comma - start)) : 0);
        start = comma == std::string_view::npos ? group.size() + 1 : comma + 1;
    }
    return values;
}

std::uint8_t channel(int value)
{
    // Without the clamp 300 would wrap to 44 instead of stopping at 255.
    return std::uint8_t(std::clamp(value, 0, 255));
}

} // namespace

void CTransparentObject::init(const ImageResource& resource)
{
    m_resource = std::make_unique<ImageResource>();
    *m_resource = resource;
    parseDetailInfo();
}

void CTransparentObject::parseDetailInfo()
{
    const auto groups = DetailText(m_resource->detailText).groups();
    // Every group must contain a comma, even though only the first one is read below.
    for (std::string_view group : groups)
        if (group.find(',') == std::string_view::npos)
            return engine::stopApplication("a value group of a description without a comma");
    if (groups.empty())
        return;

    // Four numbers are always produced, so each case can index its values even when the group is
    // shorter.
    const auto values = numbers(groups.front(), 4);
    switch (m_resource->subType) {
    case RECT: m_rect = {float(values[0]), float(values[1]), float(values[2]), float(values[3])}; break;
    case POINT: m_point = {float(values[0]), float(values[1])}; break;
    case COLOR_RGB: m_color3 = {channel(values[0]), channel(values[1]), channel(values[2])}; break;
    case COLOR_RGBA: m_color4 = {channel(values[0]), channel(values[1]), channel(values[2]), channel(values[3])}; break;
    default: break;
    }
}

bool CTransparentObject::isKind(ValueKind kind) const
{
    // A getter called before init also ends up here with no description and stops the application.
    if (m_resource && m_resource->subType == kind)
        return true;
    engine::stopApplication("a value of another kind than the description holds");
    return false;
}

engine::Rect CTransparentObject::getRect() const
{
    return isKind(RECT) ? m_rect : engine::Rect{};
}

engine::Vec2 CTransparentObject::getVec2() const
{
    return isKind(POINT) ? m_point : engine::Vec2{};
}

engine::Size CTransparentObject::getSize()
{
    if (!isKind(POINT))
        return {};
    // A size has no sub-type of its own: it is a point read as width and height.
    m_size = {m_point.x, m_point.y};
    return m_size;
}

engine::Rgb CTransparentObject::getColor3B() const
{
    return isKind(COLOR_RGB) ? m_color3 : engine::Rgb{0, 0, 0};
}

engine::Rgba CTransparentObject::getColor4B() const
{
    return isKind(COLOR_RGBA) ? m_color4 : engine::Rgba{0, 0, 0, 0};
}
