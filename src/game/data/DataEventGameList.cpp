/*
 * Copies each event game's columns into the form that the game reads, and indexes the records by
 * rule. The table key doubles as the GameRule number, so a record has no rule column.
 */
#include "game/data/DataEventGameList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataEventGame)
{
    PROPERTY(gameTrialItemKey);
    PROPERTY(trialRechargeCount);
    PROPERTY(rewardItemKey);
    PROPERTY(rewardRatio0);
    PROPERTY(rewardRatio1);
    PROPERTY(rewardRatio2);
    PROPERTY(openChapterLimit);
}

void DataEventGame::Install()
{
    trialItem = gameTrialItemKey;
    rewardItem = rewardItemKey;
    // The position in the array is the difficulty, 0 to 2, so the order of the columns matters.
    rewardRatios = {rewardRatio0, rewardRatio1, rewardRatio2};
}

void DataEventGame::setChecksum(std::ostringstream& text)
{
    // Takes the columns as read, not the copies that Install makes.
    DataTable::writeColumns(text, gameTrialItemKey, trialRechargeCount, rewardItemKey, rewardRatio0, rewardRatio1,
                            rewardRatio2, openChapterLimit);
}

DEFINE_DATA_LIST(DataEventGameList)

void DataEventGameList::Install()
{
    installEach([this](int key, const auto& game) {
        game->key = key;
        game->Install();
        gamesByRule.emplace(static_cast<GameRule>(key), game);
    });
}

std::shared_ptr<DataEventGame> DataEventGameList::getData(GameRule rule) const
{
    return DataTable::lookUp(gamesByRule, rule);
}
