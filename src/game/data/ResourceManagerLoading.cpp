/*
 * Reads the data files in a fixed order, prepares each table as soon as it is read, and checks
 * them together at the end. Each load puts a new list into its field before parsing, then runs its
 * Setup or Install step. Along the way readList registers the list for the later check and reports
 * a file that is missing or malformed. Such a failure does not stop the sequence.
 */
#include "game/data/ResourceManager.h"

#include "framework/property/PropertyUtil.h"
#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/DataAbilityUpgradeList.h"
#include "game/data/DataAttendanceRewardList.h"
#include "game/data/DataCharacterList.h"
#include "game/data/DataConstantList.h"
#include "game/data/DataDungeonCommonList.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/DataEquipmentUpgradeList.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataGameMatchList.h"
#include "game/data/DataIngameLevelList.h"
#include "game/data/DataIngameMissionList.h"
#include "game/data/DataItemDecompositionList.h"
#include "game/data/DataItemEnchantList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataPopupList.h"
#include "game/data/DataQuestList.h"
#include "game/data/DataRankingList.h"
#include "game/data/DataRelicDecompositionList.h"
#include "game/data/DataShopList.h"
#include "game/data/DataSkillList.h"
#include "game/data/DataTutorialFlowList.h"
#include "game/data/DataUiStringList.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

void ResourceManager::LoadScriptData(bool force)
{
    // A forced call replaces the lists in the fields; whoever still holds a shared pointer to an
    // old list keeps that one.
    if (m_loaded && !force)
        return;

    const auto load = [this](const char* path, auto& list) {
        // The result is not used: a table that failed to read stays in its field and still goes
        // through its install step.
        ReadScriptFromFile(path, list);
        // The test is made per list type at compile time, so a list needs just one of the two
        // methods. Where both exist, Setup is the one called.
        if constexpr (requires { list->Setup(); })
            list->Setup();
        else
            list->Install();
    };

    // A table's install step may use the tables above it.
    load("data/data_popup.xml", m_popupList);
    load("data/data_ui_string.xml", m_uiStringList);
    load("data/data_item_option.xml", m_itemOptionList);
    load("data/data_item.xml", m_itemList);
    load("data/data_item_set.xml", m_itemSetList);
    load("data/data_tutorial_flow.xml", m_tutorialFlowList);
    // On the first load the constant accessors find nothing before this point, so the install
    // steps of the six tables above cannot rely on named constants. Moving a table across this
    // line changes what its install step can look up.
    load("data/data_constants.xml", m_constantList);
    load("data/data_enemy.xml", m_enemyList);
    load("data/data_dungeon.xml", m_dungeonList);
    load("data/data_dungeon_common.xml", m_dungeonCommonList);
    load("data/data_shop.xml", m_shopList);
    load("data/data_quest.xml", m_questList);
    load("data/data_character.xml", m_characterList);
    load("data/data_item_decomposition.xml", m_itemDecompositionList);
    load("data/data_relic_decomposition.xml", m_relicDecompositionList);
    load("data/data_item_enchant.xml", m_itemEnchantList);
    load("data/data_ranking.xml", m_rankingList);
    load("data/data_skill.xml", m_skillList);
    load("data/data_ingame_level.xml", m_ingameLevelList);
    load("data/data_ingame_mission.xml", m_ingameMissionList);
    load("data/data_equipment_upgrade.xml", m_equipmentUpgradeList);
    load("data/data_ability_upgrade.xml", m_abilityUpgradeList);
    load("data/data_ability2_upgrade.xml", m_ability2UpgradeList);
    load("data/data_attendance_reward.xml", m_attendanceRewardList);
    load("data/data_event_game.xml", m_eventGameList);
    load("data/data_game_match.xml", m_gameMatchList);

    // Set even if some tables failed, so a later call without force does not try them again.
    m_loaded = true;
    // Runs after the last load, so a list's check can look into any table, including those read
    // after it.
    Check();
}

void ResourceManager::Check()
{
    DataListBase::SetChecksums();
    for (const auto& list : m_checkLists)
        list->Check();
}

// Both parameters refer to the same list: the property reader fills it as an object, and the
// checks keep it by its list base.
bool ResourceManager::readList(const std::string& path, Core::RefCount& object, std::shared_ptr<DataListBase> list)
{
    list->SetFileName(path);
    // Registered before the read, so a list whose file fails is checked as well. The pointer is
    // moved from here on; the code below uses object, which the caller's pointer keeps alive.
    m_checkLists.push_back(std::move(list));

    const std::optional<std::string> document = engine::Files::read(path);
    if (!document) {
        engine::reportMissing("file", path);
        return false;
    }
    if (!Propoerty::PropertyUtil::ReadObjectFromXMLText(&object, *document)) {
        // The report names the list's runtime class, which tells what kind of document was
        // expected at the path.
        engine::reportBroken(path, 0, "not a well-formed " + object.GetRtti()->GetName().str());
        return false;
    }
    return true;
}
