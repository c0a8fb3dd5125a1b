/*
 * Fills the dungeon table from short text rows and checks how DataDungeonList reads them and joins
 * the stages of a chapter or league into one main record. stage() supplies working columns, so a
 * test writes only the ones it is about. A chapter's main record is there right after the install,
 * while leagues start from the season's dungeon key and need createMainDataDungeon(), after
 * createInfiniteDataDungeon() for the infinite one. Faulty data shows either as a reported
 * problem, with the data kept, or as a stop.
 */
#include "TableTest.h"

#include "framework/util/StringHelpers.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeonList.h"
#include "game/record/CUserManager.h"

using namespace testing;

namespace {

// The first of two equal columns is the one read, so `columns` overrides these.
std::string stage(const std::string& key, const std::string& columns)
{
    return key + ":" + columns +
           "; chapterNo=1; stageNo=1; chapterFlow=wwb; itemChance[]=10|5|1|0; enemyList[]=1|2|3; bossList[]=1001";
}

class DataDungeonListTest : public TableTest {
protected:
    DataDungeonListTest() { CEnv::getInstance()->userManager = std::make_unique<CUserManager>(); }

    static DataDungeonList& install(const TableRows& rows) { return installTable(tables().m_dungeonList, rows); }

    // Also points the Second league's season at IM02001. Stage 10 gets values of its own because
    // the generated stages build on them, and this keeps its share visible in the sums.
    static TableRows infiniteStages(int count)
    {
        userStore().getServerDb()->leagueInfiniteCurrentSeason.spec[LeagueType::Second].dungeon_key = "IM02001";
        TableRows rows;
        for (int number = 1; number <= count; ++number) {
            const char* strength = number == 10 ? "baseRedHp=1000; deltaRedHpPerPhase=100; baseEnemyArmor=7"
                                                : "baseRedHp=50; deltaBlueHpPerPhase=100; baseEnemyArmor=3";
            rows.push_back(stage(formatA("IM02%03d", number), formatA("gameMode=4; stageNo=%d; %s", number, strength)));
        }
        return rows;
    }
};

} // namespace

TEST_F(DataDungeonListTest, AChaptersMainRecordJoinsItsStages)
{
    auto& list = install({
        stage("HM0301",
              "gameMode=2; gameRule=3; chapterNo=3; baseGold=40; baseRedHp=100; deltaRedHpPerPhase=10; bossList[]=7"),
        stage("HM0302", "gameMode=2; chapterNo=3; stageNo=2; chapterFlow=w p w p b; baseRedHp=200; "
                        "deltaRedHpPerPhase=20; enemyList[]=4,5|6|1; bossList[]=5"),
        stage("HM0304", "gameMode=2; chapterNo=3; stageNo=4; bossList[]=9"),
        stage("HM0101", "gameMode=2; mapBg=2"),
    });

    const auto main = list.GetDataDungeonMain(GameMode::Hard, 3);
    ASSERT_TRUE(main);
    // Three phases come from wwb and five from w p w p b, whose spaces do not count. Stage 4 is
    // left out because there is no stage 3, so its boss 9 is missing below too.
    EXPECT_EQ(main->_phaseCount, 8);
    EXPECT_EQ(main->_phases[4], PhaseType::Pattern);
    EXPECT_THAT(main->_redHpPerPhase, ElementsAre(100, 110, 120, 200, 220, 240, 260, 280));
    // Pattern phases take no enemy entry, which leaves three for each stage. Index 3 is the second
    // stage's first entry, where 4,5 is one entry with two enemies.
    EXPECT_EQ(main->_enemyEntryCount, 6);
    EXPECT_THAT(main->_enemies.at(3), ElementsAre(4, 5));
    EXPECT_THAT(main->getAllEnemyKeys(), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(main->getFinalBossKey(), 5);
    // The rule and the gold come from the chapter's first stage, the final boss from the last one
    // joined.
    EXPECT_EQ(main->_gameRule, GameRule::Normal);
    EXPECT_EQ(main->baseGold, 40);
    // Chances are written in percent, so 10 becomes 0.1. Stage 2's own record, checked below, has
    // none although its row carries the same column.
    EXPECT_THAT(main->_itemChances, ElementsAre(0.1f, 0.05f, 0.01f, 0));

    EXPECT_THAT(list.getAllBossKeys(GameMode::Hard, 3), ElementsAre(5, 7));
    EXPECT_THAT(list.GetDataDungeon(GameMode::Hard, 3, 2)->_itemChances, Each(0));
    EXPECT_EQ(list.GetDataDungeon("HM0101")->_mapBgPath, "sprite/bg/2.png");
    EXPECT_EQ(list.getMaxChapterNo(GameMode::Hard), 3);
    EXPECT_EQ(list.getMaxChapterNo(GameMode::Normal), 0);
}

TEST_F(DataDungeonListTest, FaultyStagesAreReportedAndKept)
{
    // Each row breaks one rule and keeps the others, as exactly one report is expected. So wbb
    // comes with two bosses, and the shorter enemy list with a flow of two phases.
    const std::pair<const char*, const char*> cases[] = {
        {"chapterFlow=wppwb", "two pattern phases"},
        {"chapterFlow=wbb; bossList[]=1|2", "two boss phases"},
        {"chapterFlow=wWwb", "unknown letter"},
        {"chapterFlow=wb", "one enemy entry per"},
        {"chapterFlow=wb; enemyList[]=1|2", "three enemy entries"},
        {"chapterFlow=www", "one boss entry per"},
        {"itemChance[]=1|2|3|4|5", "four item chances"},
    };
    for (const auto& [columns, report] : cases) {
        EXPECT_TRUE(install({stage("NM0101", columns)}).GetDataDungeonMain(GameMode::Normal, 1));
        EXPECT_THAT(takeProblems(), ElementsAre(AllOf(HasSubstr("NM0101"), HasSubstr(report))));
    }

    EXPECT_EQ(DataDungeon().getFinalBossKey(), 0);
    EXPECT_THAT(takeProblems(), SizeIs(1));
}

TEST_F(DataDungeonListTest, ALookupOfTheWrongFormStops)
{
    auto& list = install({});
    // The right form with no row behind it just finds nothing; the infinite league asked by
    // chapter number, or the normal mode by league, stops.
    EXPECT_FALSE(list.GetDataDungeon(GameMode::LeagueRank, LeagueType::Third, 1));
    EXPECT_FALSE(takeStop());
    EXPECT_FALSE(list.GetDataDungeon(GameMode::LeagueInfinite, 1, 1));
    EXPECT_TRUE(takeStop());
    EXPECT_THAT(list.getAllBossKeys(GameMode::Normal, LeagueType::First), IsEmpty());
    EXPECT_TRUE(takeStop());
}

TEST_F(DataDungeonListTest, EachPvpGameTakesTheStrengthOfItsOwnChapter)
{
    auto& list = install({stage("PVP0101", "gameMode=6; baseRedHp=1"), stage("NM0101", "baseRedHp=10"),
                          stage("NM0201", "chapterNo=2; baseRedHp=20; baseGold=9")});
    const auto main = list.GetDataDungeonMain(GameMode::Pvp, 1);
    // The chapter number plays no part for Pvp, so 9 finds the same stage.
    EXPECT_EQ(list.GetDataDungeon(GameMode::Pvp, 9, 1), list.GetDataDungeon("PVP0101"));
    EXPECT_THAT(main->_redHpPerPhase, IsEmpty());

    list.updateMainDataDungeon(main, 1);
    list.updateMainDataDungeon(main, 2);
    // Chapter 99 does not exist: one problem is reported and the strength of chapter 2 stays, 20
    // for each of three phases.
    list.updateMainDataDungeon(main, 99);
    EXPECT_THAT(takeProblems(), SizeIs(1));
    EXPECT_THAT(main->_redHpPerPhase, ElementsAre(20, 20, 20));
    EXPECT_EQ(main->baseGold, 9);
}

TEST_F(DataDungeonListTest, ARankLeagueIsFoundThroughItsSeasonAndBuiltOnDemand)
{
    userStore().getServerDb()->leagueRankCurrentSeason.spec[LeagueType::First].dungeon_key = "LR0101";
    auto& list = install({stage("LR0101", "gameMode=5"), stage("LR0102", "gameMode=5; stageNo=2; bossList[]=3,2")});
    EXPECT_FALSE(list.GetDataDungeonMain(LeagueType::First, "LR0101"));

    list.createMainDataDungeon(list.GetDataDungeon(GameMode::LeagueRank, LeagueType::First, 1), LeagueType::First);
    EXPECT_EQ(list.GetDataDungeonMain(LeagueType::First, "LR0102")->_phaseCount, 6);
    EXPECT_THAT(list.getAllBossKeys(GameMode::LeagueRank, LeagueType::First), ElementsAre(2, 3, 1001));
}

TEST_F(DataDungeonListTest, TheInfiniteLeagueGrowsToSixtyStages)
{
    auto& list = install(infiniteStages(10));
    list.createInfiniteDataDungeon(LeagueType::Second);

    // Stage 11 adds 0.4 * 50 = 20 to the last phase of stage 10, 1000 + 2 * 100. Stage 21 adds
    // twice that to the last phase of stage 20, 1600 + 2 * 40. By stage 31 the factor is 4,
    // applied to the armour 3 of stage 1.
    EXPECT_EQ(list.GetDataDungeon("IM02011")->baseRedHp, 20 + 1200);
    EXPECT_EQ(list.GetDataDungeon("IM02011")->deltaBlueHpPerPhase, 15);
    EXPECT_EQ(list.GetDataDungeon("IM02020")->baseRedHp, 400 + 1200);
    EXPECT_EQ(list.GetDataDungeon("IM02021")->baseRedHp, 2 * 20 + 1600 + 2 * 40);
    EXPECT_EQ(list.GetDataDungeon("IM02031")->baseEnemyArmor, 4 * 3 + 28);

    list.createMainDataDungeon(list.GetDataDungeon("IM02001"), LeagueType::Second);
    const auto main = list.GetDataDungeonMain(LeagueType::Second, "IM02001");
    EXPECT_THAT(main->_bosses, SizeIs(60));
    EXPECT_THAT(main->_redHpPerPhase, SizeIs(180));
}

TEST_F(DataDungeonListTest, AnInfiniteLeagueWithoutTenStagesGeneratesNothing)
{
    auto& list = install(infiniteStages(9));
    list.createInfiniteDataDungeon(LeagueType::Second);
    EXPECT_THAT(takeProblems(), SizeIs(1));
    EXPECT_FALSE(list.GetDataDungeon("IM02011"));
}

TEST_F(DataDungeonListTest, MapFilesOtherThanTheBuiltOnesAreRefused)
{
    auto& list = install({stage("NM0101", "mapFile=mg02"), stage("NM0201", "chapterNo=2; mapFile=mg05")});
    writeResource("background/mg05.csb", "a map of its own");
    writeResource("background/mg05.tmx", "a map of its own");

    // The test writes no files for mg02, mg05 has files with other content, and NM9901 has no row;
    // each is a stop.
    for (const char* key : {"NM0101", "NM0201", "NM9901"}) {
        list.checkValidation(key);
        EXPECT_TRUE(takeStop()) << key;
    }
}

TEST_F(DataDungeonListTest, TheShippedMapsPassUntilOneIsChanged)
{
    auto& list = install({stage("mg02", "mapFile=mg02"), stage("mg03", "chapterNo=2; mapFile=mg03")});
    std::map<std::string, std::string> shipped;
    for (const std::string file : {"mg02.csb", "mg02.tmx", "mg03.csb", "mg03.tmx"}) {
        const auto content = engine::Files::read("kanvo/background/" + file);
        ASSERT_TRUE(content) << file;
        shipped["background/" + file] = *content;
    }
    for (const auto& [path, content] : shipped)
        writeResource(path, content);

    list.checkValidation("mg02");
    list.checkValidation("mg03");
    EXPECT_FALSE(takeStop());

    // One added line break is enough for the map to be refused, and the reason names the file.
    writeResource("background/mg03.tmx", shipped["background/mg03.tmx"] + "\n");
    list.checkValidation("mg03");
    EXPECT_THAT(engine::stopReason(), HasSubstr("mg03.tmx"));
    EXPECT_TRUE(takeStop());
}
