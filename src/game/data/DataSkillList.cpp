/*
 * Converts the skill rows into typed records with their UI texts and files them under type, group
 * and opening chapter. Install fills these indexes, and the lookups by type and chapter read them.
 */
#include "game/data/DataSkillList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataSkill)
{
    PROPERTY(skillType);
    PROPERTY(skillGroup);
    PROPERTY(nameKey);
    PROPERTY(descKey);
    PROPERTY(value1);
    PROPERTY(value2);
    PROPERTY(skillTier);
    PROPERTY(openChapterNo);
    PROPERTY(maxLevel);
    PROPERTY(availableOnLvUp);
    PROPERTY(availableOnDevil);
    PROPERTY(availableOnStart);
}

void DataSkill::Install()
{
    type = static_cast<SkillType>(skillType);
    group = skillGroup;
    tier = static_cast<SkillTier>(skillTier);
    // An empty key gives an empty text instead of a lookup.
    nameText = DataTable::optionalUiText(nameKey);
    descText = DataTable::optionalUiText(descKey);
}

LeagueType DataSkill::getLeagueType() const
{
    // The position in this array is the league's number, so an openChapterNo of 35 gives league 1.
    // The order must match LeagueType.
    constexpr int kOpeningValueByLeague[kLeagueCount] = {30, 35, 40};
    for (int league = 0; league < kLeagueCount; ++league) {
        if (openChapterNo == kOpeningValueByLeague[league])
            return static_cast<LeagueType>(league);
    }
    engine::assertionFailed("skill " + std::to_string(skillType) + " opens with no league");
    return LeagueType::First;
}

void DataSkill::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, skillType, skillGroup, nameKey, descKey, value1, value2, skillTier, openChapterNo,
                            maxLevel, availableOnLvUp, availableOnDevil, availableOnStart);
}

DEFINE_DATA_LIST(DataSkillList)

void DataSkillList::Install()
{
    installEach([this](int, const auto& skill) {
        skill->Install();
        // A later skill of the same type replaces the earlier one here, while the group and
        // chapter indexes keep both.
        skillsByType[skill->type] = skill;
        skillsByGroup.emplace(skill->group, skill);
        skillsByChapter[skill->openChapterNo].push_back(skill);
    });
}

std::shared_ptr<DataSkill> DataSkillList::getData(SkillType type) const
{
    return DataTable::lookUp(skillsByType, type);
}

const std::deque<std::shared_ptr<DataSkill>>& DataSkillList::getNewSkillsByChapterNo(int chapterNo)
{
    // Indexing adds an empty list for a chapter without skills, so the returned reference is
    // always valid.
    return skillsByChapter[chapterNo];
}
