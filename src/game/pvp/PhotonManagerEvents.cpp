/*
 * Turns the manager's events into relay messages, and the messages of other players back into
 * records and state. The three senders put the match clock in key 0 and the values from key 1 on,
 * then pass the table to sendTable. A received event enters at customEventAction, which either
 * leaves it in the sender's queue for the battle screen or applies it at once. Sending and
 * queueing read the same layout table, so the two ends must agree on it. Equipment lists lead on
 * to the choice of the chapter, which the master makes once it holds the details of every player
 * still playing.
 */
#include "game/pvp/PhotonManager.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/data/DataItemList.h"
#include "game/data/GameMode.h"
#include "game/data/ItemDb.h"
#include "game/data/RankingType.h"
#include "game/data/ResourceManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonInGameLayerDelegate.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <vector>

using ExitGames::Common::Hashtable;
using ExitGames::Common::Object;
using State = PhotonManagerState;
using Type = PlayerEventType;

namespace {

// The code of Chat. Both sendEvent and customEventAction refuse a higher one, so a new event type
// needs this raised.
constexpr int kLastEventCode = 21;
// The sender writes this many numbers and takeEquippedItems drops a list of another length, so
// both ends must use the same count.
constexpr int kDetailNumbers = 10;
constexpr int kSlotsThatMustHoldAnItem = 4;
// Whole values are sent with this added, so that a float a hair below a whole number arrives as that number.
constexpr float kWholeRounding = 0.0001f;

enum class KeyKind : uint8_t { Int, Float };

// The values that an event carries in keys 1 to 4, and their types.
struct EventLayout {
    int count = 0;
    std::array<KeyKind, 4> kinds{};
};

// A type that is not listed gets a count of 0 and travels with its time alone. An event that gains
// values needs a case here, or sendEvent leaves them out and queueEvent does not read them.
EventLayout layoutOf(Type type)
{
    using enum KeyKind;
    switch (type) {
    case Type::RandomTableKey:
    case Type::PlayerBanned:
    case Type::Reserved19:
    case Type::Reserved20: return {1, {Int}};
    case Type::LoadingProgress:
    case Type::GameStarted: return {1, {Float}};
    case Type::BoardState: return {3, {Float, Float, Float}};
    case Type::TowerBuilt:
    case Type::PvpSkill: return {3, {Int, Int, Int}};
    case Type::EnemySummoned: return {4, {Int, Int, Int, Float}};
    case Type::EnemyState: return {4, {Int, Int, Float, Int}};
    case Type::EliteSent: return {4, {Int, Int, Int, Int}};
    case Type::Chat: return {2, {Int, Int}};
    default: return {};
    }
}

// Every key is written and looked up through here, so that both ends use the same one-byte key
// type.
Object keyOf(int key)
{
    return Object(static_cast<uint8_t>(key));
}

// Codes 12 to 21 wait for the battle screen, except 14; codes 1 to 11 and 14 go straight to
// applyEvent.
bool isQueued(Type type)
{
    const int code = static_cast<int>(type);
    return code >= static_cast<int>(Type::BoardState) && code <= kLastEventCode && type != Type::Reserved14;
}

} // namespace

void PhotonManager::sendTable(PlayerEventType type, const Hashtable& table)
{
    m_lastSendTime = m_matchClock;
    getNetworkLogic().sendEvent(static_cast<unsigned char>(type), &table);
}

// Whole values pass through a float here, which is exact only up to 16777216; larger ones belong
// in sendEventVariant.
void PhotonManager::sendEvent(PlayerEventType type, float first, float second, float third, float fourth)
{
    const int code = static_cast<int>(type);
    // The three types shut out here have senders of their own, because text and exact whole
    // numbers do not fit this signature.
    if (!engine::verify(code >= 1 && code <= kLastEventCode && type != Type::PlayerDetail &&
                        type != Type::EquippedItems && type != Type::AgreedChapter) ||
        !m_enabled)
        return;
    const std::array values = {first, second, third, fourth};
    const EventLayout layout = layoutOf(type);
    Hashtable table;
    table.put(keyOf(0), m_matchClock);
    for (int key = 0; key < layout.count; ++key) {
        // For example, 6.99995 becomes 7.00005 and is cut to 7; without the addition it would
        // arrive as 6.
        if (layout.kinds[key] == KeyKind::Int)
            table.put(keyOf(key + 1), static_cast<int>(values[key] + kWholeRounding));
        else
            table.put(keyOf(key + 1), values[key]);
    }
    sendTable(type, table);
}

void PhotonManager::sendEventString(PlayerEventType type, const std::string& text)
{
    if (!engine::verify(type == Type::EquippedItems) || !m_enabled)
        return;
    Hashtable table;
    table.put(keyOf(0), m_matchClock);
    table.put(keyOf(1), text);
    sendTable(type, table);
}

void PhotonManager::sendEventVariant(PlayerEventType type, const EventValues& values)
{
    if (!engine::verify(type == Type::PlayerDetail || type == Type::AgreedChapter) || !m_enabled)
        return;
    Hashtable table;
    table.put(keyOf(0), m_matchClock);
    // The entries of the array beyond this count are empty and are not sent.
    const int count = type == Type::PlayerDetail ? 3 : 1;
    for (int key = 0; key < count; ++key)
        table.put(keyOf(key + 1), values[key].asInt());
    sendTable(type, table);
}

// Sends two messages, and their order matters: the list of items marks the details as received and
// may set off agreeOnChapter, which reads the chapter that the first message brought.
void PhotonManager::sendLocalPlayerDetailInfo()
{
    CUserManager& store = userStore();
    const int level = store.character.level;
    const int score = store.ranking[RankingType::Pvp].score;
    const int chapter = store.dungeon[GameMode::Normal].max_chapter;
    sendEventVariant(Type::PlayerDetail,
                     {PlayerEventValue{level}, PlayerEventValue{score}, PlayerEventValue{chapter}, {}});
    // The local record is filled directly, without waiting for a message. agreeOnChapter waits for
    // the details of each playing record, and this one is among them.
    if (m_localPlayerData) {
        m_localPlayerData->level = level;
        m_localPlayerData->pvpScore = score;
        m_localPlayerData->highestChapter = chapter;
        m_localPlayerData->detailsReceived = true;
    }

    std::string text;
    for (EquipmentIndex position = 0; position < kDetailNumbers; ++position) {
        const ItemDb* item = store.equippedItem(position);
        if (!item && position < kSlotsThatMustHoldAnItem)
            return engine::stopApplication("a tower kind has no weapon");
        // Gives ten numbers with single spaces between them, such as "12 7 31 5 -1 -1 8 -1 -1 -1",
        // where -1 is an empty position.
        text += (position ? " " : "") + std::to_string(item ? item->data_index : -1);
    }
    sendEventString(Type::EquippedItems, text);
}

// The caller shares ownership, so the record outlives its replacement in the map. An unknown
// number gives an empty pointer.
std::shared_ptr<RealtimePlayerData> PhotonManager::getPlayerData(int actorNo) const
{
    const auto found = m_playerDatas.find(actorNo);
    if (!engine::verify(found != m_playerDatas.end()))
        return {};
    return found->second;
}

void PhotonManager::customEventAction(int playerNr, unsigned char eventCode, const Object& eventContent)
{
    // Once the local player is banned or away, nothing more is taken from the others.
    if (!m_enabled || !m_localPlayerData || !m_localPlayerData->isPlaying())
        return;
    static const Hashtable kNoValues;
    // Content that is not a table is read as an empty one, so its time and values fall back to
    // their defaults.
    const Hashtable* content = eventContent.as<Hashtable>();
    if (!content)
        content = &kNoValues;
    const float senderTime = content->valueOr(keyOf(0), 0.0f);

    const auto found = m_playerDatas.find(playerNr);
    if (found == m_playerDatas.end() || !found->second->isPlaying())
        return;
    RealtimePlayerData& sender = *found->second;
    // Any event from a playing sender ends its silence, even one with an unknown code. A heartbeat
    // has no other effect.
    sender.silence = 0;
    if (eventCode < 1 || eventCode > kLastEventCode) {
        debugLog(DebugLogType::Error, SubDebugLogType::PHOTON, "customEventAction() WRONG EVENT TYPE");
        return;
    }
    const Type type = static_cast<Type>(eventCode);
    // Battle events that come before the screen has registered itself are dropped, not kept for
    // later.
    if (isQueued(type)) {
        if (m_inGameDelegate)
            queueEvent(sender, type, senderTime, *content);
        return;
    }
    applyEvent(sender, type, *content);
}

void PhotonManager::applyEvent(RealtimePlayerData& sender, PlayerEventType type, const Hashtable& content)
{
    const auto whole = [&content](int key) { return content.valueOr(keyOf(key), 0); };
    const auto real = [&content](int key) { return content.valueOr(keyOf(key), 0.0f); };

    switch (type) {
    // The key is fixed once loading is over. This test and the one for RoomClosed depend on the
    // order of the states in PhotonManagerState.
    case Type::RandomTableKey:
        if (m_state <= State::Loading)
            m_randomTableKey = whole(1);
        break;
    case Type::RoomClosed:
        sender.roomClosed = true;
        if (m_state <= State::Matched)
            runCloseRoomSteps();
        break;
    case Type::PlayerDetail:
        sender.level = whole(1);
        sender.pvpScore = whole(2);
        sender.highestChapter = whole(3);
        break;
    case Type::EquippedItems: takeEquippedItems(sender, content.valueOr(keyOf(1), std::string())); break;
    case Type::AgreedChapter:
        // Only the master chooses, and only while the room waits for its choice.
        if (sender.actorNo != m_masterActorNo || !m_localPlayerData)
            break;
        m_localPlayerData->agreedChapter = whole(1);
        if (m_state == State::RoomClosed)
            checkWhetherToGoInGame();
        break;
    case Type::LoadedInGame:
        sender.loaded = true;
        checkAllPlayerLoadedInGame(false);
        break;
    case Type::LoadingProgress: sender.loadingProgress = real(1); break;
    case Type::StartCountDown:
        // Any later, and it would undo the start of the game or its end.
        if (m_state != State::Loading && m_state != State::AllLoaded)
            break;
        m_state = State::AllLoaded;
        if (m_inGameDelegate)
            m_inGameDelegate->startStageCountDown();
        break;
    case Type::GameStarted: sender.startTime = real(1); break;
    // Key 1 names the banned player, who need not be the sender. If the record is our own, the
    // battle screen is told of the defeat, and customEventAction ignores whatever comes after.
    case Type::PlayerBanned:
        if (const auto banned = m_playerDatas.find(whole(1)); banned != m_playerDatas.end()) {
            banned->second->banned = true;
            banned->second->active = false;
            if (banned->second == m_localPlayerData && m_inGameDelegate)
                m_inGameDelegate->defeatByBan();
        }
        break;
    // Heartbeat and Reserved14 end here with nothing to apply; the battle events have already gone
    // to the queue.
    default: break;
    }
}

// The first list that a player sends stands. A list that is not one of ten numbers is dropped, so the player stays
// without details and the room gives up waiting for them in time.
void PhotonManager::takeEquippedItems(RealtimePlayerData& sender, const std::string& text)
{
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(text, numbers);
    if (numbers.size() != kDetailNumbers) {
        debugLog(DebugLogType::Error, SubDebugLogType::PHOTON, "player %d sent %zu equipment keys", sender.actorNo,
                 numbers.size());
        return;
    }
    const auto& items = *ResourceManager::getInstance()->m_itemList;
    for (EquipmentIndex position = 0; position < kDetailNumbers; ++position) {
        if (sender.equippedItems.contains(position))
            continue;
        const int key = numbers[position];
        // An empty position is stored as a null entry, so that contains() finds it and a later
        // list cannot fill it.
        sender.equippedItems[position] = key < 1 ? nullptr : items.getData(key);
    }
    sender.detailsReceived = true;
    // The chapter is chosen once, while the room waits for it; details sent again later choose nothing.
    if (isMasterPlayer() && m_state == State::RoomClosed)
        agreeOnChapter();
}

// Called again with each accepted list while the master's room is closed; it gives up quietly
// until the last playing player's details are in.
void PhotonManager::agreeOnChapter()
{
    // Each player says its own chapter, which may be any number.
    int64_t sum = 0;
    int count = 0;
    for (const auto& [number, data] : m_playerDatas) {
        if (!data->isPlaying())
            continue;
        if (!data->detailsReceived)
            return;
        sum += data->highestChapter;
        ++count;
    }
    if (!m_localPlayerData || count == 0)
        return;
    // The average is rounded down and is at least 1: chapters 4, 7 and 8 add up to 19, and 19 / 3
    // gives 6.
    const auto chapter = static_cast<int>(std::max<int64_t>(sum / count, 1));
    // The master sets its own record, then makes the same check that the others make when the
    // message reaches them.
    m_localPlayerData->agreedChapter = chapter;
    sendEventVariant(Type::AgreedChapter, {PlayerEventValue{chapter}, {}, {}, {}});
    checkWhetherToGoInGame();
}

// Restores each value to the type it was sent as. Places beyond the layout's count stay empty and
// read as 0.
void PhotonManager::queueEvent(RealtimePlayerData& sender, PlayerEventType type, float senderTime,
                               const Hashtable& content)
{
    PlayerEventData event;
    event.eventCode = static_cast<int>(type);
    event.senderTime = senderTime;
    const EventLayout layout = layoutOf(type);
    for (int key = 0; key < layout.count; ++key) {
        if (layout.kinds[key] == KeyKind::Int)
            event.values[key].value = content.valueOr(keyOf(key + 1), 0);
        else
            event.values[key].value = content.valueOr(keyOf(key + 1), 0.0f);
    }
    sender.queueEvent(event);
}

// Needs m_localActorNo to be set already, or no record becomes the local one. Records of actors
// that are not in the list are left as they are.
void PhotonManager::refreshRecords(int joiningActor, const JVector<int>& actors, const Player& joiner)
{
    const auto& room = getNetworkLogic().getLoadBalancingClient().getCurrentlyJoinedRoom();
    for (const int actor : actors) {
        // A new actor gets a null entry here, which the next test fills. The joiner gets a fresh
        // record even if its number is known, so nothing from an earlier stay is carried over.
        auto& record = m_playerDatas[actor];
        if (actor == joiningActor || !record)
            record = std::make_shared<RealtimePlayerData>();
        const Player* inRoom = room.getPlayerForNumber(actor);
        // This binds to a temporary copy, which the reference keeps alive until the end of the
        // pass. The joiner's name comes from the argument, so it does not depend on the room's
        // list.
        const Player& named = actor == joiningActor ? joiner : (inRoom ? *inRoom : Player());
        // The banned mark is not touched, so a banned player whose record is kept still does not
        // count as playing.
        record->active = true;
        record->isLocal = false;
        record->actorNo = actor;
        record->userId = named.getUserID();
        record->nickname = named.getName();
        record->roomPlayer = inRoom;
        if (actor == m_localActorNo) {
            m_localPlayerData = record;
            record->isLocal = true;
        }
    }
}
