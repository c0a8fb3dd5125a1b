/*
 * Offers the skills through three indexes that share the same records and are empty until Install
 * has run.
 */
#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataSkill.h"

#include <deque>
#include <map>

// The skill table, indexed by type, by opening chapter and by group.
class DataSkillList final : public KeyedDataList<int, DataSkill> {
    DECLARE_CLASS_WITH_PROPERTIES(DataSkillList)

    void Install();

    std::shared_ptr<DataSkill> getData(SkillType type) const;
    // Not const, because asking for a chapter without skills adds an empty list.
    const std::deque<std::shared_ptr<DataSkill>>& getNewSkillsByChapterNo(int chapterNo);

    std::map<SkillType, std::shared_ptr<DataSkill>> skillsByType;
    std::map<int, std::deque<std::shared_ptr<DataSkill>>> skillsByChapter;
    std::multimap<int, std::shared_ptr<DataSkill>> skillsByGroup;
};
