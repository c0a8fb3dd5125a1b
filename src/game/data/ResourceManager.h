#pragma once

#include "framework/util/String.h"
#include "game/core/CSingletonBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Core {
class RefCount;
}

class DataAbility2UpgradeList;
class DataAbilityUpgradeList;
class DataAttendanceRewardList;
class DataCharacterList;
class DataConstantList;
class DataDungeonCommonList;
class DataDungeonList;
class DataEnemyList;
class DataEquipmentUpgradeList;
class DataEventGameList;
class DataGameMatchList;
class DataIngameLevelList;
class DataIngameMissionList;
class DataItemDecompositionList;
class DataItemEnchantList;
class DataItemList;
class DataItemOptionList;
class DataItemSetList;
class DataListBase;
class DataPopupList;
class DataQuestList;
class DataRankingList;
class DataRelicDecompositionList;
class DataShopList;
class DataSkillList;
class DataTutorialFlowList;
class DataUiStringList;

// Owns the 26 data tables. It reads them once at start-up; afterwards the game takes a table from its field and
// asks the static accessors for named constants and UI texts.
class ResourceManager : public CSingletonBase<ResourceManager> {
public:
    virtual ~ResourceManager() = default;

    // Reads, installs and checks every table. Later calls do nothing unless forced.
    void LoadScriptData(bool force);

    // Reads one file into a new, not yet installed list. A missing or malformed file leaves the list empty, is
    // named on the error output and gives false.
    template <class List>
    bool ReadScriptFromFile(const std::string& path, std::shared_ptr<List>& list)
    {
        list = List::Create();
        return readList(path, *list, list);
    }

    // Runs the check of every list read so far.
    void Check();

    // A name or index that the table lacks logs an assertion line and gives 0 or the empty text.
    static Util::String GetConstantString(const Util::String& name);
    static int GetConstantInt(const Util::String& name);
    static float GetConstantFloat(const Util::String& name);
    static Util::String GetConstantStringArray(const Util::String& name, int index);
    static int GetConstantIntArray(const Util::String& name, int index);
    static float GetConstantFloatArray(const Util::String& name, int index);
    static bool HasConstant(const Util::String& name);

    // A key that the table lacks logs an assertion line and stands for its own text.
    static std::string GetUiString(const std::string& key);
    static bool HasUiString(const std::string& key);

    std::shared_ptr<DataItemList> m_itemList;
    std::shared_ptr<DataItemSetList> m_itemSetList;
    std::shared_ptr<DataPopupList> m_popupList;
    std::shared_ptr<DataUiStringList> m_uiStringList;
    std::shared_ptr<DataTutorialFlowList> m_tutorialFlowList;
    std::shared_ptr<DataConstantList> m_constantList;
    std::shared_ptr<DataDungeonList> m_dungeonList;
    std::shared_ptr<DataDungeonCommonList> m_dungeonCommonList;
    std::shared_ptr<DataShopList> m_shopList;
    std::shared_ptr<DataQuestList> m_questList;
    std::shared_ptr<DataCharacterList> m_characterList;
    std::shared_ptr<DataEnemyList> m_enemyList;
    std::shared_ptr<DataItemOptionList> m_itemOptionList;
    std::shared_ptr<DataItemDecompositionList> m_itemDecompositionList;
    std::shared_ptr<DataRelicDecompositionList> m_relicDecompositionList;
    std::shared_ptr<DataItemEnchantList> m_itemEnchantList;
    std::shared_ptr<DataRankingList> m_rankingList;
    std::shared_ptr<DataSkillList> m_skillList;
    std::shared_ptr<DataIngameLevelList> m_ingameLevelList;
    std::shared_ptr<DataIngameMissionList> m_ingameMissionList;
    std::shared_ptr<DataEquipmentUpgradeList> m_equipmentUpgradeList;
    std::shared_ptr<DataAbilityUpgradeList> m_abilityUpgradeList;
    std::shared_ptr<DataAbility2UpgradeList> m_ability2UpgradeList;
    std::shared_ptr<DataAttendanceRewardList> m_attendanceRewardList;
    std::shared_ptr<DataEventGameList> m_eventGameList;
    std::shared_ptr<DataGameMatchList> m_gameMatchList;

    std::vector<std::shared_ptr<DataListBase>> m_checkLists; // in reading order
    bool m_loaded = false;

private:
    bool readList(const std::string& path, Core::RefCount& object, std::shared_ptr<DataListBase> list);
};
