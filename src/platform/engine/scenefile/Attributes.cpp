/*
 * Turns an element's attribute strings into typed values, measured against the parent's size or
 * resolved through the theme. The readers all go through text(), which marks an attribute as read;
 * the optional ones return nullopt when it is absent. finish() belongs after the last reader,
 * since it fails on whatever is still unmarked.
 */
#include "platform/engine/scenefile/Attributes.h"

#include "platform/engine/scenefile/Theme.h"

#include <algorithm>

namespace engine::scenefile {
namespace {

// y points up, so the top is 1.
constexpr std::pair<std::string_view, Vec2> kCompass[] = {
    {"c", {0.5f, 0.5f}}, {"t", {0.5f, 1}}, {"b", {0.5f, 0}}, {"l", {0, 0.5f}}, {"r", {1, 0.5f}},
    {"tl", {0, 1}},      {"tr", {1, 1}},   {"bl", {0, 0}},   {"br", {1, 0}},
};

std::optional<Vec2> compassPoint(std::string_view letters)
{
    for (const auto& [name, point] : kCompass)
        if (name == letters)
            return point;
    return std::nullopt;
}

} // namespace

// Element and theme are held by reference and must outlive this object. read_ matches the
// element's attributes by index, so none may be added or removed meanwhile.
Attributes::Attributes(const Element& element, const Theme& theme, Size parent)
    : element_(element), theme_(theme), parent_(parent), read_(element.attributes.size())
{
}

std::optional<std::string> Attributes::text(std::string_view name)
{
    for (size_t i = 0; i < read_.size(); ++i) {
        if (element_.attributes[i].first == name) {
            read_[i] = true;
            return element_.attributes[i].second;
        }
    }
    return std::nullopt;
}

std::optional<float> Attributes::number(std::string_view name)
{
    const auto value = text(name);
    // A lone number is measured against the parent's width, even if it describes a height.
    return value ? std::optional(evaluate(*value, element_, parent_.width)) : std::nullopt;
}

std::optional<bool> Attributes::flag(std::string_view name)
{
    const auto value = number(name);
    return value ? std::optional(*value != 0) : std::nullopt;
}

Vec2 Attributes::parsePair(std::string_view text) const
{
    const size_t comma = text.find(',');
    // Without a comma the whole text serves twice, so "50%" in a parent of 200 by 100 gives (100,
    // 50).
    const std::string_view second = comma == std::string_view::npos ? text : text.substr(comma + 1);
    return {evaluate(text.substr(0, comma), element_, parent_.width), evaluate(second, element_, parent_.height)};
}

std::optional<Vec2> Attributes::pair(std::string_view name)
{
    const auto value = text(name);
    return value ? std::optional(parsePair(*value)) : std::nullopt;
}

std::optional<Size> Attributes::size(std::string_view name)
{
    const auto value = pair(name);
    if (value && (value->x < 0 || value->y < 0))
        element_.fail("\"" + std::string(name) + "\" comes out negative (has the parent a size?)");
    return value ? std::optional(Size(value->x, value->y)) : std::nullopt;
}

std::optional<Rgba> Attributes::color(std::string_view name)
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    const uint32_t rgba = theme_.color(*value, element_);
    // The alpha is the lowest byte: 0xFF800040 splits into the colour 0xFF8000 and an alpha of 64.
    return Rgba(Rgb::hex(rgba >> 8), int(rgba & 0xff));
}

std::optional<Insets> Attributes::insets(std::string_view name)
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    const std::vector<std::string> sides = split(*value, ",");
    if (sides.size() != 1 && sides.size() != 2 && sides.size() != 4)
        element_.fail("\"" + std::string(name) + "\" takes 1, 2 or 4 numbers");
    // The index wraps round: "4,8" yields 4, 8, 4, 8. Three numbers would give the bottom the
    // first one, so they are refused above.
    const auto side = [&](size_t index) { return evaluate(sides[index % sides.size()], element_); };
    return Insets{side(0), side(1), side(2), side(3)};
}

std::optional<Vec2> Attributes::anchor(std::string_view name)
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    const auto point = compassPoint(*value);
    return point ? *point : parsePair(*value);
}

Vec2 Attributes::position()
{
    // Kept in a named string because the word and the offset are views into it.
    const std::string value = text("at").value_or("c");
    const std::string_view word = std::string_view(value).substr(0, value.find(' '));
    const std::optional<Vec2> edge = compassPoint(word);
    // In a parent of 800 by 600, "tl 40,-40" starts from (0, 600) and gives (40, 560). "0,120" has
    // no compass word, so all of it is the offset from the centre: (400, 420).
    const std::string_view offset = std::string_view(value).substr(edge ? word.size() : 0);
    if (!offset.empty() && offset.find(',') == std::string_view::npos)
        element_.fail("at=\"" + value + "\" should look like \"0,120\" or \"tl 40,-40\"");

    const Vec2 origin = edge.value_or(kAnchorCenter);
    return Vec2(origin.x * parent_.width, origin.y * parent_.height) + (offset.empty() ? Vec2() : parsePair(offset));
}

std::optional<int> Attributes::choice(std::string_view name, const std::vector<std::string_view>& choices)
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    const auto found = std::ranges::find(choices, *value);
    if (found == choices.end()) {
        std::string message = "\"" + std::string(name) + "\" is one of:";
        for (const std::string_view choice : choices)
            message.append(" ").append(choice);
        // Throws, so the index below is always a valid one.
        element_.fail(message);
    }
    return int(found - choices.begin());
}

void Attributes::finish() const
{
    // An attribute read only in a branch that was not taken counts as unknown too.
    for (size_t i = 0; i < read_.size(); ++i)
        if (!read_[i])
            element_.fail("<" + element_.tag + "> has no attribute \"" + element_.attributes[i].first + "\"");
}

} // namespace engine::scenefile
