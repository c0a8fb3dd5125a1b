/*
 * Checks the texts an operator types or loads to run league seasons: due dates, the least app
 * version, the spec of a season and the result of a closed one. The fixture installs small dungeon
 * and item set tables, because a spec is valid only if its keys are found there. A spec is first
 * judged by specRefusal and then read by parseSpec, while leagueText picks the reading by the last
 * command given.
 */
#include "game/screens/operator/LeagueSeasonTexts.h"

#include "game/data/DataDungeonList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/TableTest.h"
#include "game/data/UtilManager.h"

using namespace LeagueSeasonTexts;

namespace {

// Builds one dungeon table row. Key, mode and stage number are the parts that the refusals below
// turn on; the rest is filler shared by all rows.
std::string stage(const std::string& key, int mode, int stageNo)
{
    return key + ": gameMode=" + std::to_string(mode) + "; chapterNo=1; stageNo=" + std::to_string(stageNo) +
           "; chapterFlow=wwb; itemChance[]=10|5|1|0; enemyList[]=1|2|3; bossList[]=1001";
}

class LeagueSeasonTextsTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Mode 5 suits the rank league's tools and mode 4 the infinite league's, so each league
        // can be offered the other's dungeon. LR0102 is there to be refused for its stage number.
        installTable(tables().m_dungeonList, {stage("LR0101", 5, 1), stage("LR0102", 5, 2), stage("IM01001", 4, 1)});
        TableRows sets;
        // Six sets, 40000 to 40005, one for each reward of a spec. 49999 stays out of the table
        // and serves as the missing key.
        for (int key = 40000; key < 40006; ++key)
            sets.push_back(std::to_string(key) + ": GetItemNumber=ALL; ItemSet[]=100[1:1]; ItemSetRate[]=10000");
        installTable(tables().m_itemSetList, sets);
    }

    // An empty string means that the spec is accepted.
    static std::string refusalOf(const std::string& text, const LeagueToolTraits& traits = kRankLeagueTools)
    {
        return specRefusal(text, traits);
    }
};

} // namespace

TEST_F(LeagueSeasonTextsTest, DueDatesAndVersionsAreReadOrRefused)
{
    // Parts are checked from left to right: 26010024 has both day 00 and hour 24, and the day is
    // named. 38123100 passes every single part and fails only the limit on the whole date.
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {
        {"2601010", "enter 8-digit of yymmddHH"}, {"26a10100", "only supports number."},
        {"41010100", "need 20 <= year <= 40"},    {"26130100", "need 1 <= month <= 12"},
        {"26010024", "need 1 <= day <= 31"},      {"26010124", "need 0 <= hour <= 23"},
        {"38123100", "need date <= 38011900"},
    };
    for (const auto& [text, message] : refusals) {
        const BoxVerdict verdict = dueDate(text);
        EXPECT_FALSE(verdict.isValid) << text;
        EXPECT_EQ(verdict.message, message) << text;
    }
    // Times are kept in 32 bits, so the years up to 40 that the rule allows end early in 38.
    EXPECT_TRUE(dueDate("38011823").isValid);
    EXPECT_EQ(dueDate("26031507").number, UtilManager::convertToTimet(2026, 3, 15, 7));

    EXPECT_EQ(minAppVersion("1.2.34").number, 1);
    // Six characters are needed, dots included: "1.2.34" above has them and this text is one
    // short.
    EXPECT_EQ(minAppVersion("87018").message, "length : 6");
}

TEST_F(LeagueSeasonTextsTest, ASpecStandsOnFourLinesOrOne)
{
    const std::string lines = "LR0101\n80\n100\n40000 40001 40002 40003 40004 40005";
    // The same spec on four lines, on one line with a double space, and with Windows line ends, a
    // blank line and a trailing break.
    for (const std::string& text : {lines, std::string("LR0101 80 100  40000 40001 40002 40003 40004 40005"),
                                    std::string("LR0101\r\n80\r\n100\r\n\n40000 40001 40002 40003 40004 40005\n")}) {
        EXPECT_EQ(refusalOf(text), "") << text;
        const auto spec = parseSpec(text);
        // The checks below dereference the result, which is empty for a text that cannot be read,
        // so the test has to stop here.
        ASSERT_TRUE(spec) << text;
        EXPECT_EQ(spec->dungeon_key, "LR0101");
        EXPECT_EQ(spec->ability_limit, 100);
        EXPECT_EQ(spec->reward_keys.at(5), 40005);
    }

    // Writing the parsed spec out again must give the four-line form, character for character.
    LeagueSpecDb spec = *parseSpec(lines);
    EXPECT_EQ(specText(spec), lines);
}

TEST_F(LeagueSeasonTextsTest, SpecsOutsideTheLeagueAreRefused)
{
    // Starts with a space so that it can be joined to the first three fields, which makes nine
    // pieces. The first case below differs from a good spec only by a space in front, and that
    // alone spoils the count.
    const std::string rewards = " 40000 40001 40002 40003 40004 40005";
    const struct {
        std::string text;
        const LeagueToolTraits& traits;
        const char* reason;
    } cases[] = {
        {" LR0101 80 100" + rewards, kRankLeagueTools, "split string count != 9"},
        {"LR0101 80 100 40000", kRankLeagueTools, "split string count != 9"},
        {"XX0101 80 100" + rewards, kRankLeagueTools, "invalid dungeon key: XX0101"},
        {"IM01001 80 100" + rewards, kRankLeagueTools, "wrong game mode: 4"},
        {"LR0102 80 100" + rewards, kRankLeagueTools, "wrong stageNo: 2"},
        {"LR0101 81 100" + rewards, kRankLeagueTools, "itemLevelLimit < 80"},
        {"LR0101 80 101" + rewards, kRankLeagueTools, "attributeCountLimit < 100"},
        {"LR0101 80 100 40000 40001 40002 49999 40004 40005", kRankLeagueTools, "invalid item set key: 3-49999"},
        {"IM01001 -1 5" + rewards, kInfiniteLeagueTools, "itemLevelLimit >= 0"},
        {"IM01001 600 0" + rewards, kInfiniteLeagueTools, "abilityLimit > 0"},
        {"LR0101 80 100" + rewards, kInfiniteLeagueTools, "wrong game mode: 5"},
    };
    for (const auto& [text, traits, reason] : cases)
        EXPECT_EQ(refusalOf(text, traits), reason) << text;
    EXPECT_EQ(refusalOf("IM01001 900 1" + rewards, kInfiniteLeagueTools), "");
    // parseSpec turns down a short text by itself, so a caller gets no half-filled spec.
    EXPECT_FALSE(parseSpec("LR0101 80"));
}

// A league box is read as the last command left it: a spec after a load, a season's result after a calculation.
TEST_F(LeagueSeasonTextsTest, TheLastCommandDecidesHowALeagueBoxIsRead)
{
    LeagueOldSeasonDb result;
    result.total_user = 2;
    result.scores_by_rank = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
    // Taken before the reward keys are set, so its third line is empty. The closed text further
    // down comes from the same result with all six keys.
    const std::string ranksOnly = oldSeasonText(result);
    EXPECT_EQ(ranksOnly, "2\n1 2 3 4 5 6\n\n");
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        result.reward_keys[bracket] = 40000 + bracket;
    const std::string closed = oldSeasonText(result);

    const std::string spec = "LR0101\n80\n100\n40000 40001 40002 40003 40004 40005";
    // The text with ranks only passes after the calculation of ranks and fails after the full one,
    // where its empty third line counts as one key instead of six. The last text is one character
    // over the limit of 500.
    const struct {
        std::string text;
        BtnCmd command;
        const char* message;
    } cases[] = {
        {spec, BtnCmd::NONE, "BtnCmd: NONE"},
        {spec, BtnCmd::LOAD_CUR_SEASON, "OK"},
        {spec, BtnCmd::PREPARE_NEW_SEASON, "BtnCmd: "},
        {ranksOnly, BtnCmd::CALCULATE_ONLY_RANK, "OK"},
        {ranksOnly, BtnCmd::CALCULATE_ALL_SEASON, "wrong reward key count: 1"},
        {closed, BtnCmd::CALCULATE_ALL_SEASON, "OK"},
        {"2", BtnCmd::CALCULATE_ONLY_RANK, "split string count != 2"},
        {"-1\n1 2 3 4 5 6", BtnCmd::CALCULATE_ONLY_RANK, "invalid total user: -1"},
        {"2\n1 2 3", BtnCmd::CALCULATE_ONLY_RANK, "wrong scores count: 3"},
        {std::string(501, 'x'), BtnCmd::LOAD_CUR_SEASON, "max length: 500"},
    };
    for (const auto& [text, command, message] : cases)
        EXPECT_EQ(leagueText(text, command, kRankLeagueTools).message, message) << text;
    // Without a command the box is not accepted, yet its text still comes back with single spaces.
    EXPECT_EQ(leagueText("a  b   c", BtnCmd::NONE, kRankLeagueTools).text, "a b c");
}
