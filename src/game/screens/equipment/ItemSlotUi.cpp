/*
 * Finds the parts of an item square under its scene node and fills them from an item. The
 * background and the picture are required; the level, the score and the marks may be null and are
 * tested before use. The square keeps a plain pointer to the item it shows, so the item must
 * outlive that use.
 */
#include "game/screens/equipment/ItemSlotUi.h"

#include "game/data/ItemDb.h"
#include "game/data/UiUtil.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

using engine::ui::ImageView;
using engine::ui::PictureSource;
using engine::ui::Text;

ItemSlotUi::ItemSlotUi(engine::Node* slot)
    : slotNode(dynamic_cast<engine::ui::Widget*>(slot)), rankBg(requireChild<ImageView>(slot, "rank_bg")),
      itemIcon(rankBg->findChild<ImageView>("item_icon")), levelText(rankBg->findChild<Text>("text_lv")),
      scoreText(rankBg->findChild<Text>("text_score")), newMark(rankBg->findChild("new_mark")),
      enchantIcon(rankBg->findChild("icon_enchant"))
{
    // The picture goes by one of two names, and only this second lookup insists on finding it.
    if (!itemIcon)
        itemIcon = requireChild<ImageView>(rankBg, "img_item_icon");
}

void ItemSlotUi::show(ItemDb& item)
{
    itemDb = &item;
    showDesign(*item.item_data, item.rank);
    if (levelText)
        levelText->setText(formatText("Lv.%d", item.level));
    if (scoreText)
        scoreText->setText(formatText("%d", item.calculateScore().score));
    if (newMark)
        newMark->setVisible(item.is_new);
    if (enchantIcon)
        enchantIcon->setVisible(item.enchanted_option != enOptionType::None);
}

void ItemSlotUi::showDesign(const DataItem& record, ItemRank rank)
{
    rankBg->setVisible(true);
    rankBg->setPicture(UiUtil::getItemRankBgPath(rank), PictureSource::Frame);
    itemIcon->setPicture(itemPicturePath(record, rank), PictureSource::Frame);
}

void ItemSlotUi::hold(ItemDb* item)
{
    // Set for null too, so that clearNewMark can't reach the item held before.
    itemDb = item;
    rankBg->setVisible(item != nullptr);
    slotNode->setTouchEnabled(item != nullptr);
    if (item)
        show(*item);
}

void ItemSlotUi::clearNewMark()
{
    // The flag in the item itself goes as well, or the next show would bring the mark back.
    if (itemDb)
        itemDb->is_new = false;
    if (newMark)
        newMark->setVisible(false);
}
