#pragma once

#include "game/record/ServerDb.h"
#include "game/record/UserDb.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace firebase {
class Variant;
namespace database {
class DataSnapshot;
}
} // namespace firebase

class CloudGateway;
struct FirebaseDbEntry;
struct RewardItemInfo;

// The user store: the signed-in player's record, the server-wide record, and the way both are saved.
//
// Nothing saves on a timer. Change the record, stage each changed key, and flush once when the action is complete:
//
//     store.character.level += 1;
//     store.stackDataToFlush("character", "level");
//     store.flushStackedDbEntry();
class CUserManager : public UserDb {
public:
    CUserManager();
    ~CUserManager();

    // Connects the store to the game's cloud-database manager, or to the given gateway.
    bool init();
    bool init(std::shared_ptr<CloudGateway> cloud);

    UserDb* getUserDb() { return this; }
    ServerDb* getServerDb() { return &m_serverDb; }
    CloudGateway& getCloud() { return *m_cloud; }

    // The account.

    void setUid(const std::string& userId);
    // "/users/<uid>/"; empty before setUid.
    const std::string& getUserPathPrefix() const { return m_userPathPrefix; }
    // Whether the account is one of the configured operator accounts.
    bool isMasterAccount() const;
    bool isGuestDb() const;

    // Loading.

    // Fills the record from the first full snapshot of the player's node, or makes a new player's record when the
    // node does not exist, and posts "user_db_is_loaded". A store loads once.
    void loadDataFromServerDb(const firebase::database::DataSnapshot* snapshot);
    void loadDataFromServerDb(const firebase::Variant& playerNode);
    // Gives a new player the starting values and stages them.
    bool setInitialDataToServer();

    // Saving. Staging copies the key's value of that moment into the pending batch. A key that the record does not
    // have stops the application.

    // A field of "common" or "setting", or the "level" or "exp" of "character".
    bool stackDataToFlush(std::string_view section, std::string_view field);
    // An amount of "stack_item", or a position of "character" or "master_tower".
    bool stackDataToFlush(std::string_view section, int id);
    // A field of one entry of "quest", "item", "item2", "dungeon", "ranking", "league_rank" or "league_infinite";
    // or, for "character", the attribute `id` of the list "ability", "ability2" or "mission".
    bool stackDataToFlush(std::string_view section, int id, std::string_view field, bool erase = false);

    template <class Enum>
    requires std::is_enum_v<Enum>
    bool stackDataToFlush(std::string_view section, Enum id, std::string_view field, bool erase = false)
    {
        return stackDataToFlush(section, toInt(id), field, erase);
    }

    // Writes everything staged as one update.
    void flushStackedDbEntry();
    // Writes the player's entry of a ranking into the server's best list.
    void flushBestRankingDb(RankingType type);

    // Stages the tickets and the time of the last one.
    void setTicketTimeData();

    // Reading the server-wide record. Data of the wrong shape stops the application; an absent node does not.

    using Snapshot = firebase::database::DataSnapshot;

    // Overwrites what the snapshot holds and leaves the rest.
    void loadServerCommonDataFromServerDb(const Snapshot* snapshot);
    // Each replaces its whole map.
    void loadCouponDataFromServerDb(const Snapshot* snapshot);
    void loadMailboxDataFromServerDb(const Snapshot* snapshot);
    void loadNoticeDataFromServerDb(const Snapshot* snapshot);

    // Writing it, for operators; mails and notices go to the folder of the record's language. The held record follows
    // at the next read. "firebase_set" tells the outcome, also of a record that is refused because no client could
    // read it: a code that is no single key, or an item text that is not pairs of numbers.

    void flushServerCouponDb(const std::string& code, const std::string& itemSet, int remainedAmount, int timeLimit,
                             const std::string& userList);
    void flushServerMailboxDb(const std::string& code, const std::string& title, const std::string& desc,
                              const std::string& itemSet, int sendDate, int expireDate, const std::string& userList,
                              bool visible);
    void flushServerNoticeDb(const std::string& code, const std::string& title, const std::string& desc, int type,
                             int sendDate, int expireDate, bool visible);
    void flushServerCouponDbForErase(const std::string& code);
    void flushServerMailboxDbForErase(const std::string& code);
    void flushServerNoticeDbForErase(const std::string& code);

    // Receiving. Each grants, marks the code as used, and saves both in one write.

    // The caller has checked that the player may take it. A code that the server record lacks stops the application.
    void setCouponData(const std::string& code);
    // False, with nothing granted, for a mail to other players.
    bool setMailboxData(const std::string& code);
    void setNoticeData(const std::string& code);
    // False, with nothing changed, when the code is used already or the equipment finds no free slot.
    bool setBonusEquipmentData(const std::string& code, const RewardItemInfo& reward);
    bool setEventData(const std::string& key, const std::map<ItemIndex, int>& items);
    bool setBugRewardData(const std::string& key, const std::map<ItemIndex, int>& items);

    // League seasons.

    // These two merge into the held season.
    void loadLeagueCurrentSeason(LeagueKind kind, const Snapshot* snapshot);
    void loadLeagueCurrentSeasonCommon(LeagueKind kind, const Snapshot* snapshot);
    // A season that was never written reads as three empty leagues.
    void loadLeagueOldSeason(LeagueKind kind, const Snapshot* snapshot);
    // The census: from the whole score tree, the held old season becomes the result of the current one.
    void loadLeagueAllScores(LeagueKind kind, const Snapshot* snapshot);
    // Writes what differs from the held season; false when nothing does.
    bool flushServerLeagueCurrentSeason(LeagueKind kind, LeagueCurrentSeasonDb& edited);
    // Writes the chosen fields of the held old season; false when there is nothing to write.
    bool flushServerLeagueOldSeason(LeagueKind kind, bool totalUser, bool scoresByRank, bool rewardKeys,
                                    bool topScores);
    // Deletes the kind's score trees and best-score rankings.
    void flushServerLeagueSeasonScoresForErase(LeagueKind kind);

    // The same by their kind's name.

    void loadLeagueRankCurrentSeasonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueRankCurrentSeasonCommonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueRankOldSeasonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueRankAllScoresFromLeagueRankDb(const Snapshot* snapshot);
    bool flushServerLeagueRankCurrentSeasonDb(LeagueCurrentSeasonDb& edited);
    bool flushServerLeagueRankOldSeasonDb(bool totalUser, bool scoresByRank, bool rewardKeys, bool topScores);
    void flushServerLeagueRankSeasonScoresForErase();
    void loadLeagueInfiniteCurrentSeasonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueInfiniteCurrentSeasonCommonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueInfiniteOldSeasonDataFromServerDb(const Snapshot* snapshot);
    void loadLeagueInfiniteAllScoresFromLeagueInfiniteDb(const Snapshot* snapshot);
    bool flushServerLeagueInfiniteCurrentSeasonDb(LeagueCurrentSeasonDb& edited);
    bool flushServerLeagueInfiniteOldSeasonDb(bool totalUser, bool scoresByRank, bool rewardKeys, bool topScores);
    void flushServerLeagueInfiniteSeasonScoresForErase();

    // Fixed values in place of the cloud's, for working without it. No file is read, and the first five have none.

    void loadLocalDbFromXmlForWin32() {}
    void loadLocalServerCommonDbFromXmlForWin32() {}
    void loadLocalCouponDbFromXmlForWin32() {}
    void loadLocalMailboxDbFromXmlForWin32() {}
    void loadLocalNoticeDbFromXmlForWin32() {}
    void loadLocalLeagueRankCurrentSeasonDbFromXmlForWin32();
    void loadLocalLeagueRankCurrentSeasonCommonDbFromXmlForWin32();
    void loadLocalLeagueRankOldSeasonDbFromXmlForWin32();
    void loadLeagueRankAllScoresTypeForWin32();
    void loadLocalLeagueInfiniteCurrentSeasonDbFromXmlForWin32();
    void loadLocalLeagueInfiniteCurrentSeasonCommonDbFromXmlForWin32();
    void loadLocalLeagueInfiniteOldSeasonDbFromXmlForWin32();
    void loadLeagueInfiniteAllScoresTypeForWin32();

    // Services.

    // `method` is how the new player signed in: "gpg", "email" or "none".
    void writeUserJoinLogToServer(const std::string& method);
    void writeLogToServer(const std::string& category, const std::string& message);
    // Recomputes the badge points from the badges. They are derived, so nothing is staged.
    void reloadBadgePoints();
    void copyFile(const std::string& source, const std::string& destination);

    // Places for a developer to seed data by hand. They change nothing.
    void setNewGuestModeUser() {}
    void setTestServerCommonData() {}
    void setTestBadgePoints() {}
    void setTestCouponData() {}
    void setTestMailboxData() {}
    void setTestNoticeData() {}
    void setTestLeagueRankData() {}
    void setTestLeagueInfiniteData() {}

private:
    // Keys that wait to be written together, under a lock of their own.
    class WriteBatch {
    public:
        WriteBatch();

        void stage(const std::string& relativePath, const firebase::Variant& value);
        // Hands over what is staged, if anything, as an update of the node at `basePath`, and begins anew.
        // False when nothing was staged.
        bool flush(const std::string& basePath, CloudGateway& cloud);

    private:
        std::mutex m_lock;
        std::shared_ptr<FirebaseDbEntry> m_entry;
    };

    // Writes the fields of the coupon, mail or notice of that code below the folder. False when the code is refused.
    bool writeServerRecord(const std::string& folder, const std::string& code,
                           const std::map<std::string, firebase::Variant>& fields);
    // Makes the code its language's newest, unless the held one is as new.
    void advanceRecentCode(const char* key, const std::map<std::string, std::string>& held, const std::string& code);

    ServerDb m_serverDb;
    std::shared_ptr<CloudGateway> m_cloud;
    WriteBatch m_recordBatch;
    WriteBatch m_bestRankingBatch;
    WriteBatch m_serverBatch;
    std::string m_userPathPrefix;
};

// The store that the environment holds.
CUserManager& userStore();
