/*
 * Turns a league's season records into the text of edit boxes and checks what an operator typed
 * there. The layouts that specText and oldSeasonText write are the ones leagueText reads back, and
 * the last command picks the reader: a spec after a load or an update, a result after a
 * calculation. The box checks answer with a BoxVerdict that carries the text along, while the
 * helpers behind them return a refusal text that is empty when the input passes. Nothing is
 * remembered between calls, so the caller has to pass the command that filled the box.
 */
#include "game/screens/operator/LeagueSeasonTexts.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kCentury = 2000;
constexpr int kDueDateLength = 8;
constexpr int kMinAppVersionLength = 6;
// The stage key, two limits and one reward key per bracket.
constexpr int kSpecWordCount = 3 + kRankTypeCount;

// Indexed by the state number, so a name's position here has to match the number kept in the
// season.
constexpr std::array<const char*, 4> kStateNames{"SEASON_OFF", "SEASON_ON", "SEASON_PAUSED", "SEASON_READY_TO_REWARD"};

struct DateField {
    const char* name;
    int min;
    int max;
};
// Listed in the order of the digit pairs: field i is read from characters 2i and 2i + 1. The day
// may go up to 31 whatever the month is.
constexpr DateField kDueDateFields[] = {{"year", 20, 40}, {"month", 1, 12}, {"day", 1, 31}, {"hour", 0, 23}};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading spaces, a sign and digits, as far as they go; 0 when the word starts otherwise.
int readInt(const std::string& word)
{
    // strtoll stops at the limits of long long and the clamp brings the value into int, so
    // "99999999999" reads as 2147483647 instead of wrapping.
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::vector<std::string> split(const std::string& separator, const std::string& text)
{
    std::vector<std::string> pieces;
    splitA(separator, text, pieces);
    return pieces;
}

// A spec may stand on four lines or on one, with any spaces between its words.
std::vector<std::string> specWords(std::string text)
{
    replaceA(text, "\r\n", " ");
    replaceA(text, "\n", " ");
    replaceA(text, "  ", " ");
    return split(" ", text);
}

// The map is taken by non-const reference because operator[] adds a 0 for a missing bracket. The
// text therefore has a number for every bracket: a map holding only bracket 0 with 5 gives "5 0 0
// 0 0 0".
std::string numbersText(std::map<RankType, int>& values, const char* separator)
{
    std::string text;
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        text += formatA("%s%d", bracket == 0 ? "" : separator, values[bracket]);
    return text;
}

std::string oldSeasonRefusal(const std::string& text, BtnCmd lastCommand)
{
    std::string lines = text;
    replaceA(lines, "\r\n", "\n");
    const std::vector<std::string> pieces = split("\n", lines);
    // The record has four lines, of which a calculation fills the first two or three; the rest keep what they were.
    const int needed = lastCommand == BtnCmd::CALCULATE_ONLY_RANK ? 2 : 3;
    // Only too few lines are refused. The record's later lines may follow, since the check reads
    // no further than the calculation wrote.
    if (std::ssize(pieces) < needed)
        return formatA("split string count != %d", needed);
    if (const int totalUser = readInt(pieces[0]); totalUser < 0)
        return formatA("invalid total user: %d", totalUser);
    if (const auto scores = split(" ", pieces[1]); std::ssize(scores) < kRankTypeCount)
        return formatA("wrong scores count: %d", static_cast<int>(scores.size()));
    // A calculation of the ranks alone does not require the reward keys, so pieces[2] is read only
    // after the full one, for which three lines were demanded above.
    if (lastCommand == BtnCmd::CALCULATE_ALL_SEASON) {
        if (const auto keys = split(" ", pieces[2]); std::ssize(keys) < kRankTypeCount)
            return formatA("wrong reward key count: %d", static_cast<int>(keys.size()));
    }
    return {};
}

} // namespace

std::string LeagueSeasonTexts::stateText(int state)
{
    if (state < 0 || state >= std::ssize(kStateNames))
        return formatA("%d ???", state);
    return formatA("%d %s", state, kStateNames[state]);
}

std::string LeagueSeasonTexts::specText(LeagueSpecDb& spec)
{
    return formatA("%s\n%d\n%d\n%s", spec.dungeon_key.c_str(), spec.item_lv_limit, spec.ability_limit,
                   numbersText(spec.reward_keys, " ").c_str());
}

std::string LeagueSeasonTexts::oldSeasonText(LeagueOldSeasonDb& result)
{
    std::string topScores;
    for (const RankingDb& entry : result.top_scores)
        topScores += formatA("%s%d", topScores.empty() ? "" : " ", entry.score);
    std::string rewardKeys;
    for (const auto& [bracket, key] : result.reward_keys)
        rewardKeys += formatA("%s%d", bracket == 0 ? "" : " ", key);
    return formatA("%d\n%s\n%s\n%s", result.total_user, numbersText(result.scores_by_rank, " ").c_str(),
                   rewardKeys.c_str(), topScores.c_str());
}

BoxVerdict LeagueSeasonTexts::dueDate(std::string text)
{
    if (std::ssize(text) != kDueDateLength)
        return BoxVerdict::refuse(text, "enter 8-digit of yymmddHH");
    // std::stoi below throws on text without digits; this check and the length check before it
    // rule that out.
    if (!std::ranges::all_of(text, isDigit))
        return BoxVerdict::refuse(text, "only supports number.");

    std::array<int, std::size(kDueDateFields)> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const DateField& field = kDueDateFields[i];
        // "26013109" gives 26, 1, 31 and 9, which stands for 9 o'clock on 31 January 2026.
        values[i] = std::stoi(text.substr(2 * i, 2));
        if (values[i] < field.min || values[i] > field.max)
            return BoxVerdict::refuse(text, formatA("need %d <= %s <= %d", field.min, field.name, field.max));
    }

    // Seasons keep their times in 32 bits.
    const std::time_t time = UtilManager::convertToTimet(kCentury + values[0], values[1], values[2], values[3]);
    // The year field admits 39 and 40, so "39010100" passes the ranges above and is refused here:
    // a signed 32-bit time ends on 19 January 2038.
    if (!std::in_range<int>(time))
        return BoxVerdict::refuse(text, "need date <= 38011900");
    const int seconds = static_cast<int>(time);
    return BoxVerdict::accept(text, seconds, formatA("OK. time_t = %d", seconds));
}

BoxVerdict LeagueSeasonTexts::minAppVersion(std::string text)
{
    if (std::ssize(text) != kMinAppVersionLength)
        return BoxVerdict::refuse(text, "length : 6");
    // Read in base ten, so a leading zero is harmless: "010203" becomes 10203.
    const int version = readInt(text);
    return BoxVerdict::accept(text, version);
}

BoxVerdict LeagueSeasonTexts::leagueText(std::string text, BtnCmd lastCommand, const LeagueToolTraits& traits)
{
    // Spaces are tidied before the length is measured, and the verdict carries the tidied text, so
    // that is what the form puts back into the box.
    replaceA(text, "  ", " ");
    if (std::ssize(text) > kMaxLeagueTextLength)
        return BoxVerdict::refuse(text, formatA("max length: %d", kMaxLeagueTextLength));

    std::string refusal;
    switch (lastCommand) {
    case BtnCmd::NONE: refusal = "BtnCmd: NONE"; break;
    case BtnCmd::LOAD_CUR_SEASON:
    case BtnCmd::UPDATE_EDITED_INFO: refusal = specRefusal(text, traits); break;
    case BtnCmd::CALCULATE_ONLY_RANK:
    case BtnCmd::CALCULATE_ALL_SEASON: refusal = oldSeasonRefusal(text, lastCommand); break;
    default:
        // After the other commands a box holds nothing that can be read.
        refusal = "BtnCmd: ";
        break;
    }
    return refusal.empty() ? BoxVerdict::accept(text) : BoxVerdict::refuse(text, refusal);
}

std::string LeagueSeasonTexts::specRefusal(const std::string& text, const LeagueToolTraits& traits)
{
    const std::vector<std::string> words = specWords(text);
    // Has to come first, because the checks below index the words directly, up to 3 +
    // kRankTypeCount - 1.
    if (std::ssize(words) != kSpecWordCount)
        return formatA("split string count != %d", kSpecWordCount);

    const ResourceManager& tables = *ResourceManager::getInstance();
    const auto stage = tables.m_dungeonList->GetDataDungeon(words[0]);
    if (!stage)
        return formatA("invalid dungeon key: %s", words[0].c_str());
    if (stage->_gameMode != traits.stageMode)
        return formatA("wrong game mode: %d", toInt(stage->_gameMode));
    if (stage->stageNo != 1)
        return formatA("wrong stageNo: %d", stage->stageNo);

    // The two kinds bound their limits in opposite directions. In the rank league an item level
    // limit of 80 is admitted and 81 is not; in the infinite league an ability limit of 1 is
    // admitted and 0 is not.
    for (const auto& [word, limit] : {std::pair{words[1], traits.itemLevelLimit}, {words[2], traits.abilityLimit}}) {
        if (!limit.admits(readInt(word)))
            return formatA(limit.refusal, limit.shown);
    }
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        const int key = readInt(words[3 + bracket]);
        if (!tables.m_itemSetList->GetData(key))
            return formatA("invalid item set key: %d-%d", bracket, key);
    }
    return {};
}

// Checks nothing but the number of words. A word that is no number becomes 0 and no key is looked
// up, so specRefusal has to have passed the same text before the result is written anywhere.
std::optional<LeagueSpecDb> LeagueSeasonTexts::parseSpec(const std::string& text)
{
    const std::vector<std::string> words = specWords(text);
    if (std::ssize(words) != kSpecWordCount)
        return std::nullopt;
    LeagueSpecDb spec;
    spec.dungeon_key = words[0];
    spec.item_lv_limit = readInt(words[1]);
    spec.ability_limit = readInt(words[2]);
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        spec.reward_keys[bracket] = readInt(words[3 + bracket]);
    return spec;
}
