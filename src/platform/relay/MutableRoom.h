#pragma once

#include "platform/relay/Player.h"

#include <map>

namespace ExitGames::LoadBalancing {

class Client;

// How a room is to be made.
struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    // 0 leaves the limit to the relay.
    uint8_t maxPlayers = 0;
    // Milliseconds for which the place of a player who leaves "to come back" is kept, and if the room is then empty.
    int playerTtl = 0;
    int emptyRoomTtl = 0;
    Common::Hashtable customRoomProperties;
};

// The room that the client is in, as of the callback under way. Outside a room it is nameless and empty.
class MutableRoom {
public:
    explicit MutableRoom(Client& client) : _client(&client) {}

    const Common::JString& getName() const { return _name; }
    const Common::Hashtable& getCustomProperties() const { return _options.customRoomProperties; }
    int getMaxPlayers() const { return _options.maxPlayers; }

    int getPlayerCount() const { return static_cast<int>(_players.size()); }
    Common::JVector<int> getPlayerNumbers() const;
    // Null for someone who is not there. The pointer is good until that player, or this client, leaves the room.
    const Player* getPlayerForNumber(int number) const;
    int getMasterClientID() const { return _master; }

    // An invisible room is not found by random joins; a closed one lets nobody in.
    bool getIsVisible() const { return _options.isVisible; }
    bool getIsOpen() const { return _options.isOpen; }
    void setIsVisible(bool isVisible);
    void setIsOpen(bool isOpen);

private:
    friend class Client;

    Client* _client;
    Common::JString _name;
    RoomOptions _options;
    std::map<int, Player> _players;
    int _master = -1;
};

} // namespace ExitGames::LoadBalancing
