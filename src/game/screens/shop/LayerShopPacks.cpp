/*
 * Shows the one limit pack on sale and the one package bonus in the shop's list. Both follow from
 * the packs granted in the player's record: the pack on sale has the key after the highest granted
 * one, and the bonus belongs to the first pack whose bonus is still open. A section with nothing
 * left to show is taken out of the list. reloadLimitPackBonus leaves its choice in m_bonusPack and
 * m_bonusClaimable, which the bonus button reads, so it has to run before a click and again after
 * either record changes.
 */
#include "game/screens/shop/LayerShop.h"

#include "game/data/DataItemList.h"
#include "game/data/DataShopList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/ShopHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

namespace {

constexpr size_t kPackContentCount = 4;
// One below key 0, so that granted + 1 asks for the first pack when none has been granted.
constexpr int kNoPack = -1;

const DataShopList::ShopMap& limitPacks()
{
    return ResourceManager::getInstance()->m_shopList->getShopMap(ShopType::LimitPack);
}

// The last match wins, so gaps don't matter: with packs 0 and 2 granted the result is 2.
int highestGrantedPack()
{
    int highest = kNoPack;
    for (const auto& [key, pack] : limitPacks()) {
        if (userStore().common.granted_packs.contains(pack->iapId))
            highest = key;
    }
    return highest;
}

} // namespace

void LayerShop::reloadLimitPack()
{
    const int granted = highestGrantedPack();
    // With packs 0 and 1 granted this looks up key 2.
    m_limitPack = findShopGood(ShopType::LimitPack, granted + 1);
    if (m_limitPack) {
        const engine::Node* section = find("special_goods");
        setChildText(section, "text_title", m_limitPack->title);
        setChildImage(section, "good_icon", m_limitPack->icon);
        showPackContents(section);
    } else if (granted != kNoPack && granted == limitPacks().rbegin()->first) {
        // The last pack has been granted, so none follows. The test against kNoPack comes first
        // because rbegin() must not be read on an empty map.
        removeSection("special_goods");
    } else {
        // Reached by a gap in the keys, or by a table without packs.
        engine::stopApplication(formatText("the shop lacks limit pack %d", granted + 1));
    }
}

void LayerShop::showPackContents(const engine::Node* section) const
{
    const std::vector<RewardItemInfo> contents = previewContents(*m_limitPack);
    engine::verify(contents.size() == kPackContentCount);
    // Bounded by both counts, so a longer list asks for no slot past node_reward_3 and a shorter
    // one isn't read past its end.
    for (size_t index = 0; index < std::min(contents.size(), kPackContentCount); ++index) {
        const engine::Node* slot = requireChild(section, formatText("node_reward_%zu", index));
        setChildText(slot, "text_amount", formatText("x %d", contents[index].amount));
        if (const auto item = ResourceManager::getInstance()->m_itemList->getData(contents[index].itemIndex))
            setChildImage(slot, "item_icon", item->itemIcon);
    }
}

// The bonus on show is the first that the player has not taken: one that is due, or else that of the next pack.
void LayerShop::reloadLimitPackBonus()
{
    const int granted = highestGrantedPack();
    m_bonusPack = nullptr;
    for (const auto& [key, pack] : limitPacks()) {
        // A pack above the highest granted key stops the search whatever used_bonus holds. With
        // packs 0 and 1 granted and only bonus 0 used, pack 1 is shown as claimable; with both
        // used, pack 2 is shown as not claimable.
        if (key > granted || !userStore().common.used_bonus.contains(pack->iapId)) {
            m_bonusPack = pack;
            break;
        }
    }
    m_bonusClaimable = m_bonusPack && m_bonusPack->itemKey <= granted;
    if (!m_bonusPack) {
        removeSection("package_bonus");
        return;
    }

    // bonusRank reads m_bonusPack, so it may be called only after the null check above.
    engine::verify(bonusRank() <= ItemRank::Myth);
    const engine::Node* section = find("package_bonus");
    setChildText(section, "text_title", uiText("PACKAGE_BONUS_TITLE", m_bonusPack->title));
    setChildImage(section, "rank_bg", UiUtil::getItemRankBgPath(bonusRank()));
    setChildVisible(section, "claimable", m_bonusClaimable);
    setChildVisible(section, "not_claimable", !m_bonusClaimable);
}

// The rank follows from the pack's key: key 0 gives rank value 1, key 1 gives 2.
ItemRank LayerShop::bonusRank() const
{
    return static_cast<ItemRank>(m_bonusPack->itemKey + 1);
}

void LayerShop::removeSection(std::string_view name)
{
    // Once the section is gone the lookup finds nothing, so a repeated removal has no effect.
    if (const engine::Node* section = m_list->findChild(name))
        m_list->removeItem(m_list->indexOf(section));
}

void LayerShop::onButtonPackageBonus()
{
    playButtonSound();
    if (!m_bonusClaimable) {
        LayerManager::ShowPopup("need_purchase_package_for_gift", m_bonusPack->title);
        return;
    }

    const ItemRank rank = bonusRank();
    const std::string invitation =
        uiText("CHOOSE_EQUIPMENT_GIFT", UiUtil::getColorHexByItemRank(rank), UiUtil::getStringByItemRank(rank));
    // bonus_code is the same iapId that reloadLimitPackBonus looks for in used_bonus. This method
    // doesn't mark the bonus as used.
    LayerManager::Show("LayerSelectEquipment", {{"title", uiText("LIMIT_PACK_BONUS")},
                                                {"desc1", uiText("PURCHASED_PACKAGE", m_bonusPack->title)},
                                                {"desc2", invitation},
                                                {"item_get_comment", uiText("BONUS_GIFT_PAYMENT")},
                                                {"item_rank", rank},
                                                {"bonus_code", m_bonusPack->iapId}});
}
