/*
 * Books the result of a finished game into quests, chapter progress, league scores and rankings.
 * book() drives the steps, and their order matters: the extra mode bonus and then the league
 * rounding change m_rule.score, which the later steps read. The stacked user data is flushed
 * before the rating or best score is handled. What the caller learns comes back in the Outcome,
 * while the final score and its bonus are written into the rule.
 */
#include "game/screens/battle/GameResultBook.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataRankingList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/online/RankingQueryType.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <limits>

namespace {

using Quest = QuestCompleteType;

constexpr int kFirstChapterToAskForReview = 2;
constexpr int kLeagueScoreUnit = 1000;
// The rankings keep a place for a count that no game raises.
constexpr int kReservedCount = 0;
// Leaves room to round up to a league's unit.
constexpr long long kHighestScore = std::numeric_limits<int>::max() / kLeagueScoreUnit * kLeagueScoreUnit;

struct ChapterQuests {
    GameMode mode;
    Quest phases;
    Quest cleared;
};

constexpr ChapterQuests kChapterQuests[] = {
    {GameMode::Normal, Quest::NormalChapterPhases, Quest::NormalChapterCleared},
    {GameMode::Hard, Quest::HardChapterPhases, Quest::HardChapterCleared},
    {GameMode::Extreme, Quest::ExtremeChapterPhases, Quest::ExtremeChapterCleared},
};

// An event rule without an entry here still counts as an event game played, but has no quest for
// clearing it.
constexpr std::pair<GameRule, Quest> kEventClearQuests[] = {
    {GameRule::EventShieldOnly, Quest::DailyShieldOnlyCleared},
    {GameRule::EventHpOnly, Quest::DailyHpOnlyCleared},
    {GameRule::EventMasterTower, Quest::DailyMasterTowerCleared},
    {GameRule::EventSpeedRun, Quest::DailySpeedRunCleared},
};

// Null for the tutorial, which has none.
const ChapterQuests* chapterQuestsOf(GameMode mode)
{
    const auto found = std::ranges::find(kChapterQuests, mode, &ChapterQuests::mode);
    return found == std::end(kChapterQuests) ? nullptr : found;
}

} // namespace

// phaseIndex counts from 0, so an index of 2 means that 3 phases were reached. The count is capped
// at the chapter's number of phases.
GameResultBook::GameResultBook(GameRuleBase& rule)
    : m_rule(rule), m_game(*rule.inGameInfo), m_quests(*UserInfoManager::getQuestManager()),
      m_cleared(rule.getDungeonState() == DungeonState::CLEAR), m_chapter(rule.getDataDungeonMain()->chapterNo),
      m_phasesReached(std::min(rule.phaseIndex + 1, rule.getDataDungeonMain()->_phaseCount))
{
    // Fails when the cap took effect: with 5 phases, an index of 5 gives min(6, 5) = 5, which is
    // not above the index.
    engine::verify(m_phasesReached > rule.phaseIndex);
}

GameResultBook::Outcome GameResultBook::book()
{
    // Quitting forfeits the quests, the chapter progress and the best score. The league score and
    // the PvP rating are booked all the same.
    if (!m_rule.quitRequested) {
        bookDailyQuestsOfMode();
        if (isChapterMode(m_game.gameMode) && m_game.eventRule == GameRule::None)
            bookChapterProgress();
        bookGameQuests();
    }
    // Has to come before the league rounding, so that the bonus can lift the score into the next
    // thousand.
    addExtraModeBonus();
    if (isLeagueMode(m_game.gameMode))
        bookLeagueScore(m_game.gameMode == GameMode::LeagueRank ? LeagueKind::Rank : LeagueKind::Infinite);
    userStore().flushStackedDbEntry();

    if (m_game.gameMode == GameMode::Pvp)
        bookPvpRating();
    else if (!m_rule.quitRequested)
        bookBestScore();
    askForRankingCounts();
    return m_outcome;
}

void GameResultBook::bookDailyQuestsOfMode()
{
    // A cleared game raises both counters, as clearing comes on top of having played.
    const auto count = [this](Quest played, Quest cleared) {
        m_quests.updateByDeltaValue(played, 1);
        if (m_cleared && cleared != Quest::None)
            m_quests.updateByDeltaValue(cleared, 1);
    };

    if (m_game.gameMode == GameMode::LeagueRank) {
        count(Quest::DailyRankLeaguePlayed, Quest::DailyRankLeagueCleared);
    } else if (isChapterMode(m_game.gameMode) && m_game.eventRule == GameRule::None) {
        count(Quest::DailyChapterPlayed, Quest::DailyChapterCleared);
    } else if (isChapterMode(m_game.gameMode)) {
        const auto event = std::ranges::find(kEventClearQuests, m_game.eventRule, &std::pair<GameRule, Quest>::first);
        count(Quest::DailyEventGamePlayed, event == std::end(kEventClearQuests) ? Quest::None : event->second);
    }
}

void GameResultBook::bookGameQuests()
{
    if (m_game.gameMode == GameMode::Normal && m_game.eventRule == GameRule::None)
        m_quests.updateByConstValue(Quest::ChapterKills, m_rule.killCount, m_chapter);
    else if (m_game.gameMode == GameMode::Normal)
        m_quests.updateByConstValue(Quest::EventGameWaves, m_rule.infiniteKillCount, toInt(m_game.eventRule));
    else if (m_game.gameMode == GameMode::LeagueRank)
        m_quests.updateByDeltaValue(Quest::RankLeagueGames, 1);

    m_quests.updateByDeltaValue(Quest::GamesPlayed, 1);
    m_quests.updateByDeltaValue(Quest::EnemiesKilled, m_rule.killCount);
    // Needs an active battle pass and more than one phase reached. The phase in which a game was
    // lost does not count: reaching phase 4 without clearing adds 3, while clearing all 5 adds 5.
    if (m_phasesReached > 1 && userStore().common.battle_pass.bp_active)
        m_quests.updateByDeltaValue(Quest::BattlePassPhases, m_cleared ? m_phasesReached : m_phasesReached - 1);

    // Both helpers drop values below 1, so a game without such an event leaves the quest
    // untouched.
    const auto reach = [this](Quest quest, int value) {
        if (value >= 1)
            m_quests.updateByConstValue(quest, value);
    };
    const auto add = [this](Quest quest, int count) {
        if (count >= 1)
            m_quests.updateByDeltaValue(quest, count);
    };
    GameRuleBase::BattleLog& log = *m_rule.battleLog;
    reach(Quest::DailyKillsInOneGame, m_rule.killCount);
    reach(Quest::DailyMissionsInOneGame, log.missionCount);
    // Two kinds of critical upgrade feed the same quest, each reported on its own and not as a
    // sum.
    reach(Quest::DailyCriticalLevel, log.upgradeLevels[InGameCommandType::UpgradeCritical]);
    reach(Quest::DailyCriticalLevel, log.upgradeLevels[InGameCommandType::UpgradeShieldCritical]);
    add(Quest::DailyEliteTowersSummoned, log.eliteTowerCount);
    add(Quest::DailyNormalTowersSummoned, log.normalTowerCount);
    reach(Quest::DailyFusionRank, log.bestTowerFusion);
    add(Quest::DailyLuckyBonuses, log.luckyUpgradeCount);
}

// max_chapter is the highest chapter cleared, and max_phase is the best phase in the chapter after
// it. With max_chapter 3 and max_phase 4, losing chapter 4 in phase 6 raises max_phase to 6, and
// clearing it leads to bookFirstClear. Replaying chapter 3 changes neither.
void GameResultBook::bookChapterProgress()
{
    DungeonDb& progress = userStore().dungeon[m_game.gameMode];
    const bool passedAll = m_cleared && m_phasesReached >= m_rule.getDataDungeonMain()->_phaseCount;

    if (passedAll && m_chapter > progress.max_chapter) {
        bookFirstClear();
    } else if (m_chapter == progress.max_chapter + 1 && m_phasesReached > progress.max_phase) {
        progress.max_phase = m_phasesReached;
        userStore().stackDataToFlush("dungeon", m_game.gameMode, "max_phase");
        bookPhaseQuest();
    }
}

void GameResultBook::bookFirstClear()
{
    CUserManager& store = userStore();
    const GameMode mode = m_game.gameMode;
    DungeonDb& progress = store.dungeon[mode];
    progress.max_chapter = m_chapter;
    // From here on the value belongs to the following chapter, in which no phase has been reached
    // yet.
    progress.max_phase = 0;
    store.stackDataToFlush("dungeon", mode, "max_chapter");
    store.stackDataToFlush("dungeon", mode, "max_phase");

    // Reports m_phasesReached and not max_phase, so the reset above does not affect it.
    bookPhaseQuest();
    if (const ChapterQuests* quests = chapterQuestsOf(mode))
        m_quests.updateByConstValue(quests->cleared, 1, m_chapter);

    // Moves the selection to the next chapter but stops at the last: after chapter 20 of 20 it
    // stays at 20.
    progress.selected_chapter =
        std::min(m_chapter + 1, ResourceManager::getInstance()->m_dungeonList->getMaxChapterNo(mode));
    // Replays do not get here, so the question can come up just on a first clear, and not once a
    // rating is stored.
    m_outcome.asksForReview = m_chapter >= kFirstChapterToAskForReview && !store.common.review_rating;
}

void GameResultBook::bookPhaseQuest()
{
    if (const ChapterQuests* quests = chapterQuestsOf(m_game.gameMode))
        m_quests.updateByConstValue(quests->phases, m_phasesReached, m_chapter);
}

// Adds a share of the score that depends on the number of extra modes: a score of 1500 with a
// ratio of 0.5 gains 750 and becomes 2250.
void GameResultBook::addExtraModeBonus()
{
    const float ratio =
        ResourceManager::GetConstantFloatArray("REWARD_BONUS_BY_EXTRA_MODE_COUNT", m_game.extraModeCount);
    const auto bonus = static_cast<long long>(ratio * static_cast<float>(m_rule.score));
    // The sum is formed in long long, so it cannot overflow before the cap brings it back into the
    // range of int.
    const int total = static_cast<int>(std::min(m_rule.score + bonus, kHighestScore));
    // Holds what was really added, which is less than the computed bonus when the cap applies.
    m_rule.extraModeScoreBonus = std::max(0, total - m_rule.score);
    m_rule.score = total;
}

// A league counts in thousands, and a started thousand counts whole.
void GameResultBook::bookLeagueScore(LeagueKind kind)
{
    // 2250 gives 3 thousands, 3000 also gives 3, and 0 gives 0.
    const int thousands = m_rule.score / kLeagueScoreUnit + (m_rule.score % kLeagueScoreUnit > 0 ? 1 : 0);
    // Written back even when the league entry is not beaten, because the best score is booked from
    // the rounded value.
    m_rule.score = thousands * kLeagueScoreUnit;

    LeagueUserDb& entry = userStore().leagueEntries(kind)[m_game.leagueType];
    // The entry stores thousands, not points. Equalling the old best is no improvement, so nothing
    // is stacked or sent.
    if (thousands < 1 || thousands <= entry.score)
        return;
    // The exchange stores the new best and keeps the old one, which the cloud update needs as
    // well.
    const int oldScore = std::exchange(entry.score, thousands);
    userStore().stackDataToFlush(traitsOf(kind).pathWord, m_game.leagueType, "score");
    UserInfoManager::getFirebaseDbManager()->updateLeagueScore(kind, m_game.leagueType, thousands, oldScore);
}

// Rows stand for 2, 3 and 4 players, columns for places from 1, and each row adds up to zero.
// Second of three reads row 1, column 1, and gives 1.
int GameResultBook::getPvpRatingChange(int playerCount, int place)
{
    constexpr int kFewestPlayers = 2;
    constexpr int kMostPlayers = 4;
    constexpr int kChanges[][kMostPlayers] = {{17, -17}, {30, 1, -31}, {45, 17, -17, -45}};

    // A room of one, which only the developer switch makes, has nobody to win from.
    if (playerCount == 1 || !engine::verify(playerCount >= kFewestPlayers && playerCount <= kMostPlayers))
        return 0;
    // A place outside the room's range counts as the last one, so place 0 among four players costs
    // 45. This also keeps the index inside the filled part of the row.
    const int countedPlace = place >= 1 && place <= playerCount ? place : playerCount;
    return kChanges[playerCount - kFewestPlayers][countedPlace - 1];
}

void GameResultBook::bookPvpRating()
{
    engine::verify(m_rule.rankingType == RankingType::Pvp);
    const int playerCount = static_cast<int>(UserInfoManager::getPhotonManager()->getAllPlayerDatas().size());
    // Read before procScoreForPvp is called, since the change is measured against the rating from
    // before the game.
    const int before = userStore().ranking[m_rule.rankingType].score;
    // At the end of a game the rule's player count holds the player's place. The rating stops at 0, and the change
    // shown is the one that it takes.
    m_outcome.pvpRating = std::max(0, before + getPvpRatingChange(playerCount, m_rule.roomPlayerCount));
    // Taken from the clamped rating: a player at 20 who would lose 45 drops to 0 and is shown -20.
    m_outcome.pvpRatingChange = m_outcome.pvpRating - before;
    UserInfoManager::getRankingManager()->procScoreForPvp(m_game.gameMode, m_outcome.pvpRating, m_chapter,
                                                          m_phasesReached, m_rule.killCount, kReservedCount,
                                                          m_rule.battleLog->missionCount);
}

void GameResultBook::bookBestScore()
{
    m_outcome.isNewRecord = UserInfoManager::getRankingManager()->procScore(
        m_game.gameMode, m_game.eventRule, m_rule.score, m_chapter, m_phasesReached, m_rule.killCount, kReservedCount,
        m_rule.battleLog->missionCount, m_rule.infiniteKillCount);
}

// Runs last, so the bucket is looked up from the ranking score as it stands after the booking.
// Games whose rule has no ranking type send no queries.
void GameResultBook::askForRankingCounts()
{
    const RankingType type = m_rule.rankingType;
    if (type == RankingType::None)
        return;
    const int nextBucket =
        ResourceManager::getInstance()->m_rankingList->getNextBucketIndex(type, userStore().ranking[type].score);
    const auto cloud = UserInfoManager::getFirebaseDbManager();
    cloud->queryRankingData(type, RankingQueryType::ZeroBucket, 1);
    cloud->queryRankingData(type, RankingQueryType::NextBucket, nextBucket);
}
