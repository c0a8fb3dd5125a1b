/*
 * Binds four children of a scene node and fills them from the item table. setData drives the rest:
 * it looks the item up, sorts its type into counted, levelled or neither, writes the texts and
 * then loads the picture and the rank background. The kind found for the type stays in m_kind and
 * steers the later steps, so it has to be settled before the count, the level and the background
 * are drawn. When one of the children is missing, setData draws nothing.
 */
#include "game/widgets/ItemIcon2.h"

#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::ui::ImageView;
using engine::ui::PictureSource;
using engine::ui::Text;

namespace {

// Keys and tokens, experience, currencies, scrolls and the master tower's materials.
constexpr int kCountedTypes[] = {50, 70, 90, 100, 101, 102, 500, 501, 502, 503, 504, 505, 550, 551};

// One path may serve all ranks of an item.
std::string picturePath(const DataItem& item, ItemRank rank)
{
    // The first mark is replaced: "icon_%d.png" with a rank whose number is 3 gives "icon_3.png".
    // A path without the mark is used as it is.
    constexpr std::string_view kRankMark = "%d";
    std::string path = item.itemIcon;
    if (const size_t at = path.find(kRankMark); at != std::string::npos)
        path.replace(at, kRankMark.size(), std::to_string(toInt(rank)));
    return path;
}

} // namespace

ItemIcon2::ItemIcon2(engine::Node* node)
    : m_node(node), m_picture(requireChild<ImageView>(node, "img_item_icon")),
      m_background(requireChild<ImageView>(node, "rank_bg")), m_countText(requireChild<Text>(node, "text_count")),
      m_levelText(requireChild<Text>(node, "text_lv"))
{
    if (!isBound())
        return;
    m_picture->setUsesPictureSize(false);
    m_background->setSwallowTouches(false);
    // The handler keeps a bare pointer to this icon, so the icon has to outlive the clicks on its
    // background.
    m_background->setOnClick([this](engine::Node* sender) { onButton(sender); });
}

std::shared_ptr<ItemIcon2> ItemIcon2::create(engine::Node* node)
{
    return std::make_shared<ItemIcon2>(node);
}

void ItemIcon2::setData(ItemIndex itemIndex, int count, int level, ItemRank rank)
{
    setItemDataByIndex(itemIndex);
    if (!m_item || !isBound())
        return;
    if (m_item->fixedRank != ItemRank::None)
        rank = m_item->fixedRank;

    setSpecificItemType(m_item->itemKind);
    showCount(count);
    if (m_kind == Kind::Levelled)
        m_levelText->setText(formatText("Lv.%d", level));
    applyLevelMode();

    m_picture->setVisible(true);
    m_picture->setPicture(picturePath(*m_item, rank), PictureSource::Frame);
    m_background->setVisible(true);
    // Counted items get the background of no rank, though their picture still follows the rank.
    const std::string background = UiUtil::getItemRankBgPath(m_kind == Kind::Counted ? ItemRank::None : rank);
    if (!background.empty())
        m_background->setPicture(background, PictureSource::Frame);
}

void ItemIcon2::setItemDataByIndex(ItemIndex itemIndex)
{
    // Repeated calls for the same item skip the table lookup.
    if (m_item && m_item->dataIndex == itemIndex)
        return;
    m_item = ResourceManager::getInstance()->m_itemList->getData(itemIndex);
    if (!m_item)
        engine::stopApplication("there is no item " + std::to_string(itemIndex));
}

ItemIcon2::Kind ItemIcon2::kindOf(ItemType type)
{
    // Master equipment is settled first, so it reaches neither the list nor the check below.
    if (isMasterEquipment(type))
        return Kind::Neither;
    if (std::count(std::begin(kCountedTypes), std::end(kCountedTypes), toInt(type)) > 0)
        return Kind::Counted;
    engine::verify(isEquipmentOrRunestone(type));
    return Kind::Levelled;
}

void ItemIcon2::setSpecificItemType(ItemType type)
{
    if (m_iconOnly || !isBound())
        return;
    m_kind = kindOf(type);
    m_countText->setVisible(m_kind == Kind::Counted);
    m_levelText->setVisible(m_kind == Kind::Levelled);
    if (m_kind != Kind::Neither)
        applyLevelMode();
}

void ItemIcon2::showCount(int count)
{
    // With count 0 and zeros hidden, even Show keeps the text invisible; with hideZero false it
    // reads "x0". A negative count such as -3 is written as "x0" too.
    const bool wanted = m_countMode == TextMode::Automatic ? m_kind == Kind::Counted : m_countMode == TextMode::Show;
    m_countText->setText(formatText("x%d", std::max(count, 0)));
    m_countText->setVisible(wanted && (count > 0 || !m_hideZeroCount));
}

void ItemIcon2::applyLevelMode()
{
    if (m_levelMode != TextMode::Automatic)
        m_levelText->setVisible(m_levelMode == TextMode::Show);
}

void ItemIcon2::setItemCountVisibleMode(bool show, bool hideZero)
{
    m_countMode = show ? TextMode::Show : TextMode::Hide;
    m_hideZeroCount = hideZero;
}

void ItemIcon2::setItemLevelVisibleMode(bool show)
{
    m_levelMode = show ? TextMode::Show : TextMode::Hide;
}

void ItemIcon2::showIconOnly()
{
    m_iconOnly = true;
    if (!isBound())
        return;
    m_countText->setVisible(false);
    m_levelText->setVisible(false);
}

void ItemIcon2::setTouchEnabled(bool enabled)
{
    if (m_background)
        m_background->setTouchEnabled(enabled);
}

engine::Size ItemIcon2::getLayerSize() const
{
    return m_background ? m_background->getSize() : engine::Size();
}

void ItemIcon2::onButton(engine::Node* /*sender*/)
{
    // A copy is called, so a callback that replaces m_onClick does not destroy the function while
    // it runs. With no callback the press makes no sound.
    if (const ClickCallback onClick = m_onClick) {
        playButtonSound();
        onClick(m_background);
    }
}
