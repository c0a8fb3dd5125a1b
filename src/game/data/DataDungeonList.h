#pragma once

#include "game/data/DataDungeon.h"
#include "game/data/DataListForms.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The stage table. It finds stages by key or by mode, chapter and number, builds the main records that games are
// played on, generates the later stages of the infinite league and guards the stage map files.
class DataDungeonList final : public Core::RefCount, public DataListBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataDungeonList)

    void Install();

    // An absent stage gives an empty pointer; a mode that the form does not serve stops the application.
    std::shared_ptr<DataDungeon> GetDataDungeon(GameMode mode, int chapter, int stage) const;
    std::shared_ptr<DataDungeon> GetDataDungeon(GameMode mode, LeagueType league, int stage) const;
    std::shared_ptr<DataDungeon> GetDataDungeon(const std::string& key) const;

    std::shared_ptr<DataDungeon> GetDataDungeonMain(GameMode mode, int chapter) const;
    std::shared_ptr<DataDungeon> GetDataDungeonMain(LeagueType league, const std::string& stageKey) const;

    int getMaxChapterNo(GameMode mode) const;

    // Every distinct boss key, ascending. Both answer the same vector, which each call refills.
    const std::vector<int>& getAllBossKeys(GameMode mode, int chapter);
    const std::vector<int>& getAllBossKeys(GameMode mode, LeagueType league);

    // Builds the main record of the chapter, or of the league, that the stage opens.
    void createMainDataDungeon(const std::shared_ptr<DataDungeon>& firstStage, LeagueType league);
    // Gives the PvP main record the rewards and the enemy strength of a normal chapter.
    void updateMainDataDungeon(const std::shared_ptr<DataDungeon>& pvpMain, int chapter);
    // Generates stages 11 to 60 of an infinite league from its first ten.
    void createInfiniteDataDungeon(LeagueType league);

    void setPresetStageFileHashMap();
    // Stops the application unless both map files of the stage are the ones that the game was built with.
    void checkValidation(const std::string& stageKey);

    // The stages of the file, without the generated ones.
    RecordMap<Util::String, DataDungeon> dungeonList;

private:
    using Stages = std::vector<std::shared_ptr<DataDungeon>>;

    static std::string chapterMainKey(GameMode mode, int chapter);
    static std::string leagueMainKey(LeagueType league, const std::string& stageKey);
    static std::string leagueStageKey(GameMode mode, LeagueType league, int stage);

    // Stage 1 and on, up to the first missing number. `Group` is a chapter number or a LeagueType.
    template <class Group>
    Stages stagesOf(GameMode mode, Group group) const
    {
        Stages stages;
        while (auto stage = GetDataDungeon(mode, group, static_cast<int>(stages.size()) + 1))
            stages.push_back(std::move(stage));
        return stages;
    }

    const std::vector<int>& collectBossKeys(const Stages& stages);
    bool isStageFileAsBuilt(const std::string& path);

    std::map<std::string, std::shared_ptr<DataDungeon>> _dungeons;
    std::map<std::string, std::shared_ptr<DataDungeon>> _mainDungeons;
    std::unordered_map<std::string, std::int32_t> _presetStageFileHashes;
    std::map<GameMode, int> _maxChapterNo;
    std::vector<int> _bossKeys;
};
