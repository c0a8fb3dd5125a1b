/*
 * Reads current and old league seasons from cloud snapshots into m_serverDb, with the same code
 * for both league kinds. Each load method logs the type of the snapshot's value, then parses
 * inside a lambda handed to readOrStop, from which the helpers throw MalformedRecord. The helpers
 * also collect a readable dump, which is printed only when the parsing reaches its end. Current
 * seasons are merged into what is held, whereas each league of an old season is replaced.
 */
#include "game/record/CUserManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/record/ServerReading.h"
#include "platform/cloud/DataSnapshot.h"

#include <cstdlib>

using firebase::Variant;
using namespace ServerReading;

namespace {

// Limits how much of a player's name the dump shows; the stored entry keeps the full name.
constexpr size_t kDumpedNameLength = 4;

std::string readerName(LeagueKind kind, const char* what)
{
    return formatA("League%s%sData", traitsOf(kind).name, what);
}

// Builds the path used in messages and dumps; rest is whatever lies below the folder of the kind.
std::string pathBelowSeasons(LeagueKind kind, const std::string& rest)
{
    return std::string("/server/") + traitsOf(kind).pathWord + "/" + rest;
}

// Number i of the text is that of bracket i; the brackets that it does not reach keep theirs.
void readBrackets(RecordReader& read, const std::string& key, std::map<RankType, int>& brackets)
{
    std::string text;
    read(key, text);
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(text, numbers);
    // The count is checked before the first assignment, so a text with seven numbers throws and
    // leaves the brackets as they were.
    if (std::ssize(numbers) > kRankTypeCount)
        throw MalformedRecord(key + " holds too many numbers");
    // The text "10 20 30" sets brackets 0 to 2 and leaves 3 to 5 alone.
    for (RankType bracket = 0; bracket < std::ssize(numbers); ++bracket)
        brackets[bracket] = numbers[bracket];
}

void dumpBrackets(const std::map<RankType, int>& brackets, std::string& dump)
{
    for (const auto& [bracket, number] : brackets)
        dump += formatA("      rank %d: %d", bracket, number);
}

// Pairs of a name and a score; a name without one is left out.
void readTopScores(RecordReader& read, std::deque<RankingDb>& entries, std::string& dump)
{
    std::string text;
    read("top_scores", text);
    const auto pieces = splitAtSpaces(text);
    // Writing i + 1 on the left avoids size() - 1, which would wrap around for an empty list. Five
    // pieces give two entries and the fifth is dropped. Since the text is split at spaces, a name
    // can't contain one.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        // Entries are appended, so the caller has to pass an empty list; readResults does so by
        // resetting the league first.
        RankingDb& entry = entries.emplace_back();
        entry.nick = pieces[i];
        entry.score = std::atoi(pieces[i + 1].c_str());
        dump += formatA("      %s.. %d", entry.nick.substr(0, kDumpedNameLength).c_str(), entry.score);
    }
}

void readSeasonNumbers(const std::string& path, const Variant& node, LeagueCurrentSeasonDb& season, std::string& dump)
{
    RecordReader read(node, RecordReader::kSectionKey, dump);
    // Goes by the children that are present, so a field the server doesn't send keeps its held
    // value. Names not listed below are logged and otherwise ignored.
    for (const auto& [name, value] : requireMap("common", node)) {
        const std::string& key = name.text();
        logChild(path, key, value, dump);
        if (key == "season_no")
            read(key, season.season_no);
        else if (key == "end_time")
            read(key, season.end_time);
        else if (key == "state")
            read(key, season.state);
        else if (key == "min_app_ver")
            read(key, season.min_app_ver);
    }
}

void readSpecs(const Variant& node, std::map<LeagueType, LeagueSpecDb>& specs, std::string& dump)
{
    for (const auto& [key, fields] : requireMap("spec", node)) {
        // The spec is not reset: leagues missing from the node stay, and so do brackets that a
        // short reward_keys text doesn't reach.
        LeagueSpecDb& spec = specs[leagueOfKey(key.text())];
        dump += "  " + key.text() + "\n";
        // Called for its check alone; the map it returns is not needed, because the reader takes
        // the fields itself.
        requireMap(key.text(), fields);

        RecordReader read(fields, RecordReader::kQuestKey, dump);
        read("ability_limit", spec.ability_limit);
        read("dungeon_key", spec.dungeon_key);
        read("item_lv_limit", spec.item_lv_limit);
        readBrackets(read, "reward_keys", spec.reward_keys);
    }
}

void readResults(const Variant& node, std::map<LeagueType, LeagueOldSeasonDb>& results, std::string& dump)
{
    for (const auto& [key, fields] : node.map()) {
        // The reset matters: without it a second load would append its top scores to the earlier
        // ones, and brackets beyond a short text would keep old numbers.
        LeagueOldSeasonDb& result = results[leagueOfKey(key.text())] = {};
        dump += "  " + key.text() + "\n";
        requireMap(key.text(), fields);

        RecordReader read(fields, RecordReader::kQuestKey, dump);
        readBrackets(read, "reward_keys", result.reward_keys);
        dumpBrackets(result.reward_keys, dump);
        readBrackets(read, "scores_by_rank", result.scores_by_rank);
        dumpBrackets(result.scores_by_rank, dump);
        readTopScores(read, result.top_scores, dump);
        read("total_user", result.total_user);
    }
}

// Gives every league an entry with a score of 0 in each bracket, so that the score maps are
// complete even for a season without results. Anything held before is dropped.
void makeEmptyResults(std::map<LeagueType, LeagueOldSeasonDb>& results)
{
    for (int league = 0; league < kLeagueCount; ++league) {
        LeagueOldSeasonDb& result = results[static_cast<LeagueType>(league)] = {};
        for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
            result.scores_by_rank[bracket] = 0;
    }
}

} // namespace

void CUserManager::loadLeagueCurrentSeason(LeagueKind kind, const Snapshot* snapshot)
{
    const Variant& node = snapshot->value();
    logSnapshotType(readerName(kind, "CurrentSeason"), node);
    // A snapshot without a map leaves the held season unchanged.
    if (!node.is_map())
        return;

    const std::string path = pathBelowSeasons(kind, snapshot->key_string());
    readOrStop(path, [&] {
        LeagueCurrentSeasonDb& season = m_serverDb.currentSeason(kind);
        std::string dump = "[" + path + "]\n";
        // The common part and the specs may each be absent; a null child is skipped and its held
        // values stay.
        if (const Variant& numbers = node.child("common"); !numbers.is_null())
            readSeasonNumbers(path, numbers, season, dump);
        if (const Variant& specs = node.child("spec"); !specs.is_null())
            readSpecs(specs, season.spec, dump);
        debugDumpRecord(dump + "\n");
    });
}

void CUserManager::loadLeagueCurrentSeasonCommon(LeagueKind kind, const Snapshot* snapshot)
{
    logSnapshotType(readerName(kind, "CurrentSeasonCommon"), snapshot->value());
    if (!snapshot->value().is_map())
        return;

    const std::string path = pathBelowSeasons(kind, "cur_season/" + snapshot->key_string());
    readOrStop(path, [&] {
        // This loader expects the snapshot of the child "common" itself. Any other child of
        // cur_season is refused before a field is touched.
        if (snapshot->key_string() != "common")
            throw MalformedRecord("it is not the common part");
        std::string dump = "[" + path + "]\n";
        readSeasonNumbers(path, snapshot->value(), m_serverDb.currentSeason(kind), dump);
        debugDumpRecord(dump + "\n");
    });
}

void CUserManager::loadLeagueOldSeason(LeagueKind kind, const Snapshot* snapshot)
{
    logSnapshotType(readerName(kind, "OldSeason"), snapshot->value());
    const std::string path = pathBelowSeasons(kind, snapshot->key_string());
    readOrStop(path, [&] {
        // The season number is part of the key: "si3" stands for season 3.
        m_serverDb.oldSeasonNo(kind) = keyNumber(snapshot->key_string(), "si");
        if (m_serverDb.oldSeasonNo(kind) < 1)
            throw MalformedRecord("seasons count from 1");
        // No map here means a season without results, so the old ones are replaced by empty ones.
        // That differs from the current season, which is kept in this case.
        if (!snapshot->value().is_map())
            return makeEmptyResults(m_serverDb.oldSeasons(kind));

        std::string dump = "[" + path + "]\n";
        readResults(snapshot->value(), m_serverDb.oldSeasons(kind), dump);
        debugDumpRecord(dump + "\n");
    });
}
