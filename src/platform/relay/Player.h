#pragma once

#include "platform/relay/Object.h"

namespace ExitGames::LoadBalancing {

// Someone in a room. The name is what they chose; the user id is that of the account that they signed in with.
class Player {
public:
    Player() = default;
    Player(int number, Common::JString name, Common::JString userId)
        : _number(number), _name(std::move(name)), _userId(std::move(userId))
    {
    }

    // Counts from 1 within a room; -1 outside one.
    int getNumber() const { return _number; }
    const Common::JString& getName() const { return _name; }
    const Common::JString& getUserID() const { return _userId; }

private:
    int _number = -1;
    Common::JString _name;
    Common::JString _userId;
};

} // namespace ExitGames::LoadBalancing
