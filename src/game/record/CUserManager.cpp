/*
 * Sets up the player's store and does the small account jobs around it. The gateway must be
 * connected through init before either log writer runs, and setUid must come before them too,
 * since their paths contain the uid. A new player's starting values go into the inherited record
 * and are only staged, so they reach the cloud with a later flush, whereas the log writers call
 * the gateway directly.
 */
#include "game/record/CUserManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/AppSeam.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/data/UtilManager.h"
#include "game/record/CloudGateway.h"
#include "game/record/ManagerHooks.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/protocol/Variant.h"

#include <algorithm>

namespace {

constexpr std::string_view kGuestUid = "GUEST_PLAYER_ID_GUEST_PLAYER_ID";

// Cuts a code such as "ko-KR" down to "ko". A code shorter than two letters passes through whole,
// and an empty one stays empty, because substr accepts position 0 on any string.
std::string twoLetterCode(const std::string& code)
{
    return makelowerA(code.substr(0, 2));
}

} // namespace

CUserManager& userStore()
{
    return *CEnv::getInstance()->userManager;
}

CUserManager::CUserManager() = default;
CUserManager::~CUserManager() = default;

bool CUserManager::init()
{
    return init(managerHooks().cloud());
}

bool CUserManager::init(std::shared_ptr<CloudGateway> cloud)
{
    m_cloud = std::move(cloud);
    return true;
}

void CUserManager::setUid(const std::string& userId)
{
    common.uid = userId;
    m_userPathPrefix = "/users/" + userId + "/";
    engine::KeyValueStore::instance().setString("last_login_uid", userId);
}

bool CUserManager::isMasterAccount() const
{
    const auto& operators = engine::Settings::current().operators;
    // Without the check for an empty uid, an empty entry among the operators would match a store
    // that has no account yet.
    return !common.uid.empty() && std::find(operators.begin(), operators.end(), common.uid) != operators.end();
}

bool CUserManager::isGuestDb() const
{
    return common.uid == kGuestUid;
}

bool CUserManager::setInitialDataToServer()
{
    debugLog(DebugLogType::Info, SubDebugLogType::FIREBASE, "First Login! writing initial data");

    const auto now = static_cast<int>(__UsefulFunction::getCurrentTime());
    common.join_time = now;
    common.last_visited_time = now;
    common.language = twoLetterCode(engine::System::languageCode());
    common.country = twoLetterCode(engine::System::countryCode());
    common.app_version = appSeam().appVersion();
    // The integer division drops the time of day, so the value changes only when a whole day's
    // worth of seconds has passed.
    common.today = now / kSecondsPerDay;
    common.refillAdAllowances();

    // The great box's time stays 0: a new player gets the first one at once.
    common.last_epic_box_time = now;
    common.last_time_reward_time = now;
    common.last_ticket_time = now;
    stack_item[ItemId::Ticket].amount = managerHooks().ticketCap;

    common.last_daily_quest_init_time = now;
    managerHooks().makeTodayDailyQuests(common.daily_quests, common.daily_quest_rewards);

    // Staging copies each value as it stands, so this has to follow all the assignments above. A
    // starting value added there also needs its key here, or it stays in memory only.
    for (const char* key : {"join_time", "last_visited_time", "language", "country", "app_version", "today",
                            "ads_limit", "last_epic_box_time", "last_time_reward_time", "last_ticket_time",
                            "last_daily_quest_init_time", "daily_quests", "daily_quest_rewards"})
        stackDataToFlush("common", key);
    stackDataToFlush("stack_item", ItemId::Ticket);
    return true;
}

void CUserManager::writeUserJoinLogToServer(const std::string& method)
{
    // The slashes in the date become levels of the path, so the entries nest by year, month and
    // day, then by country and uid.
    const std::string date = UtilManager::convertTimetToFormatString(__UsefulFunction::getCurrentTime(), "yyyy/mm/dd");
    m_cloud->setValue("/server/join/" + date + "/" + engine::System::countryCode() + "/" + common.uid,
                      method + " " + engine::System::languageCode());
}

void CUserManager::writeLogToServer(const std::string& category, const std::string& message)
{
    // An empty category would leave an empty step in the path, so nothing is written.
    if (category.empty() || message.empty())
        return;
    const std::string time = __UsefulFunction::getCurrentTimeStringAsSimpleFormat();
    m_cloud->setValue("/server/log/" + category + "/" + common.uid + "/" + time, message);
}

void CUserManager::reloadBadgePoints()
{
    int points = 0;
    // Both ends of the badge range count. Three of a badge worth 10 points add 30, and the sum
    // replaces the earlier total instead of adding to it.
    for (ItemIndex badge = ItemId::FirstBadge; badge <= ItemId::LastBadge; ++badge)
        points += stack_item[badge].amount * managerHooks().badgePoints(badge);
    stack_item[ItemId::BadgePoint].amount = points;
}

void CUserManager::copyFile(const std::string& source, const std::string& destination)
{
    // A source that cannot be read must not wipe the destination.
    const auto bytes = engine::Files::read(source);
    if (!bytes)
        return;
    // An empty full path means that no existing file was resolved, and then the name is used as it
    // was given.
    const std::string existing = engine::Files::fullPath(destination);
    engine::Files::write(existing.empty() ? destination : existing, *bytes);
}
