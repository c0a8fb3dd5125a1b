#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/pvp/PlayerEventType.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

class DataItem;

namespace ExitGames::LoadBalancing {
class Player;
}

// One value of an event, with the type that it travelled as; nothing for a value that the event does not carry.
struct PlayerEventValue {
    std::variant<std::monostate, int, float> value;

    int asInt() const;
    float asFloat() const;
};

// An event of a running game, as it came from another player.
struct PlayerEventData {
    int index = 0; // its own place in the queue
    int eventCode = 0;
    float senderTime = 0;
    std::array<PlayerEventValue, 4> values{};

    PlayerEventType type() const { return static_cast<PlayerEventType>(eventCode); }
};

// One player of a PvP room, as the manager keeps it from the player's join until the next match attempt. The events
// of a running game wait in its queue until the battle screen takes them, once a frame.
struct RealtimePlayerData {
    static constexpr int kQueueSize = 1800;

    RealtimePlayerData();

    bool active = false; // in the room and not banned
    int actorNo = -1;
    bool isLocal = false;
    const ExitGames::LoadBalancing::Player* roomPlayer = nullptr; // not owned
    std::string nickname;
    std::string userId;
    bool banned = false;
    bool roomClosed = false;      // this player has sent that the room is closed
    bool detailsReceived = false; // and its details
    bool loaded = false;          // and that it has loaded the battle
    float silence = 0;
    float inactiveTime = 0; // seconds that the player has been away
    float startTime = 0;
    int level = 0;
    int pvpScore = 0;
    int highestChapter = 0;
    int agreedChapter = 0; // of the local player's record only
    std::map<EquipmentIndex, std::shared_ptr<DataItem>> equippedItems;
    float loadingProgress = 0;

    // Whether the player is still in the game.
    bool isPlaying() const { return active && !banned; }

    // False, and nothing kept, when the queue is full.
    bool queueEvent(const PlayerEventData& event);
    // Hands each waiting event to `apply`, oldest first, and empties the queue; holds the queue's lock meanwhile.
    template <class Apply>
    void drainEvents(Apply&& apply)
    {
        const std::lock_guard lock(queueLock);
        for (int at = 0; at < queuedCount; ++at)
            apply(eventQueue[at]);
        queuedCount = 0;
    }
    int getQueuedCount();

private:
    std::array<PlayerEventData, kQueueSize> eventQueue;
    std::mutex queueLock;
    int queuedCount = 0;
};
