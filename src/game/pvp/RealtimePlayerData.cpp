/*
 * Reads event values as either number type, and keeps a player's battle events in a fixed queue
 * that a lock guards.
 */
#include "game/pvp/RealtimePlayerData.h"

int PlayerEventValue::asInt() const
{
    if (const int* number = std::get_if<int>(&value))
        return *number;
    // The fraction is cut off, so 2.9 gives 2.
    if (const float* number = std::get_if<float>(&value))
        return static_cast<int>(*number);
    return 0;
}

float PlayerEventValue::asFloat() const
{
    if (const float* number = std::get_if<float>(&value))
        return *number;
    if (const int* number = std::get_if<int>(&value))
        return static_cast<float>(*number);
    return 0;
}

RealtimePlayerData::RealtimePlayerData()
{
    for (int at = 0; at < kQueueSize; ++at)
        eventQueue[at].index = at;
}

bool RealtimePlayerData::queueEvent(const PlayerEventData& event)
{
    const std::lock_guard lock(queueLock);
    if (queuedCount >= kQueueSize)
        return false;
    PlayerEventData& entry = eventQueue[queuedCount++];
    // Copying the event would overwrite the place that the constructor gave this entry, so it is
    // saved and put back.
    const int index = entry.index;
    entry = event;
    entry.index = index;
    return true;
}

int RealtimePlayerData::getQueuedCount()
{
    const std::lock_guard lock(queueLock);
    return queuedCount;
}
