/*
 * Turns a mode, a chapter or league and a number into a key, and looks that key up among the
 * stages or the main records. Chapter keys are formatted from the numbers alone, while league keys
 * come from a known stage key whose last digits are replaced. Boss keys are gathered by walking a
 * group's stages from number 1 up to the first gap.
 */
#include "game/data/DataDungeonList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataTableSupport.h"
#include "game/data/RecordHooks.h"

#include <set>

namespace {

constexpr const char* kChapterKeyPrefixes[] = {"NM", "NT", "HM", "XM"};
constexpr int kPvpChapter = 1;

constexpr int kInfiniteStageDigits = 3;
constexpr int kRankStageDigits = 2;
constexpr int kLeagueDigits = 2;

// The key with a number in place of its last digits.
std::string renumbered(std::string key, int digits, int number)
{
    // A key shorter than the digit count is kept whole and the number is appended to it.
    if (std::ssize(key) >= digits)
        key.resize(key.size() - digits);
    // Pads with zeros: with three digits and the number 12, a key ending in 001 ends in 012. A
    // wider number is written in full and lengthens the key.
    return formatA("%s%0*d", key.c_str(), digits, number);
}

} // namespace

std::string DataDungeonList::chapterMainKey(GameMode mode, int chapter)
{
    return formatA("%02d%02d", toInt(mode), chapter);
}

std::string DataDungeonList::leagueMainKey(LeagueType league, const std::string& stageKey)
{
    // Stage keys that differ only in their last two digits share one main key, so later stages of
    // a league find the record made from its first.
    return renumbered(stageKey, kLeagueDigits, toInt(league));
}

// The current season names one stage of each league's set.
std::string DataDungeonList::leagueStageKey(GameMode mode, LeagueType league, int stage)
{
    const std::string key = recordHooks().seasonDungeonKey(mode, league);
    return renumbered(key, mode == GameMode::LeagueInfinite ? kInfiniteStageDigits : kRankStageDigits, stage);
}

std::shared_ptr<DataDungeon> DataDungeonList::GetDataDungeon(GameMode mode, int chapter, int stage) const
{
    // The mode's number picks the prefix, so a mode that passes this test must lie between 0 and
    // 3. Mode 0, chapter 3, stage 7 gives NM0307.
    if (isChapterMode(mode))
        return GetDataDungeon(formatA("%s%02d%02d", kChapterKeyPrefixes[toInt(mode)], chapter, stage));
    // The chapter argument is ignored here: stage 5 is PVP0105 whatever the caller passes.
    if (mode == GameMode::Pvp)
        return GetDataDungeon(formatA("PVP%02d%02d", kPvpChapter, stage));

    engine::stopApplication(formatA("game mode %d has no chapters", toInt(mode)));
    return nullptr;
}

std::shared_ptr<DataDungeon> DataDungeonList::GetDataDungeon(GameMode mode, LeagueType league, int stage) const
{
    if (isLeagueMode(mode))
        return GetDataDungeon(leagueStageKey(mode, league, stage));

    engine::stopApplication(formatA("game mode %d has no leagues", toInt(mode)));
    return nullptr;
}

std::shared_ptr<DataDungeon> DataDungeonList::GetDataDungeon(const std::string& key) const
{
    return DataTable::lookUp(_dungeons, key);
}

std::shared_ptr<DataDungeon> DataDungeonList::GetDataDungeonMain(GameMode mode, int chapter) const
{
    engine::verify(!isLeagueMode(mode));
    return DataTable::lookUp(_mainDungeons, chapterMainKey(mode, chapter));
}

std::shared_ptr<DataDungeon> DataDungeonList::GetDataDungeonMain(LeagueType league, const std::string& stageKey) const
{
    auto main = DataTable::lookUp(_mainDungeons, leagueMainKey(league, stageKey));
    engine::verify(!main || isLeagueMode(main->_gameMode));
    return main;
}

int DataDungeonList::getMaxChapterNo(GameMode mode) const
{
    return DataTable::lookUp(_maxChapterNo, mode);
}

const std::vector<int>& DataDungeonList::getAllBossKeys(GameMode mode, int chapter)
{
    return collectBossKeys(stagesOf(mode, chapter));
}

const std::vector<int>& DataDungeonList::getAllBossKeys(GameMode mode, LeagueType league)
{
    return collectBossKeys(stagesOf(mode, league));
}

const std::vector<int>& DataDungeonList::collectBossKeys(const Stages& stages)
{
    // The set sorts and drops repeats: stages with 7, 3 and 3, 9 give 3, 7, 9.
    std::set<int> distinct;
    for (const auto& stage : stages) {
        const std::vector<int>& keys = stage->getAllBossKeys();
        distinct.insert(keys.begin(), keys.end());
    }
    _bossKeys.assign(distinct.begin(), distinct.end());
    return _bossKeys;
}
