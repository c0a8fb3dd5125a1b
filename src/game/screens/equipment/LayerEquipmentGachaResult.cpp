/*
 * Shows the one item out of a great or an epic box, with a shine that plays its opening part once
 * and then loops, while the icon inside the shine stays hidden until the reveal has ended.
 */
#include "game/screens/equipment/LayerEquipmentGachaResult.h"

#include "game/data/DataItem.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"

REGISTER_SCREEN(LayerEquipmentGachaResult);

void LayerEquipmentGachaResult::SetData(const ScreenData* data)
{
    const ItemIndex index = readData(data, "item_index", ItemId::None);
    const int section = readData(data, "shop_type", 0);
    engine::verify(section == kGreatBoxSection || section == kEpicBoxSection);

    gachaItemUis.front().showBox(section, index, readData(data, "item_rank", ItemRank::Normal));
    if (const auto record = requireItemRecord(index))
        setText("text_item_desc", record->itemDesc);
    setChildVisible(find("csb_shine_fx"), "icon", false);
}

void LayerEquipmentGachaResult::onRevealBegan()
{
    // The handler is set before the start, so the end of the opening part finds it in place.
    m_shine->setOnAnimationEnd("play", [this] { m_shine->play("loop", true); });
    m_shine->play("play");
}

void LayerEquipmentGachaResult::onRevealEnded()
{
    setChildVisible(find("csb_shine_fx"), "icon", true);
}
