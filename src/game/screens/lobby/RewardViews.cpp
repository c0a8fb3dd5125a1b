#include "game/screens/lobby/RewardViews.h"

#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Widget.h"

void shrinkWhilePressed(engine::Node* button, engine::Node* face)
{
    using engine::ui::TouchPhase;
    constexpr float kPressedScale = 0.9f;

    auto* widget = dynamic_cast<engine::ui::Widget*>(button);
    if (!engine::verify(widget && face))
        return;
    widget->setOnTouch([face, scale = face->getScale()](engine::ui::Widget*, TouchPhase phase) {
        if (phase != TouchPhase::Moved)
            face->setScale(phase == TouchPhase::Began ? scale * kPressedScale : scale);
    });
}

void showItemIcon(const engine::Node* parent, std::string_view iconName, ItemIndex item)
{
    const auto record = ResourceManager::getInstance()->m_itemList->getData(item);
    if (engine::verify(record != nullptr))
        setChildImage(parent, iconName, record->itemIcon);
}

void showReceivedItems(const std::map<ItemIndex, int>& items, const std::string& description)
{
    std::vector<int> indexes, amounts;
    for (const auto& [index, amount] : items) {
        indexes.push_back(index);
        amounts.push_back(amount);
    }
    LayerManager::Show("LayerItemGetPopup",
                       {{"item_indexes", indexes}, {"item_amounts", amounts}, {"desc", description}});
}

void refreshHomeAfterReward()
{
    postMessage("update_home_new_mark", OutgameMenuType::Shop, OutgameMenuType::Equipment, OutgameMenuType::Ability,
                OutgameMenuType::Achievement);
    LayerBase::updateAllAssetLayers();
}
