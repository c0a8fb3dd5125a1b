/*
 * Shows what a chest may hold in a frame made for exactly that many items. SetupKanvoScene
 * collects the frames, keyed by their number of cells. SetData takes four parallel arrays, shows
 * the frame whose key equals their length, puts it at the touched point and fills its cells.
 * OnEnter keeps the back key off until the opening animation has ended.
 */
#include "game/screens/equipment/LayerGachaItemTooltip.h"

#include "game/core/CEnv.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerGachaItemTooltip);

namespace {

constexpr float kAmountFontSize = 22;
constexpr float kRangeFontSize = 19;

} // namespace

void LayerGachaItemTooltip::SetupKanvoScene()
{
    // The search ends at the first missing number, so frames must be numbered without gaps: after
    // popup_1 and popup_2, a popup_4 would not be found.
    for (size_t count = 1; const engine::Node* frame = findChild(formatText("popup_%zu", count)); ++count) {
        ItemSetUi& set = itemSetUis[count];
        set.items = requireChild(frame, "items");
        setChildText(set.items, "text", uiText("CONTAINED_ITEMS"));
        for (size_t index = 0; index < count; ++index)
            set.cells.emplace_back(requireChild(set.items, formatText("node_item_%zu", index)));
    }
    onClick("auto_back", [this] { closeAnimated(); });
}

void LayerGachaItemTooltip::SetData(const ScreenData* data)
{
    const std::vector<int> none;
    const std::vector<int> indexes = readData(data, "item_indexes", none);
    const std::vector<int> least = readData(data, "min_item_counts", none);
    const std::vector<int> most = readData(data, "max_item_counts", none);
    const std::vector<int> ranks = readData(data, "item_ranks", none);
    // The arrays share one index below, so lengths that differ end here, before a frame is
    // changed.
    if (least.size() != indexes.size() || most.size() != indexes.size() || ranks.size() != indexes.size()) {
        engine::stopApplication("a chest's contents need two amounts and a rank for each item");
        return;
    }

    for (auto& [count, set] : itemSetUis) {
        // If no frame has that many cells, all of them stay hidden.
        set.items->setVisible(count == indexes.size());
        if (count != indexes.size())
            continue;
        place(set.items, {readData(data, "pos_x", 0.0f), readData(data, "pos_y", 0.0f)});
        for (size_t index = 0; index < count; ++index) {
            if (const auto record = requireItemRecord(indexes[index]))
                set.cells[index].showDesign(*record, static_cast<ItemRank>(ranks[index]));
            showAmount(set.cells[index], least[index], most[index]);
        }
    }
}

// The list opens upwards and towards the middle of the window, and stays below its top edge.
void LayerGachaItemTooltip::place(engine::Node* items, engine::Vec2 worldPoint)
{
    const engine::Size window = engine::Engine::get().getSceneSize();
    // The anchor's y is 0, so this is the list's lower edge: in a window 1000 high, a list 300
    // high touched at 850 comes down to 700.
    worldPoint.y = std::min(worldPoint.y, window.height - items->getSize().height);
    items->setAnchor({worldPoint.x <= window.width / 2 ? 0.0f : 1.0f, 0});
    // Both tests above work in window coordinates. The layer's offset comes off last, as taking it
    // off earlier would shift their limits.
    items->setPosition(worldPoint - CEnv::getInstance()->getLayerOriginOffsetForInGame());
}

void LayerGachaItemTooltip::showAmount(const ItemSlotUi& cell, int least, int most)
{
    auto* text = requireChild<engine::ui::Text>(cell.rankBg, "text_count");
    // A range is longer and gets the smaller font: 5 and 5 give "x5" at size 22, while 5 and 10
    // give "x5~10" at 19.
    text->setFontSize(least == most ? kAmountFontSize : kRangeFontSize);
    text->setText(least == most ? formatText("x%d", least) : formatText("x%d~%d", least, most));
}

void LayerGachaItemTooltip::OnEnter()
{
    setBackKeyEnabled(false);
    playBlocking("show", [this] { setBackKeyEnabled(true); });
}
