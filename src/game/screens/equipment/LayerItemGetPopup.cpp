/*
 * Shows received items in one of several prepared layouts. SetupKanvoScene makes an icon and an
 * effect for each cell of the layouts it finds. SetData picks a layout by the number of items and
 * fills its icons, hiding the cells left over; OnEnter then shows that layout and starts the
 * effects in turn. SetData has to come before OnEnter, since itemCount selects the layout in both.
 */
#include "game/screens/equipment/LayerItemGetPopup.h"

#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ItemIcon2.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerItemGetPopup);

namespace {

constexpr int kMaxItemCount = 12;
constexpr int kLargestExactLayout = 7;
constexpr int kLayoutKeys[] = {1, 2, 3, 4, 5, 6, kLargestExactLayout, kMaxItemCount};

constexpr int kAppearRate = 30;
// In step with the cells' pop in the scene file's "show".
constexpr float kFirstAppearDelay = 13.0f / 60;
// Cell n begins after (13 + 4n) / 60 seconds: cell 0 after about 0.22 and cell 11 after 0.95.
constexpr float kAppearInterval = 4.0f / 60;

} // namespace

// Up to seven items get a layout of their own size, and 8 to 12 share the one with twelve cells,
// so 9 gives 12. A count above twelve gives 0, for which there is no layout.
int LayerItemGetPopup::getUiKey(int count)
{
    if (!engine::verify(count <= kMaxItemCount))
        return 0;
    return count <= kLargestExactLayout ? count : kMaxItemCount;
}

void LayerItemGetPopup::SetupKanvoScene()
{
    subEffects.bind(this);
    maxItemCount = kMaxItemCount;
    for (const int key : kLayoutKeys) {
        engine::Node* layout = findChild(formatText("node_for_%d", key));
        // The keys are tried from small to large, and those after the first missing layout are not
        // bound.
        if (!layout)
            break;
        bindLayout(key, layout);
    }
    onClick("auto_back", [this] { onButtonClose(); });
}

void LayerItemGetPopup::bindLayout(int key, engine::Node* layout)
{
    layoutNodes[key] = layout;
    for (int index = 0; index < key; ++index) {
        const engine::Node* cell = layout->findChild(formatText("node_item_%d", index));
        if (!cell) {
            engine::stopApplication(formatText("%s lacks cell %d", layout->getName(), index));
            return;
        }
        auto icon = ItemIcon2::create(requireChild(cell, "csb_item_icon"));
        icon->setItemCountVisibleMode(true, true);
        icon->setItemLevelVisibleMode(false);
        itemUis[key].push_back({icon, CSpriteAnimation::create(requireChild(cell, "node_effect"),
                                                               SpriteAniType::EnergyField7, kAppearRate)});
    }
}

void LayerItemGetPopup::SetData(const ScreenData* data)
{
    const std::vector<int> none;
    const std::vector<int> indexes = readData(data, "item_indexes", none);
    const std::vector<int> amounts = readData(data, "item_amounts", none);
    std::vector<int> ranks = readData(data, "item_ranks", none);
    // Ranks may be left out: missing ones become Normal and surplus ones are cut, so each item has
    // a rank to read below.
    ranks.resize(indexes.size(), toInt(ItemRank::Normal));

    // Cleared first, so that a mismatch leaves a count that selects no layout instead of the
    // previous reward's.
    itemCount = 0;
    if (indexes.size() != amounts.size()) {
        engine::stopApplication("a reward needs as many amounts as items");
        return;
    }
    // More than twelve items are cut to the first twelve.
    itemCount = engine::verify(std::ssize(indexes) <= maxItemCount) ? static_cast<int>(indexes.size()) : maxItemCount;

    // With no items the key is 0, for which the map creates an empty list, and the loop does
    // nothing.
    for (int index = 0; const ItemUi& cell : itemUis[getUiKey(itemCount)]) {
        cell.icon->getNode()->setVisible(index < itemCount);
        if (index < itemCount)
            cell.icon->setData(indexes[index], amounts[index], 0, static_cast<ItemRank>(ranks[index]));
        ++index;
    }

    // The presence of "desc" decides whether the line is shown, not its content.
    setShown("text_desc", findData(data, "desc") != nullptr);
    setText("text_desc", readData(data, "desc", ""));
}

void LayerItemGetPopup::OnEnter()
{
    playSound("item_get.mp3");
    subEffects.start();
    revealItems();

    // The back key works again only after "show" has ended, which is also when the loop begins.
    setBackKeyEnabled(false);
    playBlocking("show", [this] {
        setBackKeyEnabled(true);
        Play("loop", true);
    });
}

void LayerItemGetPopup::revealItems()
{
    const int shownKey = getUiKey(itemCount);
    for (const auto& [key, layout] : layoutNodes)
        layout->setVisible(key == shownKey);

    float delay = kFirstAppearDelay;
    for (const ItemUi& cell : itemUis[shownKey]) {
        cell.appearEffect->stopAndHide();
        // Cells that SetData hid get no effect. They come last in the layout, so with 9 items in
        // twelve cells the first nine still follow each other evenly.
        if (cell.icon->getNode()->isVisible())
            CallFuncAfterDelay([effect = cell.appearEffect.get()] { effect->playOnce(); }, delay);
        delay += kAppearInterval;
    }
}

// The back key hides the popup without its closing animation, and the sign-in screen waits for this message.
void LayerItemGetPopup::OnHide()
{
    stopAllActions(); // effects that have not begun yet
    subEffects.stop();
    postMessage("item_get_layer_is_closed");
}
