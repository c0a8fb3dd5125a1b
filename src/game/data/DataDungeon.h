#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"
#include "game/data/GameMode.h"
#include "game/data/GameRule.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

// A stage: its map, rewards, enemy strength and phases. A game is played on a main record, a DataDungeon that joins
// the phases of all stages of a chapter or league and has no map of its own.
class DataDungeon final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataDungeon)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    // The first key of the last boss entry; 0 without one.
    int getFinalBossKey() const;
    // Every distinct key, ascending.
    const std::vector<int>& getAllBossKeys();
    const std::vector<int>& getAllEnemyKeys();
    // Changes the first key of boss entry 0; false without one.
    bool replaceFirstBoss(int key);

    // Enemy-table keys by the number of the wave or boss phase that they belong to.
    using KeysByEntry = std::map<int, std::deque<int>>;
    static constexpr int kItemChanceCount = 4;

    int chapterNo = 0;
    int stageNo = 0;
    Util::String mapFile;
    int mapBg = 0;
    int baseGold = 0;
    int baseScroll = 0;
    int accountExp = 0;
    int baseRedHp = 0;
    int deltaRedHpPerPhase = 0;
    int baseBlueHp = 0;
    int deltaBlueHpPerPhase = 0;
    int baseEnemyArmor = 0;
    int deltaEnemyArmorPerPhase = 0;
    int baseWavePointPerWave = 0;
    int addWavePointPerWave = 0;

    std::string _key;
    GameMode _gameMode = GameMode::Normal;
    GameRule _gameRule = GameRule::LeagueRank;
    std::string _title;
    std::string _mapBgPath;
    std::array<float, kItemChanceCount> _itemChances{}; // fractions; first stages and main records only
    int _enemyEntryCount = 0;
    int _phaseCount = 0;
    std::deque<PhaseType> _phases;
    KeysByEntry _enemies;
    KeysByEntry _bosses;

    // Main records only: one value per phase.
    std::deque<int> _redHpPerPhase;
    std::deque<int> _blueHpPerPhase;
    std::deque<int> _enemyArmorPerPhase;
    // Main records only: set by the in-game screen when it preloads the map.
    int _pathEnemySlotCount = 0;

private:
    void parseChapterFlow();
    void parseEnemiesAndBosses();
    void parseItemChances();

    // As read from the file; the game uses the fields derived from them.
    int gameMode = 0;
    int gameRule = 0;
    Util::String titleKey;
    Util::String chapterFlow;
    Util::Array<Util::String> itemChance;
    Util::Array<Util::String> enemyList;
    Util::Array<Util::String> bossList;

    std::vector<int> _allBossKeys;
    std::vector<int> _allEnemyKeys;
};
