/*
 * Feeds the items and ranks of ten opened boxes, given as two parallel arrays, to the popup's
 * cells and runs the shine once the reveal begins.
 */
#include "game/screens/equipment/LayerEquipmentGachaMultiResult.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"

REGISTER_SCREEN(LayerEquipmentGachaMultiResult);

void LayerEquipmentGachaMultiResult::SetData(const ScreenData* data)
{
    const std::vector<int> indexes = readData(data, "item_indexes", std::vector<int>());
    const std::vector<int> ranks = readData(data, "item_ranks", std::vector<int>());
    const int section = readData(data, "shop_type", 0);
    // Entry n of both arrays describes box n, and this popup expects the epic box section only.
    engine::verify(section == kEpicBoxSection);
    engine::verify(indexes.size() == kBoxCount && ranks.size() == kBoxCount);

    for (int box = 0; box < kBoxCount; ++box) {
        engine::Node* cell = find(formatText("node_item_%d", box));
        if (!cell)
            continue;
        // A cell shows only if both arrays reach it, so neither is read past its end: with 10
        // items and 8 ranks, cells 8 and 9 are hidden.
        cell->setVisible(box < std::ssize(indexes) && box < std::ssize(ranks));
        if (cell->isVisible())
            gachaItemUis[box].showBox(section, indexes[box], static_cast<ItemRank>(ranks[box]));
    }
}

void LayerEquipmentGachaMultiResult::onRevealBegan()
{
    m_shine->play("play", true);
}
