#pragma once

#include <memory>

namespace engine {
struct Storyboard;
}

namespace engine::scenefile {

class Theme;
struct Element;

// Takes every <anim> out of an expanded scene and answers them as one storyboard. Elements that are animated are
// given a tag, by which a timeline finds their nodes again in any copy of the tree.
std::shared_ptr<const Storyboard> extractStoryboard(Element& scene, const Theme& theme);

// Reads a <motion> of the theme: one animation whose only target is ".".
std::shared_ptr<const Storyboard> readMotion(const Element& motion, const Theme& theme);

} // namespace engine::scenefile
