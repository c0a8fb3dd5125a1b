#pragma once

#include <string>

namespace engine {
class Timeline;
namespace ui {
class Widget;
}
} // namespace engine

// Loads the template of a list item, the widget "back" of a scene file, and that file's timeline.
class ListViewItemLoader {
public:
    // A copy, without a parent; null when the file or its "back" is missing.
    static engine::ui::Widget* LoadListViewItem(const std::string& path);
    static engine::Timeline* LoadActionTimeLine(const std::string& path);
};
