/*
 * Looks up the item index from the screen data and fills in its name, icon, description and owned
 * amount. Only scrolls and the two master materials are accepted; any other index stops the
 * application before a text is set.
 */
#include "game/screens/equipment/LayerMaterialInfo.h"

#include "game/data/DataItem.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerMaterialInfo);

void LayerMaterialInfo::SetData(const ScreenData* data)
{
    const ItemIndex index = readData(data, "item_index", ItemId::None);
    if (!ItemId::isScroll(index) && index != ItemId::MasterMaterial && index != ItemId::RareMasterMaterial) {
        engine::stopApplication(formatText("item %d is no material", index));
        return;
    }
    // Without a record the popup's texts and picture are left as they were.
    if (const auto record = requireItemRecord(index)) {
        setText("text_item_name", record->itemName);
        setImage("item_icon", record->itemIcon);
        setText("text_quantity", formatText("%s: %d", uiText("QUANTITY"), ownedAmount(index)));
        setText("text_info", record->itemDesc);
    }
}
