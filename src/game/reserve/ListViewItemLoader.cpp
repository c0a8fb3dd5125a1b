/*
 * Loads a scene file on each call and hands out a clone of its "back" widget, or the file's
 * timeline.
 */
#include "game/reserve/ListViewItemLoader.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/ui/Widget.h"

engine::ui::Widget* ListViewItemLoader::LoadListViewItem(const std::string& path)
{
    const engine::Ref<engine::Node> loaded = engine::SceneFile::load(path);
    if (!loaded)
        return nullptr;
    auto* back = requireChild<engine::ui::Widget>(loaded, "back");
    // Cloning gives the caller a widget apart from the tree held by the local reference.
    return back ? back->clone() : nullptr;
}

engine::Timeline* ListViewItemLoader::LoadActionTimeLine(const std::string& path)
{
    return engine::SceneFile::loadTimeline(path);
}
