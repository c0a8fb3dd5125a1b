/*
 * Puts a freshly loaded player record in order at login. A new player gets the welcome gift and a
 * returning one new visit times; then the master tower, the league scores and the season numbers
 * are mended. The steps change the store in memory and stage the changed fields by their paths.
 * The repairs look for the state that they mend, so a record that is already in order passes
 * through them unchanged.
 */
#include "game/screens/login/LoginRepairs.h"

#include "game/core/LayerManager.h"
#include "game/data/DataItem.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kGiftGems = 300;
// The order matters: the place in this list is also the equipment position and the distance from
// Weapon0. 1000 goes to position 0, and 1300 to position 3 with the kind three after Weapon0.
constexpr std::array kGiftWeapons{1000, 1100, 1200, 1300};
constexpr ItemIndex kGiftRunestone = 2010;

constexpr std::array kBaseMasterEquipment{3000, 3001, 3002, 3003, 3100, 3101, 3102, 3103};
constexpr int kBaseMasterLevel = 300;

constexpr int kFaultyRankSeason = 2;
constexpr int kFaultyInfiniteSeason = 1;
// League records count their scores in thousands.
constexpr int kLeagueScoreUnit = 1000;

// Item kinds for neighbouring positions have neighbouring values, so the expected kind is the
// first one plus the offset. The slot must be valid and have item data before its kind can be
// read.
bool holdsKind(const ItemDb& slot, ItemType firstKind, int offset)
{
    return slot.valid && slot.item_data && toInt(slot.item_data->itemKind) == toInt(firstKind) + offset;
}

// The score to beat for a new entry in a best list: the player's own, or else the last one's.
int scoreToBeat(const RankingInfo& ranking, const std::string& userId)
{
    // The list is taken to run from best to worst. With 900, 700 and 500 in it, the player who
    // holds the 700 has to beat 700, and a player who is not listed has to beat 500. An empty list
    // gives 0.
    for (const auto& entry : ranking.bestList) {
        if (entry->userId == userId)
            return entry->score;
    }
    return ranking.bestList.empty() ? 0 : ranking.bestList.back()->score;
}

// A grant fills the first free slot: this answers which, or kNoSlot when none was free or the grant failed. A record
// may hold items in any slot, so the slot that a granted item lands in is only known this way.
template <class Grant>
int grantIntoFreeSlot(std::span<const ItemDb> slots, const Grant& grant)
{
    // The search has to come before the grant, which takes the slot. With slots used, used, free,
    // used the answer is 2. When no slot is free the grant is not even tried.
    const auto free = std::ranges::find(slots, false, &ItemDb::valid);
    if (free == slots.end() || !grant())
        return kNoSlot;
    return static_cast<int>(free - slots.begin());
}

} // namespace

bool LoginRepairs::runAll(int now)
{
    // Asked before anything else, because both branches below change last_visited_time, on which
    // the answer depends.
    const bool isFirst = isFirstVisit();
    if (isFirst)
        grantReleaseReward();
    else
        markVisit(now);
    UserInfoManager::getInstance()->checkBattlePassSeason(false);
    checkBaseMasterEquipment();
    checkLeagueRankSeason2Bug();
    checkLeagueInfiniteSeason1Bug();
    fillSeasonNumbers();
    return isFirst;
}

bool LoginRepairs::isFirstVisit() const
{
    // Equal times mean that no login has marked the record yet. The test for zero keeps a record
    // with both times unset from passing for a new player.
    return _store.common.join_time != 0 && _store.common.join_time == _store.common.last_visited_time;
}

void LoginRepairs::grantReleaseReward()
{
    _store.stack_item[ItemId::Gem].amount += kGiftGems;
    _store.stackDataToFlush("stack_item", ItemId::Gem);
    for (int position = 0; position < std::ssize(kGiftWeapons); ++position) {
        const int slot = grantIntoFreeSlot(_store.item, [&] {
            return UserManagerHelper::saveEquipmentItemData(kGiftWeapons[position], ItemRank::Normal);
        });
        // A weapon that got no slot is skipped, and the remaining ones are still granted.
        if (slot == kNoSlot)
            continue;
        engine::verify(holdsKind(_store.item[slot], ItemType::Weapon0, position));
        _store.character.equipped[position] = slot;
        _store.stackDataToFlush("character", position);
    }
    // The runestone is not equipped, so the slot it lands in does not matter here.
    UserManagerHelper::saveEquipmentItemData(kGiftRunestone, ItemRank::Magic);

    // One second after joining is enough to make the two times differ, so isFirstVisit answers no
    // from now on and the gift is not granted twice.
    _store.common.last_visited_time = _store.common.join_time + 1;
    _store.stackDataToFlush("common", "last_visited_time");
}

void LoginRepairs::showReleaseReward()
{
    const std::vector<int> items{ItemId::Gem,    kGiftWeapons[0], kGiftWeapons[1],
                                 kGiftRunestone, kGiftWeapons[2], kGiftWeapons[3]};
    // The two lists are matched by position. The amounts start as six zeros and only the first,
    // which belongs to the gems, becomes 300.
    std::vector<int> amounts(items.size());
    amounts.front() = kGiftGems;
    LayerManager::Show("LayerItemGetPopup",
                       {{"item_indexes", items}, {"item_amounts", amounts}, {"desc", uiText("UI_RELEASE_REWARD_GET")}});
}

void LoginRepairs::markVisit(int now)
{
    CommonDb& common = _store.common;
    // Sets a field and stages it in one go. The key must name the same field of the common record,
    // or another one would be saved.
    const auto save = [this](int& field, const char* key, int value) {
        field = value;
        _store.stackDataToFlush("common", key);
    };

    // A clock set back to the second of joining must not make the player new again, with a second welcome gift.
    save(common.last_visited_time, "last_visited_time", std::max(now, common.join_time + 1));
    // Filled in only while it is still 0, so a later login does not start this time again.
    if (common.last_time_reward_time == 0)
        save(common.last_time_reward_time, "last_time_reward_time", now);
    if (common.last_attend_time == 0)
        save(common.last_attend_time, "last_attend_time", now - kSecondsPerDay);
    if (common.app_version != MyApplication::getAppVersion())
        save(common.app_version, "app_version", MyApplication::getAppVersion());
}

void LoginRepairs::checkBaseMasterEquipment()
{
    // The first position stands for the whole tower: slot numbers begin at 0, so a negative one
    // there means that nothing is equipped.
    if (_store.master_tower.equipped.front() >= 0)
        return;

    for (int position = 0; position < std::ssize(kBaseMasterEquipment); ++position) {
        // These items live in item2, apart from the weapons in item, so the slot number stored
        // below is a place in item2.
        const int slot = grantIntoFreeSlot(_store.item2, [&] {
            return UserManagerHelper::saveBaseMasterEquipmentItemData(kBaseMasterEquipment[position], kBaseMasterLevel);
        });
        if (slot == kNoSlot)
            continue;
        engine::verify(holdsKind(_store.item2[slot], ItemType::MasterWeapon0, position));
        _store.master_tower.equipped[position] = slot;
        _store.stackDataToFlush("master_tower", position);
    }
}

void LoginRepairs::checkLeagueRankSeason2Bug()
{
    for (const auto& [league, entry] : _store.league_rank) {
        // The season is tested first, so the range check only concerns entries that may be mended.
        // The league number is added to RankLeague0 below and must stay within the league
        // rankings.
        if (entry.season_no != kFaultyRankSeason || !engine::verify(toInt(league) >= 0 && toInt(league) < kLeagueCount))
            continue;

        const RankingType type = RankingType::RankLeague0 + toInt(league);
        int& score = _store.ranking[type].score;
        // A league score of 12 belongs with a ranking score of 12000. An entry below 1 has nothing
        // to carry over, and a pair that agrees is left alone.
        if (entry.score < 1 || score == entry.score * kLeagueScoreUnit)
            continue;
        score = entry.score * kLeagueScoreUnit;
        _store.stackDataToFlush("ranking", type, "score");

        const auto ranking = UserInfoManager::getRankingManager()->getRankingInfo(type);
        if (ranking && score > scoreToBeat(*ranking, _store.common.uid)) {
            _store.flushBestRankingDb(type);
            // The list in memory was read before the mended score was written, so the time of its
            // query is put back to 0.
            ranking->bestQueryTime = 0;
        }
    }
}

void LoginRepairs::checkLeagueInfiniteSeason1Bug()
{
    // The first league tells whether the player was in that season at all. If it has another
    // number, the other two are left as they are.
    if (_store.league_infinite[LeagueType::First].season_no != kFaultyInfiniteSeason)
        return;

    for (const LeagueType league : {LeagueType::Second, LeagueType::Third}) {
        LeagueUserDb& entry = _store.league_infinite[league];
        // Only a league without a season number is mended, so a score earned in a numbered season
        // is not wiped.
        if (entry.season_no != 0)
            continue;
        entry.season_no = kFaultyInfiniteSeason;
        entry.score = 0;
        entry.is_rewarded = false;
        for (const char* field : {"season_no", "score", "is_rewarded"})
            _store.stackDataToFlush("league_infinite", league, field);
    }
}

void LoginRepairs::fillSeasonNumbers()
{
    for (const LeagueKind kind : kLeagueKinds) {
        auto& entries = _store.leagueEntries(kind);
        // The first league decides for its whole kind. If it has no season, every entry of the
        // kind gets the current number, whatever it held before.
        if (entries[LeagueType::First].season_no != 0)
            continue;
        for (auto& [league, entry] : entries) {
            entry.season_no = _store.getServerDb()->currentSeason(kind).season_no;
            _store.stackDataToFlush(traitsOf(kind).pathWord, league, "season_no");
        }
    }
}
