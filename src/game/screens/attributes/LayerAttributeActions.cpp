/*
 * Handles the buttons of the attribute screen, where the player either buys one level for a
 * selected attribute or redistributes the points of the current tab. Both flows run alike: a guard
 * checks the funds and shows a popup on refusal, the UI mode changes, and a completing handler
 * writes to the user store, flushes and opens a result popup. The price of a level depends on
 * Attributes::total for the tab, not on the level of the selected card. While points are being
 * moved, just reassignLevel and remainingPoints change; the saved levels are first touched in
 * doReassignment.
 */
#include "game/screens/attributes/LayerAttribute.h"

#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/DataAbilityUpgradeList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr int kMaxBattleTotal = 100;

// Does not check the balance, so the funds must have been checked before. The new amount is just
// stacked here, and the caller has to flush it.
void pay(ItemIndex currency, int amount)
{
    userStore().stack_item[currency].amount -= amount;
    userStore().stackDataToFlush("stack_item", currency);
}

} // namespace

// Growth fills the two fields of the price from different columns, while battle uses the gold cost
// for both. An empty result means that no further level is for sale, and requireAcquireFunds then
// refuses the purchase.
std::optional<LayerAttribute::Price> LayerAttribute::nextPrice(AttributeType type)
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    // The tables are keyed by the total that the purchase would reach. With a battle total of 99
    // the key is 100, which is still sold; with 100 it is 101, which the cap rejects even if the
    // table has a record.
    const int next = Attributes::total(type) + 1;
    if (type == AttributeType::Growth) {
        if (const auto record = tables.m_ability2UpgradeList->getData(next))
            return Price{record->badgeCost, record->cumulativeCost};
    } else if (const auto record = tables.m_abilityUpgradeList->getData(next); record && next <= kMaxBattleTotal) {
        return Price{record->goldCost, record->goldCost};
    }
    return std::nullopt;
}

int LayerAttribute::fundsFor(AttributeType type)
{
    return userStore().stack_item[type == AttributeType::Battle ? ItemId::Gold : ItemId::BadgePoint].amount;
}

int LayerAttribute::reassignCost()
{
    return ResourceManager::GetConstantInt("ATTRIBUTE_REASSIGN_COST");
}

bool LayerAttribute::requireAcquireFunds() const
{
    const std::optional<Price> price = nextPrice(m_currentTab);
    // Having exactly the needed amount is enough.
    if (price && fundsFor(m_currentTab) >= price->needed)
        return true;
    LayerManager::ShowPopup(m_currentTab == AttributeType::Battle ? "insufficient_gold" : "insufficient_badge_point");
    return false;
}

bool LayerAttribute::requireReassignGems()
{
    if (userStore().stack_item[ItemId::Gem].amount >= reassignCost())
        return true;
    LayerManager::ShowPopup("insufficient_cash");
    return false;
}

void LayerAttribute::onButtonGetAttribute()
{
    if (requireAcquireFunds())
        changeUiMode(UiMode::Get);
}

void LayerAttribute::onButtonCompleteGetAttribute()
{
    const TabUi& tab = currentTab();
    // The visible effect is what marks a selection, so selectedIndex is not used until this check
    // has passed.
    if (!tab.selectionEffect->isVisible()) {
        LayerManager::ShowPopup("select_any_attribute");
        return;
    }
    const AttributeUi& card = tab.attributeUis[tab.selectedIndex];
    // Tested before the funds, so that a full attribute gets its own message whatever the player
    // owns.
    if (card.savedLevel() >= card.maxLevel()) {
        LayerManager::ShowPopup("already_max_level_attribute");
        return;
    }
    // The funds were checked on entering the mode, but the check is repeated at the moment of
    // payment. It also guarantees that a price exists, which the dereference below relies on.
    if (!requireAcquireFunds())
        return;

    // Gold is deducted, whereas badge points are merely compared with the price and stay as they
    // are. The price has to be read before the new level is saved, because it depends on the
    // total.
    if (tab.isBattle())
        pay(ItemId::Gold, nextPrice(tab.type)->cost);
    Attributes::save(card.optionId, card.savedLevel() + 1);
    userStore().flushStackedDbEntry();

    updateGetButtionNewMark();
    // The gold paid may have been what an equipment upgrade needed.
    postMessage("update_home_new_mark", OutgameMenuType::Ability, OutgameMenuType::Equipment);
    changeUiMode(UiMode::Normal);
    endGetAttribute(card.optionId);
}

void LayerAttribute::onButtonCancelGetAttribute()
{
    changeUiMode(UiMode::Normal);
}

// The popup receives just the option id and reads the level from the saved data, so the new level
// must be saved before this runs.
void LayerAttribute::endGetAttribute(enOptionType optionId)
{
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    updateTab(currentTab());
    m_home->updateAsset();
    LayerManager::Show("LayerAttributeGetResult", {{"character_type", characterType}, {"attribute_type", optionId}});
}

void LayerAttribute::onButtonReassignAttributes()
{
    if (requireReassignGems())
        changeUiMode(UiMode::Reassign);
}

void LayerAttribute::onButtonPlusAttributeLevel(int index)
{
    TabUi& tab = currentTab();
    AttributeUi& card = tab.attributeUis[index];
    // Each step moves one point between the pool and a card, so remainingPoints plus the sum of
    // the cards' reassignLevel stays constant. With 2 points left and a card at 3, one press gives
    // 1 and 4.
    if (!engine::verify(tab.remainingPoints > 0 && card.reassignLevel < card.maxLevel()))
        return;
    ++card.reassignLevel;
    --tab.remainingPoints;
    updateReassignLevels(tab);
}

void LayerAttribute::onButtonMinusAttributeLevel(int index)
{
    TabUi& tab = currentTab();
    AttributeUi& card = tab.attributeUis[index];
    if (!engine::verify(card.reassignLevel > 0))
        return;
    --card.reassignLevel;
    ++tab.remainingPoints;
    updateReassignLevels(tab);
}

// Unspent points are reported first, then an unchanged spread. Cards are compared one by one, so
// turning levels 3 and 2 into 2 and 3 counts as a change although the sum is the same.
void LayerAttribute::onButtonCompleteReassign()
{
    const TabUi& tab = currentTab();
    const auto isChanged = [](const AttributeUi& card) { return card.reassignLevel != card.savedLevel(); };
    if (tab.remainingPoints > 0)
        LayerManager::ShowPopup("must_reassign_all_points");
    else if (std::ranges::none_of(tab.attributeUis, isChanged))
        LayerManager::ShowPopup("any_attributes_are_not_changed");
    else
        LayerManager::ShowPopup(
            "confirm_reassign_ability", [this] { doReassignment(); }, {}, "UI_YES", "UI_NO");
}

void LayerAttribute::onButtonCancelReassign()
{
    changeUiMode(UiMode::Normal);
}

void LayerAttribute::doReassignment()
{
    // The mode can outlast a visit to the shop.
    if (!requireReassignGems())
        return;

    TabUi& tab = currentTab();
    // Drops what an earlier reassignment left, since endReassignAll passes on whatever the map
    // holds.
    tab.previousOptions.clear();
    for (const AttributeUi& card : tab.attributeUis) {
        // The old option has to be copied before the save on the next line replaces it; the result
        // popup shows it as the previous level.
        tab.previousOptions[card.optionId] = Attributes::saved(card.optionId);
        Attributes::save(card.optionId, card.reassignLevel);
    }
    pay(ItemId::Gem, reassignCost());
    userStore().flushStackedDbEntry();
    changeUiMode(UiMode::Normal);
    endReassignAll();
}

void LayerAttribute::endReassignAll()
{
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    TabUi& tab = currentTab();
    updateTab(tab);
    m_home->updateAsset();

    ScreenData result{{"character_type", characterType}, {"attribute_type", tab.type}};
    // One key for each option, such as "lv_7" for id 7. LayerAttributeReassignResult builds the
    // same key when it reads the levels, so the two formats must stay equal.
    for (const auto& [optionId, option] : tab.previousOptions)
        result[formatText("lv_%d", optionId)] = option.level;
    LayerManager::Show(tab.isBattle() ? "LayerAttributeReassignResult" : "LayerAttributeReassignResult2", result);
}
