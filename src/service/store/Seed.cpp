/*
 * Builds the records of a new database as one map from path to value, which makeChanges turns into
 * changes under /server. The two seasons come from constant league tables through one builder, the
 * notices and mails from the welcome texts through another. Times and posting codes derive from
 * the one `now` passed in, so the same `now` gives the same records.
 */
#include "service/store/Seed.h"

#include <array>

namespace service {

using firebase::Variant;
using Map = Variant::Map;

namespace {

constexpr int64_t kYear = 365 * 24 * 60 * 60;
// The build number of the first release. A higher one here would make the game offer an update.
constexpr int kFirstBuild = 870181;
// The game opens PvP only in this rank season.
constexpr int kFirstSeason = 5;
constexpr int kSeasonRunning = 1;
constexpr int kRankBrackets = 6;
constexpr int kGeneralNotice = 0;
// A mail carries one item: 100 gems.
constexpr const char* kWelcomeGift = "101 100";

// A semicolon is shown as a line break.
struct Welcome {
    // Part of the paths and of the posting code, so it must differ from row to row: a second row
    // of the same language would overwrite the first one's postings.
    const char* language;
    const char* noticeTitle;
    const char* noticeText;
    const char* mailTitle;
    const char* mailText;
};

constexpr Welcome kWelcomes[] = {
    {"en", "Welcome to Vexlo Defense!",
     "Summon towers, upgrade them and hold the line.;Clear chapters to unlock more ways to play.;"
     "A gift is waiting in your mailbox. Good luck!",
     "Welcome gift", "A little something for your first battles."},
    {"ko", "벡슬로 디펜스에 오신 것을 환영합니다!",
     "타워를 소환하고 강화해서 적을 막아 내세요.;챕터를 클리어하면 새로운 모드가 열립니다.;"
     "우편함에 선물이 도착해 있어요. 행운을 빕니다!",
     "환영 선물", "첫 전투에 보탬이 될 작은 선물입니다."},
};

struct League {
    const char* dungeonKey;
    int itemLevelLimit;
    int abilityLimit;
    int firstRewardKey;
};

using Leagues = std::array<League, 3>;
constexpr Leagues kRankLeagues = {{{"LR0101", 20, 20, 40000}, {"LR0201", 40, 35, 40100}, {"LR0301", 60, 50, 40200}}};
constexpr Leagues kInfiniteLeagues = {
    {{"IM01001", 600, 30, 50000}, {"IM02001", 750, 35, 50100}, {"IM03001", 900, 40, 50200}}};

// Joins one key for each bracket, counting up from `first`: 40100 gives "40100 40101 40102 40103
// 40104 40105". The tables leave 100 between leagues, so their ranges stay apart.
std::string rewardKeys(int first)
{
    std::string keys = std::to_string(first);
    for (int bracket = 1; bracket < kRankBrackets; ++bracket)
        keys += ' ' + std::to_string(first + bracket);
    return keys;
}

Variant season(const Leagues& leagues, int64_t now)
{
    Map specs;
    for (size_t i = 0; i < leagues.size(); ++i) {
        // The place in the table becomes the key, li0 to li2, so reordering a table moves a
        // league's limits and rewards to another key.
        specs["li" + std::to_string(i)] = Map{{"dungeon_key", leagues[i].dungeonKey},
                                              {"item_lv_limit", leagues[i].itemLevelLimit},
                                              {"ability_limit", leagues[i].abilityLimit},
                                              {"reward_keys", rewardKeys(leagues[i].firstRewardKey)}};
    }
    const Map common{{"season_no", kFirstSeason},
                     {"end_time", now + kYear},
                     {"state", kSeasonRunning},
                     {"min_app_ver", kFirstBuild}};
    return Map{{"common", common}, {"spec", specs}};
}

Variant posting(const char* title, const char* text, int64_t now, Map more)
{
    // insert leaves keys that are already there as they are, so a value that the caller put in
    // `more` wins over the common one.
    more.insert(
        {{"title", title}, {"desc", text}, {"send_date", now}, {"expire_date", now + kYear}, {"visible", true}});
    return more;
}

} // namespace

std::vector<Change> seedChanges(int64_t now)
{
    Map server{{"common/version", kFirstBuild},
               {"common/event_list", ""},
               {"league_rank/cur_season", season(kRankLeagues, now)},
               {"league_infinite/cur_season", season(kInfiniteLeagues, now)}};

    for (const Welcome& welcome : kWelcomes) {
        const std::string language = welcome.language;
        // With `now` at 1700000000 the English code is "en1700000000". Notice and mail share it,
        // and the recent entries must hold the same code that ends the paths below.
        const std::string code = language + std::to_string(now);
        server["common/recent_notice/" + language] = code;
        server["common/recent_mailbox/" + language] = code;
        server["notice/" + language + '/' + code] =
            posting(welcome.noticeTitle, welcome.noticeText, now, {{"type", kGeneralNotice}});
        server["mailbox/" + language + '/' + code] =
            posting(welcome.mailTitle, welcome.mailText, now, {{"item_set", kWelcomeGift}, {"user_list", ""}});
    }
    return makeChanges("/server", server);
}

} // namespace service
