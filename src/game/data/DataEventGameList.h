/*
 * Keeps the event games under their table key and again under the GameRule of the same number,
 * with both maps sharing the records.
 */
#pragma once

#include "game/data/DataEventGame.h"
#include "game/data/DataListForms.h"
#include "game/data/GameRule.h"

#include <map>

// The event-game table, by GameRule.
class DataEventGameList final : public KeyedDataList<int, DataEventGame> {
    DECLARE_CLASS_WITH_PROPERTIES(DataEventGameList)

    void Install();

    // Finds nothing before Install; a rule without a record gives an empty pointer.
    std::shared_ptr<DataEventGame> getData(GameRule rule) const;

private:
    std::map<GameRule, std::shared_ptr<DataEventGame>> gamesByRule;
};
