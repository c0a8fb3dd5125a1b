/*
 * Joins the stages of a chapter or league into one main record, and derives the later infinite
 * stages from the first ten. The strength table serves both jobs by pairing a stage's base and
 * per-phase step with the main record's list of values. Stages come from the map that generated
 * stages are added to, so an infinite league's main record includes those only if
 * createInfiniteDataDungeon ran before createMainDataDungeon. A PvP record gets its phases on
 * creation and its strength later, from updateMainDataDungeon.
 */
#include "game/data/DataDungeonList.h"

#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr int kInfiniteStagesPerCycle = 10;
constexpr int kGeneratedCycles = 5;

// One measure of enemy strength: where a stage keeps it, where a main record does, and the share of a template
// stage's value that a generated infinite stage adds.
struct Strength {
    int DataDungeon::*base;
    int DataDungeon::*deltaPerPhase;
    std::deque<int> DataDungeon::*perPhase;
    float infiniteShare;

    // Phases count from 0: base 100 and step 20 give 140 in phase 2.
    int inPhase(const DataDungeon& stage, int phase) const { return stage.*base + stage.*deltaPerPhase * phase; }
};

constexpr Strength kStrengths[] = {
    {&DataDungeon::baseRedHp, &DataDungeon::deltaRedHpPerPhase, &DataDungeon::_redHpPerPhase, 0.4f},
    {&DataDungeon::baseBlueHp, &DataDungeon::deltaBlueHpPerPhase, &DataDungeon::_blueHpPerPhase, 0.15f},
    {&DataDungeon::baseEnemyArmor, &DataDungeon::deltaEnemyArmorPerPhase, &DataDungeon::_enemyArmorPerPhase, 1.0f},
};

void copyRewards(DataDungeon& main, const DataDungeon& stage)
{
    main.baseGold = stage.baseGold;
    main.baseScroll = stage.baseScroll;
    main._itemChances = stage._itemChances;
    main.accountExp = stage.accountExp;
}

void appendEntries(DataDungeon::KeysByEntry& entries, const DataDungeon::KeysByEntry& more)
{
    // Entries are renumbered from the current size: after 0 to 2, two more become 3 and 4. The
    // record's keys must run from 0 without gaps, since emplace leaves an existing key as it is.
    for (const auto& [entry, keys] : more)
        entries.emplace(static_cast<int>(entries.size()), keys);
}

void appendPhases(DataDungeon& record, const DataDungeon& stage)
{
    record._phases.insert(record._phases.end(), stage._phases.begin(), stage._phases.end());
    appendEntries(record._enemies, stage._enemies);
    appendEntries(record._bosses, stage._bosses);
}

void setStrengthPerPhase(DataDungeon& main, const std::vector<std::shared_ptr<DataDungeon>>& stages)
{
    for (const Strength& strength : kStrengths) {
        std::deque<int>& values = main.*strength.perPhase;
        // Without this, a second chapter chosen for a PvP record would add its values behind those
        // of the first.
        values.clear();
        for (const auto& stage : stages) {
            for (int phase = 0; phase < std::ssize(stage->_phases); ++phase)
                values.push_back(strength.inPhase(*stage, phase));
        }
    }
}

// Starts from the strength that the cycle before ended with, and adds the template's, scaled.
std::shared_ptr<DataDungeon> generateStage(const DataDungeon& model, const DataDungeon& lastOfCycleBefore, float scale)
{
    constexpr int kClosingPhase = 2;

    auto stage = DataDungeon::Create();
    appendPhases(*stage, model);
    for (const Strength& strength : kStrengths) {
        // For red HP at scale 2, a model with base 100 and step 10, after a stage that reached
        // 500, gives base 580 and step 8. Fractions are cut off.
        const auto scaled = [&](int value) { return scale * static_cast<float>(value) * strength.infiniteShare; };
        const auto reached = static_cast<float>(strength.inPhase(lastOfCycleBefore, kClosingPhase));
        (*stage).*strength.base = static_cast<int>(scaled(model.*strength.base) + reached);
        (*stage).*strength.deltaPerPhase = static_cast<int>(scaled(model.*strength.deltaPerPhase));
    }
    return stage;
}

} // namespace

void DataDungeonList::createMainDataDungeon(const std::shared_ptr<DataDungeon>& firstStage, LeagueType league)
{
    if (!engine::verify(firstStage))
        return;

    const GameMode mode = firstStage->_gameMode;
    const bool isLeague = isLeagueMode(mode);
    engine::verify(!isLeague || (toInt(league) >= 0 && toInt(league) < kLeagueCount));
    const std::string key =
        isLeague ? leagueMainKey(league, firstStage->_key) : chapterMainKey(mode, firstStage->chapterNo);
    engine::verify(!_mainDungeons.contains(key));

    const auto main = DataDungeon::Create();
    _mainDungeons[key] = main;
    main->chapterNo = firstStage->chapterNo;
    main->_gameMode = mode;
    main->_gameRule = firstStage->_gameRule;
    main->_title = firstStage->_title;
    copyRewards(*main, *firstStage);
    if (!engine::verify(toInt(mode) >= 0 && toInt(mode) < kGameModeCount))
        return;

    // Starts at stage 1 of the group, whatever firstStage is. The strength values are later built
    // from this same list in the same order, which keeps value i beside phase i.
    const Stages stages = isLeague ? stagesOf(mode, league) : stagesOf(mode, main->chapterNo);
    for (const auto& stage : stages)
        appendPhases(*main, *stage);
    main->_enemyEntryCount = static_cast<int>(main->_enemies.size());
    main->_phaseCount = static_cast<int>(main->_phases.size());

    // A PvP game takes its strength from the chapter that its room chooses.
    if (mode != GameMode::Pvp)
        setStrengthPerPhase(*main, stages);
}

void DataDungeonList::updateMainDataDungeon(const std::shared_ptr<DataDungeon>& pvpMain, int chapter)
{
    if (!engine::verify(pvpMain && pvpMain->_gameMode == GameMode::Pvp))
        return;

    // Only rewards and strength are replaced; the record keeps its own phases and enemies. A
    // chapter without stages leaves it untouched.
    const Stages stages = stagesOf(GameMode::Normal, chapter);
    if (!engine::verify(!stages.empty()))
        return;
    copyRewards(*pvpMain, *stages.front());
    setStrengthPerPhase(*pvpMain, stages);
}

void DataDungeonList::createInfiniteDataDungeon(LeagueType league)
{
    Stages models = stagesOf(GameMode::LeagueInfinite, league);
    if (!engine::verify(std::ssize(models) >= kInfiniteStagesPerCycle))
        return;
    // Any stage past the tenth is dropped, so it cannot become a model.
    models.resize(kInfiniteStagesPerCycle);

    int number = kInfiniteStagesPerCycle;
    float scale = 1;
    for (int cycle = 1; cycle <= kGeneratedCycles; ++cycle, scale *= 2) {
        // Must be read before the inner loop moves the number on. Cycle 1 builds on stage 10 at
        // scale 1, cycle 2 on stage 20 at scale 2, and so on to stage 50 at scale 16; each cycle
        // registers the stage that the next one needs.
        const auto lastOfCycleBefore = GetDataDungeon(GameMode::LeagueInfinite, league, number);
        for (const auto& model : models) {
            const auto stage = generateStage(*model, *lastOfCycleBefore, scale);
            stage->_key = leagueStageKey(GameMode::LeagueInfinite, league, ++number);
            engine::verify(!_dungeons.contains(stage->_key));
            _dungeons[stage->_key] = stage;
        }
    }
}
