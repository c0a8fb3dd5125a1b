#pragma once

#include "game/pvp/PlayerEventType.h"

#include <array>
#include <string>
#include <vector>

// An event of a running game, as it came from another player.
struct RealtimePlayerEvent {
    PlayerEventType type = PlayerEventType::None;
    std::array<float, 4> values{};
};

// One player of a PvP room.
struct RealtimePlayerData {
    int actorNo = -1;
    bool isLocal = false;
    bool active = false;
    bool banned = false;
    std::string nickname;

    // Empties the queue of received events; oldest first.
    std::vector<RealtimePlayerEvent> takeEvents();
};
