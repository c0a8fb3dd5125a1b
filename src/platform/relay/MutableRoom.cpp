/*
 * Answers questions about the players from a map kept by number, and changes a room switch locally
 * only when the client could send it, so a refused request leaves the old value.
 */
#include "platform/relay/MutableRoom.h"

#include "platform/protocol/Messages.h"
#include "platform/relay/Client.h"

namespace ExitGames::LoadBalancing {

using protocol::RoomSwitch;

Common::JVector<int> MutableRoom::getPlayerNumbers() const
{
    Common::JVector<int> numbers;
    // The map is ordered by number, so the list comes out ascending.
    for (const auto& entry : _players)
        numbers.push_back(entry.first);
    return numbers;
}

const Player* MutableRoom::getPlayerForNumber(int number) const
{
    const auto entry = _players.find(number);
    return entry == _players.end() ? nullptr : &entry->second;
}

void MutableRoom::setIsVisible(bool isVisible)
{
    if (_client->sendInRoom({.body = RoomSwitch{RoomSwitch::Which::Visible, isVisible}}))
        _options.isVisible = isVisible;
}

void MutableRoom::setIsOpen(bool isOpen)
{
    if (_client->sendInRoom({.body = RoomSwitch{RoomSwitch::Which::Open, isOpen}}))
        _options.isOpen = isOpen;
}

} // namespace ExitGames::LoadBalancing
