#pragma once

#include "platform/engine/scenefile/Expander.h"

#include <cstdint>
#include <memory>

namespace engine {
struct Storyboard;
}

namespace engine::scenefile {

// What all scene files share: the colours, styles and motions of theme.xml, and the components beside it.
class Theme {
public:
    // Reads theme.xml and components/ from a resource folder; without them the theme is empty. Throws SceneError.
    static Theme load(const std::string& folder);

    const ElementsByName& styles() const { return styles_; }
    const ElementsByName& components() const { return components_; }

    // A theme colour, "#rrggbb" or "#rrggbbaa", as 0xRRGGBBAA.
    uint32_t color(std::string_view text, const Element& where) const;
    std::shared_ptr<const Storyboard> motion(std::string_view name, const Element& where) const;

private:
    void add(Element entry);

    std::map<std::string, uint32_t, std::less<>> colors_;
    std::map<std::string, std::shared_ptr<const Storyboard>, std::less<>> motions_;
    ElementsByName styles_;
    ElementsByName components_;
};

} // namespace engine::scenefile
