#pragma once

// One player of a PvP room.
struct RealtimePlayerData {
    int actorNo = -1;
};
