#include "game/online/FirebaseDbManager.h"

#include "apps/launcher/Backend.h"
#include "game/core/CEnv.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/NTreeRanking.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Connection.h"
#include "platform/engine/services/Files.h"
#include "support/game/RecordFixture.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::StartsWith;
using Verdict = cloud::Connection::Verdict;

namespace {

// The manager and a fresh user store on the real database, signed in but with the record not read yet.
class FirebaseDbManagerTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        firebase::App::GetInstance()->auth().CreateUserWithEmailAndPassword("ann@example.com", "password1");
        backend.settle();
        CEnv::getInstance()->userManager = std::make_unique<CUserManager>();
        store().init(manager);
        store().setUid(backend.signedInUserId());
        manager->lazyInit();
        ASSERT_THAT(settle(), ElementsAre("firebase_module_initialized"));
    }

    // Runs frames enough for the longest chain of requests, and answers the messages.
    std::vector<std::string> settle()
    {
        for (int frame = 0; frame < 30; ++frame) {
            backend.settle();
            manager->update(0);
        }
        return takeMessages();
    }

    void readRecord(bool asOperator = false)
    {
        if (asOperator)
            backend.addOperator(store().common.uid);
        manager->queryEntireUserData();
        settle();
        store().flushStackedDbEntry();
        ASSERT_THAT(settle(), ElementsAre("firebase_set 1"));
    }

    void treatRequests(Verdict verdict)
    {
        backend.connection().setFilter([verdict](const protocol::Request&) { return verdict; });
    }

    std::string stored(const std::string& key) { return backend.readJson("/users/" + store().common.uid + "/" + key); }
    static ServerDb& server() { return *store().getServerDb(); }

    Backend backend{{.profileFolder = engine::Files::writablePath()}};
    std::shared_ptr<FirebaseDbManager> manager = std::make_shared<FirebaseDbManager>();
};

TEST_F(FirebaseDbManagerTest, WritesOpenOnlyOnceTheRecordIsReadAndASignInMayBeRepeated)
{
    treatRequests(Verdict::Fail);
    manager->queryEntireUserData();
    EXPECT_THAT(settle(), ElementsAre(StartsWith("failed_to_load_user_db")));
    manager->setValue("/users/$uid/early", 1);
    EXPECT_FALSE(manager->hasPendingWrites());

    manager->lazyInit();
    EXPECT_THAT(settle(), ElementsAre("firebase_module_initialized"));
    treatRequests(Verdict::Delay);
    manager->queryEntireUserData();
    manager->update(31);
    manager->update(31);
    EXPECT_THAT(settle(), ElementsAre("time_out_for_full_query"));

    treatRequests(Verdict::Send);
    EXPECT_THAT(settle(), Contains("user_db_is_loaded 1"));
    manager->updateChildren({{"/users/$uid/a", 1}, {"/users/$uid/b", 2}});
    settle();
    EXPECT_EQ(stored("a") + stored("b") + stored("early"), "12null");
}

TEST_F(FirebaseDbManagerTest, WritesKeepTheirOrderPastADelayAndARefusal)
{
    readRecord();
    treatRequests(Verdict::Delay);
    manager->setValue("/users/$uid/n", 1);
    manager->setValue("/server/common/version", 1);
    manager->setValue("/users/$uid/n", 3);
    manager->update(31);
    EXPECT_THAT(settle(), ElementsAre());

    treatRequests(Verdict::Send);
    EXPECT_THAT(settle(), ElementsAre("firebase_set 1", "firebase_set 0", "firebase_set 1"));
    EXPECT_EQ(stored("n"), "3");
    EXPECT_FALSE(manager->hasPendingWrites());
}

TEST_F(FirebaseDbManagerTest, ReadsTheSeededServerAndAnEmptyOne)
{
    for (const bool seeded : {true, false}) {
        server() = {};
        manager->queryServerCommonData();
        manager->queryCouponData();
        manager->queryNoticeData();
        manager->queryLeagueInfiniteCurrentSeasonData(false);
        EXPECT_THAT(settle(), ElementsAre("coupon_db_is_loaded", "notice_db_is_loaded", "server_common_db_is_loaded",
                                          "league_infinite_current_season_db_is_loaded"));
        EXPECT_EQ(server().notices.size(), seeded ? 1u : 0u);
        EXPECT_EQ(server().leagueInfiniteCurrentSeason.spec.size(), seeded ? 3u : 0u);
        EXPECT_EQ(server().leagueRankCurrentSeason.season_no, 0);
        backend.writeJson("/server", "null");
    }
}

TEST_F(FirebaseDbManagerTest, MalformedServerRecordsStopTheApplication)
{
    for (const char* coupon : {R"({"time_limit":1})", R"({"item_set":"100  5"})", R"({"item_set":""})",
                               R"({"item_set":"100 5","time_limit":5.5})"}) {
        backend.writeJson("/server/coupon/X", coupon);
        manager->queryCouponData();
        settle();
        EXPECT_TRUE(takeStop()) << coupon;
    }
}

TEST_F(FirebaseDbManagerTest, ACouponCountsDownFromItsStoredCountAndStaysErased)
{
    readRecord(true);
    store().flushServerCouponDb("", "100 5", 9, 0, "");
    store().flushServerCouponDb("ODD", "100", 9, 0, "");
    store().flushServerCouponDb("GIFT", " 100,500", 9, 0, "");
    EXPECT_THAT(settle(), ElementsAre("firebase_set 0", "firebase_set 0", "firebase_set 1"));
    manager->queryCouponData();
    settle();

    backend.writeJson("/server/coupon/GIFT/remained_amount", "2");
    store().setCouponData("GIFT");
    settle();
    EXPECT_EQ(amount(ItemId::Gold), 500);
    EXPECT_EQ(stored("common/used_coupon"), "\"GIFT\"");
    EXPECT_EQ(backend.readJson("/server/coupon/GIFT/remained_amount"), "1");

    store().flushServerCouponDbForErase("GIFT");
    settle();
    store().setCouponData("GIFT");
    settle();
    EXPECT_EQ(backend.readJson("/server/coupon"), "null");
}

TEST_F(FirebaseDbManagerTest, APersonalMailIsNeitherAnnouncedNorGrantedToOthers)
{
    readRecord(true);
    store().common.language = "en";
    store().flushServerMailboxDb("en200", "All", "Text", "100 7", 0, kNoon, "", true);
    store().flushServerMailboxDb("en300", "Bob", "Text", "100 50", 0, kNoon - 1, "bob", true);
    settle();
    manager->queryMailboxData();
    settle();

    EXPECT_EQ(backend.readJson("/server/common/recent_mailbox/en"), "\"en200\"");
    EXPECT_FALSE(server().mailboxes.at("en200")->expired);
    EXPECT_TRUE(server().mailboxes.at("en300")->expired);
    EXPECT_TRUE(store().setMailboxData("en200"));
    EXPECT_FALSE(store().setMailboxData("en300"));
    EXPECT_EQ(amount(ItemId::Gold), 7);
}

TEST_F(FirebaseDbManagerTest, ARankingIsWrittenAndReadBack)
{
    readRecord();
    const RankingType type = RankingType::Chapter1;
    store().ranking[type].score = 700;
    store().flushBestRankingDb(type);
    manager->increaseRankingBucket(type, 1);
    manager->increaseRankingBucket(type, 1);
    settle();

    manager->queryRankingData(type, RankingQueryType::ZeroBucket, 1);
    manager->queryRankingData(type, RankingQueryType::BestList, 0);
    EXPECT_THAT(settle(), ElementsAre("loaded_best_ranking 5", "loaded_zero_bucket_ranking 5"));
    const auto info = UserInfoManager::getRankingManager()->getRankingInfo(type);
    EXPECT_EQ(info->bestList.front()->score, 700);
    EXPECT_EQ(info->zeroBucketCount, 2);
    EXPECT_EQ(info->bestState, RankingQueryState::Answered);
}

TEST_F(FirebaseDbManagerTest, ASeasonIsScoredRankedCountedStoredAndErased)
{
    constexpr LeagueType league = LeagueType::Second;
    UserInfoManager::getLeagueRankManager()->init();
    readRecord(true);
    manager->queryLeagueRankCurrentSeasonData(false);
    for (const auto& [score, players] : std::map<int, int>{{10, 11}, {20, 4}, {30, 3}, {40, 2}}) {
        for (int player = 0; player < players; ++player)
            manager->updateLeagueRankScore(league, score, 0);
    }
    EXPECT_TRUE(manager->updateLeagueRankScore(league, 10000, 10));
    EXPECT_FALSE(manager->updateLeagueRankScore(league, 20000, 10));
    settle();

    std::set<std::string> above;
    UserInfoManager::getLeagueRankManager()->scoreTrees.at(league)->getNodesToFindRank(above, 20);
    manager->queryLeagueRankRealRanking(league, above);
    EXPECT_THAT(settle(), ElementsAre("loaded_league_rank_real_ranking 1"));
    EXPECT_EQ(store().league_rank[league].rank, 7);

    manager->queryLeagueRankAllScoreData();
    settle();
    EXPECT_TRUE(store().flushServerLeagueRankOldSeasonDb(true, true, false, false));
    LeagueCurrentSeasonDb edited = server().leagueRankCurrentSeason;
    EXPECT_FALSE(store().flushServerLeagueRankCurrentSeasonDb(edited));
    edited.state = LeagueSeasonState::SEASON_READY_TO_REWARD;
    EXPECT_TRUE(store().flushServerLeagueRankCurrentSeasonDb(edited));
    store().flushServerLeagueRankSeasonScoresForErase();
    settle();
    EXPECT_EQ(backend.readJson("/server/league_rank/si5/li1/scores_by_rank"), "\"0 10 20 30 40 10000\"");
    EXPECT_EQ(backend.readJson("/league_rank"), "null");

    // A season without a single score still gets its own, empty result.
    server().leagueRankOldSeasonNo = 0;
    manager->queryLeagueRankAllScoreData();
    settle();
    EXPECT_EQ(server().leagueRankOldSeasonNo, 5);
    EXPECT_EQ(server().leagueRankOldSeasons[league].total_user, 0);

    manager->queryLeagueRankOldSeasonData(5);
    manager->queryLeagueRankCurrentSeasonData(true);
    settle();
    EXPECT_EQ(server().leagueRankOldSeasons[league].total_user, 20);
    EXPECT_EQ(server().leagueRankCurrentSeason.state, LeagueSeasonState::SEASON_READY_TO_REWARD);
}

// The counters are read one after the other in the order of their paths, and a rank is one more than their sum. A
// chain that is running refuses a second one of its league, and a failed counter ends it with the rank unchanged.
TEST_F(FirebaseDbManagerTest, ARankChainReadsItsCountersInTurnAndAFailureEndsIt)
{
    constexpr LeagueType league = LeagueType::First;
    readRecord();
    backend.writeJson("/league_rank/li0/s0/s3/c", "5");
    backend.writeJson("/league_rank/li0/s2/c", "7");
    std::vector<std::string> reads;
    std::string failing = "(none)";
    backend.connection().setFilter([&](const protocol::Request& request) {
        const auto* read = std::get_if<protocol::Read>(&request.body);
        if (read && read->path.starts_with("/league_rank"))
            reads.push_back(read->path);
        return read && read->path == failing ? Verdict::Fail : Verdict::Send;
    });

    const std::set<std::string> counters{"/league_rank/li0/s2/c", "/league_rank/li0/s0/s3/c", "/league_rank/li0/s1/c"};
    manager->queryLeagueRankRealRanking(league, counters);
    manager->queryLeagueRankRealRanking(league, {"/league_rank/li0/s0/c"});
    EXPECT_THAT(settle(), ElementsAre("loaded_league_rank_real_ranking 0"));
    EXPECT_THAT(reads, ElementsAre("/league_rank/li0/s0/s3/c", "/league_rank/li0/s1/c", "/league_rank/li0/s2/c"));
    EXPECT_EQ(store().league_rank[league].rank, 13);

    reads.clear();
    failing = "/league_rank/li0/s1/c";
    manager->queryLeagueRankRealRanking(league, counters);
    EXPECT_THAT(settle(), ElementsAre(StartsWith("failed_to_load_league_rank_real_ranking ")));
    EXPECT_THAT(reads, ElementsAre("/league_rank/li0/s0/s3/c", "/league_rank/li0/s1/c"));
    EXPECT_EQ(store().league_rank[league].rank, 13);

    // Over, so the league may start again at once.
    failing.clear();
    manager->queryLeagueRankRealRanking(league, {"/league_rank/li0/s0/s3/c"});
    EXPECT_THAT(settle(), ElementsAre("loaded_league_rank_real_ranking 0"));
    EXPECT_EQ(store().league_rank[league].rank, 6);
}

} // namespace
