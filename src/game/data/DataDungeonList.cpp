/*
 * Turns stage records from text columns into phases, enemy and boss lists, and checks them against
 * one another. The list's Install prepares each stage, adds it to the checksum and registers it by
 * key, then creates main records from the first stages of the modes that are not leagues. Boss and
 * enemy key sets are computed on first request and cached in the record. Before a stage is used,
 * checkValidation compares its map files with the hashes built into the game.
 */
#include "game/data/DataDungeonList.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/data/BuiltInHashes.h"
#include "game/data/DataTableSupport.h"
#include "game/data/UiUtil.h"

#include <algorithm>
#include <set>

namespace {

// A stage has this many waves and boss fights, with any pattern phases between them.
constexpr int kFightsPerStage = 3;

// The position in the list becomes the entry number, from 0. An entry is created even when its
// text holds no number, so an entry that exists may still have an empty list of keys.
DataDungeon::KeysByEntry parseEntries(const Util::Array<Util::String>& entries)
{
    DataDungeon::KeysByEntry keys;
    for (int entry = 0; entry < entries.Size(); ++entry)
        __UsefulFunction::extractNumbersFromString(entries[entry], keys[entry]);
    return keys;
}

// An empty cache means "not computed yet". Whoever changes the entries after the first call must
// clear the cache, or the old keys are returned. The set removes duplicates and sorts: entries {5,
// 3} and {3} give 3, 5.
const std::vector<int>& cachedDistinctKeys(const DataDungeon::KeysByEntry& entries, std::vector<int>& cache)
{
    if (cache.empty()) {
        std::set<int> distinct;
        for (const auto& [entry, keys] : entries)
            distinct.insert(keys.begin(), keys.end());
        cache.assign(distinct.begin(), distinct.end());
    }
    return cache;
}

void expectOfStage(const DataDungeon& stage, bool holds, const char* rule,
                   engine::SourcePlace place = engine::SourcePlace::here())
{
    if (!holds)
        engine::assertionFailed("stage " + stage._key + ": " + rule, place);
}

} // namespace

DEFINE_PROPERTIES(DataDungeon)
{
    PROPERTY(gameMode);
    PROPERTY(gameRule);
    PROPERTY(chapterNo);
    PROPERTY(stageNo);
    PROPERTY(titleKey);
    PROPERTY(mapFile);
    PROPERTY(mapBg);
    PROPERTY(baseGold);
    PROPERTY(baseScroll);
    PROPERTY(itemChance);
    PROPERTY(accountExp);
    PROPERTY(baseRedHp);
    PROPERTY(deltaRedHpPerPhase);
    PROPERTY(baseBlueHp);
    PROPERTY(deltaBlueHpPerPhase);
    PROPERTY(baseEnemyArmor);
    PROPERTY(deltaEnemyArmorPerPhase);
    PROPERTY(baseWavePointPerWave);
    PROPERTY(addWavePointPerWave);
    PROPERTY(chapterFlow);
    PROPERTY(enemyList);
    PROPERTY(bossList);
}

// Meant to run once per record, since the phases are appended to whatever is there. The flow must
// be parsed before the enemies and bosses, whose checks count its phases.
void DataDungeon::Install()
{
    _gameMode = static_cast<GameMode>(gameMode);
    _gameRule = static_cast<GameRule>(gameRule);
    _title = DataTable::optionalUiText(titleKey);
    _mapBgPath = UiUtil::getMapBgPath(mapBg);
    parseChapterFlow();
    parseEnemiesAndBosses();
    if (stageNo == 1)
        parseItemChances();
}

void DataDungeon::parseChapterFlow()
{
    // Compares with the last phase stored, so a space between two letters does not hide a
    // repetition. Waves may follow one another; pattern and boss phases may not.
    const auto follows = [this](PhaseType phase) { return !_phases.empty() && _phases.back() == phase; };

    for (const char letter : chapterFlow.view()) {
        if (letter == 'w') {
            _phases.push_back(PhaseType::Wave);
        } else if (letter == 'p') {
            expectOfStage(*this, !follows(PhaseType::Pattern), "two pattern phases in a row");
            _phases.push_back(PhaseType::Pattern);
        } else if (letter == 'b') {
            expectOfStage(*this, !follows(PhaseType::Boss), "two boss phases in a row");
            _phases.push_back(PhaseType::Boss);
        } else {
            expectOfStage(*this, letter == ' ', "unknown letter in the flow");
        }
    }
    _phaseCount = static_cast<int>(_phases.size());
}

// Waves and boss fights each take an enemy entry, pattern phases take none, and only boss fights
// take a boss entry. The flow "wpwb" has four phases but needs three enemy entries and one boss
// entry.
void DataDungeon::parseEnemiesAndBosses()
{
    const auto waves = std::ranges::count(_phases, PhaseType::Wave);
    const auto bossFights = std::ranges::count(_phases, PhaseType::Boss);

    _enemies = parseEntries(enemyList);
    _enemyEntryCount = enemyList.Size();
    expectOfStage(*this, waves + bossFights == _enemyEntryCount, "needs one enemy entry per wave and boss phase");
    expectOfStage(*this, _enemyEntryCount == kFightsPerStage, "needs three enemy entries");

    _bosses = parseEntries(bossList);
    expectOfStage(*this, bossFights == bossList.Size(), "needs one boss entry per boss phase");
}

void DataDungeon::parseItemChances()
{
    expectOfStage(*this, itemChance.Size() == kItemChanceCount, "needs four item chances");
    // The smaller of the two sizes bounds the loop, so a list of the wrong length neither reads
    // nor writes past an end, and chances not given stay 0. The file holds percentages: 25 becomes
    // 0.25.
    for (int i = 0; i < std::min(itemChance.Size(), kItemChanceCount); ++i)
        _itemChances[i] = static_cast<float>(itemChance[i].AsInt()) / 100.0f;
}

bool DataDungeon::replaceFirstBoss(int key)
{
    const auto entry = _bosses.find(0);
    if (entry == _bosses.end() || entry->second.empty())
        return false;
    entry->second.front() = key;
    // Makes the next getAllBossKeys collect the keys again, with the new boss among them. A
    // reference obtained from it earlier sees this list emptied.
    _allBossKeys.clear();
    return true;
}

int DataDungeon::getFinalBossKey() const
{
    if (!engine::verify(!_bosses.empty() && !_bosses.rbegin()->second.empty()))
        return 0;

    // The map is ordered by entry number, so its last element is the last boss fight. League and
    // Pvp records may list several candidates there; in other modes exactly one is expected.
    const std::deque<int>& candidates = _bosses.rbegin()->second;
    if (!isLeagueMode(_gameMode) && _gameMode != GameMode::Pvp)
        engine::verify(candidates.size() == 1);
    return candidates.front();
}

const std::vector<int>& DataDungeon::getAllBossKeys()
{
    return cachedDistinctKeys(_bosses, _allBossKeys);
}

const std::vector<int>& DataDungeon::getAllEnemyKeys()
{
    return cachedDistinctKeys(_enemies, _allEnemyKeys);
}

void DataDungeon::setChecksum(std::ostringstream& text)
{
    // Uses the raw columns, including the private ones, rather than the fields derived from them.
    // The order differs from the property list, and changing it changes the checksum text.
    DataTable::writeColumns(text, gameMode, gameRule, chapterNo, stageNo, titleKey, mapFile, mapBg, baseGold,
                            baseScroll, accountExp, baseRedHp, deltaRedHpPerPhase, baseBlueHp, deltaBlueHpPerPhase,
                            baseEnemyArmor, deltaEnemyArmorPerPhase, baseWavePointPerWave, addWavePointPerWave,
                            chapterFlow, itemChance, enemyList, bossList);
}

DEFINE_PROPERTIES(DataDungeonList)
{
    PROPERTY_WITH("dungeonList", dungeonList, PropertyTypeMapObject<Util::String, DataDungeon>);
}

void DataDungeonList::Install()
{
    // Set aside until the loop ends, because a main record joins several stages and all of them
    // should be installed and registered first.
    Stages firstStages;
    for (const auto& [key, stage] : dungeonList) {
        // Set before Install, since the messages of its checks name the stage by this key.
        stage->_key = key.str();
        stage->Install();
        stage->setChecksum(_checksumStream);
        _dungeons[stage->_key] = stage;

        int& maxChapter = _maxChapterNo[stage->_gameMode];
        maxChapter = std::max(maxChapter, stage->chapterNo);
        if (stage->stageNo == 1)
            firstStages.push_back(stage);
    }

    setPresetStageFileHashMap();

    // A league's stages depend on the season, so its main record waits for its first game.
    for (const auto& stage : firstStages) {
        if (!isLeagueMode(stage->_gameMode))
            createMainDataDungeon(stage, LeagueType::None);
    }
}

void DataDungeonList::setPresetStageFileHashMap()
{
    // Stored as a signed number, and isStageFileAsBuilt converts the computed hash in the same
    // way: 0xFFFFFFFF is -1 on both sides.
    for (const auto& [path, hash] : builtInStageFileHashes())
        _presetStageFileHashes[path] = static_cast<std::int32_t>(hash);
}

void DataDungeonList::checkValidation(const std::string& stageKey)
{
    const auto& stage = dungeonList[stageKey];
    if (!stage) {
        engine::stopApplication("no stage " + stageKey);
        // Keeps the null stage from being used below in case the stop request returns.
        return;
    }

    // Both files of the map must match; the first one that does not ends the check.
    for (const char* extension : {"csb", "tmx"}) {
        const std::string path = formatA("background/%s.%s", stage->mapFile.c_str(), extension);
        if (!isStageFileAsBuilt(path)) {
            engine::stopApplication(path + " is missing or is not the file that the game was built with");
            return;
        }
    }
}

bool DataDungeonList::isStageFileAsBuilt(const std::string& path)
{
    const auto [isRead, hash] = __UsefulFunction::getFileHash(path);
    // A file that could not be read fails here, before its hash is looked at.
    return isRead && static_cast<std::int32_t>(hash) == _presetStageFileHashes[path];
}
