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
        void flush(const std::string& basePath, CloudGateway& cloud);

    private:
        std::mutex m_lock;
        std::shared_ptr<FirebaseDbEntry> m_entry;
    };

    ServerDb m_serverDb;
    std::shared_ptr<CloudGateway> m_cloud;
    WriteBatch m_recordBatch;
    WriteBatch m_bestRankingBatch;
    WriteBatch m_serverBatch;
    std::string m_userPathPrefix;
    std::map<RankingType, std::string> m_bestEntryPaths;
};

// The store that the environment holds.
CUserManager& userStore();
