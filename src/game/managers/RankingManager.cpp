/*
 * Keeps the client's copy of the server rankings and decides when a result of the player is
 * recorded. initAfterLoadingScript has to run first: it builds the infos with a fixed number of
 * lines, which the load methods then fill from cloud answers. The proc methods and gotNewItem map
 * a result to a ranking, compare it with the record in userStore and save through saveEntry, which
 * flushes at once. A new best also raises the server's bucket counters, and procScore may then
 * flush the player's best-list entry.
 */
#include "game/managers/RankingManager.h"

#include "framework/util/StringHelpers.h"
#include "game/core/DebugLog.h"
#include "game/data/DataItem.h"
#include "game/data/DataRankingList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/CloudGateway.h"
#include "game/record/InGameInfo.h"
#include "platform/cloud/DataSnapshot.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using firebase::Variant;
using firebase::database::DataSnapshot;

namespace {

using enum RankingType;

// Indexed by chapter - 1: chapter 1 gives the first entry and chapter 13 the last.
// chapterModeRanking answers None outside that range.
constexpr RankingType kChapterRankings[] = {Chapter1, Chapter2, Chapter3,  Chapter4,  Chapter5,  Chapter6, Chapter7,
                                            Chapter8, Chapter9, Chapter10, Chapter11, Chapter12, Chapter13};

constexpr float kProgressPerChapter = 6;

// An event rule decides alone, whatever the chapter. Without one the chapter picks the ranking,
// and Normal, Hard and Extreme games share it, because the mode is not passed in.
RankingType chapterModeRanking(GameRule eventRule, int chapter)
{
    switch (eventRule) {
    case GameRule::EventShieldOnly: return EventShieldOnly;
    case GameRule::EventHpOnly: return EventHpOnly;
    case GameRule::EventMasterTower: return EventMasterTower;
    case GameRule::EventSpeedRun: return EventSpeedRun;
    case GameRule::None:
        return chapter >= 1 && chapter <= std::ssize(kChapterRankings) ? kChapterRankings[chapter - 1] : None;
    default: return None;
    }
}

// Counts on from the first league, so the rankings of one league family must stay consecutive and
// in the order of LeagueType.
RankingType leagueRanking(RankingType firstLeague, LeagueType league)
{
    return toInt(league) >= 0 && toInt(league) < kLeagueCount ? firstLeague + toInt(league) : None;
}

RankingType progressRanking(GameMode mode)
{
    switch (mode) {
    case GameMode::Normal: return NormalProgress;
    case GameMode::Hard: return HardProgress;
    case GameMode::Extreme: return ExtremeProgress;
    default: return None;
    }
}

// Why a game of a mode that is ranked by score found no ranking; empty for the modes that are not ranked so.
std::string_view whyUnranked(GameMode mode, GameRule eventRule)
{
    switch (mode) {
    case GameMode::Normal:
    case GameMode::Hard:
    case GameMode::Extreme:
        return eventRule == GameRule::None ? "no chapter ranking for this chapter" : "no ranking for this event rule";
    case GameMode::LeagueInfinite: return "no infinite-league ranking for this league";
    case GameMode::LeagueRank: return "no rank-league ranking for this league";
    default: return {};
    }
}

// The class of a line is chosen by the position of the type in the enum: the plain base up to
// ExtremeProgress and for Pvp, the item line from BestWeapon0 on, the score line for the rest. A
// ranking added to the enum must therefore stand in the right range.
std::shared_ptr<BestRankingInfoBase> newBestListLine(RankingType type)
{
    if (type <= ExtremeProgress || type == Pvp)
        return std::make_shared<BestRankingInfoBase>();
    if (type >= BestWeapon0)
        return std::make_shared<BestItemRankingInfo>();
    return std::make_shared<BestScoreRankingInfo>();
}

// False when a field is of the wrong kind.
bool readBestListLine(const Variant& stored, BestRankingInfoBase& line, std::string& dump)
{
    // An absent field is accepted and leaves the line's field untouched; only a present field of
    // another kind fails.
    if (const Variant& score = stored.child("score"); !score.is_null()) {
        if (!score.is_int64())
            return false;
        line.score = static_cast<int>(score.int64_value());
        dump += "  score: " + std::to_string(line.score);
    }
    const auto readText = [&](const std::string& key, std::string& field, const char* dumpEnd) {
        const Variant& text = stored.child(key);
        if (text.is_string()) {
            field = text.text();
            dump += "  " + key + ": " + field + dumpEnd;
        }
        return text.is_string() || text.is_null();
    };
    return readText("nick", line.nick, "") && readText("data", line.data, "\n");
}

// The game's figures, then the character that played it: what BestScoreRankingInfo::parseData reads.
std::string describeGame(int chapter, int reachedWave, int totalKillCount, int eliteKillCount, int missionClearCount)
{
    CUserManager& store = userStore();
    std::string text =
        formatA("%d %d %d %d %d", chapter, reachedWave, totalKillCount, eliteKillCount, missionClearCount);
    // An empty position still writes three zeros, so that the fields after it keep their place in
    // the text.
    for (EquipmentIndex position = 0; position < kEquipmentPositionCount; ++position) {
        engine::verify(store.character.equipped[position] < kItemSlotCount);
        const ItemDb* item = store.equippedItem(position);
        text += item ? formatA(" %d %d %d", item->data_index, toInt(item->rank), item->level) : " 0 0 0";
    }
    for (auto id = enOptionType::BattleAttributeFirst; id <= enOptionType::BattleAttributeLast; id = id + 1)
        text += formatA(" %d", store.character.ability.options[id].level);
    return text + formatA(" %d", store.character.level);
}

// Stores without asking whether the score is better, so callers check first.
void saveEntry(RankingType type, int score, std::string data)
{
    CUserManager& store = userStore();
    store.ranking[type].score = score;
    store.ranking[type].data = std::move(data);
    store.stackDataToFlush("ranking", type, "score");
    store.stackDataToFlush("ranking", type, "data");
    store.flushStackedDbEntry();
}

bool beatsBest(RankingType type, int score)
{
    return score > userStore().ranking[type].score;
}

// Also counts the player into every score bucket that the rise enters.
void saveNewBest(RankingType type, int score, std::string data)
{
    // Read before saveEntry overwrites it, because the bucket lookup needs both ends of the rise.
    const int oldScore = userStore().ranking[type].score;
    saveEntry(type, score, std::move(data));
    for (const int bucket :
         ResourceManager::getInstance()->m_rankingList->getRankingIndexToUpdate(type, oldScore, score))
        userStore().getCloud().increaseRankingBucket(type, bucket);
}

} // namespace

void RankingManager::initAfterLoadingScript()
{
    // Every number below kListedRankingCount must have a row in the ranking table, or the
    // application stops.
    for (int number = 0; number < kListedRankingCount; ++number) {
        const auto type = static_cast<RankingType>(number);
        const auto info = std::make_shared<RankingInfo>();
        info->rankingData = ResourceManager::getInstance()->m_rankingList->getData(type);
        if (!info->rankingData)
            return engine::stopApplication(formatA("the ranking table lacks ranking %d", number));

        // showTopN fixes the length of the list here; the loads refill these lines and add none.
        for (int line = 0; line < info->rankingData->showTopN; ++line)
            info->bestList.push_back(newBestListLine(type));
        infos[type] = info;
    }
}

std::shared_ptr<RankingInfo> RankingManager::getRankingInfo(RankingType type) const
{
    const auto found = infos.find(type);
    return found == infos.end() ? nullptr : found->second;
}

RankingType RankingManager::getScoreRankingType(GameMode mode, GameRule eventRule, int chapter, LeagueType league)
{
    switch (mode) {
    case GameMode::Normal:
    case GameMode::Hard:
    case GameMode::Extreme: return chapterModeRanking(eventRule, chapter);
    case GameMode::LeagueInfinite: return leagueRanking(InfiniteLeague0, league);
    case GameMode::LeagueRank: return leagueRanking(RankLeague0, league);
    case GameMode::Pvp: return Pvp;
    default: return None;
    }
}

// Falls back to a general text when whyUnranked has no reason to give, as for the Tutorial mode.
void RankingManager::reportUnranked(GameMode mode, GameRule eventRule)
{
    const std::string_view why = whyUnranked(mode, eventRule);
    engine::assertionFailed(why.empty() ? "no ranking for this game mode" : why);
    engine::assertionFailed("the game is recorded in no ranking");
}

void RankingManager::loadBestRankingDataFromServerDb(RankingType type, const DataSnapshot* snapshot)
{
    loadBestRankingDataFromServerDb(type, snapshot->value());
}

void RankingManager::loadBestRankingDataFromServerDb(RankingType type, const Variant& answer)
{
    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "loadBestRankingDataFromServerDb: type(%d)",
             answer.type());
    const auto info = getRankingInfo(type);
    if (!answer.is_map() || !info)
        return;

    auto& list = info->bestList;
    std::string dump;
    auto line = list.begin();
    for (auto child = answer.map().begin(); child != answer.map().end() && line != list.end(); ++child, ++line) {
        const auto& [userId, stored] = *child;
        if (!stored.is_map())
            continue;
        (*line)->userId = userId.text();
        dump += userId.text();
        if (!readBestListLine(stored, **line, dump))
            return engine::stopApplication(formatA("the best list of ranking %d is malformed", toInt(type)));
    }

    // The lines were filled in the order of the answer's map, not by score. earnsPlaceInBestList
    // relies on this sort when it takes the last line as the lowest score.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->score > b->score; });
    convertRawDataToValuableData(type);
    debugDumpRanking(dump, toInt(type));
}

void RankingManager::loadBucketRankingDataFromServerDb(RankingType type, const DataSnapshot* snapshot, bool zeroBucket)
{
    loadBucketRankingDataFromServerDb(type, snapshot->value(), zeroBucket);
}

void RankingManager::loadBucketRankingDataFromServerDb(RankingType type, const Variant& answer, bool zeroBucket)
{
    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "loadBucketRankingDataFromServerDb: type(%d) bucket(%s)",
             answer.type(), zeroBucket ? "0" : "N+1");
    // A counter that nobody has raised yet does not exist, and reads as 0.
    if (const auto info = getRankingInfo(type); info && (answer.is_null() || answer.is_int64()))
        (zeroBucket ? info->zeroBucketCount : info->nextBucketCount) = static_cast<int>(answer.int64_value());
}

void RankingManager::convertRawDataToValuableData(RankingType type)
{
    if (const auto info = getRankingInfo(type)) {
        for (const auto& line : info->bestList) {
            if (line->score > 0)
                line->parseData();
        }
    }
}

bool RankingManager::procScore(GameMode mode, GameRule eventRule, int score, int chapter, int reachedWave,
                               int totalKillCount, int eliteKillCount, int missionClearCount, int infiniteWaveKillCount)
{
    if (mode == GameMode::Tutorial)
        return false;
    engine::verify(mode != GameMode::Pvp);

    // The league comes from the in-game info, since the caller passes none.
    const RankingType type =
        getScoreRankingType(mode, eventRule, chapter, UserInfoManager::getInGameInfo()->leagueType);
    if (type == None) {
        // A game of a mode that no score ranking takes is no fault of the game.
        if (!whyUnranked(mode, eventRule).empty())
            reportUnranked(mode, eventRule);
        return false;
    }
    if (!beatsBest(type, score))
        return false;

    // The kill count of the infinite wave is appended here and not in describeGame, so the text
    // that procScoreForPvp stores ends at the character level.
    saveNewBest(type, score,
                describeGame(chapter, reachedWave, totalKillCount, eliteKillCount, missionClearCount) +
                    formatA(" %d", infiniteWaveKillCount));
    // Compares with the client's list, which saveNewBest does not change. A personal best that is
    // too low for the list is still saved, but goes no further.
    if (earnsPlaceInBestList(type, score))
        userStore().flushBestRankingDb(type);
    return true;
}

// A player who is in the list has to beat their own line; anyone else has to beat the last one.
// With a last line of 300, a score of 300 earns nothing and 301 does. A ranking without an info or
// without lines has no place to earn.
bool RankingManager::earnsPlaceInBestList(RankingType type, int score) const
{
    const auto info = getRankingInfo(type);
    if (!info || info->bestList.empty())
        return false;

    const auto& list = info->bestList;
    const auto own =
        std::find_if(list.begin(), list.end(), [](const auto& line) { return line->userId == userStore().common.uid; });
    return score > (own != list.end() ? *own : list.back())->score;
}

bool RankingManager::procScoreForPvp(GameMode mode, int pvpScore, int chapter, int reachedWave, int totalKillCount,
                                     int eliteKillCount, int missionClearCount)
{
    // A negative rating is stored as 0, so -15 against a stored 0 counts as no change.
    const int rating = std::max(pvpScore, 0);
    if (!engine::verify(mode == GameMode::Pvp) || userStore().ranking[Pvp].score == rating)
        return false;
    // Goes around saveNewBest, so a rating raises no bucket counter.
    saveEntry(Pvp, rating, describeGame(chapter, reachedWave, totalKillCount, eliteKillCount, missionClearCount));
    return true;
}

bool RankingManager::procClearedChapterAndPhase(GameMode mode, int chapter, int phase, int phaseCount)
{
    const RankingType type = progressRanking(mode);
    if (type == None || !engine::verify(phaseCount > 0))
        return false;

    // Chapter and phase become one comparable number, with 6 points to a chapter. Chapter 3, phase
    // 2 of 4 gives 0.5 * 6 + 3 * 6 = 21; phase 3 gives 22.5, cut to 22. Phase 4 of 4 gives 24, the
    // same as chapter 4, phase 0. Since beatsBest wants a real rise, a phase that lands on the
    // stored number is not saved again.
    const float shareOfChapter = static_cast<float>(phase) / static_cast<float>(phaseCount);
    const auto progress =
        static_cast<int>(shareOfChapter * kProgressPerChapter + static_cast<float>(chapter) * kProgressPerChapter);
    if (!beatsBest(type, progress))
        return false;
    saveNewBest(type, progress, formatA("%d %d", chapter, phase));
    return true;
}

void RankingManager::gotNewItem(const ItemDb& item)
{
    if (!item.item_data || !isEquipment(item.item_data->itemKind))
        return;
    // The number of the item kind is the offset from BestWeapon0, so the two enums must list the
    // equipment in the same order.
    const RankingType type = BestWeapon0 + toInt(item.item_data->itemKind);
    if (!beatsBest(type, item.score))
        return;
    userStore().ranking[type].data_item.copy(item);
    saveNewBest(type, item.score, item.toString());
}
