/*
 * Reads the rows of an upgrade list from a scene file into entries that point at their parts.
 * create stores the root and then runs initResources, which searches below it. Without a
 * "listview" there are no entries.
 */
#include "game/reserve/UpgradeListUi.h"

#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<UpgradeListUi> UpgradeListUi::create(engine::Node* root)
{
    auto list = std::make_shared<UpgradeListUi>();
    list->m_root = root;
    list->initResources();
    return list;
}

// Meant to run once for each object: entries are appended, so a second call would list every row
// twice.
void UpgradeListUi::initResources()
{
    m_listView = requireChild<engine::ui::ScrollView>(m_root, "listview");
    if (!m_listView)
        return;
    m_listView->setScrollBarWidth(0);
    for (const auto& child : m_listView->getChildren()) {
        auto entry = std::make_shared<ListviewWidget>();
        m_entries.push_back(entry);
        // Null when the row is not an image view; the entry is kept all the same.
        entry->item = dynamic_cast<engine::ui::ImageView*>(child.get());
        entry->size = child->getSize();
        entry->icon = requireChild(child.get(), "icon");
        entry->title = requireChild(child.get(), "title");
        entry->costType = requireChild(child.get(), "cost_type");
        entry->costAmount = requireChild(child.get(), "cost_amount");
        entry->upgradeButton = requireChild(child.get(), "btn_upgrade");
        entry->level = UiTextMultiColor::create(requireChild<engine::ui::Text>(child.get(), "level"));
        entry->description = UiTextMultiColor::create(requireChild<engine::ui::Text>(child.get(), "desc"));
    }
}

// One element for each entry in the same order, so a button's position is also its row's position
// in getEntries.
std::deque<engine::Node*> UpgradeListUi::getAllUpgradeButtons() const
{
    std::deque<engine::Node*> buttons;
    for (const auto& entry : m_entries)
        buttons.push_back(entry->upgradeButton);
    return buttons;
}
