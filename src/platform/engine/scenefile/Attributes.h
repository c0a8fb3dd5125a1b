#pragma once

#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::scenefile {

class Theme;
struct Element;

// Reads the attributes of one expanded element as typed values, and notices those that nobody asked for.
class Attributes {
public:
    // Percentages refer to `parent`.
    Attributes(const Element& element, const Theme& theme, Size parent);

    const Element& element() const { return element_; }
    Size parent() const { return parent_; }

    std::optional<std::string> text(std::string_view name);
    std::optional<float> number(std::string_view name);
    std::optional<bool> flag(std::string_view name);
    // "x,y", or one number for both.
    std::optional<Vec2> pair(std::string_view name);
    std::optional<Size> size(std::string_view name);
    std::optional<Rgba> color(std::string_view name);
    // "4" for all sides, "4,8" for the sides and then top and bottom, or "left,top,right,bottom".
    std::optional<Insets> insets(std::string_view name);
    // Letters ("c", "t", "bl" ...) or "x,y", as a point of the unit square.
    std::optional<Vec2> anchor(std::string_view name);
    // The place that "at" names, in the parent's space.
    Vec2 position();
    // The index of the value among the choices.
    std::optional<int> choice(std::string_view name, const std::vector<std::string_view>& choices);

    // Fails on the first attribute that was never read.
    void finish() const;

private:
    Vec2 parsePair(std::string_view text) const;

    const Element& element_;
    const Theme& theme_;
    Size parent_;
    std::vector<bool> read_;
};

} // namespace engine::scenefile
